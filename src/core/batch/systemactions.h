#pragma once

// What the batch driver may do to the program and the computer after a batch.
class SystemActions
{
public:
    virtual ~SystemActions() = default;
    // Asks the system to power the computer off; true when the request was accepted.
    virtual bool powerOff() = 0;
    // Closes the program (its main window) the normal way.
    virtual void closeProgram() = 0;
};
