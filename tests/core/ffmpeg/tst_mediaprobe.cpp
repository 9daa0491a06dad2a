/*
 * Probes real files with GetMediaInfo() and compares the TMediaInfo it returns with known numbers,
 * with the encoder's own report, or with the time a probe may take. initTestCase() has ffmpeg make
 * a set of short clips in one temporary folder, and later tests open them by name, so it has to
 * succeed first. Other tests add their own files there: lists that name other files, named pipes,
 * and clips whose ending does not fit their data. Tests whose probe could block also pass a stop
 * hook or set up a FifoRescue.
 */
#include "ffmpeg/mediaprobe.h"
#include "hostilemedia.h"
#include "lavficlips.h"
#include "process/consolerunner.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include <sys/stat.h>

namespace {

const QString FFmpeg = QStringLiteral("/usr/bin/ffmpeg");
// Only a guard against a probe that waits for ever: it would fail the test instead of hanging it.
constexpr int HangGuardMs = MediaProbeTimeLimitMs / 2;

// Counts the entries marked Used instead of taking the size of info.Streams, because that
// container holds entries even when no stream was found.
int usedStreams(const TMediaInfo &info)
{
    int used = 0;
    for (const TStreamInfo &stream : info.Streams)
        used += stream.Used ? 1 : 0;
    return used;
}

// The "Stream #" lines the encoder itself prints for `path`.
QStringList encoderStreamLines(const QString &path)
{
    QStringList report;
    // With an input but no output, ffmpeg prints what it found in the input and then ends with an
    // error, so the exit code says nothing here and is not looked at.
    RunConsoleApp(FFmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path}, &report);
    QStringList lines;
    for (const QString &line : std::as_const(report)) {
        // The report indents these lines, so they are trimmed both for the test and for the
        // result.
        if (line.trimmed().startsWith(QLatin1String("Stream #")))
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

// The slots share one folder, and what a test writes there stays for the tests after it. A new
// test therefore needs file names of its own; mkfifo() and QFile::rename(), for instance, both
// fail when the target name is taken.
class TestMediaProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void probedFiles_data();
    void probedFiles();
    void streamLinesAsTheEncoderWritesThem_data();
    void streamLinesAsTheEncoderWritesThem();
    void nameThatLooksLikeAProtocol();
    void encoderNotNeeded_data();
    void encoderNotNeeded();
    void probeThatNeverEndsIsStopped();
    void probeWithoutStopHookEndsByItself();
    void addressesInsideFilesAreNotFollowed_data();
    void addressesInsideFilesAreNotFollowed();
    void playlistOfLocalParts();
    void partThatIsNoRegularFile_data();
    void partThatIsNoRegularFile();
    void pictureAndSoundDetails_data();
    void pictureAndSoundDetails();

private:
    QTemporaryDir m_dir;
    // Its port is written into the files of addressesInsideFilesAreNotFollowed(), and its count of
    // connections must still be 0 after each of those probes.
    SilentServer m_server;
};

void TestMediaProbe::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QStringList video{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2"};
    const QStringList smallVideo{"-f", "lavfi", "-i", "testsrc=size=80x60:rate=15:duration=2"};
    const QStringList audio{"-f", "lavfi", "-i", "sine=duration=2"};
    const QStringList otherAudio{"-f", "lavfi", "-i", "sine=frequency=880:duration=2"};
    const QStringList cover{"-f", "lavfi", "-i", "color=red:size=32x32:duration=1"};
    // One sound input mapped 25 times gives a file of 25 audio streams without 25 inputs.
    QStringList manyTracks = audio;
    for (int i = 0; i < 25; ++i)
        manyTracks << "-map" << "0:a";
    // Each job lists its inputs first, then the output options and last the output file, because
    // ffmpeg applies options to the file that follows them. The order of the -map options is the
    // order of the streams in the result, which the tests on twotracks.mp4 depend on.
    const QList<QStringList> jobs{
        video + audio + QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-shortest", m_dir.filePath("va.mp4")},
        audio + QStringList{"-c:a", "aac", m_dir.filePath("audio.m4a")},
        smallVideo + QStringList{"-c:v", "mpeg4", m_dir.filePath("video.mkv")},
        video + smallVideo + QStringList{"-map", "0", "-map", "1", "-c:v", "mpeg4", m_dir.filePath("twovideo.mkv")},
        video + audio + otherAudio + cover
            + QStringList{"-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v:0", "mpeg4", "-c:v:1", "mjpeg",
                          "-frames:v:1", "1", "-disposition:v:1", "attached_pic", "-c:a", "aac",
                          "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=pol",
                          m_dir.filePath("twotracks.mp4")},
        audio + cover + QStringList{"-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "mjpeg", "-frames:v", "1",
                                    "-disposition:v", "attached_pic", m_dir.filePath("cover.mp3")},
        smallVideo + QStringList{"-c:v", "mpeg4", "-output_ts_offset", "3", m_dir.filePath("offset.mkv")},
        manyTracks + QStringList{"-c:a", "pcm_s16le", m_dir.filePath("tracks.mkv")},
        smallVideo + QStringList{"-c:v", "mpeg4", "-f", "mpegts", m_dir.filePath("part0.ts")},
    };
    for (const QStringList &job : jobs) {
        QStringList log;
        // -nostdin keeps ffmpeg from reading the terminal of the test run, and -v error leaves
        // only errors in the log, so the text shown for a failed job is the reason it failed.
        const quint32 code = RunConsoleApp(FFmpeg, QStringList{"-nostdin", "-v", "error", "-y"} + job, &log);
        QVERIFY2(code == 0, qPrintable(log.join(QLatin1Char('\n'))));
    }
    QVERIFY(LavfiClips::make(m_dir.filePath("va.avi"), 2));

    QFile text(m_dir.filePath("notes.mp4"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("Not a film, only a note with the name of one.\n").repeated(100));
    text.close();
    // The index of an MP4 comes last: the first half alone cannot be read.
    QFile whole(m_dir.filePath("va.mp4"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile half(m_dir.filePath("truncated.mp4"));
    QVERIFY(half.open(QIODevice::WriteOnly));
    // half is closed, and its data written out, when it goes out of scope at the end of this
    // function, before a test reads the file.
    half.write(whole.read(whole.size() / 2));
}

void TestMediaProbe::probedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("streams");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("audio");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<double>("seconds"); // the container's duration, start included
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("duration");
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("codec");

    QTest::newRow("video and audio, AVI") << "va.avi" << 2 << 1 << 1 << 0 << 2.0 << 0 << 2 << 25.0 << 50 << "mpeg4";
    QTest::newRow("video and audio, MP4") << "va.mp4" << 2 << 1 << 1 << 0 << 2.0 << 0 << 2 << 25.0 << 50 << "mpeg4";
    QTest::newRow("audio only") << "audio.m4a" << 1 << 0 << 1 << 0 << 2.0 << 0 << 2 << 0.0 << 0 << "";
    QTest::newRow("video only") << "video.mkv" << 1 << 1 << 0 << 0 << 2.0 << 0 << 2 << 15.0 << 30 << "mpeg4";
    // The first picture stream runs at 25 frames a second and the second at 15. The expected 15.0,
    // and 2 s x 15 = 30 frames, are those of the second.
    QTest::newRow("two video streams, the last counts")
        << "twovideo.mkv" << 2 << 2 << 0 << 0 << 2.0 << 0 << 2 << 15.0 << 30 << "mpeg4";
    // Cover art counts as a stream but not as video: 1 video + 2 audio + 1 picture = 4 streams.
    QTest::newRow("two audio tracks and cover art")
        << "twotracks.mp4" << 4 << 1 << 2 << 1 << 2.0 << 0 << 2 << 25.0 << 50 << "mpeg4";
    // The cover is an mjpeg stream, yet rate, frames and codec stay empty, since they describe a
    // film's picture and not an attached one.
    QTest::newRow("sound with cover art") << "cover.mp3" << 2 << 0 << 1 << 1 << 2.0 << 0 << 2 << 0.0 << 0 << "";
    // A clip of 2 s moved by 3 s: the container's length is 5.0 with the start included, while
    // Duration is 5 - 3 = 2. The frames follow from the 2 s, 2 x 15 = 30, not from the 5.
    QTest::newRow("start offset") << "offset.mkv" << 1 << 1 << 0 << 0 << 5.0 << 3 << 2 << 15.0 << 30 << "mpeg4";
    QTest::newRow("25 tracks") << "tracks.mkv" << 25 << 0 << 25 << 0 << 2.0 << 0 << 2 << 0.0 << 0 << "";
    // This row and the next two expect a result with zeros rather than an error: name and size are
    // still filled in.
    QTest::newRow("no media file") << "notes.mp4" << 0 << 0 << 0 << 0 << 0.0 << 0 << 0 << 0.0 << 0 << "";
    QTest::newRow("missing file") << "missing.mp4" << 0 << 0 << 0 << 0 << 0.0 << 0 << 0 << 0.0 << 0 << "";
    QTest::newRow("truncated file") << "truncated.mp4" << 0 << 0 << 0 << 0 << 0.0 << 0 << 0 << 0.0 << 0 << "";
}

void TestMediaProbe::probedFiles()
{
    QFETCH(QString, name);
    QFETCH(int, streams);
    QFETCH(int, video);
    QFETCH(int, audio);
    QFETCH(int, pictures);
    QFETCH(double, seconds);
    QFETCH(int, start);
    QFETCH(int, duration);
    QFETCH(double, fps);
    QFETCH(int, frames);
    QFETCH(QString, codec);

    const QString path = m_dir.filePath(name);
    const TMediaInfo info = GetMediaInfo(path, FFmpeg);
    QCOMPARE(info.FileName, path);
    // QFileInfo::size() is 0 for a file that does not exist, so the row with the missing file
    // expects a FileSize of 0.
    QCOMPARE(info.FileSize, quint64(QFileInfo(path).size()));
    QCOMPARE(info.StreamCount, streams);
    QCOMPARE(info.streamsKnown(), streams > 0);
    QCOMPARE(info.VideoStreams, video);
    QCOMPARE(info.AudioStreams, audio);
    QCOMPARE(info.AttachedPictures, pictures);
    // The counters above give the true number of streams, but the lists stop at MediaStreamsMax.
    // The row with 25 tracks expects both counters to say 25 however short the lists are.
    QCOMPARE(info.AudioTracks.size(), qMin(audio, MediaStreamsMax));
    QCOMPARE(usedStreams(info), qMin(streams, MediaStreamsMax));
    // Encoders pad sound to whole blocks: a few hundredths more than asked for.
    QVERIFY2(std::abs(info.DurationExact - seconds) < 0.06, qPrintable(QString::number(info.DurationExact)));
    QCOMPARE(info.StartSec, start);
    QCOMPARE(info.Duration, duration);
    QCOMPARE(info.DurationText.isEmpty(), streams == 0);
    if (streams > 0) {
        // Only the whole seconds are compared, because the padding of the sound may change the
        // fraction. For the clip with the start offset, 5.0 becomes "00:00:05.".
        const QString wholeSeconds = QStringLiteral("00:00:%1.").arg(int(seconds), 2, 10, QLatin1Char('0'));
        QVERIFY2(info.DurationText.startsWith(wholeSeconds), qPrintable(info.DurationText));
    }
    QCOMPARE(info.Fps, fps);
    QCOMPARE(info.EstFrames, frames);
    // The codec text may go on after the codec's name, so only its first word is compared. Without
    // a film picture both sides are empty.
    QCOMPARE(info.VideoCodec.section(QLatin1Char(' '), 0, 0), codec);
    QVERIFY(info.VideoCodec.size() <= MediaShortTextMax);
    for (const QString &track : info.AudioTracks)
        QVERIFY2(track.contains(QLatin1String(": Audio: ")), qPrintable(track));
}

void TestMediaProbe::streamLinesAsTheEncoderWritesThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("AVI") << "va.avi";
    QTest::newRow("MP4 with languages and cover art") << "twotracks.mp4";
    QTest::newRow("MP3 with cover art") << "cover.mp3";
    QTest::newRow("Matroska") << "twovideo.mkv";
}

// The file info window shows the stream lines; they read as in the encoder's own report.
void TestMediaProbe::streamLinesAsTheEncoderWritesThem()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    const TMediaInfo info = GetMediaInfo(path, FFmpeg);
    QStringList lines;
    for (const TStreamInfo &stream : info.Streams) {
        if (stream.Used)
            lines << stream.Text;
    }
    // Whole lists are compared, so the number, the order and the wording of the lines must all
    // agree with the encoder.
    QCOMPARE(lines, encoderStreamLines(path));
    // Of these files only twotracks.mp4 has more than one sound track. Its streams are film,
    // sound, sound and cover, so the lines at index 1 and 2 are the tracks.
    if (info.AudioStreams > 1)
        QCOMPARE(info.AudioTracks, lines.mid(1, 2));
}

void TestMediaProbe::nameThatLooksLikeAProtocol()
{
    const QString name = QStringLiteral("concat:va.mp4");
    QVERIFY(QFile::copy(m_dir.filePath("va.mp4"), m_dir.filePath(name)));
    const QString previous = QDir::currentPath();
    // FFmpeg takes the text before a colon for a protocol, and concat is one of them. An absolute
    // path would begin with a slash and not look like that, so the test moves into the folder and
    // passes the bare name.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const TMediaInfo info = GetMediaInfo(name, FFmpeg);
    // The old folder is restored before the first check, because a failing QCOMPARE leaves the
    // function at once and later tests would then run in the wrong folder.
    QDir::setCurrent(previous);
    QCOMPARE(info.FileName, name);
    QCOMPARE(info.Duration, 2);
    QCOMPARE(usedStreams(info), 2);
}

void TestMediaProbe::encoderNotNeeded_data()
{
    QTest::addColumn<QString>("encoder");
    // None of the three rows names a program that could be run: no path at all, a path without a
    // file, and a text file.
    QTest::newRow("none") << QString();
    QTest::newRow("missing") << m_dir.filePath("no-ffmpeg");
    QTest::newRow("not a program") << m_dir.filePath("notes.mp4");
}

// The probe reads the file itself; the encoder that converts may be any build, or not there yet.
void TestMediaProbe::encoderNotNeeded()
{
    QFETCH(QString, encoder);
    const TMediaInfo info = GetMediaInfo(m_dir.filePath("va.mp4"), encoder);
    QCOMPARE(info.Duration, 2);
    QCOMPARE(info.StreamCount, 2);
}

void TestMediaProbe::probeThatNeverEndsIsStopped()
{
    // Opening a named pipe waits for a writer that never comes.
    const QString fifo = m_dir.filePath("x.avi");
    // mkfifo() returns 0 on success and fails if the name exists already. The encoded name is a
    // temporary that lives until the end of this statement, so the pointer stays valid for the
    // call.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    int idleCalls = 0;
    // The two hooks work together through idleCalls: the first counts its calls, the second asks
    // for a stop once five were counted. The probe must therefore go on calling the idle hook
    // while the pipe blocks it, or the stop is never requested.
    const TMediaInfo info = GetMediaInfo(fifo, FFmpeg, [&] { ++idleCalls; }, [&] { return idleCalls >= 5; });
    QCOMPARE(info.FileName, fifo);
    QCOMPARE(info.Duration, 0);
    QCOMPARE(usedStreams(info), 0);
    QVERIFY(idleCalls >= 5);
    QFile::remove(fifo);
}

void TestMediaProbe::probeWithoutStopHookEndsByItself()
{
    // Nobody stops this probe of a named pipe without writer: its time limit ends it.
    const QString fifo = m_dir.filePath("endless.avi");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The rescue is set to one and a half times the probe's time limit. A probe that keeps its
    // limit is over before that, so a rescue that has fired means the limit did not work.
    const FifoRescue rescue(fifo, MediaProbeTimeLimitMs + HangGuardMs);
    const TMediaInfo info = GetMediaInfo(fifo, FFmpeg);
    QVERIFY(!rescue.fired());
    QCOMPARE(info.FileName, fifo);
    QCOMPARE(usedStreams(info), 0);
}

void TestMediaProbe::addressesInsideFilesAreNotFollowed_data()
{
    QTest::addColumn<QString>("path");
    for (const HostileFile &file : hostileFiles(m_server.port())) {
        // The files are written while the rows are made, because their content depends on the port
        // the server got in this run.
        const QString path = m_dir.filePath(file.fileName);
        writeFileBytes(path, file.content);
        QTest::newRow(qPrintable(file.name)) << path;
    }
}

// A playlist or manifest saved under a film's name: the probe reads it as it is and asks no
// server for its parts.
void TestMediaProbe::addressesInsideFilesAreNotFollowed()
{
    QFETCH(QString, path);
    // Without a listening server no connection could be counted, and the 0 expected below would
    // prove nothing.
    QVERIFY(m_server.isListening());
    QElapsedTimer waited;
    waited.start();
    bool guardFired = false;
    const TMediaInfo info = GetMediaInfo(path, FFmpeg, {}, [&] {
        // Once set, guardFired stays set, so the check after the probe can tell a probe that ended
        // by itself from one the guard had to stop.
        guardFired = guardFired || waited.hasExpired(HangGuardMs);
        return guardFired;
    });
    QVERIFY(!guardFired);
    QCOMPARE(m_server.connections(), 0);
    QCOMPARE(info.FileName, path);
    QCOMPARE(info.FileSize, quint64(QFileInfo(path).size()));
    QVERIFY(!info.streamsKnown());
}

// A player's playlist saved under a film's name, its part beside it, is read as the encoder reads it.
void TestMediaProbe::playlistOfLocalParts()
{
    const QString path = m_dir.filePath("local playlist.mp4");
    // The playlist names its part without a folder, so part0.ts from initTestCase() is looked for
    // beside the playlist.
    writeFileBytes(path, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\npart0.ts\n"
                         "#EXT-X-ENDLIST\n");
    const TMediaInfo info = GetMediaInfo(path, FFmpeg);
    QCOMPARE(info.VideoStreams, 1);
    QCOMPARE(info.VideoCodec.section(QLatin1Char(' '), 0, 0), QStringLiteral("mpeg4"));
    // The playlist's length of its parts.
    QVERIFY2(qFuzzyCompare(info.DurationExact, 2.0), qPrintable(QString::number(info.DurationExact)));
}

void TestMediaProbe::partThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("content");
    // The name of the part stands in each row twice, as the pipe to create and inside the list.
    // Both must agree: otherwise the probe finds no part and the test passes without meeting a
    // pipe.
    QTest::newRow("HLS playlist") << "pipe playlist.mp4" << "pipe part.ts"
                                  << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                                "#EXTINF:2.0,\npipe part.ts\n#EXT-X-ENDLIST\n");
    // An unquoted name in an ffconcat file ends at a blank, hence the hyphen here; a playlist
    // takes the whole line as the name.
    QTest::newRow("concatenation list") << "pipe list.avi" << "pipe-part.avi"
                                        << QByteArray("ffconcat version 1.0\nfile pipe-part.avi\n");
}

