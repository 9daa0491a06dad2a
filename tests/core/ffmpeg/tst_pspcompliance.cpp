
/*
 * Builds small sample films with FFmpeg, sends them through the batch driver and measures what
 * comes out with ffprobe, FFmpeg filters and direct reads of the output's bytes. The sources are
 * made once, before the first test, in a `src` folder of a temporary directory. Each test then
 * copies one of them, or makes its own input, into a separate folder, so that outputs do not
 * collide and leftover files can be counted. The free functions turn the tools' text or pixels
 * into numbers, and return empty or impossible values when a tool fails, so the checks after them
 * fail instead of the program crashing.
 */
#include "batchfixture.h"
#include "lavficlips.h"
#include "recordingmessagesink.h"
#include "testhome.h"

#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/rowarguments.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// Inputs of the kinds people have, converted with the default settings through the real batch
// driver into both MP4 formats, and the results checked against what the PSP plays.
namespace {

// True only when ffmpeg started, ended by itself within 60 s and returned 0; a crash or a timeout
// counts as failure. `-y` lets it overwrite an existing file without asking, and `-nostdin` keeps
// it from waiting for keys.
bool runFFmpeg(const QStringList &args)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// ffprobe's streams and format of a file.
QJsonObject probeJson(const QString &path)
{
    // The result of the wait is not looked at: if ffprobe fails, its output does not parse and the
    // object is empty. Lookups in it then give 0 or an empty string, which the comparisons in the
    // tests reject.
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_streams", "-show_format", "-of", "json", path});
    ffprobe.waitForFinished(60000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// Returns the first stream in ffprobe's order whose `codec_type` is `type`, or an empty object
// when there is none. An empty object is not an error here: reading a field from it gives the
// type's default.
QJsonObject firstStream(const QJsonObject &probe, const QString &type)
{
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    }
    return {};
}

// "a:b" as a number; 1 when absent or unknown.
double ratio(const QString &text)
{
    // "4:3" gives 1.333. "0:1", which ffprobe may write for an unknown pixel shape, and "N/A",
    // which has no colon, both give 1, so the caller can multiply by the result without a check.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2 || parts.at(0).toDouble() <= 0 || parts.at(1).toDouble() <= 0)
        return 1.0;
    return parts.at(0).toDouble() / parts.at(1).toDouble();
}

// Rotation of the display matrix in degrees, 0 without one.
int rotation(const QJsonObject &stream)
{
    // The value can be negative, as FFmpeg reports one of the two quarter turns as -90; callers
    // that only care about the amount take the absolute value.
    const QJsonArray sideData = stream.value(QStringLiteral("side_data_list")).toArray();
    for (const QJsonValue &data : sideData) {
        if (data.toObject().contains(QStringLiteral("rotation")))
            return data.toObject().value(QStringLiteral("rotation")).toInt();
    }
    return 0;
}

// Width over height as shown: pixel shape and rotation applied.
double shownShape(const QJsonObject &video)
{
    // Only the width is scaled by the pixel shape. A clip stored as 320x180 with square pixels and
    // a quarter turn gives 180 / 320 = 0.5625. Without a video stream this is 0 / 0, a NaN, and a
    // NaN fails each `<=` check made on it.
    const double width = video.value(QStringLiteral("width")).toDouble()
        * ratio(video.value(QStringLiteral("sample_aspect_ratio")).toString());
    const double height = video.value(QStringLiteral("height")).toDouble();
    return std::abs(rotation(video)) % 180 == 90 ? height / width : width / height;
}

// max_num_ref_frames of the first H.264 sequence parameter set; -1 when none is found. ffprobe's
// "refs" does not tell it.
int maxRefFrames(const QString &path)
{
    // The stream is copied, not decoded, and one packet is enough for the parameter set to pass
    // through the `trace_headers` filter. That filter writes the header fields to the log, so the
    // log level must be `trace` and the answer is read from standard error.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "trace", "-i", path, "-map", "0:v:0", "-c", "copy",
                                            "-bsf:v", "trace_headers", "-frames:v", "1", "-f", "null", "-"});
    ffmpeg.waitForFinished(60000);
    const QString said = QString::fromUtf8(ffmpeg.readAllStandardError());
    // A log line holds the field's name, its bits and then " = " with the value; the bits are
    // skipped and the value is captured. Only the first match counts.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("max_num_ref_frames\\s+\\d+ = (\\d+)")).match(said);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Indexes of the key frames among the first video stream's packets (no B-frames: decoding order
// is showing order).
QList<int> keyFrames(const QString &path)
{
    // `csv=p=0` leaves out the section name, so each packet becomes one line that begins with its
    // flags, and "K" in front marks a key frame. The line's position is the picture's index, which
    // is why empty lines must be skipped.
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags",
                                             "-of", "csv=p=0", path});
    ffprobe.waitForFinished(60000);
    QList<int> keys;
    const QStringList flags =
        QString::fromUtf8(ffprobe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < flags.size(); ++i) {
        if (flags.at(i).startsWith(QLatin1Char('K')))
            keys << i;
    }
    return keys;
}

// Converts `input` (in a folder of its own) with `job` through the batch driver; the output's path,
// empty when the row did not end "Done".
QString convertOne(BatchFixture &f, const QString &input, BatchJob job)
{
    // `job` is a copy, so switching the thumbnail off does not reach the caller. The fixture must
    // be fresh, because only row 0 is looked at. The path returned fits inputs that are not
    // `.mp4`; those get an output with "_NEW" in its name.
    job.settings.CreateThumb = false;
    if (!f.rows.AddToList(input) || f.convert(job) != BatchEnd::Finished
        || f.rows.row(0).Status != QStringLiteral("Done"))
        return QString();
    return QFileInfo(input).path() + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QStringLiteral(".mp4");
}

// Frames idet finds interlaced (either field first) and progressive over the whole file.
struct FieldCount
{
    // Both stay -1 when idet's summary is not found. Neither number is then larger than the other
    // nor above 0, so the comparisons in the test fail.
    int interlaced = -1;
    int progressive = -1;
};

FieldCount fieldCount(const QString &path)
{
    // No `-v error` here, unlike in the other helpers: idet prints its totals at the info level
    // when the film ends, and a lower level would hide them.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-hide_banner", "-i", path, "-an", "-vf", "idet", "-f", "null", "-"});
    ffmpeg.waitForFinished(60000);
    // Takes the "Multi frame" line, where idet judges a frame together with its neighbours, and
    // not the single frame one. Frames that it calls undetermined are in neither count.
    static const QRegularExpression counts(
        QStringLiteral("Multi frame detection: TFF:\\s*(\\d+) BFF:\\s*(\\d+) Progressive:\\s*(\\d+)"));
    const QRegularExpressionMatch match = counts.match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt() + match.captured(2).toInt(), match.captured(3).toInt()};
}

