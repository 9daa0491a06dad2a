/*
 * Checks the window with a video file's properties along two paths: UpdateList() takes a finished
 * probe result, while showFile() shows the name at once and fills in the rest when its background
 * probe ends. Stream rows are read back as "key|value" strings, so a whole table compares in one
 * step. The probe tests use a named pipe that never delivers data, which holds a probe open until
 * the window stops it. Whether this process still has the pipe open tells if a probe is really
 * running.
 */
#include "formfileinfo.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "fakedialogs.h"
#include "ffmpeg/mediaprobe.h"
#include "filelistview.h"
#include "findchild.h"
#include "hostilemedia.h"
#include "lavficlips.h"
#include "widgets/linklabel.h"
#include "model/filelistmodel.h"
#include "testhome.h"
#include "toolwindowcommands.h"
#include "urlcatcher.h"

#include <QLabel>
#include <QHideEvent>
#include <QProcess>
#include <QSpontaneKeyEvent>
#include <QTableWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>

class TestFormFileInfo : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests of the class, so each test picks its own file names; making a
    // pipe under a name already taken would fail.
    TestHome m_home;

    // A named pipe nobody writes to: its probe waits until it is stopped (or its time is up).
    QString makeFifo(const QString &name)
    {
        const QString fifo = m_home.filePath(name);
        // An empty name reports the failure, for instance when the path already exists; callers
        // check it before they use the pipe.
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
            return {};
        return fifo;
    }

    // Three slots cover three cases: a normal stream, a slot marked unused whose text must not
    // appear, and a line without a colon that ends in a space. The size of 1536 bytes is 1.5 x
    // 1024 and shows as "1.50 KB".
    static TMediaInfo sample(const QString &file)
    {
        TMediaInfo info;
        info.FileName = file;
        info.FileSize = 1536;
        info.DurationText = QStringLiteral("00:00:02.00");
        info.Fps = 25;
        info.Streams[0] = {true, QStringLiteral("Stream #0:0: Video: mpeg4, yuv420p, 160x120")};
        info.Streams[1] = {false, QStringLiteral("unused")};
        info.Streams[2] = {true, QStringLiteral("no colon here ")};
        return info;
    }

    // Joins both cells of each row with a bar, so an empty key shows as a leading "|".
    static QStringList rows(const TFormFileInfo &window)
    {
        QStringList result;
        for (int r = 0; r < child<QTableWidget>(window, "val")->rowCount(); ++r)
            result << child<QTableWidget>(window, "val")->item(r, 0)->text() + QLatin1Char('|') + child<QTableWidget>(window, "val")->item(r, 1)->text();
        return result;
    }

