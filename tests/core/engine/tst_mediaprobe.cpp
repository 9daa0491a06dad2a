/*
 * Checks how FFmpeg's report on a media file becomes a TMediaInfo. The parser is tested alone, on
 * captured reports and on single lines written here, and then the whole probe runs on small files
 * that FFmpeg itself generates. The remaining tests give the probe a misleading name, a missing
 * file, an encoder that is absent or cannot run, and an input that never delivers data. The
 * generated files lie in one temporary folder that initTestCase fills before any test runs, and
 * later tests find them there by name.
 */
#include "engine/consolerunner.h"
#include "engine/mediaprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The path is fixed, and initTestCase needs the program. When that function fails Qt Test runs
// none of the tests, not even those that only parse text.
const QString FFmpeg = QStringLiteral("/usr/bin/ffmpeg");

// QUORVEX_SOURCE_DIR has to be a string literal set by the build, because it is joined to the next
// literal at compile time. A file that cannot be opened gives an empty list, which the caller
// checks before it parses.
QStringList fixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEX_SOURCE_DIR "/tests/core/engine/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Streams has a fixed length of twenty entries whatever the file holds, so its size says nothing
// about the input. The entries in use have to be counted by their flag.
int usedStreams(const TMediaInfo &info)
{
    int used = 0;
    for (const TStreamInfo &stream : info.Streams)
        used += stream.Used ? 1 : 0;
    return used;
}

// Starts from a fresh TMediaInfo each time, so a field that the lines do not set shows its default
// and not a value from an earlier row.
TMediaInfo parse(const QStringList &lines)
{
    TMediaInfo info;
    ParseMediaReport(lines, info);
    return info;
}

} // namespace

class TestMediaProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void durationToSec_data();
    void durationToSec();
    void capturedReports_data();
    void capturedReports();
    void reportLines_data();
    void reportLines();
    void twentyStreamsAtMost();
    void realFiles_data();
    void realFiles();
    void nameThatLooksLikeAProtocol();
    void missingFileOrEncoder();
    void encoderThatCannotStart();
    void probeThatNeverEndsIsStopped();

private:
    QTemporaryDir m_dir;
};

void TestMediaProbe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Both sources are generated by FFmpeg and last two seconds, so the tests need no media files
    // of their own. At 25 frames a second the video has 50 frames.
    const QStringList video{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2"};
    const QStringList audio{"-f", "lavfi", "-i", "sine=duration=2"};
    // The second video stream has its own rate of 15, so the tests can tell which stream the
    // reported rate comes from. The two -map options are needed there, since FFmpeg by default
    // takes only one video stream.
    const QList<QStringList> jobs{
        video + audio + QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-shortest", m_dir.filePath("va.mp4")},
        audio + QStringList{"-c:a", "aac", m_dir.filePath("audio.m4a")},
        video + QStringList{"-f", "lavfi", "-i", "testsrc=size=80x60:rate=15:duration=2", "-map", "0", "-map", "1",
                            "-c:v", "mpeg4", m_dir.filePath("twovideo.mkv")},
    };
    for (const QStringList &job : jobs) {
        QStringList log;
        // With -nostdin FFmpeg does not read the terminal, and with -y it never asks before it
        // overwrites. The level "error" keeps the log short enough to serve as the failure
        // message.
        const quint32 code = RunConsoleApp(FFmpeg, QStringList{"-nostdin", "-v", "error", "-y"} + job, &log);
        QVERIFY2(code == 0, qPrintable(log.join(QLatin1Char('\n'))));
    }
}