// The width and height of what is not black in a picture file; nothing when it cannot be read.
QSize contentBox(const QString &path, QSize &size)
{
    // `size` is set even when the function returns nothing, so a caller can still compare it.
    const QJsonObject video = firstStream(probeJson(path), QStringLiteral("video"));
    size = QSize(video.value("width").toInt(), video.value("height").toInt());
    // Raw gray output has one byte a pixel and no header or row padding, so pixel (x, y) is at `y
    // * width + x`. A 160x120 picture must therefore give exactly 19200 bytes.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ffmpeg.waitForFinished(60000);
    const QByteArray pixels = ffmpeg.readAllStandardOutput();
    // Also catches a file with more than one picture, whose bytes would be a multiple of the
    // expected number.
    if (size.isEmpty() || pixels.size() != size.width() * size.height())
        return {};
    // The edges start inside out, so the first bright pixel sets all four. `right` staying at -1
    // means that no pixel was bright enough.
    int left = size.width(), right = -1, top = size.height(), bottom = -1;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Values up to 40 count as black, which leaves room for bars that compression has made
            // slightly gray. The cast is needed because `char` may be signed: a brightness of 200
            // would otherwise compare as -56.
            if (quint8(pixels.at(y * size.width() + x)) > 40) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // Both edges are inside the box, hence the + 1: bright columns 46 to 113 are 68 pixels wide.
    return right < 0 ? QSize() : QSize(right - left + 1, bottom - top + 1);
}

// A folder name of the current data row.
QString rowFolder(const QString &prefix)
{
    // Each character that is not a letter or a digit becomes an underscore: "16:9" with the prefix
    // "thumb_" gives "thumb_16_9". Tags that differ only in such characters would share a folder,
    // so keep them apart in other ways too.
    QString tag = QString::fromLatin1(QTest::currentDataTag());
    for (QChar &c : tag) {
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    }
    return prefix + tag;
}

// A copy of `source` as `name` in a folder of its own under `root`.
QString copyInto(const QString &root, const QString &folder, const QString &source, const QString &name)
{
    // `QFile::copy` does not overwrite, so a second call with the same folder and name gives the
    // empty path, as does a folder that cannot be made. Callers check for it before going on.
    const QString path = root + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    if (!QDir().mkpath(root + QLatin1Char('/') + folder) || !QFile::copy(source, path))
        return {};
    return path;
}

// What one source made in `initTestCase` must look like after conversion. The numbers here and the
// FFmpeg arguments there have to be changed together.
struct Clip
{
    // File name inside `src`. Its extension matters too, since an `.mp4` input changes the name of
    // the output.
    const char *name;
    // For `portrait.mp4` this is the shape after the quarter turn, 180 / 320, not the stored 320 /
    // 180. It is 0 for a clip without moving pictures, where the test ends before using it.
    double shape;    // width / height as shown
    double seconds;
    // False for `cover.mp3`, which does hold a video stream, but one marked as an attached
    // picture.
    bool picture;    // has moving pictures
};

// Each entry becomes two rows of `defaultSettings`, one for each MP4 format. A clip that is added
// here must also be made in `initTestCase`.
const Clip clips[] = {
    {"hd51.mkv", 16.0 / 9.0, 1, true},
    {"portrait.mp4", 180.0 / 320.0, 1, true},
    {"fourthree.avi", 4.0 / 3.0, 1, true},
    {"odd.mkv", 853.0 / 481.0, 1, true},
    {"tenbit.mkv", 16.0 / 9.0, 1, true},
    {"vfr.mkv", 4.0 / 3.0, 2, true},
    {"silent.mp4", 4.0 / 3.0, 1, true},
    {"twotracks.mkv", 4.0 / 3.0, 1, true},
    {"cover.mp3", 0, 1, false},
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, with `initTestCase` before
// them. A slot whose name ends in `_data` is not a test of its own: it fills the table that the
// slot without the suffix reads with `QFETCH`.
class TestPspCompliance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check in here stops the whole run, so no test has to ask whether its source exists.
    void initTestCase();
    void defaultSettings_data();
    void defaultSettings();
    void soundFromAnMp4KeepsRealTagsOnly();
    void mpeg4KeepsTheBitrate_data();
    void mpeg4KeepsTheBitrate();
    void mpeg4KeyFrameInterval();
    void h264SizeWithinLevel30_data();
    void h264SizeWithinLevel30();
    void interlacedPictureIsDeinterlaced_data();
    void interlacedPictureIsDeinterlaced();
    void thumbnailKeepsShape_data();
    void thumbnailKeepsShape();
    void stillPictureIsRefused_data();
    void stillPictureIsRefused();
    void shortSoundLastsAsLongAsPicture_data();
    void shortSoundLastsAsLongAsPicture();
    void outputCarriesTitle_data();
    void outputCarriesTitle();
    void wholeVideoFitsTheLimit_data();
    void wholeVideoFitsTheLimit();
    void wholeVideoTooLongForTheLimitIsRefused();
    void scriptMakesWhatConvertMakes_data();
    void scriptMakesWhatConvertMakes();

private:
    TestHome m_home;
    // Holds the sources and the tests' working folders, and deletes them when the object is
    // destroyed.
    QTemporaryDir m_dir;
    // `name` is only read during the call, so a pointer into a temporary `toLatin1()` result is
    // fine as long as it lives to the end of the same statement.
    QString src(const char *name) const { return m_dir.filePath(QStringLiteral("src/") + QLatin1String(name)); }
};

