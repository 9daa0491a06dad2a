/*
 * Checks what is left of a probe when FFmpeg's libraries cannot be loaded: the file's name and
 * size, a row text that names the missing library, and a single notice to the user. initTestCase()
 * has to set the environment variable and attach the spy before the first probe. The tests then
 * run in a fixed order, with userIsToldOnce() counting the notices of those before it. The last
 * test starts the command line program as a process of its own, which can load the libraries
 * afresh.
 */
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/mediaprobetask.h"
#include "model/rowdetails.h"
#include "lavficlips.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// FFmpeg's libraries are loaded once per program, so this whole program runs as on a machine
// without them: QUORVEX_LIBAV_DIR points the loader at an empty folder before the first probe.
class TestMediaProbeWithoutLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void probeKnowsOnlyNameAndSize_data();
    void probeKnowsOnlyNameAndSize();
    void probeOnItsOwnThreadEnds();
    void userIsToldOnce();
    void commandLineProbe_data();
    void commandLineProbe();

private:
    TestHome m_home;
    QTemporaryDir m_dir;
    // Kept for the whole run, so that the notices of several tests end up in one count.
    std::unique_ptr<QSignalSpy> m_notices;
};

void TestMediaProbeWithoutLibrary::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("nolibs")));
    qputenv("QUORVEX_LIBAV_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("nolibs"))));
    QVERIFY(LavfiClips::make(m_dir.filePath(QStringLiteral("clip.avi"))));
    QFile text(m_dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no media\n");
    text.close();
    // A QSignalSpy records only what is emitted after it was made, and the notice comes just once,
    // so the spy has to exist before the first probe.
    m_notices = std::make_unique<QSignalSpy>(&MediaProbeNotice::instance(), &MediaProbeNotice::libraryMissing);
}

void TestMediaProbeWithoutLibrary::probeKnowsOnlyNameAndSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("media file") << "clip.avi";
    QTest::newRow("text file") << "notes.txt";
    QTest::newRow("missing file") << "gone.avi";
}

void TestMediaProbeWithoutLibrary::probeKnowsOnlyNameAndSize()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    const TMediaInfo info = GetMediaInfo(path, QStringLiteral("/usr/bin/ffmpeg"));
    QCOMPARE(info.FileName, path);
    QCOMPARE(info.FileSize, quint64(QFileInfo(path).size()));
    QVERIFY(!info.streamsKnown());
    QCOMPARE(info.Duration, 0);
    QCOMPARE(info.DurationText, QString());
    QCOMPARE(info.Fps, 0.0);
    // Entry 0 exists even though no stream is known; it is merely not marked as used.
    QVERIFY(!info.Streams.at(0).Used);
    // The list tells what to install rather than blaming the file.
    const RowDetails details = RowDetails::fromMediaInfo(info);
    QCOMPARE(details.Kind, RowDetails::State::Unreadable);
    QVERIFY2(details.Failure.contains(QStringLiteral("libavformat")), qPrintable(details.Failure));
}

void TestMediaProbeWithoutLibrary::probeOnItsOwnThreadEnds()
{
    MediaProbeTask task;
    // Both spies are connected before start(), so that a probe that ends quickly is not missed.
    QSignalSpy finished(&task, &MediaProbeTask::finished);
    QSignalSpy failed(&task, &MediaProbeTask::failed);
    const QString path = m_dir.filePath(QStringLiteral("clip.avi"));
    task.start(path, QStringLiteral("/usr/bin/ffmpeg"));
    QVERIFY(finished.wait(10000));
    // A missing library is no failure of the task: it finishes as usual and delivers a result with
    // only name and size.
    QCOMPARE(failed.count(), 0);
    const auto info = finished.at(0).at(0).value<TMediaInfo>();
    QCOMPARE(info.FileName, path);
    QVERIFY(info.FileSize > 0);
    QVERIFY(!info.streamsKnown());
}

void TestMediaProbeWithoutLibrary::userIsToldOnce()
{
    // Every probe above found the library missing; the first one said so.
    QCOMPARE(m_notices->count(), 1);
    const QString text = m_notices->at(0).at(0).toString();
    QVERIFY2(text.startsWith(QLatin1String("The media probe needs libavformat")), qPrintable(text));
}

void TestMediaProbeWithoutLibrary::commandLineProbe_data()
{
    QTest::addColumn<bool>("libraryThere");
    QTest::addColumn<QString>("duration");
    QTest::newRow("library missing") << false << "Duration: 0";
    QTest::newRow("library there") << true << "Duration: 1";
}

void TestMediaProbeWithoutLibrary::commandLineProbe()
{
    QFETCH(bool, libraryThere);
    QFETCH(QString, duration);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets a copy of this program's environment, including the variable set in
    // initTestCase(). Removing it from the copy gives the child the libraries of the machine,
    // while this program goes on without them.
    if (libraryThere)
        environment.remove(QStringLiteral("QUORVEX_LIBAV_DIR"));
    QProcess cli;
    cli.setProcessEnvironment(environment);
    // A child that reads its standard input gets the end of it at once instead of waiting.
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(QUORVEX_CLI_PATH),
              {QStringLiteral("probe"), QStringLiteral("--ffmpeg"), QStringLiteral("/usr/bin/ffmpeg"),
               m_dir.filePath(QStringLiteral("clip.avi"))});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(out.contains(QLatin1String("FileName: ") + m_dir.filePath(QStringLiteral("clip.avi"))), qPrintable(out));
    // The line break belongs to the search: without it "Duration: 1" would also match a duration
    // of 12.
    QVERIFY2(out.contains(duration + QLatin1Char('\n')), qPrintable(out));
    QCOMPARE(err.count(QLatin1String("The media probe needs libavformat")), libraryThere ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestMediaProbeWithoutLibrary)
#include "tst_mediaprobewithoutlibrary.moc"
