#pragma once

#include "engine/processterminator.h"

#include <QStringList>

// Records the paths it was asked to stop; stops nothing.
class FakeProcessTerminator : public ProcessTerminator
{
public:
    bool TerminateApp(const QString &exePath) override
    {
        requests << exePath;
        return result;
    }

    QStringList requests;
    bool result = true;
};