void TestPspCompliance::initTestCase()
{
    // The sources are kept short and mostly small, yet each has one property that a conversion has
    // to handle: size, pixel format, rotation, timing, tracks, fields or tags.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("src")));
    const QString sine1 = QStringLiteral("sine=duration=1");
    // The placeholders are numbered in the filter's order, not the parameters': `test("320x240",
    // "2")` gives "testsrc=size=320x240:rate=25:duration=2".
    auto test = [](const char *size, const char *seconds = "1", const char *rate = "25") {
        return QStringLiteral("testsrc=size=%1:rate=%2:duration=%3").arg(QLatin1String(size), QLatin1String(rate),
                                                                        QLatin1String(seconds));
    };
    // `-f lavfi` applies only to the input right after it, so this list is repeated in front of
    // each generated input.
    const QStringList lavfi{"-f", "lavfi", "-i"};

    // Full HD with 5.1 sound.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("1920x1080", "1", "10")} + lavfi + QStringList{sine1}
                      + QStringList{"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:v", "mpeg4", "-q:v",
                                    "20", "-c:a", "aac", src("hd51.mkv")}));
    // A phone clip stored landscape with a display rotation of 90 degrees: shown portrait.
    const QString stored = m_dir.filePath(QStringLiteral("stored.mp4"));
    // Made in two steps: first the plain landscape file, then a copy that only adds the rotation.
    // The stored size thus stays 320x180.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("320x180")} + lavfi + QStringList{sine1}
                      + QStringList{"-c:v", "mpeg4", "-c:a", "aac", stored}));
    // `-c copy` keeps the pictures as they are; only the stream's metadata changes.
    QVERIFY(runFFmpeg({"-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", src("portrait.mp4")}));
    // Makes sure that FFmpeg turned the tag into a display matrix. Without one, the portrait rows
    // would work on an ordinary landscape clip. Either direction of the turn will do.
    QVERIFY(std::abs(rotation(firstStream(probeJson(src("portrait.mp4")), "video"))) == 90);
    QVERIFY(runFFmpeg(lavfi + QStringList{test("320x240")} + lavfi + QStringList{sine1}
                      + QStringList{"-c:v", "mpeg4", "-c:a", "pcm_s16le", src("fourthree.avi")}));
    // Both sides are odd, while the output must have even ones, so the converter cannot simply
    // keep the size. FFV1 is used because it can store such a picture.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("853x481")} + lavfi + QStringList{sine1}
                      + QStringList{"-c:v", "ffv1", "-c:a", "aac", src("odd.mkv")}));
    // Ten bits a sample; the output is later required to be 8-bit `yuv420p`.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("320x180")} + lavfi + QStringList{sine1}
                      + QStringList{"-pix_fmt", "yuv420p10le", "-c:v", "ffv1", "-c:a", "aac", src("tenbit.mkv")}));
    // Frames 0, 1, 5, 6, 10, ...: uneven gaps between pictures.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("320x240", "2")} + lavfi + QStringList{"sine=duration=2"}
                      + QStringList{"-vf", "select='lt(mod(n\\,5)\\,2)'", "-fps_mode", "vfr", "-c:v", "mpeg4",
                                    "-c:a", "aac", src("vfr.mkv")}));
    // No sound at all, yet `defaultSettings` asks for a stereo AAC track in the output of this
    // clip as well.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("320x240")} + QStringList{"-c:v", "mpeg4", src("silent.mp4")}));
    // The explicit `-map` options are needed: by default FFmpeg would take only one of the two
    // sound inputs.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("320x240")} + lavfi + QStringList{sine1} + lavfi
                      + QStringList{"sine=frequency=880:duration=1", "-map", "0", "-map", "1", "-map", "2", "-c:v",
                                    "mpeg4", "-c:a", "aac", src("twotracks.mkv")}));
    // 8 s of a grainy picture, with and without sound: enough detail that the bitrate matters.
    const QString grain = QStringLiteral("testsrc2=size=320x240:rate=25:duration=8,noise=alls=8:allf=t");
    QVERIFY(runFFmpeg(lavfi + QStringList{grain} + lavfi + QStringList{"sine=duration=8"}
                      + QStringList{"-c:v", "mpeg4", "-q:v", "3", "-c:a", "pcm_s16le", src("grain.avi")}));
    // The same picture as `grain.avi`, so the two differ only in having sound.
    QVERIFY(runFFmpeg(lavfi + QStringList{grain} + QStringList{"-c:v", "mpeg4", "-q:v", "3", src("grainsilent.avi")}));
    QVERIFY(runFFmpeg(lavfi + QStringList{sine1} + lavfi
                      + QStringList{"color=red:size=64x64:duration=0.04", "-map", "0:a", "-map", "1:v", "-frames:v", "1", "-c:a",
                                    "libmp3lame", "-c:v", "mjpeg", "-disposition:v", "attached_pic",
                                    src("cover.mp3")}));
    // Fields of a fast pan, each frame woven of two moments, top field first, marked so in the
    // stream; and the same pan in whole frames.
    const QString pan = QStringLiteral("testsrc=size=320x240:rate=50:duration=2,scroll=h=0.05");
    // 50 pictures a second for 2 s are 100 moments; `tinterlace` weaves each pair into one frame,
    // which leaves 50 frames at 25 a second.
    QVERIFY(runFFmpeg(lavfi + QStringList{pan} + lavfi + QStringList{"sine=duration=2"}
                      + QStringList{"-vf", "tinterlace=interleave_top,fieldorder=tff", "-flags", "+ildct+ilme",
                                    "-c:v", "mpeg2video", "-q:v", "2", "-c:a", "aac", src("interlaced.mkv")}));
    // `-r 25` drops every second picture of the pan instead of weaving it, so this clip has the
    // same length and frame rate as the interlaced one but no combs.
    QVERIFY(runFFmpeg(lavfi + QStringList{pan} + lavfi + QStringList{"sine=duration=2"}
                      + QStringList{"-r", "25", "-c:v", "libx264", "-c:a", "aac", src("progressive.mp4")}));
    // 8 s of picture and 1 s of sound; 2 s of picture and 3 s of sound.
    for (const char *container : {"mkv", "mp4"}) {
        // The same film in two containers, because `shortSoundLastsAsLongAsPicture` reads the
        // short sound from both Matroska and MP4.
        QVERIFY(runFFmpeg(lavfi + QStringList{test("160x120", "8")} + lavfi + QStringList{sine1}
                          + QStringList{"-c:v", "mpeg4", "-c:a", "aac",
                                        src(QStringLiteral("shortsound.%1").arg(container).toLatin1().constData())}));
    }
    // The opposite case, which shows that sound is not cut to the length of the picture.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("160x120", "2")} + lavfi + QStringList{"sine=duration=3"}
                      + QStringList{"-c:v", "mpeg4", "-c:a", "aac", src("longsound.mkv")}));
    // Pictures under a film's name.
    const QString red = QStringLiteral("color=red:size=64x48:duration=0.04");
    // Written under its own extension first, since FFmpeg picks the file format from the output's
    // name. Writing straight to `png.mp4` would make a real MP4 film.
    QVERIFY(runFFmpeg(lavfi + QStringList{red, "-frames:v", "1", m_dir.filePath(QStringLiteral("photo.png"))}));
    // The copy changes the name only; the content is still a PNG.
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("photo.png")), src("png.mp4")));
    QVERIFY(runFFmpeg(lavfi + QStringList{red, "-frames:v", "1", m_dir.filePath(QStringLiteral("photo.jpg"))}));
    // As with the PNG, the content stays a JPEG whatever its name says.
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("photo.jpg")), src("jpeg.mp4")));
    // A film of a single frame.
    QVERIFY(runFFmpeg(lavfi + QStringList{red} + lavfi + QStringList{sine1}
                      + QStringList{"-frames:v", "1", "-c:v", "mpeg4", "-c:a", "aac", src("oneframe.mp4")}));
    // The title has a colon, spaces and double quotes, characters that are easily lost or changed
    // when a title is handed on through arguments.
    QVERIFY(runFFmpeg(lavfi + QStringList{test("160x120")} + lavfi + QStringList{sine1}
                      + QStringList{"-metadata", "title=Beach: day 1 \"best\"", "-c:v", "mpeg4", "-c:a", "aac",
                                    src("titled.mkv")}));
}

