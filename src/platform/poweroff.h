#pragma once

#include <QString>
#include <QStringList>

// Runs a power-off request command and tells whether it was accepted (started and ended with 0).
bool RequestPowerOff(const QString &program, const QStringList &arguments);

// Asks systemd-logind to power the computer off (`systemctl poweroff`); true when the request
// was accepted. Never called from tests: they use a fake SystemActions.
bool ShutdownWindows();
