#include "thumbs/thumbnailstore.h"

#include "thumbs/pngtext.h"

#include "app/version.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <sys/stat.h>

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
    QFile file(path);
    if (file.size() > PictureBytesMax || !file.open(QIODevice::ReadOnly))
        return {};
    const QHash<QByteArray, QByteArray> texts = PngText::read(file.readAll());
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
    // QSaveFile writes a temporary file beside the target (mode 0600) and renames it over.
    const QString path = picturePath(absolutePath);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(tagged) != tagged.size() || !file.commit())
        return fail(file.errorString());
    return path;
}

} // namespace ThumbnailStore
