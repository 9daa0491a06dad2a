/*
 * Takes the sleep inhibitor when a batch starts, with a translated reason.
 */
#include "platform/sleepinhibitor.h"

#include <QCoreApplication>

void SleepWhileConvertingGuard::batchStarted(const BatchJob &, const FileListModel &)
{
    m_inhibitor.acquire(QCoreApplication::translate("SleepInhibitor", "Quorvex is converting videos"));
}
