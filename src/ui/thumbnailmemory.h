#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

// The list's small pictures in memory, at the height the list shows them, read from the
// thumbnail cache's files when first wanted. The files are read on a thread of their own, never
// on the caller's (the window's, while it paints): another program may have put anything at a
// picture's name meanwhile. The least recently shown are dropped once the pictures together pass
// the bound; a dropped one is read from its file again when wanted.
class ThumbnailMemory : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultBytesMax = 64 * 1024 * 1024;

    explicit ThumbnailMemory(int height, qint64 bytesMax = DefaultBytesMax, QObject *parent = nullptr);
    // Waits for the read going on.
    ~ThumbnailMemory() override;

    // The picture of the PNG file at `path`, written at `written` (see RowDetails), scaled to the
    // height, when it is in memory. Otherwise a null image, and the file is read in the background
    // unless it was found to hold no picture: pictureRead() follows.
    QImage picture(const QString &path, qint64 written);

    qint64 bytesUsed() const { return m_pictures.totalCost(); }
    qint64 bytesMax() const { return m_pictures.maxCost(); }
    int count() const { return int(m_pictures.count()); }
    // Files read so far, again after a picture was dropped.
    int fileReads() const { return m_fileReads; }

Q_SIGNALS:
    // The file at `path` was read, whether or not it held a picture.
    void pictureRead(const QString &path);

private:
    void keep(const QString &key, const QString &path, const QImage &image);

    int m_height;
    QCache<QString, QImage> m_pictures;
    // Pictures being read, and those whose file held none; by key.
    QSet<QString> m_reading;
    QSet<QString> m_unreadable;
    int m_fileReads = 0;
    // Declared last: its destructor waits for the read going on while the rest is still there.
    QThreadPool m_readers;
};
