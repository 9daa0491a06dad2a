#pragma once

#include "app/encodersettings.h"
#include "app/language.h"
#include "app/messagesink.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The settings options shared by the commands that build FFmpeg arguments:
//   --profile FILE            a profile loaded over the defaults
//   --set SECTION/Key=VALUE   one profile key, repeatable, applied after --profile; a key that
//                             stores a list position takes only the position of an entry
//   --lang en|pl              language of messages
class SettingsOptions
{
public:
    TEncoderSettings settings;
    Language language = Language::English;

    SettingsOptions();
    void addTo(QCommandLineParser &parser) const;
    // Fills the record from a parsed command line. On a refused value returns false and sets error.
    bool read(const QCommandLineParser &parser, QString &error);

private:
    QCommandLineOption m_profile;
    QCommandLineOption m_set;
    QCommandLineOption m_lang;
};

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
