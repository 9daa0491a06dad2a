#pragma once

#include <QString>

// Stops the encoder processes this program started (abort of a conversion).
class ProcessTerminator
{
public:
    virtual ~ProcessTerminator() = default;
    // Stops every direct child of this program running the executable `exePath`;
    // true when at least one was asked to stop.
    virtual bool TerminateApp(const QString &exePath) = 0;
};
