#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The command lines of both programs in one place: their commands, options, the profile keys that
// --set takes, the environment and the files they use. The help texts, the version text and the
// manual pages' extra sections are all made from these lists, so that none of them can leave
// anything out.
namespace Usage {

enum class Program { Window, Cli };

// One option as the help shows it.
struct Option
{
    QStringList names; // without dashes; a one-letter name is spelled with one, an empty one is the bare --
    QString value;     // the placeholder of its value; empty when it takes none
    QString text;
};

// Options shown under one heading. `commands` names the commands of quorvex-cli that take
// them; empty for the options before any command (and for the window's).
struct OptionGroup
{
    QString heading;
    QStringList commands;
    QList<Option> options;
};

struct Command
{
    QString name;
    QString synopsis; // from the command's name on
    QString text;
};

// A key of a profile file, which quorvex-cli's --set takes as SECTION/Key=VALUE.
struct ProfileKey
{
    QString section;
    QString key;
    // The key stores the position of an entry of a list.
    bool choice = false;
};

struct EnvironmentVariable
{
    QString name;
    QString text;
};

QList<Command> commands();
QList<OptionGroup> optionGroups(Program program);
// The options a command of quorvex-cli takes, -h/--help included.
QList<Option> commandOptions(const QString &command);
QList<ProfileKey> profileKeys();
bool isProfileKey(const QString &section, const QString &key);
QList<EnvironmentVariable> environment(Program program);

// "--name VALUE" or "-h, --help".
QString spelling(const Option &option);
QString programName(Program program);

QString helpText(Program program);
// Name and version, copyright and licence.
QString versionText(Program program);
// "Try 'PROGRAM --help' for more information."
QString tryHelpText(Program program);
// What the manual page adds to the help: profile keys (for the window), environment, files and
// related programs, in help2man's include format.
QString manPageSections(Program program);

} // namespace Usage
