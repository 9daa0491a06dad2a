#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <QtGlobal>

// The list's small pictures in memory, at the height the list shows them, read from the
// thumbnail cache's files when first wanted. The least recently shown are dropped once the
// pictures together pass the bound; a dropped one is read from its file again when wanted.
class ThumbnailMemory
{
public:
    static constexpr qint64 DefaultBytesMax = 64 * 1024 * 1024;

    explicit ThumbnailMemory(int height, qint64 bytesMax = DefaultBytesMax);

    // The picture of the PNG file at `path` scaled to the height; a null image when it cannot be read.
    QImage picture(const QString &path);

    qint64 bytesUsed() const { return m_pictures.totalCost(); }
    qint64 bytesMax() const { return m_pictures.maxCost(); }
    int count() const { return int(m_pictures.count()); }
    // Files read so far, again after a picture was dropped.
    int fileReads() const { return m_fileReads; }

private:
    int m_height;
    QCache<QString, QImage> m_pictures;
    int m_fileReads = 0;
};