void TestPspCompliance::defaultSettings_data()
{
    // The columns must have the same types and order as the values streamed into each row below,
    // or Qt Test stops with an error.
    QTest::addColumn<QString>("input");
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<double>("shape");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("picture");
    // Nine clips in two formats make 18 rows, with tags such as "hd51.mkv, MPEG-4".
    for (const Clip &clip : clips) {
        for (OutputFormat format : {OutputFormat::Mp4Mpeg4, OutputFormat::Mp4H264}) {
            QTest::addRow("%s, %s", clip.name, format == OutputFormat::Mp4Mpeg4 ? "MPEG-4" : "H.264")
                << QString::fromLatin1(clip.name) << format << clip.shape << clip.seconds << clip.picture;
        }
    }
}

void TestPspCompliance::defaultSettings()
{
    QFETCH(QString, input);
    QFETCH(OutputFormat, format);
    QFETCH(double, shape);
    QFETCH(double, seconds);
    QFETCH(bool, picture);

    // The tag is unique to the row, so each combination of clip and format gets a folder of its
    // own and the two outputs of a clip do not meet.
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    const QString copy = folder + QLatin1Char('/') + input;
    QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("src/") + input), copy));

    // The fixture is made anew in each row, so the clip is row 0 and the error count starts
    // afresh.
    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.OutputFormat = format;
    // The thumbnail is a run of its own, not part of what the player reads.
    job.settings.CreateThumb = false;
    // `Finished` speaks of the batch, not of the file: the row without moving pictures ends this
    // way too, with its error in the status. The status is therefore checked separately.
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    // An MP4 input keeps its name; the output gets "_NEW".
    const QString output = folder + QLatin1Char('/') + QFileInfo(input).completeBaseName()
        + (input.endsWith(QLatin1String(".mp4")) ? QStringLiteral("_NEW.mp4") : QStringLiteral(".mp4"));
    // `cover.mp3` ends here: it must give an error in its row, exactly one counted error and no
    // output file.
    if (!picture) {
        QCOMPARE(f.rows.row(0).Status, QStringLiteral("Error: no picture to convert"));
        QVERIFY(!QFile::exists(output));
        QCOMPARE(f.driver.state().ErrorCount(), 1);
        return;
    }
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Done"));
    // An MP4 file starts with a box made of a 4-byte size, the letters "ftyp" and then the 4-byte
    // major brand. Bytes 8 to 11 are therefore the brand, which has to be "MSNV".
    QCOMPARE(LavfiClips::head(output, 12).mid(8, 4), QByteArray("MSNV"));

    const QJsonObject probe = probeJson(output);
    const QJsonObject video = firstStream(probe, QStringLiteral("video"));
    const QJsonObject audio = firstStream(probe, QStringLiteral("audio"));
    // The rules differ by format from here to the end of the `else`; what follows applies to both.
    if (format == OutputFormat::Mp4Mpeg4) {
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg4"));
        QCOMPARE(video.value(QStringLiteral("profile")).toString(), QStringLiteral("Simple Profile"));
        QCOMPARE(video.value(QStringLiteral("has_b_frames")).toInt(), 0);
    } else {
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(video.value(QStringLiteral("profile")).toString(), QStringLiteral("Main"));
        // ffprobe gives the H.264 level times ten, so 30 is level 3.0.
        QCOMPARE(video.value(QStringLiteral("level")).toInt(), 30);
        // A failed search gives -1, which the lower bound rejects.
        const int refs = maxRefFrames(output);
        QVERIFY2(refs >= 1 && refs <= 3, qPrintable(QString::number(refs)));
    }
    const int width = video.value(QStringLiteral("width")).toInt();
    const int height = video.value(QStringLiteral("height")).toInt();
    // `yuv420p` stores one colour sample for each 2x2 block of pixels, which is why both sides
    // have to be even as well as within 480x272.
    QVERIFY2(width <= 480 && height <= 272 && width % 2 == 0 && height % 2 == 0,
             qPrintable(QStringLiteral("%1x%2").arg(width).arg(height)));
    // No rotation may be left for the player to apply: the portrait clip has to be turned in the
    // pixels themselves. Together with the shape check below, this fails both for a clip that was
    // not turned and for one turned twice.
    QCOMPARE(rotation(video), 0);
    // Even sides make small errors in shape unavoidable. A 16:9 picture stored as 480x272 with
    // square pixels shows 1.765 instead of 1.778, 0.7 % off and well within the 3 % allowed.
    QVERIFY2(std::abs(shownShape(video) / shape - 1.0) <= 0.03,
             qPrintable(QStringLiteral("%1 shown as %2").arg(shape).arg(shownShape(video))));
    QCOMPARE(video.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
    QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    // Holds for each kind of source: 5.1 is mixed down, mono is raised to two channels, and the
    // silent clip gets a track.
    QCOMPARE(audio.value(QStringLiteral("channels")).toInt(), 2);
    const double duration =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(duration - seconds) <= 0.5, qPrintable(QString::number(duration)));
}

// An MP3 made from an MP4 carries the recording's tags, not the MP4's brands.
void TestPspCompliance::soundFromAnMp4KeepsRealTagsOnly()
{
    // This test makes its own input, since it needs a title, an artist and an album in an MP4.
    const QString folder = m_dir.filePath(QStringLiteral("tags"));
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/song.mp4");
    QVERIFY(runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:duration=1", "-f", "lavfi", "-i",
                       "sine=duration=1", "-metadata", "title=Song", "-metadata", "artist=Band", "-metadata",
                       "album=Record", "-c:v", "mpeg4", "-c:a", "aac", input}));
    // A precondition: the input must really carry a brand tag, or its absence from the MP3 would
    // prove nothing.
    QCOMPARE(probeJson(input).value("format").toObject().value("tags").toObject().value("major_brand").toString(),
             QStringLiteral("isom"));

    BatchFixture f;
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.OutputFormat = OutputFormat::Mp3;
    job.settings.CreateThumb = false;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Done"));

    // The output has another extension than the input, so it is `song.mp3`, without "_NEW".
    const QJsonObject tags =
        probeJson(folder + QStringLiteral("/song.mp3")).value("format").toObject().value("tags").toObject();
    QCOMPARE(tags.value("title").toString(), QStringLiteral("Song"));
    QCOMPARE(tags.value("artist").toString(), QStringLiteral("Band"));
    QCOMPARE(tags.value("album").toString(), QStringLiteral("Record"));
    // The first three describe the MP4 container and would be wrong in an MP3; `encoder` is what
    // FFmpeg adds on its own.
    for (const char *key : {"major_brand", "minor_version", "compatible_brands", "encoder"})
        QVERIFY2(!tags.contains(QLatin1String(key)), key);
}

// A hard picture (fine moving noise over the whole frame) at the PSP's size: the MPEG-4 format
// keeps to the asked bitrate over a short file, the first key frame included.
void TestPspCompliance::mpeg4KeepsTheBitrate_data()
{
    // Two rates, so that a fixed bitrate which ignores the setting cannot pass both rows.
    QTest::addColumn<int>("kbits");
    QTest::newRow("500 kbit/s") << 500;
    QTest::newRow("800 kbit/s") << 800;
}

