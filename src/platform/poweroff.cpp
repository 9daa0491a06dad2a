/*
 * Runs a power-off command to its end and takes only exit code 0, not a failed start, as
 * acceptance.
 */
#include "platform/poweroff.h"

#include "process/consolerunner.h"

bool RequestPowerOff(const QString &program, const QStringList &arguments)
{
    try {
        return RunConsoleApp(program, arguments, nullptr) == 0;
    } catch (const ProcessStartError &) {
        return false;
    }
}

bool ShutdownWindows()
{
    return RequestPowerOff(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
}
