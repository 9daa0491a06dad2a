/*
 * Writes, finds and deletes freedesktop desktop entries in the user's desktop folder or
 * applications menu. The operations on entries first turn a value name into a folder through
 * ShortcutPlaces, and an empty folder makes them do nothing. The desktop folder is looked up
 * afresh on each call, which can start a helper program and wait for it. Creating an entry builds
 * its text, with the program path escaped for the Exec key, and puts it in place in one step.
 */
#include "platform/shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

QString configHome(const ShortcutPlaces &places)
{
    return places.xdgConfigHome.isEmpty() ? places.home + QStringLiteral("/.config") : places.xdgConfigHome;
}

// Asks the helper program for the desktop folder. Any failure gives an empty string, which makes
// folder() go on to user-dirs.dirs.
QString desktopFromUserDirProgram(const ShortcutPlaces &places)
{
    if (places.userDirProgram.isEmpty())
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), places.home);
    // The helper must see the same places as this code. An inherited XDG_CONFIG_HOME would lead it
    // to another configuration than the one `places` describes, so it is removed when `places` has
    // none.
    if (places.xdgConfigHome.isEmpty())
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    else
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), places.xdgConfigHome);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(places.userDirProgram, {QStringLiteral("DESKTOP")});
    // Also false when the program could not be started, for instance because it is not installed.
    // The kill and the short second wait keep a hanging helper from outliving the QProcess object.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // A relative or empty answer counts as no answer.
    return QDir::isAbsolutePath(out) ? QDir::cleanPath(out) : QString();
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path, as user-dirs.dirs writes it.
QString desktopFromUserDirsFile(const ShortcutPlaces &places)
{
    QFile file(configHome(places) + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Commented-out lines do not match, since only blanks may come before the key. The trailing
    // \s* takes the line break that readLine() leaves on.
    static const QRegularExpression line(QStringLiteral(R"re(^\s*XDG_DESKTOP_DIR\s*=\s*"(.*)"\s*$)re"));
    QString found;
    while (!file.atEnd()) {
        const auto match = line.match(QString::fromUtf8(file.readLine()));
        if (!match.hasMatch())
            continue;
        QString value = match.captured(1);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        // With home /home/u, "$HOME/Bureau" becomes /home/u + "/Bureau"; 5 is the length of
        // "$HOME".
        if (value.startsWith(QStringLiteral("$HOME")))
            value = places.home + value.mid(5);
        // A relative value is skipped and leaves an earlier valid assignment in force.
        if (QDir::isAbsolutePath(value))
            found = QDir::cleanPath(value); // the last assignment wins, as in the shell
    }
    return found;
}

// Refuses control characters: a line break in the path would end the Exec line and turn the rest
// of the path into a line of its own in the entry.
bool isSafeTarget(const QString &target)
{
    for (const QChar c : target) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace

// An unset variable and an empty one both give an empty string, so the fallbacks treat them alike.
// `userDirProgram` keeps its default.
ShortcutPlaces ShortcutPlaces::fromEnvironment()
{
    ShortcutPlaces places;
    places.home = qEnvironmentVariable("HOME");
    places.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    places.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return places;
}

QString ShortcutPlaces::folder(const QString &valueName) const
{
    // Without a home nothing is resolved, not even when `xdgDataHome` is set.
    if (home.isEmpty())
        return {};
    if (valueName == QLatin1String("Desktop")) {
        QString desktop = desktopFromUserDirProgram(*this);
        if (desktop.isEmpty())
            desktop = desktopFromUserDirsFile(*this);
        return desktop.isEmpty() ? home + QStringLiteral("/Desktop") : desktop;
    }
    if (valueName == QLatin1String("Start Menu")) {
        const QString data = xdgDataHome.isEmpty() ? home + QStringLiteral("/.local/share") : xdgDataHome;
        return data + QStringLiteral("/applications");
    }
    return {};
}

// A folder of that name or a link to a missing file counts as absent.
bool ShortcutExists(const QString &valueName, const QString &linkName, const ShortcutPlaces &places)
{
    const QString folder = places.folder(valueName);
    return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + linkName).isFile();
}

// Checks everything before touching the disk: an unknown folder, an empty target or a control
// character in the absolute path ends the call with nothing created.
void CreateShortcut(const QString &description, const QString &target, const QString &valueName,
                    const QString &linkName, const ShortcutPlaces &places)
{
    const QString folder = places.folder(valueName);
    const QString program = QFileInfo(target).absoluteFilePath();
    if (folder.isEmpty() || target.isEmpty() || !isSafeTarget(program))
        return;
    // mkdir() makes only the last level, so a missing parent folder ends the call here.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return;
    // QSaveFile writes to a temporary file and renames it in commit(), so an existing entry stays
    // whole when writing fails. The permissions can be set only afterwards, once the new file has
    // its final name.
    QSaveFile file(folder + QLatin1Char('/') + linkName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(DesktopEntryText(description, program).toUtf8());
    if (!file.commit())
        return;
    // Desktops only start entries lying on the desktop when they are marked runnable.
    QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                               | QFile::ExeOther);
}

void DeleteShortcut(const QString &valueName, const QString &linkName, const ShortcutPlaces &places)
{
    const QString folder = places.folder(valueName);
    if (folder.isEmpty())
        return;
    const QString path = folder + QLatin1Char('/') + linkName;
    // A folder with this name is left alone.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

// For example /opt/a$b%c gives "/opt/a\\$b%%c", quotes included: the dollar sign gets two
// backslashes before it and the percent sign is doubled. The quotes keep a path with blanks in one
// argument.
QString DesktopExecArgument(const QString &target)
{
    // Inside a quoted argument ", `, $ and \ take a backslash; the value itself then doubles every
    // backslash (string escapes are undone before the quoting), and a literal % is written %%.
    QString quoted;
    quoted.reserve(target.size() + 8);
    for (const QChar c : target) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\");
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        // The character itself comes last, so the branches above add only what goes before it. A
        // backslash gets three there and ends up as four.
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The target is expected to be absolute and free of control characters, as CreateShortcut makes
// sure; line breaks are not escaped here.
QString DesktopEntryText(const QString &description, const QString &target)
{
    QString comment = description;
    // Backslash starts an escape in string values of a desktop entry, so a literal one is doubled.
    comment.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.0\n");
    text += QStringLiteral("Name=Quorvex\n");
    text += QStringLiteral("Comment=") + comment + QLatin1Char('\n');
    // %F stays outside the quoted argument: it is a field code that the desktop replaces with the
    // chosen files, and its percent sign must not be doubled.
    text += QStringLiteral("Exec=") + DesktopExecArgument(target) + QStringLiteral(" %F\n");
    text += QStringLiteral("Icon=quorvex\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("Categories=AudioVideo;Video;\n");
    // join() puts semicolons only between the types; the last one ends the list.
    text += QStringLiteral("MimeType=") + DesktopEntryMimeTypes().join(QLatin1Char(';')) + QStringLiteral(";\n");
    return text;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList &DesktopEntryMimeTypes()
{
    // One entry per kind of file the list accepts (see FileListModel::SupportedExtensions);
    // ".xvid", ".dat" and ".mpa" have no type of their own and are left out.
    static const QStringList types = {
        QStringLiteral("video/x-msvideo"),       // avi, divx, xvid
        QStringLiteral("video/mpeg"),            // mpg, mpeg, mpe, vob
        QStringLiteral("video/x-ms-wmv"),        // wmv
        QStringLiteral("video/x-ms-asf"),        // asf
        QStringLiteral("video/mp4"),             // mp4
        QStringLiteral("video/x-m4v"),           // m4v
        QStringLiteral("video/quicktime"),       // mov, qt
        QStringLiteral("video/3gpp"),            // 3gp, 3gpp
        QStringLiteral("video/3gpp2"),           // 3g2, 3gp2
        QStringLiteral("video/x-matroska"),      // mkv
        QStringLiteral("video/x-flv"),           // flv
        QStringLiteral("application/vnd.adobe.flash.movie"), // swf
        QStringLiteral("application/vnd.rn-realmedia"),      // rm, rmvb
        QStringLiteral("video/ogg"),             // ogg
        QStringLiteral("audio/ogg"),             // ogg
        QStringLiteral("audio/x-wav"),           // wav
        QStringLiteral("audio/mpeg"),            // mp3
        QStringLiteral("audio/mp2"),             // mp2
        QStringLiteral("audio/ac3"),             // ac3
        QStringLiteral("audio/aac"),             // aac
        QStringLiteral("audio/x-musepack"),      // mpc
        QStringLiteral("audio/x-ms-wma"),        // wma
        QStringLiteral("audio/flac"),            // flac
        QStringLiteral("application/x-shorten"), // shn
        QStringLiteral("audio/x-ape"),           // ape
        QStringLiteral("video/webm"),            // webm
        QStringLiteral("video/mp2t"),            // ts, mts, m2ts
        QStringLiteral("video/dv"),              // dv
        QStringLiteral("application/mxf"),       // mxf
        QStringLiteral("audio/x-aiff"),          // aiff, aif
        QStringLiteral("audio/mp4"),             // m4a
        QStringLiteral("audio/x-opus+ogg"),      // opus
    };
    return types;
}
