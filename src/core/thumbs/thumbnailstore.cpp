#include "thumbs/thumbnailstore.h"

#include "thumbs/pngtext.h"

#include "app/version.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Kept pictures are small; anything larger is no picture of ours to read.
constexpr qint64 PictureBytesMax = 4 * 1024 * 1024;

// Makes the missing folders of `path` one by one, each readable by its owner only.
bool makePrivateFolders(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makePrivateFolders(parent))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(path).isDir();
}

// The picture at `path` when it is a regular file of a picture's size. The name is never followed
// as a link (another program's cache is no place to be led elsewhere from), and a pipe or a device
// put there is neither waited on nor read.
QByteArray readPicture(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= PictureBytesMax) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    return bytes;
}

// Writes `bytes` under a new name in `folder`, readable by its owner only, and renames it to
// `path`. The rename replaces whatever has that name (a link too) rather than writing through it.
// Empty, or the system's reason.
QString writeAndRename(const QString &folder, const QString &path, const QByteArray &bytes)
{
    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QStringLiteral("%1/.quorvex-%2.png.part")
                        .arg(folder)
                        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const int writeError = written == bytes.size() ? 0 : (errno ? errno : EIO);
    const bool closed = ::close(fd) == 0;
    const QByteArray native = QFile::encodeName(temporary);
    if (writeError != 0 || !closed) {
        ::unlink(native.constData());
        return QString::fromLocal8Bit(std::strerror(writeError ? writeError : EIO));
    }
    if (::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        const int renameError = errno;
        ::unlink(native.constData());
        return QString::fromLocal8Bit(std::strerror(renameError));
    }
    return {};
}

} // namespace

namespace ThumbnailStore {

QString folder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails/normal");
}

QByteArray uriOf(const QString &absolutePath)
{
    return QUrl::fromLocalFile(absolutePath).toEncoded();
}

QString picturePath(const QString &absolutePath)
{
    const QByteArray md5 = QCryptographicHash::hash(uriOf(absolutePath), QCryptographicHash::Md5).toHex();
    return folder() + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
}

qint64 modifiedSeconds(const QString &absolutePath)
{
    struct stat st;
    if (::stat(QFile::encodeName(absolutePath).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec);
}

QString freshPicture(const QString &absolutePath)
{
    const QString path = picturePath(absolutePath);
    const QByteArray picture = readPicture(path);
    if (picture.isEmpty())
        return {};
    const QHash<QByteArray, QByteArray> texts = PngText::read(picture);
    const qint64 modified = modifiedSeconds(absolutePath);
    if (modified < 0 || texts.value("Thumb::URI") != uriOf(absolutePath))
        return {};
    bool ok = false;
    const qint64 stored = texts.value("Thumb::MTime").trimmed().toLongLong(&ok);
    return ok && stored == modified ? path : QString();
}

QString store(const QByteArray &png, const QString &absolutePath, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QString();
    };
    const qint64 modified = modifiedSeconds(absolutePath);
    if (modified < 0)
        return fail(QCoreApplication::translate("ThumbnailStore", "The file's time of change cannot be read."));
    const QByteArray tagged = PngText::withTexts(
        png, {{"Thumb::URI", uriOf(absolutePath)},
              {"Thumb::MTime", QByteArray::number(modified)},
              {"Thumb::Size", QByteArray::number(QFileInfo(absolutePath).size())},
              {"Software", QByteArrayLiteral("Quorvex " QUORVEX_VERSION_STRING)}});
    if (tagged.isEmpty())
        return fail(QCoreApplication::translate("ThumbnailStore", "FFmpeg's picture is no PNG file."));
    if (!makePrivateFolders(folder()))
        return fail(QCoreApplication::translate("ThumbnailStore", "The folder %1 cannot be made.").arg(folder()));
    const QString path = picturePath(absolutePath);
    const QString problem = writeAndRename(folder(), path, tagged);
    if (!problem.isEmpty())
        return fail(problem);
    return path;
}

} // namespace ThumbnailStore
