/*
 * Encodes short clips with the ffmpeg command line tool, probes them with GetMediaInfo, and
 * compares the wording of readableStreams with exact expected strings. rowsOf joins the heading
 * and text of each stream, so one list comparison covers the number, order, headings and texts of
 * the streams. Hand-filled TStreamDescription values go straight to readableStreamText for cases
 * that are awkward to encode. QtTest calls each _data slot before the slot it feeds, and the
 * generated files share one temporary folder.
 */
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/streamtext.h"
#include "lavficlips.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// addColumn and QFETCH pass table cells by metatype, and describedStreams has a column of this
// type. The macro must stand at global scope, before the first use.
Q_DECLARE_METATYPE(TStreamDescription)

namespace {

// Runs the encoder on lavfi sources; `args` are everything between "-y" and the output.
bool encode(const QStringList &args, const QString &output)
{
    // A run counts as good when ffmpeg ends within 60 seconds, returns 0 and leaves the output
    // file. If the program can't be started, waitForFinished returns false, so that case fails
    // too.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args
                     + QStringList{output});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFile::exists(output);
}

// The four arguments make one complete input, so several calls can be added together. ffmpeg
// numbers the inputs in that order, which is what the -map arguments below refer to.
QStringList lavfi(const QString &graph)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}

QStringList rowsOf(const TMediaInfo &info)
{
    // The '|' keeps heading and text apart in one string, as in "Video|H.264".
    QStringList rows;
    for (const ReadableStream &stream : readableStreams(info))
        rows << stream.heading + QLatin1Char('|') + stream.text;
    return rows;
}

// An audio stream's bitrate in whole kbit/s as the container declares it (an AAC encoder spends
// fewer bits than asked on a clean tone).
QString kbits(const QString &path)
{
    const double bits = LavfiClips::probe(path, QStringLiteral("a"), QStringLiteral("bit_rate")).toDouble();
    return QString::number(std::llround(bits / 1000));
}

} // namespace

