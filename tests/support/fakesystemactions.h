#pragma once

#include "engine/systemactions.h"

// Records what the batch driver asked for; never touches the computer.
class FakeSystemActions : public SystemActions
{
public:
    bool powerOff() override
    {
        ++powerOffCalls;
        return powerOffResult;
    }
    void closeProgram() override { ++closeProgramCalls; }

    bool powerOffResult = true;
    int powerOffCalls = 0;
    int closeProgramCalls = 0;
};
