#pragma once

#include "batch/systemactions.h"

#include <functional>

// The real actions: power-off through systemd-logind; closing is handed to the window
// that owns the program's lifetime.
class PlatformSystemActions : public SystemActions
{
public:
    explicit PlatformSystemActions(std::function<void()> closeProgram);

    bool powerOff() override;
    void closeProgram() override;

private:
    std::function<void()> m_closeProgram;
};