void TestPspCompliance::mpeg4KeepsTheBitrate()
{
    QFETCH(int, kbits);
    const QString folder = m_dir.filePath(QStringLiteral("bitrate%1").arg(kbits));
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/noisy.mkv");
    // The noise changes with each frame (`allf=t`), so little can be predicted from the picture
    // before. FFV1 is lossless and hands this detail on to the conversion unchanged.
    QVERIFY(runFFmpeg({"-f", "lavfi", "-i", "testsrc2=size=480x272:rate=25:duration=4", "-vf", "noise=alls=30:allf=t",
                       "-c:v", "ffv1", input}));

    BatchFixture f;
    BatchJob job = BatchFixture::defaultJob();
    job.settings.VideoBitrate = QString::number(kbits);
    const QString output = convertOne(f, input, job);
    QVERIFY2(!output.isEmpty(), qPrintable(f.log()));

    const QJsonObject video = firstStream(probeJson(output), QStringLiteral("video"));
    QCOMPARE(video.value(QStringLiteral("profile")).toString(), QStringLiteral("Simple Profile"));
    // ffprobe gives bits a second as a string; divided by 1000 it is in the unit of the setting.
    const double actual = video.value(QStringLiteral("bit_rate")).toString().toDouble() / 1000;
    // Within 10 % either way: 450 to 550 for 500 kbit/s. A missing bitrate reads as 0 and fails.
    QVERIFY2(std::abs(actual / kbits - 1) <= 0.1, qPrintable(QStringLiteral("%1 kbit/s").arg(actual)));
}

