/*
 * Asks at the batch's end, not earlier, whether to notify.
 */
#include "batch/batchendnotice.h"

#include "platform/desktopnotifier.h"

void BatchEndNotice::batchFinished(const QString &summary)
{
    if (!m_windowActive())
        m_notifier.notify(QStringLiteral("Quorvex"), summary);
}
