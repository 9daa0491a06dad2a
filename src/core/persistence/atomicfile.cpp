/*
 * Writes byte arrays to disk, either by replacing a whole file or by appending to an open
 * descriptor. Both ways share one loop that finishes partial writes and one helper that turns an
 * errno value into the caller's message and returns false.
 */
#include "persistence/atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool fail(QString *error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so one is chosen here for the callers, which report
        // errno after a false.
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temp = QFile::encodeName(info.absoluteFilePath()) + ".tmp-XXXXXX";
    // mkostemp replaces the XXXXXX inside this buffer, so `temp` names the real file afterwards.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, errno);
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        // close and unlink may overwrite errno, so the cause is kept first.
        const int code = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return fail(error, code);
    }
    if (::close(fd) != 0 || ::rename(temp.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, code);
    }
    // The new name itself must survive a power failure too.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool appendDurably(int fd, const QByteArray &data, QString *error)
{
    if (!writeAll(fd, data) || ::fdatasync(fd) != 0)
        return fail(error, errno);
    return true;
}