private Q_SLOTS:
    void showsAGeneratedClip()
    {
        // The space in the name checks that the path reaches the encoder and the label in one
        // piece.
        const QString clip = m_home.filePath(QStringLiteral("clip one.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=duration=2"), QStringLiteral("-shortest"), clip});
        // This is also false when ffmpeg cannot be started, so the exit code below is only read
        // after a real run.
        QVERIFY(ffmpeg.waitForFinished(30000));
        QCOMPARE(ffmpeg.exitCode(), 0);

        TFormFileInfo window;
        window.UpdateList(GetMediaInfo(clip, QStringLiteral("/usr/bin/ffmpeg")));
        QCOMPARE(child<QLabel>(window, "lblFileName")->text(), QStringLiteral("clip one.mp4"));
        QCOMPARE(child<QLabel>(window, "lblDirectory")->text(), m_home.path());
        QVERIFY(child<QLabel>(window, "lblDuration")->text().startsWith(QStringLiteral("00:00:02")));
        // The frame rate always has two decimals here, while the readable row below writes the
        // same rate as "25 fps".
        QCOMPARE(child<QLabel>(window, "lblFPS")->text(), QStringLiteral("25.00"));
        // First in words: the encoder keeps the test picture's full colour; the sine tone is mono, 44.1 kHz.
        const QStringList readable = rows(window);
        QCOMPARE(readable.size(), 2);
        QCOMPARE(readable[0], QStringLiteral("Video|H.264, 160x120 (4:3), 25 fps, 8-bit 4:4:4"));
        QVERIFY2(readable[1].startsWith(QStringLiteral("Audio|AAC, mono, 44.1 kHz, ")), qPrintable(readable[1]));
        // The button switches the same table between readable words and the encoder's own stream
        // lines; it starts unpressed, with the words.
        auto *details = child<QPushButton>(window, "btnDetails");
        QVERIFY(details->isEnabled());
        QVERIFY(!details->isChecked());
        details->click();
        const QStringList streams = rows(window);
        QCOMPARE(streams.size(), 2);
        // The container names its streams and their language: "Stream 0:0[0x1](und)".
        static const QRegularExpression video(QStringLiteral("^Stream 0:0(\\[0x1\\]\\(und\\))?\\|Video: "));
        // The bracketed part is optional in both patterns, so a stream line without identifier and
        // language passes as well.
        static const QRegularExpression audio(QStringLiteral("^Stream 0:1(\\[0x2\\]\\(und\\))?\\|Audio: "));
        QVERIFY2(video.match(streams[0]).hasMatch(), qPrintable(streams[0]));
        QVERIFY2(audio.match(streams[1]).hasMatch(), qPrintable(streams[1]));
        // The choice holds for the next file; a second click brings the words back.
        window.UpdateList(GetMediaInfo(clip, QString()));
        // The rows match the raw lines from before, so a new result must not reset the button.
        QCOMPARE(rows(window), streams);
        details->click();
        QCOMPARE(rows(window), readable);
    }

    // Each case pairs a stream line from the encoder with the row expected from it, written as
    // rows() joins it.
    void streamRows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("row");
        QTest::newRow("video") << "Stream #0:0: Video: mpeg4, yuv420p, 160x120"
                               << "Stream 0:0|Video: mpeg4, yuv420p, 160x120";
        // The colon inside "0:1" does not split the line; the one followed by a space does. So the
        // key is "Stream 0:1[0x1c0](eng)", without the "#", and the value starts at "Audio:" and
        // keeps its own colon.
        QTest::newRow("id and language") << "Stream #0:1[0x1c0](eng): Audio: mp2, 48000 Hz, stereo"
                                         << "Stream 0:1[0x1c0](eng)|Audio: mp2, 48000 Hz, stereo";
        QTest::newRow("subtitles") << "Stream #0:2: Subtitle: ass (default)" << "Stream 0:2|Subtitle: ass (default)";
        QTest::newRow("unknown kind") << "Stream #0:3: Odd: thing" << "Stream 0:3|Odd: thing";
        // Only the first colon with a space splits: "a: b" stays whole as the value.
        QTest::newRow("not a stream line") << "Title: a: b" << "Title|a: b";
        // Without a colon the key stays empty and the whole text, trimmed at the end, becomes the
        // value.
        QTest::newRow("no colon") << "no colon here " << "|no colon here";
    }
    // The stream's number is the key, its kind and the codec's description the value.
    void streamRows()
    {
        QFETCH(QString, line);
        QFETCH(QString, row);
        TMediaInfo info;
        info.FileName = QStringLiteral("/videos/a.avi");
        // Only the first slot is filled, so exactly one row is expected.
        info.Streams[0] = {true, line};
        TFormFileInfo window;
        window.UpdateList(info);
        QCOMPARE(rows(window), QStringList{row});
    }

    void splitsAtTheFirstColon()
    {
        TFormFileInfo window;
        window.UpdateList(sample(QStringLiteral("/videos/a.avi")));
        // The unused slot between the two used ones leaves neither a row nor a gap.
        QCOMPARE(rows(window), (QStringList{QStringLiteral("Stream 0:0|Video: mpeg4, yuv420p, 160x120"),
                                            QStringLiteral("|no colon here")}));
        QCOMPARE(child<QLabel>(window, "lblFileSize")->text(), QStringLiteral("1.50 KB"));
        QCOMPARE(child<QLabel>(window, "lblDirectory")->text(), QStringLiteral("/videos"));
    }

    // The folder of a file at the root is "/", not an empty text, and the proposed name must not
    // begin with two slashes.
    void fileAtTheRoot()
    {
        TFormFileInfo window;
        window.UpdateList(sample(QStringLiteral("/a.avi")));
        QCOMPARE(child<QLabel>(window, "lblDirectory")->text(), QStringLiteral("/"));
        QCOMPARE(window.proposedSaveName(), QStringLiteral("/a.avi_info.txt"));
    }

    // A result without duration or streams, as when no encoder answered, still fills the window:
    // the name is shown, the duration is empty and the rate is zero.
    void probeWithoutEncoder()
    {
        TMediaInfo info;
        info.FileName = QStringLiteral("/videos/b.mkv");
        info.FileSize = 5;
        TFormFileInfo window;
        window.UpdateList(info);
        QCOMPARE(child<QLabel>(window, "lblFileName")->text(), QStringLiteral("b.mkv"));
        QCOMPARE(child<QLabel>(window, "lblDuration")->text(), QString());
        QCOMPARE(child<QLabel>(window, "lblFPS")->text(), QStringLiteral("0.00"));
        // The table keeps one row with two empty cells instead of having none.
        QCOMPARE(rows(window), QStringList{QStringLiteral("|")});
    }

    void save()
    {
        TFormFileInfo window;
        window.UpdateList(sample(m_home.filePath(QStringLiteral("a.avi"))));
        // The proposed name keeps the video's extension and folder, so the text lands beside the
        // video.
        QCOMPARE(window.proposedSaveName(), m_home.filePath(QStringLiteral("a.avi_info.txt")));
        const QString out = m_home.filePath(QStringLiteral("info.txt"));
        QVERIFY(window.saveTo(out));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The exact bytes count: lines end in CR LF on this platform too, and each stream is
        // written as two spaces, key, " - " and value. With an empty key that leaves the three
        // spaces before the last dash.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("File: ") + m_home.filePath(QStringLiteral("a.avi"))
                     + QStringLiteral("\r\nFile size: 1.50 KB\r\nDuration: 00:00:02.00\r\nFPS: 25.00\r\n"
                                      "Audio & Video streams:\r\n"
                                      "  Stream 0:0 - Video: mpeg4, yuv420p, 160x120\r\n   - no colon here\r\n"));
        // Missing folders are not created; saveTo() reports the failure by returning false.
        QVERIFY(!window.saveTo(m_home.filePath(QStringLiteral("missing/folder/info.txt"))));
    }

    void saveWithoutStreams()
    {
        TMediaInfo info;
        info.FileName = m_home.filePath(QStringLiteral("c.avi"));
        TFormFileInfo window;
        window.UpdateList(info);
        const QString out = m_home.filePath(QStringLiteral("c.txt"));
        QVERIFY(window.saveTo(out));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The empty placeholder row of the table is written like any other row, which gives a line
        // with only the dash.
        QVERIFY(file.readAll().endsWith("Audio & Video streams:\r\n   - \r\n"));
    }

    void linksOpenExistingTargetsOnly()
    {
        // The file has to exist on disk, because a link opens only a target that is there at the
        // moment of the click.
        const QString video = m_home.filePath(QStringLiteral("d.avi"));
        QFile f(video);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        TFormFileInfo window;
        window.show();
        window.UpdateList(sample(video));
        UrlCatcher catcher;
        QTest::mouseClick(child<QLabel>(window, "lblFileName"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(window, "lblDirectory"), Qt::LeftButton);
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl::fromLocalFile(video), QUrl::fromLocalFile(m_home.path())}));

        // The label still names the file, but the click now finds it gone and opens nothing, so
        // the count stays at two.
        QFile::remove(video);
        QTest::mouseClick(child<QLabel>(window, "lblFileName"), Qt::LeftButton);
        QCOMPARE(catcher.opened.size(), 2);
    }

    // Rewriting the fixed texts for another language must leave the file's own data alone: name
    // and rows stay as UpdateList() set them.
    void languageSwitchKeepsTheContent()
    {
        TFormFileInfo window;
        window.UpdateList(sample(QStringLiteral("/videos/a.avi")));
        Translators translators;
        translators.apply(Language::Polish);
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("Właściwości pliku wideo"));
        QCOMPARE(child<QLabel>(window, "lblStreams")->text(), QStringLiteral("&Strumienie audio i wideo :"));
        QCOMPARE(child<QTableWidget>(window, "val")->horizontalHeaderItem(0)->text(), QStringLiteral("Strumień"));
        QCOMPARE(child<QLabel>(window, "lblFileName")->text(), QStringLiteral("a.avi"));
        QCOMPARE(rows(window).size(), 2);
        translators.apply(Language::English);
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(window, "lblFileNameDesc")->text(), QStringLiteral("File name :"));
    }

    void shownFileFilledInWhenItsProbeEnds()
    {
        const QString clip = m_home.filePath(QStringLiteral("two seconds.avi"));
        QVERIFY(LavfiClips::make(clip, 2));
        TFormFileInfo window;
        window.show();
        window.showFile(clip, QStringLiteral("/usr/bin/ffmpeg"));
        // Checked before the event loop turns: the name does not wait for the probe, unlike the
        // duration, which is waited for below.
        QCOMPARE(child<QLabel>(window, "lblFileName")->text(), QStringLiteral("two seconds.avi"));
        QTRY_VERIFY(child<QLabel>(window, "lblDuration")->text().startsWith(QStringLiteral("00:00:02")));
        QCOMPARE(child<QLabel>(window, "lblFPS")->text(), QStringLiteral("25.00"));
        QCOMPARE(rows(window).size(), 2);
        // Once the result is shown the window no longer counts as probing.
        QVERIFY(!window.isProbing());
    }

    // Selecting another file while a probe runs: only the file asked for last is shown.
    void theFileAskedForLastWins()
    {
        const QString fifo = makeFifo(QStringLiteral("slow.avi"));
        QVERIFY(!fifo.isEmpty());
        // Should nothing stop the first probe, this releases the pipe at half the probe's time
        // limit, so the test cannot hang. It has to be created before the probe starts, and the
        // check at the end that it never fired proves that the window itself stopped the probe.
        const FifoRescue rescue(fifo, MediaProbeTimeLimitMs / 2);
        const QString clip = m_home.filePath(QStringLiteral("quick.avi"));
        QVERIFY(LavfiClips::make(clip, 1));
        TFormFileInfo window;
        window.show();
        window.showFile(fifo, QStringLiteral("/usr/bin/ffmpeg"));
        // Waits until the first probe really holds the pipe; otherwise the second request could
        // come before there is anything to replace.
        QTRY_VERIFY(openInThisProcess(fifo));
        window.showFile(clip, QStringLiteral("/usr/bin/ffmpeg"));
        QTRY_VERIFY(!window.isProbing());
        // The earlier probe must be stopped, not merely have its result ignored, so the pipe has
        // to be closed again.
        QTRY_VERIFY(!openInThisProcess(fifo));
        QCOMPARE(child<QLabel>(window, "lblFileName")->text(), QStringLiteral("quick.avi"));
        QVERIFY(child<QLabel>(window, "lblDuration")->text().startsWith(QStringLiteral("00:00:01")));
        QVERIFY(!rescue.fired());
    }

    // F10 on a file whose probe takes long: the window opens at once and the program keeps
    // handling events while the probe runs; F10 again hides the window and stops the probe.
    void probeRunsBesideTheEventLoop()
    {
        const QString fifo = makeFifo(QStringLiteral("waiting.avi"));
        QVERIFY(!fifo.isEmpty());
        // Were the probe run in the event loop's place, F10 would return only when this lets it end.
        const FifoRescue rescue(fifo, MediaProbeTimeLimitMs / 2);
        TAppParams params;
        params.FFmpegExe = QStringLiteral("/usr/bin/ffmpeg");
        // The model is declared before the main window, so it outlives the view, which is a child
        // of that window.
        FileListModel model;
        QVERIFY(model.AddToList(fifo));
        QWidget main;
        auto *view = new FileListView(&main);
        view->setFileListModel(&model);
        view->selectRow(0);
        // Collects the messages the commands would show; the test ends by checking that no error
        // was among them.
        FakeDialogs::State said;
        FakeDialogs dialogs(said);
        ToolWindowCommands commands(params, model, *view, dialogs, main);
        ToolWindows tools;
        tools.fileInfo = new TFormFileInfo(&main);
        // The commands act on the windows handed over here, so this comes before the first F10.
        commands.setWindows(tools);
        main.show();

        commands.actShowHideFileInfoExecute();
        QVERIFY(tools.fileInfo->isVisible());
        QCOMPARE(child<QLabel>(*tools.fileInfo, "lblFileName")->text(), QStringLiteral("waiting.avi"));
        QTRY_VERIFY(openInThisProcess(fifo));
        QVERIFY(tools.fileInfo->isProbing());
        // Counts timer ticks to show that the event loop turns while the probe waits on the pipe.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 5);
        // The pipe is still open after five ticks, so they were counted during the probe and not
        // after its end.
        QVERIFY(openInThisProcess(fifo));

        commands.actShowHideFileInfoExecute();
        QVERIFY(!tools.fileInfo->isVisible());
        // The window gives up its probe at once, but the pipe may be closed a little later, so
        // only the next check waits.
        QVERIFY(!tools.fileInfo->isProbing());
        QTRY_VERIFY(!openInThisProcess(fifo));
        QVERIFY(!rescue.fired());
        QVERIFY(said.errors.isEmpty());
    }

    // Covers three ways a window goes away during a probe: hidden by the desktop, where the probe
    // goes on, closed with Esc, and destroyed; the last two have to stop it.
    void closingOrDestroyingStopsTheProbe()
    {
        const QString fifo = makeFifo(QStringLiteral("closed.avi"));
        QVERIFY(!fifo.isEmpty());
        const FifoRescue rescue(fifo, MediaProbeTimeLimitMs / 2);
        {
            // The desktop's own hide events reach the window as the system delivers them.
            struct Window : TFormFileInfo
            {
                using TFormFileInfo::hideEvent;
            } window;
            // The inner block sets the moment of destruction: the window dies at its closing brace
            // while the second probe is running.
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.showFile(fifo, QStringLiteral("/usr/bin/ffmpeg"));
            QTRY_VERIFY(openInThisProcess(fifo));
            // Hidden by the desktop, as when its owner is minimised, the window still waits for its result.
            QHideEvent minimised;
            // Qt marks events from the window system as spontaneous, and the window tells the two
            // kinds of hiding apart by that mark. An event made by hand lacks it, so it is set
            // here.
            QSpontaneKeyEvent::setSpontaneous(&minimised);
            // Calling the handler directly leaves the window visible, so the Esc below still
            // reaches it.
            window.hideEvent(&minimised);
            QVERIFY(window.isProbing());
            QTest::keyClick(&window, Qt::Key_Escape);
            QVERIFY(!window.isVisible());
            QVERIFY(!window.isProbing());
            QTRY_VERIFY(!openInThisProcess(fifo));

            window.show();
            window.showFile(fifo, QStringLiteral("/usr/bin/ffmpeg"));
            // The pipe has to be open before the block ends, or the destructor would have no
            // running probe to stop.
            QTRY_VERIFY(openInThisProcess(fifo));
        }
        // The window no longer exists, so the pipe can only be watched from outside; the probe
        // must not outlive its window.
        QTRY_VERIFY(!openInThisProcess(fifo));
        QVERIFY(!rescue.fired());
    }

    // Esc also has to work in a window that was never given a file.
    void escCloses()
    {
        TFormFileInfo window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestFormFileInfo)
#include "moc_urlcatcher.cpp"
#include "tst_formfileinfo.moc"
