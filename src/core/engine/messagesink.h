#pragma once

#include <QString>

// Where warnings about values the user can fix go: a warning box captioned "Quorvex"
// in the window, standard error in the command-line program, a recorder in tests.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void warning(const QString &text) = 0;
};
