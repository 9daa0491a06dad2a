/*
 * Runs the probe command as a separate process and checks its exit code, its output lines and its
 * error text. initTestCase() encodes a clip of known size, rate and length, from which the values
 * expected in probesClip() follow. The other tests cover wrong arguments, a missing encoder or
 * file, and files that refer to a server which the test object itself keeps open and whose
 * connections it counts.
 */
#include "hostilemedia.h"
#include "testfiles.h"
#include "testhome.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The code stays -1 when the program did not start or did not end in time. No test expects that
// value, so a hanging program fails the check of the exit code.
struct CliRun
{
    int code = -1;
    QStringList out;
    QString err;
};

CliRun runCli(const QStringList &arguments)
{
    QProcess process;
    // With the null device as input, a program that tries to read gets the end of the input at
    // once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUORVEX_CLI_PATH), arguments);
    CliRun run;
    // On this early return the destructor of QProcess kills a program that is still running, and
    // the run keeps its empty output.
    if (!process.waitForFinished(30000))
        return run;
    run.code = process.exitCode();
    // Dropping empty parts removes the one after the last newline, so an index into `out` counts
    // non-empty lines.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCmdProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void probesClip_data();
    void probesClip();
    void badUsage_data();
    void badUsage();
    void missingEncoderOrFile();
    void addressesInsideFilesAreNotFollowed_data();
    void addressesInsideFilesAreNotFollowed();

private:
    TestHome m_home;
    QString m_clip;
    SilentServer m_server;
};

void TestCmdProbe::initTestCase()
{
    // The space in the name also checks that the path reaches the program, and later the encoder,
    // as one argument.
    m_clip = m_home.filePath("clip 10s.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10",
                  "-f", "lavfi", "-i", "sine=duration=10", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", m_clip});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
}

// Three ways to name the encoder and one that leaves it to the program must all give the same
// output.
void TestCmdProbe::probesClip_data()
{
    QTest::addColumn<QStringList>("encoderOption");
    QTest::newRow("encoder given") << QStringList{"--ffmpeg", "/usr/bin/ffmpeg"};
    QTest::newRow("encoder by name") << QStringList{"--ffmpeg", "ffmpeg"};
    QTest::newRow("encoder after =") << QStringList{"--ffmpeg=/usr/bin/ffmpeg"};
    QTest::newRow("default encoder") << QStringList{};
}

void TestCmdProbe::probesClip()
{
    QFETCH(QStringList, encoderOption);
    const CliRun run = runCli(QStringList{"probe", m_clip} + encoderOption);
    QVERIFY2(run.code == 0, qPrintable(run.err));

    QStringList names;
    // Only the text before the first ": " is kept: "Stream: Stream #0:0" gives "Stream".
    for (const QString &line : run.out)
        names << line.section(QLatin1String(": "), 0, 0);
    // Fixes the order of the lines as well as their names, with one Stream for the picture and one
    // for the sound. A mismatch ends the test here, so the indexes 0 to 10 used below exist.
    QCOMPARE(names, (QStringList{"FileName", "FileSize", "Duration", "DurationExact", "DurationText", "StartSec",
                                 "Fps", "VideoCodec", "EstFrames", "Stream", "Stream"}));
    QCOMPARE(run.out.at(0), "FileName: " + m_clip);
    QCOMPARE(run.out.at(1), "FileSize: " + QString::number(QFileInfo(m_clip).size()));
    QCOMPARE(run.out.at(2), QStringLiteral("Duration: 10"));
    QCOMPARE(run.out.at(3), QStringLiteral("DurationExact: 10"));
    QCOMPARE(run.out.at(4), QStringLiteral("DurationText: 00:00:10.00"));
    QCOMPARE(run.out.at(5), QStringLiteral("StartSec: 0"));
    QCOMPARE(run.out.at(6), QStringLiteral("Fps: 25.00"));
    QVERIFY(run.out.at(7).startsWith(QStringLiteral("VideoCodec: mpeg4")));
    // 25 frames per second over 10 seconds make 250.
    QCOMPARE(run.out.at(8), QStringLiteral("EstFrames: 250"));
    QVERIFY(run.out.at(9).startsWith(QStringLiteral("Stream: Stream #0:0")));
    QVERIFY(run.out.at(9).contains(QStringLiteral("Video: mpeg4")));
    QVERIFY(run.out.at(10).contains(QStringLiteral("Audio: aac")));
}

// The files named here need not exist, since each command line is already wrong by its form. In
// the last row an argument is present but empty, which is refused like a missing one.
void TestCmdProbe::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file") << QStringList{"probe"};
    QTest::newRow("two files") << QStringList{"probe", "a.mp4", "b.mp4"};
    QTest::newRow("unknown option") << QStringList{"probe", "--fast", "a.mp4"};
    QTest::newRow("option without value") << QStringList{"probe", "a.mp4", "--ffmpeg"};
    QTest::newRow("empty name") << QStringList{"probe", ""};
}

void TestCmdProbe::badUsage()
{
    QFETCH(QStringList, arguments);
    const CliRun run = runCli(arguments);
    QCOMPARE(run.code, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains(QStringLiteral("Usage: quorvex-cli probe")));
}

// Each run has a single cause of failure: first a good clip with an encoder that does not exist,
// then the reverse. Both end with 1, unlike wrong usage, which ends with 2.
void TestCmdProbe::missingEncoderOrFile()
{
    CliRun run = runCli({"probe", m_clip, "--ffmpeg", m_home.filePath("no-ffmpeg")});
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.startsWith(QStringLiteral("Could not find FFmpeg encoder!")));

    run = runCli({"probe", m_home.filePath("missing.mp4"), "--ffmpeg", "/usr/bin/ffmpeg"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains(QStringLiteral("missing.mp4")));
}

void TestCmdProbe::addressesInsideFilesAreNotFollowed_data()
{
    QTest::addColumn<QString>("path");
    // The port of the running server goes into the files' contents, so the server has to exist
    // before the rows are built; as a member of the class it does.
    for (const HostileFile &file : hostileFiles(m_server.port())) {
        const QString path = m_home.filePath(file.fileName);
        writeFileBytes(path, file.content);
        QTest::newRow(qPrintable(file.name)) << path;
    }
}

// A playlist saved under a film's name whose parts are on a server that never answers: the
// program ends (a hanging one is killed by runCli's wait) and the server is never asked.
void TestCmdProbe::addressesInsideFilesAreNotFollowed()
{
    QFETCH(QString, path);
    // Checked first, because a count of zero connections would prove nothing if the server were
    // not listening.
    QVERIFY(m_server.isListening());
    const CliRun run = runCli({"probe", path});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(m_server.connections(), 0);
    // value() gives an empty string when there is no output, so the comparison fails cleanly where
    // at() would go out of range.
    QCOMPARE(run.out.value(0), "FileName: " + path);
    // A Stream line would mean that something had been opened as media, so none may appear even
    // though the program ends with 0.
    for (const QString &line : run.out)
        QVERIFY2(!line.startsWith(QLatin1String("Stream: ")), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestCmdProbe)
#include "tst_cmdprobe.moc"