void TestMediaProbe::durationToSec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::newRow("report form") << "00:01:23.45" << 83.45;
    QTest::newRow("hours") << "02:00:00.00" << 7200.0;
    // Minutes are read only when a second colon follows, so the 34 is dropped and 12 * 3600 =
    // 43200 remains.
    QTest::newRow("one colon counts hours only") << "12:34" << 43200.0;
    QTest::newRow("comma decimal") << "00:00:10,50" << 10.5;
    QTest::newRow("blanks removed") << " 01 : 00 : 01 " << 3601.0;
    QTest::newRow("no colon") << "83.45" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("N/A") << "N/A" << 0.0;
    // A part that is no number counts as zero and the others still count: 10 * 60 + 5 = 605.
    QTest::newRow("bad hours") << "x:10:05" << 605.0;
    QTest::newRow("bad minutes") << "1:x:05" << 3605.0;
    QTest::newRow("bad seconds") << "1:02:x" << 3720.0;
    // Everything after the second colon is taken as the seconds, and "03:04" is no number, which
    // leaves 3600 + 2 * 60 = 3720.
    QTest::newRow("third colon spoils seconds") << "1:02:03:04" << 3720.0;
}

void TestMediaProbe::durationToSec()
{
    QFETCH(QString, text);
    QFETCH(double, seconds);
    // QCOMPARE allows doubles a small relative difference, so 83.45 may carry a rounding error. An
    // expected 0.0 leaves no such room and has to be met exactly.
    QCOMPARE(DurationToSec(text), seconds);
}

void TestMediaProbe::capturedReports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("duration");
    QTest::addColumn<double>("exact");
    QTest::addColumn<QString>("durationText");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("streamStarts");

    // The codec text is cut after 20 characters, which is why "Profile" loses its last letter. The
    // frame estimate is 2 seconds * 25 = 50.
    QTest::newRow("video and audio")
        << "probe_video_audio.txt" << 2 << 2.0 << "00:00:02.00" << 25.0 << "mpeg4 (Simple Profil" << 50
        << QStringList{"Stream #0:0[0x1](und): Video: mpeg4", "Stream #0:1[0x2](und): Audio: aac"};
    // Both streams are listed, but rate and codec come from the later one: 2 * 15 = 30 frames.
    QTest::newRow("two video streams, the last counts")
        << "probe_two_video.txt" << 2 << 2.0 << "00:00:02.00" << 15.0 << "h264 (High 4:4:4 Pre" << 30
        << QStringList{"Stream #0:0: Video: h264", "Stream #0:1: Video: h264"};
    QTest::newRow("audio only, start subtracted")
        << "probe_audio_only.txt" << 2 << 2.04 << "00:00:02.04" << 0.0 << "" << 0
        << QStringList{"Stream #0:0: Audio: mp3"};
    // A conversion's report also describes the streams it writes. Those must not be counted, or
    // four entries would be in use and not two.
    QTest::newRow("conversion: only the input's streams")
        << "convert_output_section.txt" << 2 << 2.0 << "00:00:02.00" << 25.0 << "mpeg4 (Simple Profil" << 50
        << QStringList{"Stream #0:0[0x1](und): Video: mpeg4", "Stream #0:1[0x2](und): Audio: aac"};
}

void TestMediaProbe::capturedReports()
{
    QFETCH(QString, file);
    QFETCH(int, duration);
    QFETCH(double, exact);
    QFETCH(QString, durationText);
    QFETCH(double, fps);
    QFETCH(QString, codec);
    QFETCH(int, frames);
    QFETCH(QStringList, streamStarts);

    const QStringList lines = fixture(file);
    QVERIFY(!lines.isEmpty());
    const TMediaInfo info = parse(lines);
    QCOMPARE(info.Duration, duration);
    QCOMPARE(info.DurationExact, exact);
    QCOMPARE(info.DurationText, durationText);
    QCOMPARE(info.StartSec, 0);
    QCOMPARE(info.Fps, fps);
    QCOMPARE(info.VideoCodec, codec);
    QCOMPARE(info.EstFrames, frames);
    QCOMPARE(usedStreams(info), streamStarts.size());
    // The entries in use fill the array from the front in the order of the report, so the expected
    // starts can be matched by index.
    for (int i = 0; i < streamStarts.size(); ++i)
        QVERIFY2(info.Streams[size_t(i)].Text.startsWith(streamStarts.at(i)), qPrintable(info.Streams[size_t(i)].Text));
}

