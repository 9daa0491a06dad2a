#pragma once

#include <QString>

// The text settings a warning can be about, so that a window can take the user to the field.
enum class SettingField { VideoBitrate, VideoFPS, SizeLimitValue };

// Where warnings about values the user can fix go: a warning box captioned "Quorvex"
// in the window, standard error in the command-line program, a recorder in tests.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual void warning(const QString &text) = 0;
    // A warning about the value of one field.
    virtual void fieldWarning(SettingField field, const QString &text)
    {
        static_cast<void>(field);
        warning(text);
    }
};