// One key frame every 250 pictures (10 s at 25/s), not FFmpeg's 12.
void TestPspCompliance::mpeg4KeyFrameInterval()
{
    const QString folder = m_dir.filePath(QStringLiteral("keyframes"));
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/eleven.mkv");
    // 11 s at 25 a second are 275 pictures, enough for a second key frame at 250 but not for a
    // third at 500.
    QVERIFY(runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=11", "-c:v", "ffv1", input}));

    BatchFixture f;
    const QString output = convertOne(f, input, BatchFixture::defaultJob());
    QVERIFY2(!output.isEmpty(), qPrintable(f.log()));
    // The whole list is compared, so an extra key frame anywhere else fails as well as a missing
    // one.
    QCOMPARE(keyFrames(output), (QList<int>{0, 250}));
}

// A chosen size larger than H.264 level 3.0 carries (macroblocks a picture, a second and a side)
// is lowered to the largest of its shape that does, with a notice naming the field; MPEG-4 keeps it.
void TestPspCompliance::h264SizeWithinLevel30_data()
{
    // The level allows 1620 macroblocks of 16x16 a picture, 40500 a second and 113 along a side.
    // At 25 pictures a second the first two limits meet, since 40500 / 25 = 1620.
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QSize>("chosen");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QSize>("expected");
    const OutputFormat h264 = OutputFormat::Mp4H264;
    // 854x480 takes 54 x 30 = 1620 macroblocks, exactly the limit; the full 1920x1080 would take
    // 120 x 68 = 8160.
    QTest::newRow("1920x1080 at 25") << h264 << QSize(1920, 1080) << "25" << QSize(854, 480);
    // 40500 / 29.97 leaves 1351 macroblocks a picture, and 768x432 takes 48 x 27 = 1296.
    QTest::newRow("1920x1080 at 29.97") << h264 << QSize(1920, 1080) << "29.97" << QSize(768, 432);
    // 80 x 45 = 3600 macroblocks are too many; with the same shape and rate as the first row, the
    // result is the same.
    QTest::newRow("1280x720 at 25") << h264 << QSize(1280, 720) << "25" << QSize(854, 480);
    // 45 x 36 = 1620 macroblocks, right on both limits, so this row shows that they are inclusive.
    QTest::newRow("720x576 at 25 fits") << h264 << QSize(720, 576) << "25" << QSize(720, 576);
    // The same size at 30 pictures a second may take only 1350 macroblocks; 640x512 takes 40 x 32
    // = 1280.
    QTest::newRow("720x576 at 30") << h264 << QSize(720, 576) << "30" << QSize(640, 512);
    QTest::newRow("480x272 fits") << h264 << QSize(480, 272) << "25" << QSize(480, 272);
    // Here the side decides: 113 x 16 = 1808 is the greatest width, and 1808 x 100 / 2000 = 90.4
    // becomes the even height 90. The number of macroblocks is far below the limit.
    QTest::newRow("a strip wider than a side") << h264 << QSize(2000, 100) << "25" << QSize(1808, 90);
    // The limits belong to H.264, so the other format must leave even this size alone.
    QTest::newRow("MPEG-4 keeps 1920x1080") << OutputFormat::Mp4Mpeg4 << QSize(1920, 1080) << "25" << QSize(1920, 1080);
}

void TestPspCompliance::h264SizeWithinLevel30()
{
    QFETCH(OutputFormat, format);
    QFETCH(QSize, chosen);
    QFETCH(QString, fps);
    QFETCH(QSize, expected);
    const QString folder = m_dir.filePath(QStringLiteral("level/") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QStringLiteral("/clip.avi");
    // The source is only 320x240, so the sizes in the table come from the chosen resolution and
    // not from the clip.
    QVERIFY(QFile::copy(src("fourthree.avi"), input));

    BatchFixture f;
    BatchJob job = BatchFixture::defaultJob();
    job.settings.OutputFormat = format;
    job.settings.Resolution = ValueLists::ResolutionCustom;
    job.settings.ResWidth = chosen.width();
    job.settings.ResHeight = chosen.height();
    job.settings.VideoFPS = fps;
    // A precondition: the expected sizes are for a job that has fitting to the screen switched on,
    // as the default one does.
    QVERIFY(job.settings.FitPSPScreen);
    const QString output = convertOne(f, input, job);
    QVERIFY2(!output.isEmpty(), qPrintable(f.log()));

    const QJsonObject video = firstStream(probeJson(output), QStringLiteral("video"));
    const QSize made(video.value(QStringLiteral("width")).toInt(), video.value(QStringLiteral("height")).toInt());
    QCOMPARE(made, expected);
    const QString sizeText = QStringLiteral("%1 x %2").arg(chosen.width()).arg(chosen.height());
    // Rows in which the size is kept must also stay silent; a notice without a change fails here.
    // The checks below are only for lowered sizes.
    if (expected == chosen) {
        QCOMPARE(f.messages.messages, QStringList());
        return;
    }
    QCOMPARE(video.value(QStringLiteral("level")).toInt(), 30);
    // Rounded up, because a partly filled macroblock counts as a whole one: (854 + 15) / 16 = 54
    // in whole numbers, although 854 / 16 is only 53.4.
    const int across = (made.width() + 15) / 16;
    const int down = (made.height() + 15) / 16;
    // States the level's limits directly, so a wrong expected size in the table would be noticed
    // too.
    QVERIFY(across * down <= 1620 && across <= 113 && down <= 113);
    QVERIFY(across * down * fps.toDouble() <= 40500);
    QCOMPARE(f.messages.messages.size(), 1);
    const QString notice = f.messages.messages.constFirst();
    // The notice must begin with the field and the size that was asked for, and name the size used
    // instead somewhere after that.
    QVERIFY2(notice.startsWith(QStringLiteral("Resolution: ") + sizeText)
                 && notice.contains(QStringLiteral("%1 x %2").arg(expected.width()).arg(expected.height())),
             qPrintable(notice));
}

void TestPspCompliance::interlacedPictureIsDeinterlaced_data()
{
    // The second row has fitting switched off, so the deinterlacer must not depend on scaling
    // being there.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("fit");
    QTest::newRow("interlaced, fitted") << "interlaced.mkv" << true << true;
    QTest::newRow("interlaced, not fitted") << "interlaced.mkv" << true << false;
    QTest::newRow("progressive") << "progressive.mp4" << false << true;
}

// Fields of two moments woven into one frame show as combs once scaled or on a progressive
// screen: an interlaced source is deinterlaced, before any scaling; whole frames are left alone.
void TestPspCompliance::interlacedPictureIsDeinterlaced()
{
    QFETCH(QString, input);
    QFETCH(bool, interlaced);
    QFETCH(bool, fit);
    const QString copy = copyInto(m_dir.path(), rowFolder(QStringLiteral("fields_")),
                                  src(input.toLatin1().constData()), input);
    QVERIFY(!copy.isEmpty());
    // A precondition: idet must see the source the way the row describes it. Otherwise a clean
    // result would say nothing about the conversion.
    const FieldCount source = fieldCount(copy);
    QVERIFY2(interlaced ? source.interlaced > source.progressive : source.progressive > source.interlaced,
             qPrintable(QStringLiteral("%1 / %2").arg(source.interlaced).arg(source.progressive)));

    BatchJob job = BatchFixture::defaultJob();
    job.settings.FitPSPScreen = fit;
    job.settings.CreateThumb = false;
    RecordingMessageSink sink;
    // The arguments are first built without running anything, to see which filters are chosen and
    // in what order. The conversion further down then measures their effect with the same
    // settings.
    const ArgumentBuilder builder(job.settings, job.resolutionList, sink, QLatin1Char('.'));
    const std::optional<ArgumentPieces> pieces = builder.buildPieces();
    // `pieces` is dereferenced below, so an empty result has to stop the test here.
    QVERIFY(pieces);
    const QStringList arguments =
        MakeRowArguments(*pieces, builder.rowRules(), GetMediaInfo(copy, QString()), copy, "out.mp4").arguments;
    // `indexOf` gives -1 when there is no `-vf`, and `filters > 0` is tested before `filters + 1`
    // is used as an index.
    const qsizetype filters = arguments.indexOf(QStringLiteral("-vf"));
    if (interlaced) {
        // Being first in the chain puts the deinterlacer before any scaling, which would blend the
        // lines of the two fields. `send_frame` gives one picture for each frame, so 25 a second
        // stay 25.
        QVERIFY2(filters > 0 && arguments.at(filters + 1).startsWith(QLatin1String("bwdif=mode=send_frame")),
                 qPrintable(arguments.join(' ')));
        // Every frame: the stream says it is interlaced.
        QVERIFY(!arguments.at(filters + 1).contains(QLatin1String("deint=")));
        // FFmpeg uses only the last `-vf` given for an output, so a second one would silently drop
        // the deinterlacer.
        QCOMPARE(arguments.count(QStringLiteral("-vf")), 1);
    } else {
        QVERIFY2(!arguments.join(' ').contains(QLatin1String("bwdif")), qPrintable(arguments.join(' ')));
    }

    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Done"));
    // An MP4 input keeps its file, so its output is looked for under "_NEW".
    const QString output = QFileInfo(copy).path() + QLatin1Char('/') + QFileInfo(copy).completeBaseName()
        + (input.endsWith(QLatin1String(".mp4")) ? QStringLiteral("_NEW.mp4") : QStringLiteral(".mp4"));
    const FieldCount result = fieldCount(output);
    // Fewer than one interlaced verdict for ten progressive ones: of 50 frames, 4 against 46 pass
    // (40 < 46) and 5 against 45 fail (50 < 45 is false). `progressive > 0` rejects a film that
    // could not be read.
    QVERIFY2(result.progressive > 0 && result.interlaced * 10 < result.progressive,
             qPrintable(QStringLiteral("%1 / %2").arg(result.interlaced).arg(result.progressive)));
}

void TestPspCompliance::thumbnailKeepsShape_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QSize>("content");
    // A portrait picture of 180x320 is 67.5 pixels wide at the box's height, with bars at its
    // sides; 16:9 fills the width, with bars above and below.
    QTest::newRow("portrait, by rotation") << "portrait.mp4" << QSize(68, 120);
    // 160 x 9 / 16 = 90, which leaves 15 black lines above and below.
    QTest::newRow("16:9") << "hd51.mkv" << QSize(160, 90);
    // The thumbnail's own shape, so the picture fills it and there are no bars.
    QTest::newRow("4:3") << "fourthree.avi" << QSize(160, 120);
}

void TestPspCompliance::thumbnailKeepsShape()
{
    QFETCH(QString, input);
    QFETCH(QSize, content);
    const QString copy = copyInto(m_dir.path(), rowFolder(QStringLiteral("thumb_")),
                                  src(input.toLatin1().constData()), input);
    QVERIFY(!copy.isEmpty());
    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    // `CreateThumb` is left as the default job has it, unlike in most other tests here, because
    // the thumbnail is the result being checked.
    BatchJob job = BatchFixture::defaultJob();
    QCOMPARE(job.settings.ThumbFormat, 1);
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Done"));

    const QString thumbnail = QFileInfo(copy).path() + QLatin1Char('/') + QFileInfo(copy).completeBaseName()
        + (input.endsWith(QLatin1String(".mp4")) ? QStringLiteral("_NEW.thm") : QStringLiteral(".thm"));
    // ffprobe reads the thumbnail as a video stream of one picture. Square pixels are required
    // because the content is measured in stored pixels below.
    const QJsonObject video = firstStream(probeJson(thumbnail), QStringLiteral("video"));
    QCOMPARE(video.value("sample_aspect_ratio").toString(), QStringLiteral("1:1"));
    QSize size;
    // `size` is the whole thumbnail and `box` the part that is not black, so bars count in the
    // first and not in the second.
    const QSize box = contentBox(thumbnail, size);
    QCOMPARE(size, QSize(160, 120));
    // Three pixels either way allow for rounding and for blurred edges: the portrait picture may
    // be 65 to 71 wide. A picture stretched to the full 160 is far outside.
    QVERIFY2(std::abs(box.width() - content.width()) <= 3 && std::abs(box.height() - content.height()) <= 3,
             qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
}

void TestPspCompliance::stillPictureIsRefused_data()
{
    // The first two files are pictures whose name is misleading; the third is a real film with
    // sound that has a single frame.
    QTest::addColumn<QString>("input");
    QTest::newRow("PNG named .mp4") << "png.mp4";
    QTest::newRow("JPEG named .mp4") << "jpeg.mp4";
    QTest::newRow("film of one frame") << "oneframe.mp4";
}

void TestPspCompliance::stillPictureIsRefused()
{
    QFETCH(QString, input);
    const QString copy = copyInto(m_dir.path(), rowFolder(QStringLiteral("still_")),
                                  src(input.toLatin1().constData()), input);
    QVERIFY(!copy.isEmpty());
    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    // As with other errors in a file, the batch itself ends normally and the reason is in the
    // row's status.
    QCOMPARE(f.convert(BatchFixture::defaultJob()), BatchEnd::Finished);
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Error: a still picture, not a video"));
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    // Only the input may be in the folder, which rules out both a converted file and a thumbnail.
    QCOMPARE(QDir(QFileInfo(copy).path()).entryList(QDir::Files), QStringList{input});
}

void TestPspCompliance::shortSoundLastsAsLongAsPicture_data()
{
    // `picture` and `sound` are the expected lengths in seconds of the two output streams, not
    // those of the source.
    QTest::addColumn<QString>("input");
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("picture");
    QTest::addColumn<double>("sound");
    QTest::newRow("MPEG-4, Matroska") << "shortsound.mkv" << OutputFormat::Mp4Mpeg4 << 100 << 8.0 << 8.0;
    // With the volume at 150 the sound is changed in loudness as well as lengthened, so this row
    // covers the two together.
    QTest::newRow("H.264, MP4, louder") << "shortsound.mp4" << OutputFormat::Mp4H264 << 150 << 8.0 << 8.0;
    QTest::newRow("longer sound is kept whole") << "longsound.mkv" << OutputFormat::Mp4Mpeg4 << 100 << 2.0 << 3.0;
}

void TestPspCompliance::shortSoundLastsAsLongAsPicture()
{
    QFETCH(QString, input);
    QFETCH(OutputFormat, format);
    QFETCH(int, volume);
    QFETCH(double, picture);
    QFETCH(double, sound);
    const QString copy = copyInto(m_dir.path(), rowFolder(QStringLiteral("padded_")),
                                  src(input.toLatin1().constData()), input);
    QVERIFY(!copy.isEmpty());

    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.OutputFormat = format;
    job.settings.Volume = volume;
    job.settings.CreateThumb = false;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Done"));

    const QString output = QFileInfo(copy).path() + QLatin1Char('/') + QFileInfo(copy).completeBaseName()
        + (input.endsWith(QLatin1String(".mp4")) ? QStringLiteral("_NEW.mp4") : QStringLiteral(".mp4"));
    const QJsonObject probe = probeJson(output);
    // The streams' own durations are compared. The duration of the file would not do, as it could
    // be 8 s even if the sound ended after 1 s.
    const double pictureLength = firstStream(probe, QStringLiteral("video")).value("duration").toString().toDouble();
    const double soundLength = firstStream(probe, QStringLiteral("audio")).value("duration").toString().toDouble();
    QVERIFY2(std::abs(pictureLength - picture) <= 0.2, qPrintable(QString::number(pictureLength)));
    QVERIFY2(std::abs(soundLength - sound) <= 0.1, qPrintable(QString::number(soundLength)));
}

void TestPspCompliance::outputCarriesTitle_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("additional");
    QTest::addColumn<QString>("title");
    QTest::newRow("the source's title") << "titled.mkv" << "titled.mkv" << "" << "Beach: day 1 \"best\"";
    QTest::newRow("the file's name") << "fourthree.avi" << "my clip.v2.avi" << "" << "my clip.v2";
    // The option holds a space and a comma inside quotes. The title must come out whole and
    // without those quotes, and take the place of the source's own.
    QTest::newRow("the user's own wins") << "titled.mkv" << "titled.mkv" << "-metadata title=\"Mine, mine\""
                                         << "Mine, mine";
}

void TestPspCompliance::outputCarriesTitle()
{
    QFETCH(QString, source);
    QFETCH(QString, input);
    QFETCH(QString, additional);
    QFETCH(QString, title);
    // `source` is the clip to copy and `input` the name it gets, which lets the second row test a
    // name with a space and two dots.
    const QString copy = copyInto(m_dir.path(), rowFolder(QStringLiteral("title_")),
                                  src(source.toLatin1().constData()), input);
    QVERIFY(!copy.isEmpty());
    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.CreateThumb = false;
    // An empty column leaves the default parameters untouched instead of adding an empty one.
    if (!additional.isEmpty())
        job.settings.AdditionalParams = QStringList{additional};
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.rows.row(0).Status, QStringLiteral("Done"));
    // For "my clip.v2.avi" `completeBaseName` cuts only the last extension, so both the output's
    // name and the expected title keep ".v2".
    QCOMPARE(LavfiClips::pspTitle(QFileInfo(copy).path() + QLatin1Char('/') + QFileInfo(copy).completeBaseName()
                      + QStringLiteral(".mp4")),
             title);
}

