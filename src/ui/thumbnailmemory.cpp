#include "thumbnailmemory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

ThumbnailMemory::ThumbnailMemory(int height, qint64 bytesMax)
    : m_height(height)
    , m_pictures(bytesMax)
{
}

QImage ThumbnailMemory::picture(const QString &path)
{
    // A picture made again for a changed file replaces the old one under the same name.
    const QString key = path + QLatin1Char('@')
                        + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    if (const QImage *kept = m_pictures.object(key))
        return *kept;
    ++m_fileReads;
    QImageReader reader(path, "png");
    // A kept picture is at most 256 pixels a side (128 by the standard); a larger one under a
    // picture's name is not decoded on the window's thread.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 256 || size.height() > 256)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.height() > m_height)
        image = image.scaledToHeight(m_height, Qt::SmoothTransformation);
    const qint64 cost = image.sizeInBytes();
    m_pictures.insert(key, new QImage(image), cost);
    return image;
}
