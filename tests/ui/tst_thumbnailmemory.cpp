#include "thumbnailmemory.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestThumbnailMemory : public QObject
{
    Q_OBJECT

private:
    // PNG files of 128x72 pictures, each a different colour.
    static QStringList makePictures(const QTemporaryDir &dir, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage image(128, 72, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 255, 255));
            paths << dir.filePath(QStringLiteral("%1.png").arg(i));
            if (!image.save(paths.last(), "PNG"))
                return {};
        }
        return paths;
    }

private Q_SLOTS:
    void boundHolds()
    {
        QTemporaryDir dir;
        const QStringList paths = makePictures(dir, 6);
        QCOMPARE(paths.size(), 6);
        // A 48-pixel-high picture of a 16:9 film: 85x48 pixels of 4 bytes; room for three of them.
        const qint64 onePicture = 85 * 48 * 4;
        ThumbnailMemory memory(48, 3 * onePicture + onePicture / 2);
        for (const QString &path : paths) {
            const QImage picture = memory.picture(path);
            QCOMPARE(picture.size(), QSize(85, 48));
            QVERIFY(memory.bytesUsed() <= memory.bytesMax());
        }
        QCOMPARE(memory.count(), 3);
        QCOMPARE(memory.fileReads(), 6);
        // The last three are kept; shown again, they are not read again.
        for (const QString &path : paths.mid(3))
            QVERIFY(!memory.picture(path).isNull());
        QCOMPARE(memory.fileReads(), 6);
        // A dropped one is read from its file again, and the least recently shown makes room.
        const QImage again = memory.picture(paths.first());
        QCOMPARE(memory.fileReads(), 7);
        QCOMPARE(again.pixel(40, 20), QColor::fromHsv(0, 255, 255).rgb());
        QVERIFY(memory.bytesUsed() <= memory.bytesMax());
        QVERIFY(!memory.picture(paths.at(5)).isNull());
        QCOMPARE(memory.fileReads(), 7);
        QVERIFY(!memory.picture(paths.at(3)).isNull());
        QCOMPARE(memory.fileReads(), 8);
    }

    void unreadablePicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("missing") << QSize();
        // No thumbnail is that large: such a file is not decoded on the window's thread.
        QTest::newRow("far too large") << QSize(4000, 3000);
    }
    void unreadablePicture()
    {
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        if (size.isValid()) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path, "PNG"));
        }
        ThumbnailMemory memory(48);
        QVERIFY(memory.picture(path).isNull());
        QCOMPARE(memory.count(), 0);
    }
};

QTEST_MAIN(TestThumbnailMemory)
#include "tst_thumbnailmemory.moc"
