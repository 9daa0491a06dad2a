#pragma once

#include "app/encodersettings.h"
#include "app/language.h"
#include "engine/messagesink.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The settings options shared by the commands that build FFmpeg arguments:
//   --profile FILE            a profile loaded over the defaults
//   --set SECTION/Key=VALUE   one profile key, repeatable, applied after --profile; a key that
//                             stores a list position takes only the position of an entry
//   --lang en|pl              language of messages
// Options may stand anywhere before "--"; "--" and whatever follows it are left to the command.
struct SettingsOptions
{
    TEncoderSettings settings;
    Language language = Language::English;
    // The arguments that are not settings options, in their order.
    QStringList remaining;

    // Fills the record from the arguments. On bad usage returns false and sets error.
    bool parse(const QStringList &args, QString &error);
};

// The positional arguments among the remaining ones: "--" is dropped and everything after it is
// positional; before it an argument starting with "-" (other than "-" alone) is an unknown option.
// On an unknown option returns false and sets error.
bool positionalArguments(const QStringList &remaining, QStringList &positional, QString &error);

// The resolution list of the user's data folder (the built-in entries when it has no file).
QStringList cliResolutionList();

// Builder warnings on standard error, one line each.
class StreamMessageSink : public MessageSink
{
public:
    explicit StreamMessageSink(QTextStream &stream) : m_stream(stream) {}
    void warning(const QString &text) override;
    // A line that informs without refusing anything; not counted.
    void note(const QString &text);
    int count() const { return m_count; }

private:
    QTextStream &m_stream;
    int m_count = 0;
};
