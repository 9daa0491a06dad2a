#include "thumbs/thumbnailstore.h"

#include "thumbs/pngtext.h"

#include "app/version.h"
#include "persistence/atomicfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Bytes a file URI's path keeps as they are; every other byte is escaped. The desktop's libraries
// (and so the file managers that share the cache) escape exactly these, and a picture's name is
// the MD5 of the URI: one byte spelled differently is another picture.
bool keptInUri(uchar byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
        return true;
    return byte != 0 && std::strchr("-._~!$&'()*+,=:/@", byte) != nullptr;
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
    static const char hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    for (const char c : QFile::encodeName(absolutePath)) {
        const uchar byte = uchar(c);
        if (keptInUri(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri;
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

qint64 writtenAt(const QString &picturePath)
{
    struct stat st;
    if (::lstat(QFile::encodeName(picturePath).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QByteArray readPicture(const QString &picturePath)
{
    const int fd =
        ::open(QFile::encodeName(picturePath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
    // Under a new name (mode 0600) renamed over the old picture: the rename replaces a link at the
    // name itself rather than writing through it.
    const QString path = picturePath(absolutePath);
    QString problem;
    if (!writeFileAtomically(path, tagged, &problem))
        return fail(problem);
    return path;
}

} // namespace ThumbnailStore
