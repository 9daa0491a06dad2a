#include "util/workfile.h"

#include "util/filesystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most bytes one name in a folder may have on Linux file systems.
constexpr qsizetype NameBytesMax = 255;

constexpr QLatin1StringView Marker(".quorvex-");

constexpr char RandomLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomPart()
{
    QString part;
    for (int i = 0; i < WorkFile::RandomPartLength; ++i)
        part += QLatin1Char(RandomLetters[QRandomGenerator::system()->bounded(int(sizeof RandomLetters) - 1)]);
    return part;
}

// The longest start of `text` that takes at most `bytes` bytes on the disk and ends between two
// characters as a reader sees them: never inside a UTF-8 sequence, a surrogate pair, or an emoji
// made of several code points.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    if (nativePath(text).size() <= bytes)
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0 && nativePath(text.left(end)).size() <= bytes;
         end = characters.toNextBoundary())
        cut = end;
    return text.left(cut);
}

void setError(QString *error, int code)
{
    if (error)
        *error = qt_error_string(code);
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
    const QString name = QFileInfo(finalPath).fileName();
    const qsizetype dot = ExtensionDot(name);
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString folder = finalPath.left(finalPath.size() - name.size());
    // As much of the stem as the name has room for, to tell whose work file it is.
    const qsizetype room
        = NameBytesMax - 1 - Marker.size() - RandomPartLength - nativePath(nameSuffix(finalPath)).size();
    return folder + QLatin1Char('.') + cutToBytes(stem, room) + Marker;
}

QString WorkFile::nameSuffix(const QString &finalPath)
{
    const qsizetype dot = ExtensionDot(finalPath);
    return dot < 0 ? QString() : finalPath.mid(dot);
}

QString WorkFile::nameProblem(const QString &finalPath)
{
    const QString name = QFileInfo(finalPath).fileName();
    const qsizetype bytes = nativePath(name).size();
    if (bytes > NameBytesMax) {
        return QCoreApplication::translate("WorkFile", "The name %1 is %2 bytes long; a file name may have at most %3.")
            .arg(name)
            .arg(bytes)
            .arg(NameBytesMax);
    }
    const qsizetype workBytes = nativePath(QFileInfo(namePrefix(finalPath)).fileName()).size() + RandomPartLength
                                + nativePath(nameSuffix(finalPath)).size();
    if (workBytes > NameBytesMax) {
        return QCoreApplication::translate("WorkFile", "The extension of %1 is too long for a work file beside it.")
            .arg(name);
    }
    return {};
}

bool WorkFile::create(const QString &finalPath, QString *error)
{
    discard();
    if (const QString problem = nameProblem(finalPath); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    WorkRecord::removeLeftovers();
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
        m_fd = fd;
        m_record.addFile(candidate, st);
        return true;
    }
    setError(error, EEXIST);
    return false;
}

WorkFile::Commit WorkFile::commit(const QString &finalPath, bool replace, QString *error)
{
    if (m_record.path().isEmpty()) {
        setError(error, ENOENT);
        return Commit::Failed;
    }
    const QByteArray from = nativePath(m_record.path());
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
    m_record.forget();
    return Commit::Done;
}

void WorkFile::discard()
{
    m_record.remove();
    close();
}

void WorkFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