void TestPspCompliance::wholeVideoFitsTheLimit_data()
{
    // Two inputs, two formats and three limits give 12 rows.
    QTest::addColumn<QString>("input");
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("limitKB");
    // A silent input gets a silent track, which costs next to nothing: the picture has the rest.
    for (const char *input : {"grain.avi", "grainsilent.avi"}) {
        for (OutputFormat format : {OutputFormat::Mp4Mpeg4, OutputFormat::Mp4H264}) {
            // 1200 KB leaves the picture more than twice the asked 500 kbit/s.
            for (const char *limit : {"250", "600", "1200"}) {
                QTest::addRow("%s, %s, %s KB", input, format == OutputFormat::Mp4Mpeg4 ? "MPEG-4" : "H.264", limit)
                    << QString::fromLatin1(input) << format << QString::fromLatin1(limit);
            }
        }
    }
}

void TestPspCompliance::wholeVideoFitsTheLimit()
{
    QFETCH(QString, input);
    QFETCH(OutputFormat, format);
    QFETCH(QString, limitKB);

    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(QDir().mkpath(folder));
    const QString copy = folder + QLatin1Char('/') + input;
    // `grain.avi` and its silent twin are 8 s long, which the length check below relies on.
    QVERIFY(QFile::copy(src(qPrintable(input)), copy));

    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.OutputFormat = format;
    job.settings.CreateThumb = false;
    job.settings.SizeLimit = true;
    job.settings.SizeLimitValue = limitKB;
    // Unit 0 goes with a value in KB, as the limit is worked out with 1024 bytes below.
    job.settings.SizeLimitUnit = 0;
    job.settings.SizeLimitWholeVideo = true;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QVERIFY2(f.status(0) == QLatin1String("Done"), qPrintable(f.status(0) + QLatin1Char('\n') + f.log()));

    // The whole length, within the limit and not far below it.
    const QString output = folder + QLatin1Char('/') + QFileInfo(input).completeBaseName() + QStringLiteral(".mp4");
    // 250 KB are 256000 bytes, so a file from 230400 bytes up to that size passes. The lower bound
    // fails a conversion that merely stays small, for instance by keeping to the asked bitrate
    // when the limit leaves room for more.
    const qint64 limit = limitKB.toLongLong() * 1024;
    const qint64 size = QFileInfo(output).size();
    QVERIFY2(size <= limit && size >= limit * 9 / 10,
             qPrintable(QStringLiteral("%1 bytes for a limit of %2").arg(size).arg(limit)));
    // A file cut off at the limit would pass the check on size, but not this one.
    const double duration =
        probeJson(output).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(duration - 8) <= 0.5, qPrintable(QString::number(duration)));
    QCOMPARE(LavfiClips::head(output, 12).mid(8, 4), QByteArray("MSNV"));
    // Nothing is left of the two passes: only the input and the result are in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

