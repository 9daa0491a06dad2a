/*
 * Makes a locked temporary folder for one run and clears away those that dead runs left. The
 * constructor creates the folder and its lock file, takes the lock and only then writes the text;
 * the object keeps both descriptors open until it is destroyed. removeStale() checks the same
 * marks from outside: name, owner, lock, text. It and the destructor both empty folders through
 * removeFolder().
 */
#include "util/runfolder.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char RunFolder::LockName[] = ".quorvex-run.lock";
const char RunFolder::LockText[] = "quorvex run folder\n";

namespace {

// The letters mkdtemp puts in place of the X's.
constexpr int RandomPartLength = 6;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool ownedByMe(int fd, mode_t type)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == type && info.st_uid == ::geteuid();
}

bool isFolderName(QByteArrayView name, const QByteArray &prefix)
{
    // With the prefix "run" a name has 3 + 1 + 6 = 10 characters, as in "run-a1B2c3". The size
    // test comes first and keeps at() in range.
    if (name.size() != prefix.size() + 1 + RandomPartLength || !name.startsWith(prefix)
        || name.at(prefix.size()) != '-')
        return false;
    for (const char c : name.sliced(prefix.size() + 1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The names in the folder `dirFd`, without "." and ".."; nothing when it cannot be read.
std::optional<QByteArrayList> entriesOf(int dirFd)
{
    // closedir() closes the descriptor it reads through, so a duplicate is used and dirFd stays
    // open for the caller. Both share one read position: a second listing of the same dirFd would
    // start where the first ended.
    const int own = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return std::nullopt;
    }
    QByteArrayList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names << name.toByteArray();
    }
    ::closedir(dir);
    return names;
}

// Empties the folder `dirFd` (its lock file last), then removes it as `name` in `parentFd`.
// Files and links go, never what a link points to; a folder inside leaves everything as it is.
void removeFolder(int parentFd, const QByteArray &name, int dirFd)
{
    const std::optional<QByteArrayList> names = entriesOf(dirFd);
    if (!names)
        return;
    // Looks for folders before the first unlink, so a folder that is kept loses nothing.
    for (const QByteArray &entry : *names) {
        struct stat info;
        if (::fstatat(dirFd, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
            return;
    }
    for (const QByteArray &entry : *names) {
        // The lock file marks the folder until the end, so a later removeStale() can finish a
        // removal that was cut short.
        if (entry != RunFolder::LockName)
            ::unlinkat(dirFd, entry.constData(), 0);
    }
    ::unlinkat(dirFd, RunFolder::LockName, 0);
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

// Whether the locked file `lockFd` says it is the lock of a run folder.
bool holdsLockText(int lockFd)
{
    // sizeof counts the closing NUL, so the buffer has 21 bytes for a text of 19. A longer file
    // then reads as 20 or 21 bytes and does not match.
    char text[sizeof RunFolder::LockText + 1];
    ssize_t n;
    do
        n = ::pread(lockFd, text, sizeof text, 0);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof RunFolder::LockText - 1)
        && std::memcmp(text, RunFolder::LockText, sizeof RunFolder::LockText - 1) == 0;
}

} // namespace

RunFolder::RunFolder(const QString &prefix)
{
    QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(path.data())) {
        m_error = systemError(errno);
        return;
    }
    m_dirFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The text is written under the lock: a folder whose lock file says what it is never lacks
    // its living owner's lock.
    const int lockFd = m_dirFd < 0 ? -1
                                   : ::openat(m_dirFd, LockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                              0600);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0
        || ::write(lockFd, LockText, sizeof LockText - 1) != ssize_t(sizeof LockText - 1)) {
        // Taken before the clean-up calls below, which may change errno.
        m_error = systemError(errno);
        if (lockFd >= 0)
            ::close(lockFd);
        if (m_dirFd >= 0) {
            removeFolder(AT_FDCWD, path, m_dirFd);
            ::close(m_dirFd);
            m_dirFd = -1;
        } else {
            ::rmdir(path.constData());
        }
        return;
    }
    // Set only once every step has worked: isValid() rests on it, and the destructor does nothing
    // without it.
    m_lockFd = lockFd;
    m_path = QFile::decodeName(path);
}

RunFolder::~RunFolder()
{
    if (!isValid())
        return;
    // The lock is still held here, so a removeStale() in another run cannot take the folder
    // meanwhile.
    removeFolder(AT_FDCWD, QFile::encodeName(m_path), m_dirFd);
    ::close(m_lockFd);
    ::close(m_dirFd);
}

QString RunFolder::filePath(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

void RunFolder::removeStale(const QString &prefix)
{
    const int tempFd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tempFd < 0)
        return;
    const QByteArray ownPrefix = QFile::encodeName(prefix);
    for (const QByteArray &name : entriesOf(tempFd).value_or(QByteArrayList())) {
        if (!isFolderName(name, ownPrefix))
            continue;
        const int dirFd = ::openat(tempFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0)
            continue;
        // O_NONBLOCK keeps the open from waiting when the name is a FIFO, which the S_IFREG test
        // then turns down.
        const int lockFd = ownedByMe(dirFd, S_IFDIR)
            ? ::openat(dirFd, LockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
            : -1;
        // The lock is tried before the text is read. A living owner's lock makes flock() fail,
        // even one held by this same process, because the file was opened anew here. A folder
        // whose owner has not locked its file yet has no text in it and is left alone.
        if (lockFd >= 0 && ownedByMe(lockFd, S_IFREG) && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0
            && holdsLockText(lockFd))
            removeFolder(tempFd, name, dirFd);
        if (lockFd >= 0)
            ::close(lockFd);
        ::close(dirFd);
    }
    ::close(tempFd);
}
