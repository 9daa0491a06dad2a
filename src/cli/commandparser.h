#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// The command line of one quorvex-cli command: its options and positional arguments on a
// QCommandLineParser of its own, with the --help option, usage line and errors all commands share.
class CommandParser
{
public:
    // `positionalSyntax` is what the usage line shows after the options, as in "INPUT OUTPUT".
    CommandParser(const char *command, const QString &description, const QString &positionalSyntax);

    QCommandLineParser &parser() { return m_parser; }
    const QCommandLineParser &parser() const { return m_parser; }

    // Parses the arguments that follow the command name. Returns the exit status when the command
    // line is already dealt with (--help printed, or bad usage reported), nothing when the command
    // should run.
    std::optional<int> parse(const QStringList &args, QTextStream &out, QTextStream &err);

    // Reports bad usage: "quorvex-cli COMMAND: error" (when there is one) and the usage line.
    int usageError(const QString &error, QTextStream &err) const;
    // Reports a refused value without the usage line.
    int refused(const QString &error, QTextStream &err) const;

    QString usage() const;

private:
    QString helpText() const;

    QString m_command;
    QString m_positionalSyntax;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};
