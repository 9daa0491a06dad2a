#pragma once

#include "batch/systemactions.h"

#include <functional>

// Records what the batch driver asked for; never touches the computer.
class FakeSystemActions : public SystemActions
{
public:
    bool powerOff() override
    {
        ++powerOffCalls;
        return powerOffResult;
    }
    void closeProgram() override
    {
        ++closeProgramCalls;
        if (onCloseProgram)
            onCloseProgram();
    }

    bool powerOffResult = true;
    int powerOffCalls = 0;
    int closeProgramCalls = 0;
    // Lets a test look at the batch at the moment the program would close.
    std::function<void()> onCloseProgram;
};
