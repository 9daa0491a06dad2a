/*
 * Checks what the list's picture column holds for films, sound-only files, unreadable files and
 * files still waiting, and that neither drawing nor reading hangs on a named pipe. Each test joins
 * a model, a view and the pictures object, then sets row details by hand to bring a row into the
 * wanted state. Where a test waits for the loader first, it does so to keep a late result from
 * replacing those details. Pictures are read in the background, so the first request for one may
 * give nothing, and the tests ask again until it is there.
 */
#include "filelistpictures.h"
#include "filelistview.h"

#include "model/filelistmodel.h"
#include "thumbs/rowdetailsloader.h"

#include "hostilemedia.h"
#include "testhome.h"

#include <QIcon>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

class TestFileListPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the picture column shows for each kind of row.
    void pictureColumn()
    {
        TestHome home;
        FileListModel model;
        FileListView view;
        view.setFileListModel(&model);
        FileListPictures pictures(model, view, [] { return QStringLiteral("ffmpeg"); });
        // Created before the files are added, so that no signal is missed.
        QSignalSpy loaded(&pictures.loader(), &RowDetailsLoader::allLoaded);
        // Files that are not there: read at once, as unreadable.
        for (const char *name : {"film.mp4", "song.mp4", "broken.mp4", "waiting.mp4"})
            QVERIFY(model.AddToList(home.filePath(QString::fromLatin1(name))));
        QVERIFY(loaded.wait(20000));

        const QString png = home.filePath(QStringLiteral("picture.png"));
        QImage frame(128, 72, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        QVERIFY(frame.save(png, "PNG"));
        RowDetails film;
        // The details decide the column: a film has a size and a picture, and a known file with a
        // sound track but no size gets the note. Row 2 keeps what the loader found, and row 3 is
        // put back to the empty details of a file not yet read.
        film.Kind = RowDetails::State::Known;
        film.Width = 1280;
        film.Height = 720;
        film.PicturePath = png;
        model.setDetails(model.fullPath(0), film);
        RowDetails song;
        song.Kind = RowDetails::State::Known;
        song.AudioTracks = 1;
        model.setDetails(model.fullPath(1), song);
        model.setDetails(model.fullPath(3), RowDetails());

        const auto decoration = [&model](int row) {
            return model.data(model.index(row, FileListModel::ColThumbnail), Qt::DecorationRole);
        };
        // The picture is read in the background, then drawn.
        QTRY_VERIFY(!decoration(0).value<QImage>().isNull());
        const QImage shown = decoration(0).value<QImage>();
        // The picture keeps its 16:9 shape: for a height of 48 the width is 48 * 128 / 72 = 85.3,
        // hence 85.
        QCOMPARE(shown.size(), QSize(85, FileListView::ThumbnailHeight));
        QCOMPARE(shown.pixelColor(40, 20), QColor(Qt::darkCyan));
        QVERIFY(!decoration(1).value<QIcon>().isNull());
        QVERIFY(!decoration(2).value<QIcon>().isNull());
        // Both rows have an icon, so the keys are compared to make sure that it is not the same
        // one.
        QVERIFY(decoration(1).value<QIcon>().cacheKey() != decoration(2).value<QIcon>().cacheKey());
        // A waiting row has no decoration at all, neither picture nor icon.
        QVERIFY(!decoration(3).isValid());
        // The unreadable file says why.
        QVERIFY(!model.data(model.index(2, FileListModel::ColThumbnail), Qt::ToolTipRole).toString().isEmpty());
        QCOMPARE(model.data(model.index(2, FileListModel::ColPicture)).toString(), QStringLiteral("cannot be read"));
    }

    // Another program puts a named pipe at a picture's name after the list showed the picture,
    // and the picture is made again: drawing the list waits on nothing, and shows no picture.
    void pipeAtThePictureName()
    {
        TestHome home;
        FileListModel model;
        FileListView view;
        view.setFileListModel(&model);
        view.resize(640, 240);
        FileListPictures pictures(model, view, [] { return QStringLiteral("ffmpeg"); });
        QSignalSpy loaded(&pictures.loader(), &RowDetailsLoader::allLoaded);
        QVERIFY(model.AddToList(home.filePath(QStringLiteral("film.mp4"))));
        QVERIFY(loaded.wait(20000));
        const QString png = home.filePath(QStringLiteral("picture.png"));
        QImage frame(128, 72, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        QVERIFY(frame.save(png, "PNG"));
        RowDetails film;
        film.Kind = RowDetails::State::Known;
        film.Width = 1280;
        film.Height = 720;
        film.PicturePath = png;
        // Together with the path this tells one state of the picture from the next; the test
        // raises it to 2 below to say that the picture was made again.
        film.PictureWritten = 1;
        model.setDetails(model.fullPath(0), film);
        const auto decoration = [&model] {
            return model.data(model.index(0, FileListModel::ColThumbnail), Qt::DecorationRole);
        };
        // The picture must have been shown once, or the later check for an empty decoration would
        // prove nothing about a replaced one.
        QTRY_VERIFY(!decoration().value<QImage>().isNull());

        // Its time of change differs from the picture's, as another program's pipe's would.
        const QByteArray name = QFile::encodeName(png);
        // mkfifo fails when the name is taken, so the picture has to go first.
        QVERIFY(QFile::remove(png));
        // Opening a pipe for reading normally blocks until somebody opens it for writing, and here
        // nobody does.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        // The two entries are the times of last access and last change, both one hour back.
        const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, name.constData(), hourAgo, 0), 0);
        film.PictureWritten = 2;
        model.setDetails(model.fullPath(0), film);
        // Created after the first picture was read and before the drawing that asks for the
        // second, so it sees just the read of the pipe.
        QSignalSpy read(&pictures.memory(), &ThumbnailMemory::pictureRead);
        {
            // Watches over both the drawing and the background read; if it has fired by the time
            // of a check, that step was waiting on the pipe.
            const FifoRescue rescue(png, 10000);
            // Paints the list at once in this thread, so a blocking open would hold up the test
            // right here.
            view.grab();
            QVERIFY(decoration().value<QImage>().isNull());
            QVERIFY2(!rescue.fired(), "the window waited on the pipe");
            // The signal has to come even though there is no picture to be had from the pipe; a
            // read that never ended would run into the time limit.
            QVERIFY(read.wait(10000));
            QVERIFY2(!rescue.fired(), "the read waited on the pipe");
        }
        QVERIFY(decoration().value<QImage>().isNull());
    }

    // The note of a sound-only file is drawn in the list's text colour: on a dark list it is light.
    void soundIconFollowsThePalette_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0x2A, 0x2A, 0x2A) << QColor(0xE8, 0xE8, 0xE8);
    }
    void soundIconFollowsThePalette()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        TestHome home;
        FileListModel model;
        FileListView view;
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        // The palette is in place before the pictures object is made, so the note is drawn with
        // these colours from the start.
        view.setPalette(palette);
        view.setFileListModel(&model);
        FileListPictures pictures(model, view, [] { return QStringLiteral("ffmpeg"); });
        QVERIFY(model.AddToList(home.filePath(QStringLiteral("song.mp3"))));
        RowDetails song;
        song.Kind = RowDetails::State::Known;
        song.AudioTracks = 1;
        model.setDetails(model.fullPath(0), song);

        const QIcon note = model.data(model.index(0, FileListModel::ColThumbnail), Qt::DecorationRole).value<QIcon>();
        const QImage drawn = note.pixmap(32, 32).toImage();
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // Smoothed edges are partly transparent, and their colour is subject to rounding,
                // so only solid pixels are compared.
                if (pixel.alpha() < 255)
                    continue;
                ++inked;
                QCOMPARE(pixel.rgb(), text.rgb());
            }
        }
        // Without this an empty icon would pass, as the loop would have compared nothing.
        QVERIFY(inked > 20);
    }
};

QTEST_MAIN(TestFileListPictures)
#include "tst_filelistpictures.moc"
