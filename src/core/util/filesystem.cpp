/*
 * Answers questions about paths with stat calls and QFileInfo, reshapes path text, and lists
 * folders through QDir. ExtensionDot() decides where a name splits for ChangeFileExt() and
 * InsertBeforeExt(); GetUniqueFileName() builds its candidates with the latter and tests them with
 * PathTaken(). SearchFiles() gathers folders level by level with FindDirs(), sorts them, then lets
 * FindFiles() append the matches of each. Results are added to the caller's list, which is not
 * cleared first.
 */
#include "util/filesystem.h"

#include "util/strings.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

QString RemovePathDelimiter(const QString &path)
{
    QString result = path;
    // The slash has to go first: "/a/./" becomes "/a/." and then "/a", while the reverse order
    // would stop at "/a/.".
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    if (result.endsWith(QLatin1String("/.")))
        result.chop(2);
    return result;
}

bool DirExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool IsRegularFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathTaken(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool SameFile(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    if (a.isEmpty() || b.isEmpty() || ::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match. Two hard links to one
    // file count as the same.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

qsizetype ExtensionDot(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so the name starts at 0. In "/a.b/c" the name starts
    // at 5 and the dot is at 2, inside the folder part, so the result is -1.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > nameStart ? dot : -1;
}

QString ChangeFileExt(const QString &path, const QString &extWithDot)
{
    const qsizetype dot = ExtensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + extWithDot;
}

QString InsertBeforeExt(const QString &path, const QString &text)
{
    const qsizetype dot = ExtensionDot(path);
    return dot < 0 ? path + text : path.left(dot) + text + path.mid(dot);
}

QString GetUniqueFileName(const QString &path, const QString &separator, int digits)
{
    // Anything at a name counts, a folder or a dangling link too: an output may not be written there.
    if (!PathTaken(path))
        return path;

    for (int n = 1; n <= 100000; ++n) {
        const QString candidate
            = InsertBeforeExt(path, separator + PadLeft(QString::number(n), digits, QLatin1Char('0')));
        if (!PathTaken(candidate))
            return candidate;
    }
    return {};
}

void FindFiles(const QString &mask, const QString &folder, QStringList &list)
{
    // An empty folder means the root, as RemovePathDelimiter() leaves it; an empty QDir path would
    // mean the current folder.
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QStringList names = dir.entryList(
        {mask}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (!QFileInfo(dir.filePath(name)).isDir())
            list << folder + QLatin1Char('/') + name;
    }
}

void FindDirs(const QString &pattern, QStringList &list)
{
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? pattern.left(slash) : QString();
    const QString mask = slash >= 0 ? pattern.mid(slash + 1) : pattern;
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QStringList names = dir.entryList(
        {mask}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        list << folder + QLatin1Char('/') + name;
}

void SearchFiles(const QString &mask, const QString &startFolder, QStringList &list,
                 const TSearchCallback &callback, int depth)
{
    QString start = startFolder;
    if (start.endsWith(QLatin1Char('/')))
        start.chop(1);

    QStringList folders{start};
    QStringList level;
    if (depth >= 1)
        FindDirs(start + QStringLiteral("/*"), level);
    folders << level;
    // Here level holds the folders exactly i levels down and next collects those one deeper, so
    // depth 2 runs this once. The depth also bounds the walk when a link leads back to a parent.
    for (int i = 1; i < depth; ++i) {
        QStringList next;
        for (const QString &folder : std::as_const(level)) {
            if (callback && !callback())
                return;
            FindDirs(folder + QStringLiteral("/*"), next);
        }
        folders << next;
        level = next;
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(folders.begin(), folders.end(), collator);

    for (const QString &folder : std::as_const(folders)) {
        // A stop here leaves the files found so far in list; a stop in the loop above adds none.
        if (callback && !callback())
            return;
        FindFiles(mask, folder, list);
    }
}