void TestMediaProbe::reportLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("duration");
    QTest::addColumn<double>("exact");
    QTest::addColumn<int>("start");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("frames");

    const QString video = QStringLiteral("  Stream #0:0: Video: ");
    QTest::newRow("duration and zero start")
        << QStringList{"  Duration: 00:01:23.45, start: 0.000000, bitrate: 100 kb/s"} << 83 << 83.45 << 0
        << 0.0 << "" << 0;
    // The difference is rounded once, 10.5 - 0.54 = 9.96 to 10, while the start alone rounds to 1.
    // Subtracting the rounded values would give 9.
    QTest::newRow("start subtracted, both rounded")
        << QStringList{"  Duration: 00:00:10.50, start: 0.540000, bitrate: 100 kb/s"} << 10 << 10.5 << 1 << 0.0
        << "" << 0;
    // 5 - 9 is negative, so the whole seconds stop at zero. The exact duration keeps the 5 seconds
    // as reported, without the start taken off.
    QTest::newRow("start beyond duration")
        << QStringList{"  Duration: 00:00:05.00, start: 9.000000, bitrate: 1 kb/s"} << 0 << 5.0 << 9 << 0.0 << ""
        << 0;
    QTest::newRow("half rounds to even, down")
        << QStringList{"  Duration: 00:00:10.50, start: 0.500000, bitrate: 1 kb/s"} << 10 << 10.5 << 0 << 0.0 << ""
        << 0;
    // The start of 1.5 goes to the even 2, yet the length is 11.5 - 1.5 = 10, since it is worked
    // out from the unrounded values.
    QTest::newRow("half rounds to even, up")
        << QStringList{"  Duration: 00:00:11.50, start: 1.500000, bitrate: 1 kb/s"} << 10 << 11.5 << 2 << 0.0 << ""
        << 0;
    QTest::newRow("no start") << QStringList{"  Duration: 00:00:12.50, bitrate: 1 kb/s"} << 12 << 12.5 << 0 << 0.0
                              << "" << 0;
    QTest::newRow("start not a number")
        << QStringList{"  Duration: 00:00:12.40, start: N/A, bitrate: 1 kb/s"} << 12 << 12.4 << 0 << 0.0 << "" << 0;
    QTest::newRow("negative duration, no start")
        << QStringList{"  Duration: -01:00:00.00, bitrate: 1 kb/s"} << 0 << -3600.0 << 0 << 0.0 << "" << 0;
    // The length is raised to zero before the frames are estimated, so a rate of 25 gives 0 frames
    // and not a negative number.
    QTest::newRow("negative duration, start not a number")
        << QStringList{"  Duration: -01:00:00.00, start: N/A, bitrate: 1 kb/s",
                       "  Stream #0:0: Video: h264, yuv420p, 10x10, 25 fps"}
        << 0 << -3600.0 << 0 << 25.0 << "h264" << 0;
    QTest::newRow("duration unknown") << QStringList{"  Duration: N/A, bitrate: N/A"} << 0 << 0.0 << 0 << 0.0 << ""
                                      << 0;
    // The duration is read up to the comma that follows it. Without one the line gives nothing,
    // although the time itself is well formed.
    QTest::newRow("no comma after duration") << QStringList{"  Duration: 00:00:12.00"} << 0 << 0.0 << 0 << 0.0 << ""
                                             << 0;
    QTest::newRow("fps and estimated frames")
        << QStringList{"  Duration: 00:01:23.00, start: 0.000000, bitrate: 1 kb/s",
                       video + "mpeg4 (Simple Profile), yuv420p, 320x240, 25 fps, 25 tbr, 12800 tbn (default)"}
        << 83 << 83.0 << 0 << 25.0 << "mpeg4 (Simple Profil" << 2075;
    // Commas inside parentheses must not be mistaken for the end of a field. The estimate is
    // rounded and not cut off: 10 * 23.98 = 239.8 gives 240.
    QTest::newRow("commas in parentheses")
        << QStringList{"  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s",
                       video + "h264 (Main), yuv420p(tv, bt709, progressive), 1920x1080, 23.98 fps, 23.98 tbr, 1k tbn"}
        << 10 << 10.0 << 0 << 23.98 << "h264 (Main)" << 240;
    QTest::newRow("tbr when no fps")
        << QStringList{video + "h264 (Main), yuv420p(tv, bt709, progressive), 1920x1080, 29.97 tbr, 90k tbn"} << 0
        << 0.0 << 0 << 29.97 << "h264 (Main)" << 0;
    QTest::newRow("neither fps nor tbr") << QStringList{video + "mjpeg, yuvj420p(pc), 100x100, 90k tbn"} << 0 << 0.0
                                         << 0 << 0.0 << "mjpeg" << 0;
    // "1k" does not parse as a number, so the fps field is passed over and the tbr value of 25 is
    // used.
    QTest::newRow("rate that is no number")
        << QStringList{video + "h264, yuv420p, 10x10, 1k fps, 25 tbr"} << 0 << 0.0 << 0 << 25.0 << "h264" << 0;
    QTest::newRow("video line without comma") << QStringList{video + "rawvideo"} << 0 << 0.0 << 0 << 0.0 << "" << 0;
    // Each later line replaces what an earlier one set, and the estimate uses the final values: 7
    // * 10 = 70.
    QTest::newRow("later lines override")
        << QStringList{"  Duration: 00:00:05.00, start: 1.000000, bitrate: 1 kb/s",
                       "  Duration: 00:00:07.00, start: 0.000000, bitrate: 1 kb/s",
                       video + "mpeg4, yuv420p, 10x10, 30 fps", video + "h264, yuv420p, 10x10, 10 fps"}
        << 7 << 7.0 << 0 << 10.0 << "h264" << 70;
}