class TestStreamText : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so lines.srt, written while the table is built, is still
    // there when the rows that use it are encoded.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Generated files: what the probe reads of them, worded as a person reads it.
    void probedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        const QString srt = m_dir.filePath(QStringLiteral("lines.srt"));
        QFile subtitles(srt);
        // On failure QVERIFY returns from this function at once, before a row has been added.
        QVERIFY(subtitles.open(QIODevice::WriteOnly));
        subtitles.write("1\n00:00:00,000 --> 00:00:00,500\nHello\n\n");
        subtitles.close();

        QTest::newRow("H.264 720p") << "h264.mp4"
                                    << lavfi(QStringLiteral("testsrc=size=1280x720:rate=25:duration=1"))
                                           + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                                         "yuv420p"}
                                    << QStringList{"Video|H.264, 1280x720 (16:9), 25 fps, 8-bit 4:2:0"};
        // 720x576 pixels 16:15 wide make a 4:3 picture.
        QTest::newRow("anamorphic MPEG-4")
            << "anamorphic.mp4"
            << lavfi(QStringLiteral("testsrc=size=720x576:rate=25:duration=1,setsar=16/15"))
                   + QStringList{"-c:v", "mpeg4"}
            << QStringList{"Video|MPEG-4 Part 2, 720x576 (4:3), 25 fps, 8-bit 4:2:0"};
        // 30000/1001 is 29.97002..., which is expected with two decimals, while whole rates such
        // as 25 show none.
        QTest::newRow("4:2:2 at 29.97")
            << "422.mkv"
            << lavfi(QStringLiteral("testsrc=size=320x240:rate=30000/1001:duration=1"))
                   + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv422p"}
            << QStringList{"Video|H.264, 320x240 (4:3), 29.97 fps, 8-bit 4:2:2"};
        // PCM has a fixed bitrate: 44100 samples x 16 bits x 1 channel = 705600 bit/s, rounded to
        // 706 kbit/s.
        QTest::newRow("mono PCM 44.1 kHz")
            << "mono.wav"
            << lavfi(QStringLiteral("sine=sample_rate=44100:duration=1")) + QStringList{"-c:a", "pcm_s16le"}
            << QStringList{"Audio|PCM, mono, 44.1 kHz, 706 kbit/s"};
        // Inputs 0 to 3 are the picture, two tones and the subtitle file, mapped in that order.
        // Two audio streams make their headings numbered, while the single video and subtitle
        // streams stay plain. The first tone is made stereo by -ac:a:0, and its FLAC text is
        // expected without a bitrate. The second gives 22050 x 16 = 352800 bit/s, shown as 353.
        QTest::newRow("two tracks and subtitles")
            << "tracks.mkv"
            << lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=1"))
                   + lavfi(QStringLiteral("sine=sample_rate=48000:duration=1"))
                   + lavfi(QStringLiteral("sine=sample_rate=22050:duration=1"))
                   + QStringList{"-i", srt, "-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v", "mpeg4",
                                 "-c:a:0", "flac", "-ac:a:0", "2", "-c:a:1", "pcm_s16le", "-c:s", "subrip",
                                 "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=pol",
                                 "-metadata:s:s:0", "language=ger"}
            << QStringList{"Video|MPEG-4 Part 2, 160x120 (4:3), 25 fps, 8-bit 4:2:0",
                           "Audio 1|FLAC, stereo, 48 kHz, English",
                           "Audio 2|PCM, mono, 22.05 kHz, 353 kbit/s, Polish", "Subtitles|SubRip, German"};
        // Without -map ffmpeg picks one stream of each kind by itself, here the video and the
        // subtitles. The three-letter code "fre" must come out as a language name.
        QTest::newRow("MP4 text subtitles")
            << "text.mp4"
            << lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=1"))
                   + QStringList{"-i", srt, "-c:v", "mpeg4", "-c:s", "mov_text", "-metadata:s:s:0", "language=fre"}
            << QStringList{"Video|MPEG-4 Part 2, 160x120 (4:3), 25 fps, 8-bit 4:2:0",
                           "Subtitles|MP4 Timed Text, French"};
    }
    void probedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const QString path = m_dir.filePath(name);
        // Probing starts after a successful encode, so a missing encoder is reported here and not
        // as a wrong text.
        QVERIFY(encode(args, path));
        QCOMPARE(rowsOf(GetMediaInfo(path, QString())), expected);
    }

    // AAC's bitrate is the container's figure; the language tag is named.
    void aacStereoWithLanguage()
    {
        const QString path = m_dir.filePath(QStringLiteral("aac.m4a"));
        QVERIFY(encode(lavfi(QStringLiteral("anoisesrc=sample_rate=48000:duration=1"))
                           + QStringList{"-ac", "2", "-c:a", "aac", "-b:a", "128k", "-metadata:s:a:0", "language=eng"},
                       path));
        // The expected rate is read back from the file, because the encoder need not hit the
        // requested 128k exactly.
        const QString rate = kbits(path);
        // Stops here when kbits gave "0", so a failed reading can't end up in the expected text.
        QVERIFY(rate.toInt() > 0);
        QCOMPARE(rowsOf(GetMediaInfo(path, QString())),
                 QStringList{QStringLiteral("Audio|AAC, stereo, 48 kHz, %1 kbit/s, English").arg(rate)});
    }

    // What a file does not say is left out rather than shown as 0 or "unknown".
    void describedStreams_data()
    {
        QTest::addColumn<TStreamDescription>("stream");
        QTest::addColumn<QString>("text");
        // The later video rows start as copies of this one and set just the fields they are about.
        // Size, aspect, rate and language stay at their defaults and must leave no trace in the
        // text.
        TStreamDescription bare;
        bare.Kind = StreamKind::Video;
        bare.CodecName = QStringLiteral("rawvideo");
        QTest::newRow("nothing known but the codec") << bare << "rawvideo";
        TStreamDescription longName = bare;
        longName.CodecName = QStringLiteral("wmv2");
        longName.CodecLongName = QStringLiteral("Windows Media Video 8");
        QTest::newRow("long name") << longName << "Windows Media Video 8";
        // Of the names separated by " / " the first is expected, not the whole string and not the
        // short CodecName.
        TStreamDescription firstOfLongName = bare;
        firstOfLongName.CodecName = QStringLiteral("x");
        firstOfLongName.CodecLongName = QStringLiteral("Xcodec / X Codec");
        QTest::newRow("first of several long names") << firstOfLongName << "Xcodec";
        TStreamDescription cover = bare;
        cover.CodecName = QStringLiteral("mjpeg");
        cover.AttachedPicture = true;
        cover.Width = 600;
        cover.Height = 600;
        cover.AspectNum = 1;
        cover.AspectDen = 1;
        // A frame rate is set on purpose: for an attached picture it must not appear in the text.
        cover.Fps = 90000;
        QTest::newRow("cover without rate") << cover << "Motion JPEG, 600x600 (1:1)";
        // The layout name "5.1" is preferred to the channel count, and a language code without a
        // known name is shown as it is.
        TStreamDescription surround;
        surround.Kind = StreamKind::Audio;
        surround.CodecName = QStringLiteral("ac3");
        surround.Channels = 6;
        surround.ChannelLayout = QStringLiteral("5.1");
        surround.SampleRate = 48000;
        surround.BitRate = 448000;
        surround.Language = QStringLiteral("xyz");
        QTest::newRow("surround, unknown language") << surround << "AC-3, 5.1, 48 kHz, 448 kbit/s, xyz";
        // With the layout name empty the count is worded instead, as "3 channels", and a bitrate
        // of 0 drops out of the text.
        TStreamDescription odd = surround;
        odd.ChannelLayout.clear();
        odd.Channels = 3;
        odd.BitRate = 0;
        odd.Language = QStringLiteral("ja");
        QTest::newRow("unnamed layout, two-letter language") << odd << "AC-3, 3 channels, 48 kHz, Japanese";
        TStreamDescription nothing;
        QTest::newRow("no codec at all") << nothing << "unknown codec";
    }
    void describedStreams()
    {
        QFETCH(TStreamDescription, stream);
        QFETCH(QString, text);
        QCOMPARE(readableStreamText(stream), text);
    }

    // Kinds are numbered only where there is more than one of them; cover art is not a second video.
    void headings()
    {
        TMediaInfo info;
        TStreamDescription video;
        video.Kind = StreamKind::Video;
        video.CodecName = QStringLiteral("h264");
        TStreamDescription cover = video;
        cover.AttachedPicture = true;
        // Kind stays at its default here, and such a stream is expected under the heading "Data".
        TStreamDescription data;
        data.CodecName = QStringLiteral("bin_data");
        // The cover has Kind Video too, yet the real video keeps the unnumbered heading. The two
        // equal data streams show that numbers go by order within the kind.
        info.StreamDescriptions = {video, cover, data, data};
        QCOMPARE(rowsOf(info),
                 (QStringList{"Video|H.264", "Cover picture|H.264", "Data 1|bin_data", "Data 2|bin_data"}));
    }
};

QTEST_GUILESS_MAIN(TestStreamText)
#include "tst_streamtext.moc"
