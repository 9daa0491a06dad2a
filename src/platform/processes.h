#pragma once

#include "engine/processterminator.h"

#include <QString>
#include <QtGlobal>

// Full path of the executable that process `pid` runs; empty when it cannot be read
// (no such process, no permission, a zombie).
QString GetProcessPath(qint64 pid);

// Stops the direct children of this program that run the executable `exePath` (compared after
// resolving links; an empty or relative path is taken against the current folder): SIGTERM
// first, so an encoder can finish its output file, then SIGKILL for any still alive 3 s later.
// Children of children and copies started by others are left alone. True when at least one
// process was signalled.
bool TerminateApp(const QString &exePath);

class ChildProcessTerminator : public ProcessTerminator
{
public:
    bool TerminateApp(const QString &exePath) override;
};
