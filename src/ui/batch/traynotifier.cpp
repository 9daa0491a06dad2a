/*
 * Chooses the notice's route anew on each call, since the icon may be hidden or destroyed
 * meanwhile.
 */
#include "batch/traynotifier.h"

#include <QSystemTrayIcon>

void TrayNotifier::notify(const QString &title, const QString &text)
{
    if (m_tray && m_tray->isVisible() && QSystemTrayIcon::supportsMessages())
        m_tray->showMessage(title, text);
    else
        m_fallback.notify(title, text);
}
