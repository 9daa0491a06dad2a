#include "thumbnailmemory.h"

#include "hostilemedia.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longer than any read of a small file takes, however busy the machine: a read still going on
// after this waits for good.
constexpr int HangAfterMs = 10000;

} // namespace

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

    // The picture, read first when it is not in memory; asking returns at once either way.
    static QImage shown(ThumbnailMemory &memory, const QString &path, qint64 written = 1)
    {
        QImage image = memory.picture(path, written);
        if (!image.isNull())
            return image;
        QSignalSpy read(&memory, &ThumbnailMemory::pictureRead);
        if (!read.wait(HangAfterMs))
            return {};
        return memory.picture(path, written);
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
            const QImage picture = shown(memory, path);
            QCOMPARE(picture.size(), QSize(85, 48));
            QVERIFY(memory.bytesUsed() <= memory.bytesMax());
        }
        QCOMPARE(memory.count(), 3);
        QCOMPARE(memory.fileReads(), 6);
        // The last three are kept; shown again, they are not read again.
        for (const QString &path : paths.mid(3))
            QVERIFY(!memory.picture(path, 1).isNull());
        QCOMPARE(memory.fileReads(), 6);
        // A dropped one is read from its file again, and the least recently shown makes room.
        const QImage again = shown(memory, paths.first());
        QCOMPARE(memory.fileReads(), 7);
        QCOMPARE(again.pixel(40, 20), QColor::fromHsv(0, 255, 255).rgb());
        QVERIFY(memory.bytesUsed() <= memory.bytesMax());
        QVERIFY(!memory.picture(paths.at(5), 1).isNull());
        QCOMPARE(memory.fileReads(), 7);
        QVERIFY(!shown(memory, paths.at(3)).isNull());
        QCOMPARE(memory.fileReads(), 8);
        // A picture made again under the same name is read anew.
        QImage red(128, 72, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(paths.at(5), "PNG"));
        QCOMPARE(shown(memory, paths.at(5), 2).pixel(40, 20), QColor(Qt::red).rgb());
        QCOMPARE(memory.fileReads(), 9);
    }

    // Whatever is at a picture's name, asking for it returns at once, and the read in the
    // background neither waits nor follows a link; what held no picture is not read again.
    void noPictureAtTheName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        // No thumbnail is that large: such a file is not decoded.
        QTest::newRow("far too large") << "large";
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to a picture") << "link";
        QTest::newRow("folder") << "folder";
    }
    void noPictureAtTheName()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("large")) {
            QImage image(4000, 3000, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path, "PNG"));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("link")) {
            const QStringList pictures = makePictures(dir, 1);
            QCOMPARE(pictures.size(), 1);
            QCOMPARE(::symlink(QFile::encodeName(pictures.first()).constData(), name.constData()), 0);
        } else if (kind == QLatin1String("folder")) {
            QCOMPARE(::mkdir(name.constData(), 0700), 0);
        }
        ThumbnailMemory memory(48);
        QSignalSpy read(&memory, &ThumbnailMemory::pictureRead);
        {
            const FifoRescue rescue(path, HangAfterMs);
            QVERIFY(memory.picture(path, 1).isNull());
            QVERIFY2(!rescue.fired(), "the caller waited on the pipe");
            QVERIFY(read.wait(HangAfterMs));
            QVERIFY2(!rescue.fired(), "the read waited on the pipe");
        }
        QCOMPARE(read.count(), 1);
        QVERIFY(memory.picture(path, 1).isNull());
        QCOMPARE(memory.count(), 0);
        QCOMPARE(memory.fileReads(), 1);
    }

    // Another program puts a named pipe at the name of a picture shown before: when the dropped
    // picture is wanted again, nothing waits on the pipe.
    void pipeAfterTheFirstRead()
    {
        QTemporaryDir dir;
        const QStringList paths = makePictures(dir, 2);
        QCOMPARE(paths.size(), 2);
        // Room for one picture: showing the second drops the first.
        ThumbnailMemory memory(48, 85 * 48 * 4);
        QVERIFY(!shown(memory, paths.at(0)).isNull());
        QVERIFY(!shown(memory, paths.at(1)).isNull());
        QCOMPARE(memory.count(), 1);
        QVERIFY(QFile::remove(paths.at(0)));
        QCOMPARE(::mkfifo(QFile::encodeName(paths.at(0)).constData(), 0600), 0);

        QSignalSpy read(&memory, &ThumbnailMemory::pictureRead);
        {
            const FifoRescue rescue(paths.at(0), HangAfterMs);
            QVERIFY(memory.picture(paths.at(0), 1).isNull());
            QVERIFY2(!rescue.fired(), "the caller waited on the pipe");
            QVERIFY(read.wait(HangAfterMs));
            QVERIFY2(!rescue.fired(), "the read waited on the pipe");
        }
        QVERIFY(memory.picture(paths.at(0), 1).isNull());
        QCOMPARE(memory.fileReads(), 3);
    }
};

QTEST_MAIN(TestThumbnailMemory)
#include "tst_thumbnailmemory.moc"
