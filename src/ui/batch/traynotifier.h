#pragma once

#include "platform/desktopnotifier.h"

#include <QPointer>

class QSystemTrayIcon;

// The tray icon's balloon while the icon is shown; otherwise the fallback (the notification
// service).
class TrayNotifier : public DesktopNotifier
{
public:
    TrayNotifier(QSystemTrayIcon *tray, DesktopNotifier &fallback) : m_tray(tray), m_fallback(fallback) {}

    void notify(const QString &title, const QString &text) override;

private:
    QPointer<QSystemTrayIcon> m_tray;
    DesktopNotifier &m_fallback;
};
