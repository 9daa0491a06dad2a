#include "thumbnailmemory.h"

#include "thumbs/thumbnailstore.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// A kept picture is at most 256 pixels a side (128 by the standard); a larger one under a
// picture's name is not decoded.
constexpr int PictureSideMax = 256;

// The picture in the PNG file at `path` at `height` at most; a null image when there is none.
QImage readScaled(const QString &path, int height)
{
    QBuffer file;
    file.setData(ThumbnailStore::readPicture(path));
    file.open(QIODevice::ReadOnly);
    QImageReader reader(&file, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > PictureSideMax || size.height() > PictureSideMax)
        return {};
    QImage image = reader.read();
    if (image.height() > height)
        image = image.scaledToHeight(height, Qt::SmoothTransformation);
    return image;
}

} // namespace

ThumbnailMemory::ThumbnailMemory(int height, qint64 bytesMax, QObject *parent)
    : QObject(parent)
    , m_height(height)
    , m_pictures(bytesMax)
{
    m_readers.setMaxThreadCount(1);
}

ThumbnailMemory::~ThumbnailMemory()
{
    m_readers.clear();
    m_readers.waitForDone();
}

QImage ThumbnailMemory::picture(const QString &path, qint64 written)
{
    const QString key = path + QLatin1Char('@') + QString::number(written);
    if (const QImage *kept = m_pictures.object(key))
        return *kept;
    if (m_reading.contains(key) || m_unreadable.contains(key))
        return {};
    m_reading.insert(key);
    ++m_fileReads;
    m_readers.start([this, key, path, height = m_height] {
        const QImage image = readScaled(path, height);
        QMetaObject::invokeMethod(this, [this, key, path, image] { keep(key, path, image); }, Qt::QueuedConnection);
    });
    return {};
}

void ThumbnailMemory::keep(const QString &key, const QString &path, const QImage &image)
{
    m_reading.remove(key);
    if (image.isNull())
        m_unreadable.insert(key);
    else
        m_pictures.insert(key, new QImage(image), image.sizeInBytes());
    Q_EMIT pictureRead(path);
}