// A part that is a named pipe would be waited for without end, and opening one may not even
// look at a stop request.
void TestMediaProbe::partThatIsNoRegularFile()
{
    QFETCH(QString, list);
    QFETCH(QString, part);
    QFETCH(QByteArray, content);
    const QString fifo = m_dir.filePath(part);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString path = m_dir.filePath(list);
    writeFileBytes(path, content);
    // No stop hook is passed, and the rescue is set to half the probe's time limit. Ending by the
    // time limit would thus be too late: the pipe has to be turned down before that.
    const FifoRescue rescue(fifo, HangGuardMs);
    const TMediaInfo info = GetMediaInfo(path, FFmpeg);
    QVERIFY(!rescue.fired());
    QVERIFY(!info.streamsKnown());
}


// Lets the data table hold FieldOrder values. It has to stand outside the class and before the
// first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(FieldOrder)

void TestMediaProbe::pictureAndSoundDetails_data()
{
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FieldOrder>("fields");
    QTest::addColumn<double>("picture");
    QTest::addColumn<QList<double>>("sound");
    QTest::addColumn<bool>("still");
    QTest::addColumn<QString>("title");
    const QStringList video{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4"};
    // The sounds last 1 s and 3 s beside a picture of 4 s, so a length taken from the wrong stream
    // or from the whole file shows up.
    const QStringList sound{"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i", "sine=duration=3"};
    const QStringList both = video + sound + QStringList{"-map", "0", "-map", "1", "-map", "2", "-c:a", "aac"};
    const QStringList red{"-f", "lavfi", "-i", "color=red:size=64x48:duration=0.04", "-frames:v", "1"};
    // The filters weave frames into fields, top field first, and the flags switch on interlaced
    // coding, so the encoded pictures are marked as interlaced.
    QTest::newRow("Matroska: lengths from its tags, interlaced, titled")
        << both + QStringList{"-vf", "tinterlace=interleave_top,fieldorder=tff", "-flags", "+ildct+ilme", "-c:v",
                              "mpeg2video", "-metadata", "title=Beach"}
        << "fields.mkv" << FieldOrder::Interlaced << 4.0 << QList<double>{1, 3} << false << "Beach";
    QTest::newRow("MP4: lengths from its tracks, progressive")
        << both + QStringList{"-c:v", "libx264"} << "whole.mp4" << FieldOrder::Progressive << 4.0
        << QList<double>{1, 3} << false << "";
    QTest::newRow("PNG under a film's name") << red << "photo.png" << FieldOrder::Unknown << 0.0 << QList<double>{}
                                             << true << "";
    QTest::newRow("GIF of one picture") << red + QStringList{"-f", "gif"} << "still.gif" << FieldOrder::Unknown
                                        << 0.0 << QList<double>{} << true << "";
    QTest::newRow("GIF animation")
        << QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5", "-f", "gif"} << "anim.gif"
        << FieldOrder::Unknown << 0.5 << QList<double>{} << false << "";
    // At the usual 25 frames a second, 0.04 s is exactly one frame. It counts as a still although
    // it is coded as film, and it keeps its length, whereas a PNG has none.
    QTest::newRow("film of one frame") << red + QStringList{"-c:v", "mpeg4"} << "one.mp4" << FieldOrder::Unknown
                                       << 0.04 << QList<double>{} << true << "";
    // The other side of the limit: 0.08 s x 25 = 2 frames, which is no longer a still.
    QTest::newRow("film of two frames")
        << QStringList{"-f", "lavfi", "-i", "color=red:size=64x48:rate=25:duration=0.08", "-c:v", "mpeg4"}
        << "two.mp4" << FieldOrder::Unknown << 0.08 << QList<double>{} << false << "";
    // 0.2 s x 25 = 5 PNG pictures one after another in a single file. The data begins like a lone
    // PNG, but more pictures follow, so it is no still.
    QTest::newRow("pictures run together")
        << QStringList{"-f", "lavfi", "-i", "color=red:size=64x48:rate=25:duration=0.2", "-c:v", "png", "-f",
                       "image2pipe"}
        << "run.png" << FieldOrder::Unknown << 0.0 << QList<double>{} << false << "";
}

// What the rows need beyond the stream lines: how the first picture was taken and how long it
// lasts, how long each sound track lasts, whether the picture is a still, and the title.
void TestMediaProbe::pictureAndSoundDetails()
{
    QFETCH(QStringList, make);
    QFETCH(QString, name);
    QFETCH(FieldOrder, fields);
    QFETCH(double, picture);
    QFETCH(QList<double>, sound);
    QFETCH(bool, still);
    QFETCH(QString, title);
    // ffmpeg picks the container by the ending of the output name unless -f is given, so the clip
    // is made under its own ending and renamed afterwards: made_fields.mkv becomes
    // probed_fields.mp4. The part before the ending must differ between rows, because rename()
    // does not replace a file.
    const QString made = m_dir.filePath(QStringLiteral("made_") + name);
    QStringList log;
    QVERIFY2(RunConsoleApp(FFmpeg, QStringList{"-nostdin", "-v", "error", "-y"} + make + QStringList{made}, &log) == 0,
             qPrintable(log.join(QLatin1Char('\n'))));
    // The name of a film, whatever the data is.
    const QString path = m_dir.filePath(QStringLiteral("probed_") + QFileInfo(name).completeBaseName() + ".mp4");
    QVERIFY(QFile::rename(made, path));

    const TMediaInfo info = GetMediaInfo(path, FFmpeg);
    QCOMPARE(info.VideoStreams, 1);
    QCOMPARE(info.PictureFields, fields);
    QVERIFY2(std::abs(info.PictureDuration - picture) <= 0.15, qPrintable(QString::number(info.PictureDuration)));
    // A different number of lengths ends the test here, so at(i) in the loop stays within the
    // list.
    QCOMPARE(info.AudioDurations.size(), sound.size());
    for (qsizetype i = 0; i < sound.size(); ++i)
        QVERIFY2(std::abs(info.AudioDurations.at(i) - sound.at(i)) <= 0.15,
                 qPrintable(QString::number(info.AudioDurations.at(i))));
    QCOMPARE(info.StillPicture, still);
    QCOMPARE(info.Title, title);
}

QTEST_GUILESS_MAIN(TestMediaProbe)
#include "tst_mediaprobe.moc"