// A limit that leaves the picture less than a watchable bitrate stops the batch before anything
// runs, and says which file it is.
void TestPspCompliance::wholeVideoTooLongForTheLimitIsRefused()
{
    const QString folder = m_dir.filePath(QStringLiteral("toolong"));
    QVERIFY(QDir().mkpath(folder));
    const QString fits = folder + QStringLiteral("/short.avi");
    const QString tooLong = folder + QStringLiteral("/long.avi");
    // One second may use the whole 100 KB, about 819 kbit/s, so this file alone would be accepted.
    QVERIFY(runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4", fits}));
    // 8 s in the same 100 KB leave about 102 kbit/s for picture and sound together.
    QVERIFY(QFile::copy(src("grain.avi"), tooLong));

    BatchFixture f;
    QVERIFY(f.rows.AddToList(fits));
    QVERIFY(f.rows.AddToList(tooLong));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.SizeLimit = true;
    job.settings.SizeLimitValue = QStringLiteral("100");
    job.settings.SizeLimitUnit = 0;
    job.settings.SizeLimitWholeVideo = true;
    // Kept for comparison after the refusal: the first file would fit, but its row must not have
    // been started either.
    const QString waiting = f.status(0);
    QCOMPARE(f.convert(job), BatchEnd::Refused);

    QCOMPARE(f.messages.messages.size(), 1);
    const QString message = f.messages.messages.constFirst();
    // Naming the file that does fit would mislead the user, so its path must be missing from the
    // message.
    QVERIFY2(message.contains(tooLong) && !message.contains(fits), qPrintable(message));
    // The length of the refused file, 8 s, as the user is shown it.
    QVERIFY2(message.contains(QStringLiteral("0:08")), qPrintable(message));
    // The two inputs and nothing else, so no output and no log of a first pass was begun.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(f.status(0), waiting);
}

void TestPspCompliance::scriptMakesWhatConvertMakes_data()
{
    // The same checks apply to both kinds of script; only the way the commands are run differs.
    QTest::addColumn<bool>("parallel");
    QTest::newRow("shell") << false;
    QTest::newRow("GNU parallel") << true;
}

// A script decides per file as a conversion does: the fitted bitrate in two passes, a silent track
// for a silent input, nothing for sound alone; and its passes leave nothing behind.
void TestPspCompliance::scriptMakesWhatConvertMakes()
{
    QFETCH(bool, parallel);

    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    const QString temporary = folder + QStringLiteral("/tmp");
    // Making the inner folder makes the outer one too.
    QVERIFY(QDir().mkpath(temporary));
    QStringList inputs;
    for (const char *name : {"grain.avi", "grainsilent.avi"}) {
        inputs << folder + QLatin1Char('/') + QLatin1String(name);
        QVERIFY(QFile::copy(src(name), inputs.last()));
    }
    inputs << folder + QStringLiteral("/sound.mp3");
    QVERIFY(QFile::copy(src("cover.mp3"), inputs.last()));

    BatchFixture f;
    for (const QString &input : std::as_const(inputs))
        QVERIFY(f.rows.AddToList(input));
    BatchJob job = BatchFixture::defaultJob();
    job.settings.CreateThumb = false;
    job.settings.SizeLimit = true;
    job.settings.SizeLimitValue = QStringLiteral("600");
    job.settings.SizeLimitUnit = 0;
    job.settings.SizeLimitWholeVideo = true;
    const QString scriptPath = folder + QStringLiteral("/job.sh");
    // No kind means the ordinary shell script. Writing the script ends as `Finished` even though
    // the sound file cannot be converted.
    QCOMPARE(f.script(job, scriptPath,
                                        parallel ? std::optional(ScriptWriter::Kind::Parallel) : std::nullopt),
             BatchEnd::Finished);
    QCOMPARE(f.view.rows.size(), 3);
    // The rows keep the order in which the files were added, so index 2 is the sound file, which
    // is turned down when the script is written.
    QVERIFY2(f.view.rows.at(2).endsWith(QStringLiteral("Error: no picture to convert")), qPrintable(f.view.rows.at(2)));

    QProcess sh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Directs the script's temporary files into a folder that belongs to this test, so that
    // leftovers can be found at the end.
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    // Removed so that a value set on the machine running the test does not reach the script.
    environment.remove(QStringLiteral("QUORVEX_HOSTS"));
    sh.setProcessEnvironment(environment);
    // With both channels merged, the failure message below also shows what was written to standard
    // error.
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start(QStringLiteral("sh"), {scriptPath});
    // Five minutes, as the script does two passes for each of two films.
    QVERIFY(sh.waitForFinished(300000));
    QVERIFY2(sh.exitCode() == 0, sh.readAll().constData());

    for (const char *name : {"grain.mp4", "grainsilent.mp4"}) {
        const QString output = folder + QLatin1Char('/') + QLatin1String(name);
        const qint64 size = QFileInfo(output).size();
        // 600 KB are 614400 bytes, and nine tenths of that are 552960: the same bounds as for a
        // direct conversion.
        QVERIFY2(size <= 600 * 1024 && size >= 600 * 1024 * 9 / 10,
                 qPrintable(QStringLiteral("%1: %2").arg(output).arg(size)));
        // Asked of both films, so the one made from the silent input must have received its track
        // from the script as well.
        QCOMPARE(firstStream(probeJson(output), QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
                 QStringLiteral("aac"));
    }
    QVERIFY(!QFile::exists(folder + QStringLiteral("/sound.mp4")));
    // Hidden files are listed too, so the logs and other files of the two passes must have been
    // removed under any name.
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Starts a `QCoreApplication`, so the tests need no display. The `.moc` include after it is
// required because a class with `Q_OBJECT` is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPspCompliance)
#include "tst_pspcompliance.moc"
