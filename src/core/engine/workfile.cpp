#include "engine/workfile.h"

#include "util/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough of the final name to recognise the work file, short enough that the whole name stays
// well within the 255 bytes a folder entry may have.
constexpr int NamePartMax = 100;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomPart()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < WorkFile::RandomPartLength; ++i)
        part += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return part;
}

void setError(QString *error, int code)
{
    if (error)
        *error = qt_error_string(code);
}

// Removes `path` when it is a work file whose program has died: one that nobody holds locked.
void removeIfAbandoned(const QString &path)
{
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::lstat(native.constData(), &named) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino)
        ::unlink(native.constData());
    ::close(fd);
}

// Whether `name` is the name a work file gets: ".STEM.quorvex-RANDOM.EXT".
bool isWorkFileName(const QString &name)
{
    static const QString marker = QStringLiteral(".quorvex-");
    if (!name.startsWith(QLatin1Char('.')))
        return false;
    const qsizetype at = name.lastIndexOf(marker);
    if (at <= 0)
        return false;
    const QString rest = name.mid(at + marker.size());
    if (rest.size() < WorkFile::RandomPartLength)
        return false;
    for (qsizetype i = 0; i < WorkFile::RandomPartLength; ++i) {
        if (!rest.at(i).isLetterOrNumber() || rest.at(i).unicode() > 0x7f)
            return false;
    }
    return rest.size() == WorkFile::RandomPartLength || rest.at(WorkFile::RandomPartLength) == QLatin1Char('.');
}

// A batch creates a work file for every row, mostly in one folder that fills up with results:
// the folder is looked through again only after work files for a share of its entries were
// created there, so that a row's share of the listing stays the same however full it gets.
// Between two looks, only work files abandoned meanwhile by another program wait longer.
constexpr qsizetype EntriesPerLook = 32;

void removeAbandoned(const QString &finalPath)
{
    struct Looked
    {
        qsizetype entries = 0;
        qsizetype createdSince = 0;
    };
    static QMutex lock;
    static QHash<QString, Looked> folders;

    const QDir folder = QFileInfo(WorkFile::namePrefix(finalPath)).dir();
    QStringList names;
    {
        const QMutexLocker locked(&lock);
        Looked &looked = folders[folder.absolutePath()];
        if (++looked.createdSince * EntriesPerLook <= looked.entries)
            return;
        names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        looked = {names.size(), 0};
    }
    // Every work file of the folder whose program died, not only those of this name: a look
    // leaves none behind.
    for (const QString &name : std::as_const(names)) {
        if (isWorkFileName(name))
            removeIfAbandoned(folder.filePath(name));
    }
}

// rename(2) that never replaces an existing entry: EEXIST when the name is in use.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without the flag: a hard link is just as exclusive.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Neither (FAT on a memory stick): only a check is left, with its small window.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

WorkFile::~WorkFile()
{
    discard();
}

QString WorkFile::namePrefix(const QString &finalPath)
{
    const QFileInfo info(finalPath);
    const QString name = info.fileName();
    const qsizetype dot = ExtensionDot(name);
    const QString stem = (dot < 0 ? name : name.left(dot)).left(NamePartMax);
    const QString folder = finalPath.left(finalPath.size() - name.size());
    return folder + QLatin1Char('.') + stem + QStringLiteral(".quorvex-");
}

QString WorkFile::nameSuffix(const QString &finalPath)
{
    const qsizetype dot = ExtensionDot(finalPath);
    return dot < 0 ? QString() : finalPath.mid(dot);
}

bool WorkFile::create(const QString &finalPath, QString *error)
{
    discard();
    removeAbandoned(finalPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = namePrefix(finalPath) + randomPart() + nameSuffix(finalPath);
        const int fd = ::open(nativePath(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            setError(error, errno);
            return false;
        }
        struct stat st;
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            const int code = errno;
            ::unlink(nativePath(candidate).constData());
            ::close(fd);
            setError(error, code);
            return false;
        }
        m_path = candidate;
        m_fd = fd;
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        return true;
    }
    setError(error, EEXIST);
    return false;
}

WorkFile::Commit WorkFile::commit(const QString &finalPath, bool replace, QString *error)
{
    if (m_path.isEmpty()) {
        setError(error, ENOENT);
        return Commit::Failed;
    }
    const QByteArray from = nativePath(m_path);
    const QByteArray to = nativePath(finalPath);
    const int code = replace ? (::rename(from.constData(), to.constData()) == 0 ? 0 : errno)
                             : renameNoReplace(from, to);
    if (code == EEXIST && !replace)
        return Commit::Taken;
    if (code != 0) {
        setError(error, code);
        return Commit::Failed;
    }
    close();
    m_path.clear();
    return Commit::Done;
}

void WorkFile::discard()
{
    if (!m_path.isEmpty()) {
        const QByteArray native = nativePath(m_path);
        struct stat st;
        if (::lstat(native.constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino)
            ::unlink(native.constData());
        m_path.clear();
    }
    close();
}

void WorkFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