void TestMediaProbe::reportLines()
{
    QFETCH(QStringList, lines);
    QFETCH(int, duration);
    QFETCH(double, exact);
    QFETCH(int, start);
    QFETCH(double, fps);
    QFETCH(QString, codec);
    QFETCH(int, frames);

    const TMediaInfo info = parse(lines);
    QCOMPARE(info.Duration, duration);
    QCOMPARE(info.DurationExact, exact);
    QCOMPARE(info.StartSec, start);
    QCOMPARE(info.Fps, fps);
    QCOMPARE(info.VideoCodec, codec);
    QCOMPARE(info.EstFrames, frames);
}

void TestMediaProbe::twentyStreamsAtMost()
{
    QStringList lines;
    // Every line is made longer than 200 characters and five more lines are given than there is
    // room for, so one input tests both limits.
    for (int i = 0; i < 25; ++i)
        lines << QStringLiteral("    Stream #0:%1: Audio: pcm_s16le %2").arg(i).arg(QString(300, QLatin1Char('x')));
    const TMediaInfo info = parse(lines);
    QCOMPARE(int(info.Streams.size()), 20);
    QCOMPARE(usedStreams(info), 20);
    // Index 19 holds the twentieth line, so the first twenty are kept and the rest dropped. Blanks
    // are trimmed before the text is cut, so the indent does not use up any of the 200 characters.
    QCOMPARE(info.Streams[19].Text, lines.at(19).trimmed().left(200));
    QCOMPARE(info.Streams[0].Text.size(), 200);
}

void TestMediaProbe::realFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("codecStart");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("video and audio") << "va.mp4" << 25.0 << "mpeg4" << QStringList{"Video:", "Audio:"};
    QTest::newRow("audio only") << "audio.m4a" << 0.0 << "" << QStringList{"Audio:"};
    QTest::newRow("two video streams") << "twovideo.mkv" << 15.0 << "mpeg4" << QStringList{"Video:", "Video:"};
}

