/*
 * Holds the descriptions of both programs' commands, options, profile keys and environment
 * variables as tables, and renders them as help text, version text and manual page sections.
 * helpText and commandOptions read the same option groups, so an option added to a group reaches
 * both. The profile keys are taken from a profile saved in memory and cached on first use; the
 * other tables are built anew on each call. Help output is wrapped plain text, whereas the manual
 * page sections pass their texts through roff escaping.
 */
#include "app/usage.h"

#include "app/appparams.h"
#include "app/encodersettings.h"
#include "app/valuelists.h"
#include "app/version.h"
#include "persistence/inifile.h"
#include "persistence/profiles.h"
#include "persistence/programsettings.h"

#include <QRegularExpression>

namespace Usage {

namespace {

// Texts start after 32 characters, which leaves 80 - 32 = 48 for each of their lines.
constexpr qsizetype TextColumn = 32;
constexpr qsizetype LineWidth = 80;

// These names are compared exactly with the command given to commandOptions, so they must be
// spelled as in commands().
const QStringList SettingsCommands{QStringLiteral("args"), QStringLiteral("preview"), QStringLiteral("sample"),
                                   QStringLiteral("convert"), QStringLiteral("script")};
const QStringList BatchCommands{QStringLiteral("convert"), QStringLiteral("script")};

Option option(QStringList names, const QString &value, const QString &text)
{
    return {std::move(names), value, text};
}

Option option(const QString &name, const QString &value, const QString &text)
{
    return {QStringList{name}, value, text};
}

Option helpOption()
{
    // Used by the general group and by commandOptions, so that the help option reads the same for
    // the program and for each command.
    return option({QStringLiteral("h"), QStringLiteral("help")}, QString(), QStringLiteral("show this help and exit"));
}

Option versionOption()
{
    return option(QStringLiteral("version"), QString(),
                  QStringLiteral("show the version, copyright and licence and exit"));
}

// The words of `text` in lines of at most `width` characters.
QStringList wrapped(const QString &text, qsizetype width)
{
    QStringList lines;
    QString line;
    // Empty parts are skipped, so runs of blanks in the text shrink to one.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word. Testing for an empty line first keeps a word longer
        // than width from producing a blank line before it; such a word is not split and gets an
        // overlong line to itself.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// "  LEFT   text", the text wrapped in its column; a long LEFT gets the text on the lines below.
QString entry(const QString &left, const QString &text)
{
    const QString indent(TextColumn, QLatin1Char(' '));
    QString out = QStringLiteral("  ") + left;
    const QStringList lines = wrapped(text, LineWidth - TextColumn);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // At least two blanks must separate the two columns, so LEFT may have up to 28 characters:
        // "args [SETTINGS] INPUT OUTPUT" has exactly 28, makes 30 with the indent and still shares
        // its line. "--if-exists rename|overwrite|skip" makes 35, so its text starts on the next
        // line. Only the first text line can share, as out already holds that text afterwards.
        if (i == 0 && out.size() <= TextColumn - 2)
            out = out.leftJustified(TextColumn) + lines.at(i);
        else
            out += QLatin1Char('\n') + indent + lines.at(i);
    }
    return out + QLatin1Char('\n');
}

QString paragraph(const QString &text)
{
    return wrapped(text, LineWidth).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString keySpelling(const ProfileKey &key)
{
    // The SECTION/Key form is the one --set takes; "=N" marks a key whose value is a position in a
    // list.
    return key.section + QLatin1Char('/') + key.key + (key.choice ? QStringLiteral("=N") : QString());
}

// The profile keys, a line of keys per section, each line at most 80 characters. One blank between
// keys: help2man would take two for the gap between an option and its text.
QString profileKeyLines()
{
    QString out;
    QString line;
    QString section;
    // Writes the collected line, if there is one, and starts a new one. Doing nothing on an empty
    // line matters for the first key, where the section changes before anything has been
    // collected.
    const auto flush = [&] {
        if (!line.isEmpty())
            out += QStringLiteral("  ") + line + QLatin1Char('\n');
        line.clear();
    };
    for (const ProfileKey &key : profileKeys()) {
        const QString word = keySpelling(key);
        // A new section starts a new line, and so does a word that would pass the limit. The sum
        // is the indent, the line, a blank and the word: with 70 characters collected, a word of 8
        // gives 2 + 70 + 1 + 8 = 81 and moves to the next line.
        if (key.section != section || 2 + line.size() + 1 + word.size() > LineWidth)
            flush();
        section = key.section;
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The loop writes a line only when a later key forces it out, so the last one is still pending
    // here.
    flush();
    return out;
}

QString profileKeysHeading()
{
    // Kept as one unwrapped line without markup, because helpText wraps it to the line width and
    // manPageSections escapes it for roff.
    return QStringLiteral("Profile keys (the sections and keys of a profile file, for --set SECTION/Key=VALUE; "
                          "a key shown with =N takes the position of an entry of its list, counted from 0):");
}

// Text for a manual page: roff's special characters escaped, the hyphens of options kept as such.
QString roff(const QString &text)
{
    QString out = text;
    // Backslashes must go first. After the hyphen step, the backslash of each "\-" would be
    // escaped too, and the page would show it as text.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // roff takes a line starting with a dot or an apostrophe as a request and would swallow it.
    // The zero-width \& put in front prevents that, so ".bat" becomes "\&.bat". The multiline
    // option makes ^ match at every line, which joined texts such as the key list need.
    static const QRegularExpression control(QStringLiteral("^([.'])"), QRegularExpression::MultilineOption);
    out.replace(control, QStringLiteral("\\&\\1"));
    return out;
}

QString manEntry(const QString &tag, const QString &text)
{
    // The macros are added around the escaped parts, so tag and text must arrive as plain text;
    // escaping them beforehand would double the backslashes.
    return QStringLiteral(".TP\n.B ") + roff(tag) + QLatin1Char('\n') + roff(text) + QLatin1Char('\n');
}

// A path of the data folder relative to it.
QString inDataFolder(const QString &path)
{
    // The length of the folder prefix is measured on IniFile, up to and including its last "/",
    // instead of being assumed. The path must therefore come from forDataDir("/") too, or the
    // wrong number of characters is cut off.
    const QString base = TAppParams::forDataDir(QStringLiteral("/")).IniFile;
    return path.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QList<Command> commands()
{
    // convert has two entries because it has two forms with separate synopses, so a search by name
    // can meet it twice. The order here is the order in the help text.
    return {
        {QStringLiteral("args"), QStringLiteral("args [SETTINGS] INPUT OUTPUT"),
         QStringLiteral("print the FFmpeg arguments that convert INPUT to OUTPUT")},
        {QStringLiteral("preview"), QStringLiteral("preview [SETTINGS]"),
         QStringLiteral("print the command-line preview (placeholders for the files)")},
        {QStringLiteral("probe"), QStringLiteral("probe FILE [--ffmpeg PATH]"),
         QStringLiteral("print the duration, frame rate and streams of a media file")},
        {QStringLiteral("sample"), QStringLiteral("sample FILE [SETTINGS] --to OUT.mp4"),
         QStringLiteral("convert ten seconds from the middle of FILE with the settings")},
        {QStringLiteral("convert"), QStringLiteral("convert [SETTINGS] [OUTPUT] FILE..."),
         QStringLiteral("convert the files")},
        {QStringLiteral("convert"), QStringLiteral("convert --resume"),
         QStringLiteral("continue the batch that a killed run left unfinished")},
        {QStringLiteral("script"), QStringLiteral("script [SETTINGS] [OUTPUT] [SCRIPT-OPTIONS] --to FILE FILE..."),
         QStringLiteral("write the conversion as a script instead of running it")},
    };
}

QList<OptionGroup> optionGroups(Program program)
{
    if (program == Program::Window) {
        // The window has no commands, so its single group names none.
        return {{QStringLiteral("Options:"), {},
                 {helpOption(), versionOption(),
                  option(QString(), QString(),
                         QStringLiteral("every argument after it is a FILE, even one that begins with '-'"))}}};
    }
    const QString ffmpegText = QStringLiteral("the FFmpeg program to run");
    // The second member of a group lists the commands that accept its options. The general group
    // leaves it empty and so matches no command. ffmpeg and to appear in several groups, but no
    // command belongs to two groups that repeat a name; keep it so, or commandOptions returns
    // duplicates.
    return {
        {QStringLiteral("Options:"), {}, {helpOption(), versionOption()}},
        {QStringLiteral("Settings options (args, preview, sample, convert, script):"),
         SettingsCommands,
         {option(QStringLiteral("profile"), QStringLiteral("FILE"), QStringLiteral("load an encoder profile over the defaults")),
          option(QStringLiteral("set"), QStringLiteral("SECTION/Key=VALUE"),
                 QStringLiteral("set one profile key (repeatable, applied after --profile); the keys are listed "
                                "below")),
          option(QStringLiteral("lang"), QStringLiteral("en|pl"), QStringLiteral("language of messages"))}},
        {QStringLiteral("Output options (convert, script):"),
         BatchCommands,
         {option(QStringLiteral("out-dir"), QStringLiteral("DIR"), QStringLiteral("write the output files into DIR")),
          option(QStringLiteral("if-exists"), QStringLiteral("rename|overwrite|skip"),
                 QStringLiteral("what to do with an output file that exists already")),
          option(QStringLiteral("ffmpeg"), QStringLiteral("PATH"), ffmpegText),
          option(QStringLiteral("list"), QStringLiteral("F.lst"),
                 QStringLiteral("add the files of a saved file list (repeatable)"))}},
        {QStringLiteral("Options of convert:"),
         {QStringLiteral("convert")},
         {option(QStringLiteral("jobs"), QStringLiteral("N"),
                 QStringLiteral("convert N files at the same time, 0 for one per processor core, at most %1 "
                                "(default 1)")
                     .arg(MaxSimultaneousConversions)),
          option(QStringLiteral("resume"), QString(),
                 QStringLiteral("continue the batch that an earlier run left unfinished, with its own settings and "
                                "files")),
          option(QStringLiteral("to-psp"), QStringLiteral("[MOUNTPOINT]"),
                 QStringLiteral("after the batch, copy each converted file with its thumbnail into VIDEO on the "
                                "PSP's memory stick mounted at MOUNTPOINT, or else the only one found; a batch "
                                "that would not fit is refused before it starts")),
          option(QStringLiteral("eject-psp"), QString(),
                 QStringLiteral("with --to-psp: eject the PSP after the last copy"))}},
        {QStringLiteral("Options of script:"),
         {QStringLiteral("script")},
         {option(QStringLiteral("to"), QStringLiteral("FILE.bat|FILE.sh"),
                 QStringLiteral("the script to write: .bat for Windows, else a shell script")),
          option(QStringLiteral("for"), QStringLiteral("bat|sh|parallel"),
                 QStringLiteral("the script's form; parallel runs the conversions through GNU parallel, on the "
                                "machines of the sshlogin file $QUORVEX_HOSTS when set")),
          option(QStringLiteral("force"), QString(),
                 QStringLiteral("replace an existing --to file that is not a script written by this program; "
                                "one of the files to convert never"))}},
        {QStringLiteral("Options of sample:"),
         {QStringLiteral("sample")},
         {option(QStringLiteral("to"), QStringLiteral("OUT"), QStringLiteral("the sample file to write")),
          option(QStringLiteral("ffmpeg"), QStringLiteral("PATH"), ffmpegText)}},
        {QStringLiteral("Options of probe:"),
         {QStringLiteral("probe")},
         {option(QStringLiteral("ffmpeg"), QStringLiteral("PATH"), ffmpegText)}},
    };
}

QList<Option> commandOptions(const QString &command)
{
    // The general group matches no command, so the help option is added by hand; the version
    // option stays with the program as a whole.
    QList<Option> options{helpOption()};
    for (const OptionGroup &group : optionGroups(Program::Cli)) {
        if (group.commands.contains(command))
            options += group.options;
    }
    return options;
}

QList<ProfileKey> profileKeys()
{
    // The keys are those a profile file holds: what saving the settings writes.
    static const QList<ProfileKey> keys = [] {
        // Default settings are saved to an INI object in memory and its text is read back, so a
        // key added to SaveProfile shows up here by itself. A key that SaveProfile wrote only for
        // other than default values would be missed.
        IniFile ini;
        SaveProfile(TEncoderSettings(), ini);
        const QList<ProfileChoice> choices = profileChoices(ValueLists::BuiltInResolutionCount);
        QList<ProfileKey> found;
        QString section;
        // The separator must match the line ends that toText writes; otherwise the whole text
        // would count as one line.
        for (const QString &line : ini.toText().split(QStringLiteral("\r\n"))) {
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                // Drops the two brackets. The name applies to the keys that follow until the next
                // header.
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Skips lines without "=", lines with nothing before it, and whatever precedes the
            // first section header. Only the first "=" counts, so a value may contain more of
            // them.
            if (equals <= 0 || section.isEmpty())
                continue;
            ProfileKey key{section, line.left(equals), false};
            // The key is a choice when at least one entry matches both section and key; the same
            // key name in another section does not count.
            for (const ProfileChoice &choice : choices)
                key.choice = key.choice || (choice.section == key.section && choice.key == key.key);
            found << key;
        }
        return found;
    }();
    return keys;
}

bool isProfileKey(const QString &section, const QString &key)
{
    // Letter case is ignored in both parts, but blanks are not trimmed. The caller learns only
    // that the key exists, not its spelling in the profile file.
    for (const ProfileKey &known : profileKeys()) {
        if (section.compare(known.section, Qt::CaseInsensitive) == 0 && key.compare(known.key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<EnvironmentVariable> environment(Program program)
{
    QList<EnvironmentVariable> variables{
        {QStringLiteral("QUORVEX_HOME"),
         QStringLiteral("The data folder, where the settings, profiles and the journal of a running batch are "
                        "kept. When it is not set: $XDG_CONFIG_HOME/quorvex, else ~/.config/quorvex.")},
        {QStringLiteral("XDG_CONFIG_HOME"),
         QStringLiteral("Holds the data folder (quorvex) when QUORVEX_HOME is not set; ~/.config when it is not "
                        "set itself.")},
    };
    // These two go between the data folder variables and the shared ones below, because the manual
    // page prints the list in this order.
    if (program == Program::Window) {
        variables << EnvironmentVariable{
            QStringLiteral("XDG_CACHE_HOME"),
            QStringLiteral("The desktop's thumbnail cache, $XDG_CACHE_HOME/thumbnails (else ~/.cache/thumbnails), "
                           "where the pictures of the list of files are read and kept.")};
        variables << EnvironmentVariable{
            QStringLiteral("XDG_DATA_HOME"),
            QStringLiteral("Its applications folder (else ~/.local/share/applications) receives the menu entry "
                           "that Options creates.")};
    }
    variables << EnvironmentVariable{
        QStringLiteral("QUORVEX_HOSTS"),
        QStringLiteral("Read by the scripts written for GNU parallel (quorvex-cli script --for parallel): a "
                       "sshlogin file naming the machines that run the conversions.")};
    variables << EnvironmentVariable{
        QStringLiteral("QUORVEX_LIBAV_DIR"),
        QStringLiteral("A folder to load FFmpeg's libraries (libavformat, libavcodec, libavutil) from for "
                       "probing files, instead of the system's.")};
    return variables;
}

QString spelling(const Option &option)
{
    QStringList names;
    // A name of one letter gets one hyphen and other names two, so h and help give "-h, --help".
    // The window's end-of-options entry has an empty name and therefore comes out as a bare "--".
    for (const QString &name : option.names)
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.value.isEmpty())
        text += QLatin1Char(' ') + option.value;
    return text;
}

QString programName(Program program)
{
    return program == Program::Window ? QStringLiteral("quorvex") : QStringLiteral("quorvex-cli");
}

QString helpText(Program program)
{
    QString text;
    if (program == Program::Window) {
        // The layout suits help2man, which makes the manual page from it.
        text = QStringLiteral("Usage: quorvex [QT-OPTIONS] [FILE...]\n"
                              "  or:  quorvex --help\n"
                              "  or:  quorvex --version\n"
                              "Converts video files for the PSP with FFmpeg, or extracts their sound tracks.\n"
                              "Opens the window with the FILEs on the list of files to convert.\n");
    } else {
        text = QStringLiteral("Usage: quorvex-cli COMMAND [OPTIONS] ...\n"
                              "  or:  quorvex-cli COMMAND --help\n"
                              "  or:  quorvex-cli --version\n"
                              "Converts video files for the PSP with FFmpeg, or extracts their sound tracks.\n"
                              "\nCommands:\n");
        // entry puts the text of a long synopsis below it: "convert [SETTINGS] [OUTPUT] FILE..."
        // has 35 characters, more than the 28 that fit beside a text.
        for (const Command &command : commands())
            text += entry(command.synopsis, command.text);
    }
    for (const OptionGroup &group : optionGroups(program)) {
        text += QLatin1Char('\n') + group.heading + QLatin1Char('\n');
        for (const Option &option : group.options)
            text += entry(spelling(option), option.text);
    }
    if (program == Program::Window) {
        // The window's help ends here without the profile keys, since --set belongs to the
        // command-line program; its manual page gets them from manPageSections.
        text += QLatin1Char('\n')
                + paragraph(QStringLiteral("Qt's own options are taken as Qt documents them, among them "
                                           "-platform NAME, -display DISPLAY, -style STYLE and -reverse."));
        return text;
    }
    // The heading is prose and is wrapped here, while profileKeyLines has already broken its own
    // lines and must not be wrapped again, which would mix the sections.
    text += QLatin1Char('\n') + paragraph(profileKeysHeading()) + profileKeyLines();
    text += QStringLiteral("\nAn option's value may follow it as the next argument or after '=' (--lang=pl).\n"
                           "\nExit status: 0 success, 1 a failed or aborted file, 2 bad usage or a refused setting,\n"
                           "3 convert --resume found no unfinished batch.\n");
    return text;
}

QString versionText(Program program)
{
    // The version macro is joined to its neighbours at compile time, so it must expand to a string
    // literal. The blank before it separates it from the program name.
    return programName(program) + QStringLiteral(" " QUORVEX_VERSION_STRING "\n"
                                                 "Copyright (C) 2008-2026 The Quorvex developers\n"
                                                 "License GPLv3+: GNU GPL version 3 or later "
                                                 "<https://gnu.org/licenses/gpl.html>.\n"
                                                 "This is free software: you are free to change and redistribute it.\n"
                                                 "There is NO WARRANTY, to the extent permitted by law.\n");
}

QString tryHelpText(Program program)
{
    return QStringLiteral("Try '%1 --help' for more information.").arg(programName(program));
}

// Builds the extra sections of the manual page, each under a bracketed name as in a help2man
// include file. The result is finished roff with macros in it, so it must not go through roff()
// again.
QString manPageSections(Program program)
{
    QString text;
    if (program == Program::Window) {
        // The window saves profiles; quorvex-cli's help lists the same keys.
        text += QStringLiteral("[PROFILE KEYS]\n") + roff(profileKeysHeading()) + QStringLiteral("\n.PP\n.nh\n");
        QStringList keys;
        for (const ProfileKey &key : profileKeys())
            keys << keySpelling(key);
        // Each key stands on its own input line, which roff fills into a paragraph. Hyphenation is
        // switched off around the list so that no key name is broken at a line end, and .hy turns
        // it on again for the following sections.
        text += roff(keys.join(QStringLiteral(",\n"))) + QStringLiteral("\n.hy\n");
    }
    text += QStringLiteral("[ENVIRONMENT]\n");
    for (const EnvironmentVariable &variable : environment(program))
        text += manEntry(variable.name, variable.text);

    // The file names come from the same function that sets the program's real paths, so a renamed
    // file is renamed in the manual too. Using "/" as the folder keeps the home folder of whoever
    // builds the page out of it.
    const TAppParams files = TAppParams::forDataDir(QStringLiteral("/"));
    const QString folder = QStringLiteral("$QUORVEX_HOME/");
    text += QStringLiteral("[FILES]\n");
    text += manEntry(folder + inDataFolder(files.IniFile),
                     QStringLiteral("The program settings. $QUORVEX_HOME stands for the data folder (see "
                                    "ENVIRONMENT)."));
    text += manEntry(folder + inDataFolder(files.ResolutionsFile),
                     QStringLiteral("An optional list of output resolutions, used instead of the built-in one."));
    // The added "/" shows the reader that this entry is a folder.
    text += manEntry(folder + inDataFolder(files.ProfilesDir) + QLatin1Char('/'),
                     QStringLiteral("The saved encoder profiles."));
    text += manEntry(folder + inDataFolder(files.LastSessionFile),
                     QStringLiteral("The settings of the last session."));
    text += manEntry(folder + inDataFolder(files.BatchJournalFile),
                     QStringLiteral("The journal of a running batch, left behind when the program dies during one; "
                                    "convert --resume and the window continue it."));
    // TAppParams has no field for this folder, so its name is written out here and has to be kept
    // in step by hand.
    text += manEntry(folder + QStringLiteral("running/"),
                     QStringLiteral("The work files a running program has made, by device and inode, so that only "
                                    "its own are ever removed."));

    text += QStringLiteral("[SEE ALSO]\n");
    const QString other = program == Program::Window ? QStringLiteral("quorvex-cli") : QStringLiteral("quorvex");
    // The last entry ends without a comma or line break, because the command-line program may
    // still add one more; the closing line break comes with the return.
    text += QStringLiteral(".BR %1 (1),\n.BR ffmpeg (1),\n.BR ffprobe (1)").arg(roff(other));
    if (program == Program::Cli)
        text += QStringLiteral(",\n.BR parallel (1)");
    return text + QLatin1Char('\n');
}

} // namespace Usage
