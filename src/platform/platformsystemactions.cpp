/*
 * Passes the two system actions on, one to ShutdownWindows and one to a stored callback.
 */
#include "platform/platformsystemactions.h"

#include "platform/poweroff.h"

#include <utility>

PlatformSystemActions::PlatformSystemActions(std::function<void()> closeProgram)
    : m_closeProgram(std::move(closeProgram))
{
}

bool PlatformSystemActions::powerOff()
{
    return ShutdownWindows();
}

void PlatformSystemActions::closeProgram()
{
    // Calling an empty std::function would throw.
    if (m_closeProgram)
        m_closeProgram();
}