void TestMediaProbe::realFiles()
{
    QFETCH(QString, name);
    QFETCH(double, fps);
    QFETCH(QString, codecStart);
    QFETCH(QStringList, kinds);

    const QString path = m_dir.filePath(name);
    const TMediaInfo info = GetMediaInfo(path, FFmpeg);
    QCOMPARE(info.FileName, path);
    QCOMPARE(info.FileSize, quint64(QFileInfo(path).size()));
    QCOMPARE(info.Duration, 2);
    // Encoders work in whole frames, so the length of a generated file can miss two seconds by a
    // little.
    QVERIFY(info.DurationExact > 1.9 && info.DurationExact < 2.1);
    QCOMPARE(info.Fps, fps);
    QCOMPARE(info.VideoCodec.left(codecStart.size()), codecStart);
    QCOMPARE(info.EstFrames, int(2 * fps));
    QCOMPARE(usedStreams(info), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        QVERIFY(info.Streams[size_t(i)].Text.contains(kinds.at(i)));
}

void TestMediaProbe::nameThatLooksLikeAProtocol()
{
    // FFmpeg has a protocol called "concat", so this bare file name could be taken for an address.
    // An absolute path would begin with a slash and not test that, which is why the name is passed
    // relative to the current folder.
    const QString name = QStringLiteral("concat:va.mp4");
    QVERIFY(QFile::copy(m_dir.filePath("va.mp4"), m_dir.filePath(name)));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const TMediaInfo info = GetMediaInfo(name, FFmpeg);
    // The current folder belongs to the whole process. It is put back before the checks, because a
    // failing QCOMPARE leaves the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(info.FileName, name);
    QCOMPARE(info.Duration, 2);
    QCOMPARE(usedStreams(info), 2);
}

void TestMediaProbe::missingFileOrEncoder()
{
    const QString missing = m_dir.filePath("missing.mp4");
    TMediaInfo info = GetMediaInfo(missing, FFmpeg);
    QCOMPARE(info.FileName, missing);
    QCOMPARE(info.FileSize, quint64(0));
    QCOMPARE(info.DurationText, QString());
    QCOMPARE(usedStreams(info), 0);

    const QString present = m_dir.filePath("va.mp4");
    // Neither an empty encoder path nor one that does not exist is an error to the probe: it still
    // fills in name and size, which need no encoder, and leaves the rest at zero.
    for (const QString &encoder : {QString(), m_dir.filePath("no-ffmpeg")}) {
        info = GetMediaInfo(present, encoder);
        QCOMPARE(info.FileName, present);
        QCOMPARE(info.FileSize, quint64(QFileInfo(present).size()));
        QCOMPARE(info.Duration, 0);
        QCOMPARE(usedStreams(info), 0);
    }
}

// The encoder file exists but is plain text without execute permission, so the process cannot
// start. Unlike an absent encoder, this has to reach the caller as an exception.
void TestMediaProbe::encoderThatCannotStart()
{
    const QString encoder = m_dir.filePath("not-a-program");
    QFile file(encoder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text\n");
    file.close();
    QVERIFY_THROWS_EXCEPTION(ProcessStartError, GetMediaInfo(m_dir.filePath("va.mp4"), encoder));
}

void TestMediaProbe::probeThatNeverEndsIsStopped()
{
    // Opening a named pipe waits for a writer that never comes.
    const QString fifo = m_dir.filePath("x.avi");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    int idleCalls = 0;
    // The first callback counts the idle calls and the second asks for a stop once there were
    // five. Both share the counter by reference, and without the stop FFmpeg would wait on the
    // pipe and the test would hang.
    const TMediaInfo info = GetMediaInfo(fifo, FFmpeg, [&] { ++idleCalls; }, [&] { return idleCalls >= 5; });
    QCOMPARE(info.FileName, fifo);
    QCOMPARE(info.Duration, 0);
    QCOMPARE(usedStreams(info), 0);
    // Shows that the probe went on until the stop was asked for and did not simply give up early.
    QVERIFY(idleCalls >= 5);
    QFile::remove(fifo);
}

QTEST_GUILESS_MAIN(TestMediaProbe)
#include "tst_mediaprobe.moc"
