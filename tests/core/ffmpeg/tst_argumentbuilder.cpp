/*
 * Checks how ArgumentBuilder turns encoder settings into FFmpeg arguments. Settings and a
 * resolution list go in; buildPieces() returns text pieces and filter lists, or nothing after
 * sending one message to the sink, and conversionArgumentVector() makes the final argument list
 * from the pieces. Most tests read their inputs and expected results from a table. Notices, file
 * extensions, time limits, the reading of resolution entries and user parameters, and thumbnails
 * are tested on their own. Expected option strings come from shared constants near the top, so a
 * changed default is corrected in one place.
 */
#include "app/translators.h"
#include "app/valuelists.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/numbercheck.h"
#include "recordingmessagesink.h"
#include "settingswith.h"

#include <QTest>

#include <functional>

// QTest::addColumn and QFETCH need a metatype for the types they carry, so both structs are
// declared here. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(TEncoderSettings)
Q_DECLARE_METATYPE(ArgumentPieces)

namespace {

using Change = SettingsChange;

// The order gives the Resolution setting its meaning: 0 is automatic, 1 takes ResWidth and
// ResHeight, and 2 upwards are the built-in entries. Many rows set Resolution = 1 by number, so
// the first two entries must stay in front.
QStringList resolutionList()
{
    return QStringList{ValueLists::autoResolutionText(), ValueLists::customResolutionText()}
        + ValueLists::builtInResolutions();
}

// Looking an entry up by its text keeps the rows valid when the built-in list is reordered. A text
// that is not in the list gives -1, which the builder takes as no resolution chosen, so the row's
// expected size would then be missing.
int resolutionIndex(const QString &entry)
{
    return int(resolutionList().indexOf(entry));
}

// Audio options for untouched settings; rows that change the bitrate or sampling spell out their
// own.
const QString defaultAudio = QStringLiteral("-ab 96k -ar 44100 -ac 2");
const QString pspMpeg4 = QStringLiteral(
    "-vcodec mpeg4 -bf 0 -g 250 -mbd rd -mpv_flags +qp_rd+cbp_rd -trellis 1 -flags +mv4+aic -cmp satd -subcmp satd "
    "-precmp satd -dia_size 3 -pre_dia_size 3 -last_pred 3 -f psp");
// The MPEG-4 rate control for a bitrate, in kbit/s.
QString mpeg4Rate(int kbits)
{
    // For 500 this gives -b 500k, -maxrate and -bufsize 1000k, and -rc_init_occupancy and -bt
    // 250k. Integer division would turn half of 1 kbit/s into 0, so the half is held at 1 or more.
    return QStringLiteral("-b %1k -maxrate %2k -bufsize %2k -rc_init_occupancy %3k -bt %3k")
        .arg(kbits)
        .arg(2 * kbits)
        .arg(qMax(1, kbits / 2));
}
// The size rows further down answer to the level named here: a picture too large for level 3.0 is
// lowered before its size reaches the encoder.
const QString pspH264 = QStringLiteral("-vcodec libx264 -profile:v main -level 3.0 -pix_fmt yuv420p -x264-params ref=3:b-pyramid=none -f psp");
// Container tags of the source that an audio file leaves out.
const QString audioTags =
    QStringLiteral("-metadata major_brand= -metadata minor_version= -metadata compatible_brands= -fflags +bitexact");
// The first scale stretches the width by the sample aspect ratio, so the later steps work on
// square pixels. min() prevents enlargement: a 320x240 picture stays as it is, while 960x544
// becomes 480x272. The single quotes keep the commas inside min() from ending the filter.
const QString fitScreen = QStringLiteral(
    "scale='iw*sar':ih,setsar=1,scale=w='min(iw,480)':h='min(ih,272)':force_original_aspect_ratio=decrease:"
    "force_divisible_by=2,setsar=1");
// Unlike fitScreen, this fills a fixed box and may enlarge the picture. A 640x360 picture in a
// 320x240 box becomes 320x180, and pad adds (240-180)/2 = 30 lines above and below it.
QString fitBox(int width, int height)
{
    // QString::arg replaces every occurrence of a place marker, so %1 and %2 serve the scale and
    // the pad with one argument each.
    return QStringLiteral("scale='iw*sar':ih,setsar=1,scale=%1:%2:force_original_aspect_ratio=decrease:"
                          "force_divisible_by=2,pad=%1:%2:(ow-iw)/2:(oh-ih)/2,setsar=1")
        .arg(width)
        .arg(height);
}

} // namespace

// QTest pairs a function with the one of the same name ending in _data and runs it once for each
// row. The sink and builder are local to the test function, so messages from one row cannot reach
// the next.
class TestArgumentBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data()
    {
        // Column names and types must match the QFETCH lines in pieces(); a mismatch shows up when
        // the test runs, not when it compiles.
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<ArgumentPieces>("expected");
        const QChar point(QLatin1Char('.'));
        const QChar comma(QLatin1Char(','));
        // The values are positional: VCodec, VParams, ACodec, AParams, AdvParams, AddParams. The
        // two filter lists are not given and stay empty. ACodec is empty because no -acodec is
        // passed for the default format, which leaves the choice to FFmpeg.
        const ArgumentPieces defaults{pspMpeg4, mpeg4Rate(500) + " -r 25", "", defaultAudio, "", ""};
        // The fit to the screen is off in this table, so a chosen size shows up as a -s option
        // instead of a filter chain.
        auto with = [&](const Change &change) { return unfittedSettingsWith(change); };
        auto piecesWith = [&](const std::function<void(ArgumentPieces &)> &change) {
            // Works on a copy, so one row's change does not leak into the defaults of the next.
            ArgumentPieces pieces = defaults;
            change(pieces);
            return pieces;
        };

        QTest::newRow("defaults") << with([](auto &) {}) << point << defaults;
        // The separator concerns how typed numbers are read. The arguments themselves must come
        // out the same with either mark.
        QTest::newRow("defaults, comma") << with([](auto &) {}) << comma << defaults;
        // H.264 gets a bare -b; the maxrate, bufsize and occupancy options of mpeg4Rate() belong
        // to MPEG-4.
        QTest::newRow("H.264") << with([](auto &s) { s.OutputFormat = OutputFormat::Mp4H264; }) << point
                               << piecesWith([](auto &p) {
                                      p.VCodec = pspH264;
                                      p.VParams = "-b 500k -r 25";
                                  });
        QTest::newRow("MPEG-4, audio dropped")
            << with([](auto &s) { s.DoNotCopyAudio = true; }) << point
            << piecesWith([](auto &p) { p.AParams = ""; });
        QTest::newRow("H.264, audio dropped")
            << with([](auto &s) { s.OutputFormat = OutputFormat::Mp4H264; s.DoNotCopyAudio = true; }) << point
            << piecesWith([](auto &p) {
                   p.VCodec = pspH264;
                   p.VParams = "-b 500k -r 25";
                   p.AParams = "";
               });
        // For an audio file -vn takes the place of the video codec and the video rate piece stays
        // empty, so the later pieces keep their positions.
        QTest::newRow("MP3") << with([](auto &s) { s.OutputFormat = OutputFormat::Mp3; }) << point
                             << ArgumentPieces{"-vn", "", "-acodec libmp3lame", defaultAudio, audioTags, ""};
        // An audio file without its audio would hold nothing, so the flag has no effect on this
        // format.
        QTest::newRow("MP3 keeps audio despite the flag")
            << with([](auto &s) { s.OutputFormat = OutputFormat::Mp3; s.DoNotCopyAudio = true; }) << point
            << ArgumentPieces{"-vn", "", "-acodec libmp3lame", defaultAudio, audioTags, ""};
        QTest::newRow("AAC") << with([](auto &s) { s.OutputFormat = OutputFormat::Aac; }) << point
                             << ArgumentPieces{"-vn", "", "-acodec aac", defaultAudio, audioTags, ""};
        // No -acodec is passed here or for WAV; FFmpeg then picks the encoder that goes with the
        // output format.
        QTest::newRow("M4A") << with([](auto &s) { s.OutputFormat = OutputFormat::M4a; }) << point
                             << ArgumentPieces{"-vn", "", "", defaultAudio, audioTags, ""};
        QTest::newRow("WMA") << with([](auto &s) { s.OutputFormat = OutputFormat::Wma; }) << point
                             << ArgumentPieces{"-vn", "", "-acodec wmav2", defaultAudio, audioTags, ""};
        // The WMA encoder refuses less than 24 kbit/s at every sampling rate.
        QTest::newRow("WMA below its minimum is raised")
            << with([](auto &s) {
                // Both values are positions in a list, not rates: 1 stands for 16 kbit/s and for
                // 11025 Hz. The raise to 24k touches the bitrate alone and leaves the low sampling
                // rate as chosen.
                s.OutputFormat = OutputFormat::Wma; s.AudioBitrate = 1; s.AudioSampling = 1;
            }) << point
            << ArgumentPieces{"-vn", "", "-acodec wmav2", "-ab 24k -ar 11025 -ac 2", audioTags, ""};
        QTest::newRow("WMA at its minimum")
            << with([](auto &s) { s.OutputFormat = OutputFormat::Wma; s.AudioBitrate = 2; }) << point
            << ArgumentPieces{"-vn", "", "-acodec wmav2", "-ab 24k -ar 44100 -ac 2", audioTags, ""};
        // The position that WMA raises goes through unchanged here, so the minimum must depend on
        // the format and not on the bitrate alone.
        QTest::newRow("MP3 keeps the lowest bitrate")
            << with([](auto &s) { s.OutputFormat = OutputFormat::Mp3; s.AudioBitrate = 1; }) << point
            << ArgumentPieces{"-vn", "", "-acodec libmp3lame", "-ab 16k -ar 44100 -ac 2", audioTags, ""};
        QTest::newRow("WAV keeps the chosen bitrate")
            << with([](auto &s) { s.OutputFormat = OutputFormat::Wav; s.AudioBitrate = 11; }) << point
            << ArgumentPieces{"-vn", "", "", "-ab 128k -ar 44100 -ac 2", audioTags, ""};
        // The typed video values are not read for an audio format. Otherwise a bad bitrate in a
        // field that has no effect would block the conversion.
        QTest::newRow("audio-only formats ignore a bad video bitrate")
            << with([](auto &s) { s.OutputFormat = OutputFormat::M4a; s.VideoBitrate = "bad"; }) << point
            << ArgumentPieces{"-vn", "", "", defaultAudio, audioTags, ""};
        // outputFormat(-1) stands for a selection with nothing chosen, and the result is the same
        // as for MPEG-4.
        QTest::newRow("missing format counts as video")
            << with([](auto &s) { s.OutputFormat = outputFormat(-1); }) << point << defaults;
        QTest::newRow("chosen bitrate and sampling")
            << with([](auto &s) { s.AudioBitrate = 9; s.AudioSampling = 7; }) << point
            << piecesWith([](auto &p) { p.AParams = "-ab 96k -ar 48000 -ac 2"; });

        // The percentage is divided by 100 and written without trailing zeros: 150 gives 1.5 and 5
        // gives 0.05. These rows run with the comma separator to show that the factor still gets a
        // decimal point, since FFmpeg would read a comma as the start of another filter.
        const struct { int volume; const char *factor; } volumes[] = {
            {150, "1.5"}, {50, "0.5"}, {33, "0.33"}, {0, "0"}, {300, "3"}, {5, "0.05"}, {110, "1.1"}, {101, "1.01"}};
        for (const auto &v : volumes) {
            // addRow formats its name in the manner of printf, whereas newRow takes the name as it
            // stands.
            QTest::addRow("volume %d", v.volume)
                << with([&](auto &s) { s.Volume = v.volume; }) << comma
                << piecesWith([&](auto &p) { p.AFilters = QStringList{QStringLiteral("volume=") + v.factor}; });
        }
        // 100 percent is a factor of 1, so the filter is left out instead of being passed as
        // volume=1.
        QTest::newRow("volume 100 adds nothing") << with([](auto &s) { s.Volume = 100; }) << point << defaults;

        // Unit 0 multiplies by 1024 and unit 1 by 1048576, so 1.5 MB becomes 1572864 bytes. The
        // number may be typed with a point or a comma under the point separator, and blanks
        // between digits are ignored.
        auto sizeRow = [&](const char *name, const char *value, int unit, QChar sep, const char *expected) {
            QTest::newRow(name) << with([=](auto &s) { s.SizeLimit = true; s.SizeLimitValue = value; s.SizeLimitUnit = unit; })
                                << sep << piecesWith([=](auto &p) { p.AdvParams = expected; });
        };
        sizeRow("size 1.5 MB", "1.5", 1, point, "-fs 1572864");
        sizeRow("size 1,5 MB", "1,5", 1, point, "-fs 1572864");
        sizeRow("size 1.5 MB, comma", "1.5", 1, comma, "-fs 1572864");
        sizeRow("size 700 KB", "700", 0, point, "-fs 716800");
        sizeRow("size with a space", "1 000", 0, point, "-fs 1024000");
        // 1.00048828125 x 1024 is 1024.5, and an exact half goes to the even neighbour, here 1024.
        // In the next row 1025.5 goes up to 1026. Rounding halves upwards would give 1025 in the
        // first case.
        sizeRow("size half rounds down to even", "1.00048828125", 0, point, "-fs 1024");
        sizeRow("size half rounds up to even", "1.00146484375", 0, point, "-fs 1026");
        sizeRow("size lowest", "1", 0, point, "-fs 1024");
        // 1048576 x 1048576 is 2 to the power of 40, so the byte count needs a 64-bit type.
        sizeRow("size highest", "1048576", 1, point, "-fs 1099511627776");
        // Text that is no number drops the limit silently, as pieces() demands an empty sink. A
        // number outside the range fails with a message instead; failures_data() holds those rows.
        sizeRow("size refused adds nothing", "lots", 1, point, "");
        // The value alone has no effect while SizeLimit is off, so text left in the field does no
        // harm.
        QTest::newRow("size limit off") << with([](auto &s) { s.SizeLimitValue = "700"; }) << point << defaults;

        // With hours, minutes and seconds all 0 the option is left out, because -t 0 would ask
        // FFmpeg for an empty result.
        QTest::newRow("duration 0 adds nothing")
            << with([](auto &s) { s.TimeLimitDuration = true; }) << point << defaults;
        // 1 x 3600 + 2 x 60 + 3 = 3723 seconds.
        QTest::newRow("duration 1:02:03")
            << with([](auto &s) { s.TimeLimitDuration = true; s.TimeLimitDH = 1; s.TimeLimitDM = 2; s.TimeLimitDS = 3; })
            << point << piecesWith([](auto &p) { p.AdvParams = "-t 3723"; });
        QTest::newRow("duration off")
            << with([](auto &s) { s.TimeLimitDH = 1; }) << point << defaults;
        QTest::newRow("start 1:30")
            << with([](auto &s) { s.TimeLimitStart = true; s.TimeLimitSM = 1; s.TimeLimitSS = 30; })
            << point << piecesWith([](auto &p) { p.AdvParams = "-ss 90"; });

        // The width and height come from the front of the entry. The label behind the dash is
        // dropped, although it contains digits of its own.
        QTest::newRow("resolution entry")
            << with([](auto &s) { s.Resolution = resolutionIndex("852 x 480 - HD480"); }) << point
            << piecesWith([](auto &p) { p.AdvParams = "-s 852x480"; });
        // The size option is kept for an audio format too, and it stands before the tag options.
        QTest::newRow("resolution entry, audio only")
            << with([](auto &s) {
                s.OutputFormat = OutputFormat::Mp3; s.Resolution = resolutionIndex("852 x 480 - HD480");
            }) << point
            << ArgumentPieces{"-vn", "", "-acodec libmp3lame", defaultAudio, "-s 852x480 " + audioTags, ""};
        QTest::newRow("custom resolution")
            << with([](auto &s) { s.Resolution = 1; s.ResWidth = 320; s.ResHeight = 240; }) << point
            << piecesWith([](auto &p) { p.AdvParams = "-s 320x240"; });
        // MPEG-4 passes odd sides on as they are; for H.264 the same kind of size is refused while
        // the fit is off.
        QTest::newRow("MPEG-4 takes an odd custom size")
            << with([](auto &s) { s.Resolution = 1; s.ResWidth = 321; s.ResHeight = 241; }) << point
            << piecesWith([](auto &p) { p.AdvParams = "-s 321x241"; });
        // 1920x1080 takes 120 x 68 = 8160 macroblocks of 16x16 pixels, far above the 1620 of level
        // 3.0. 854x480 takes 54 x 30 = 1620, exactly the limit, and 854 is the even width nearest
        // to 16:9 at that height.
        QTest::newRow("H.264 size beyond level 3.0 lowered")
            << with([](auto &s) {
                   s.OutputFormat = OutputFormat::Mp4H264; s.Resolution = 1; s.ResWidth = 1920; s.ResHeight = 1080;
               })
            << point << piecesWith([](auto &p) {
                   p.VCodec = pspH264;
                   p.VParams = "-b 500k -r 25";
                   p.AdvParams = "-s 854x480";
               });
        // A position past the end of the list behaves like the automatic entry: no -s and no
        // message. The same holds for -1 in the next row.
        QTest::newRow("resolution outside the list")
            << with([](auto &s) { s.Resolution = 500; }) << point << defaults;
        QTest::newRow("no resolution chosen") << with([](auto &s) { s.Resolution = -1; }) << point << defaults;

        // The crop filter reads width:height:x:y. The width loses left and right, the height loses
        // top and bottom, and x and y are the left and top margins. Top 8 and right 4 therefore
        // give iw-0-4, ih-8-0, 0 and 8.
        QTest::newRow("crop top and right")
            << with([](auto &s) { s.CropTop = 8; s.CropRight = 4; }) << point
            << piecesWith([](auto &p) { p.VFilters = QStringList{"crop=iw-0-4:ih-8-0:0:8"}; });
        QTest::newRow("crop all, after scaling and limits")
            << with([](auto &s) {
                   s.CropTop = 1; s.CropBottom = 2; s.CropLeft = 3; s.CropRight = 4;
                   // No ResWidth or ResHeight is set, so the 320x240 expected below is the default
                   // custom size of the settings.
                   s.Resolution = 1; s.TimeLimitDuration = true; s.TimeLimitDS = 5;
               })
            << point << piecesWith([](auto &p) {
                   // The time limit stands before the size, and the crop goes into the filter
                   // list, not into this text.
                   p.AdvParams = "-t 5 -s 320x240";
                   p.VFilters = QStringList{"crop=iw-3-4:ih-1-2:3:1"};
               });

        // FFmpeg reads only a decimal point.
        QTest::newRow("fps with comma, point separator")
            << with([](auto &s) { s.VideoFPS = "29,97"; }) << point
            << piecesWith([](auto &p) { p.VParams = mpeg4Rate(500) + " -r 29.97"; });
        // The comma becomes a point with either separator. The rest of the text is kept as typed,
        // so 1,0 turns into 1.0 and not into 1.
        QTest::newRow("fps with comma, comma separator")
            << with([](auto &s) { s.VideoFPS = "29,97"; }) << comma
            << piecesWith([](auto &p) { p.VParams = mpeg4Rate(500) + " -r 29.97"; });
        QTest::newRow("fps with point, comma separator")
            << with([](auto &s) { s.VideoFPS = "23.976"; }) << comma
            << piecesWith([](auto &p) { p.VParams = mpeg4Rate(500) + " -r 23.976"; });
        // Both lower limits are themselves allowed. At 1 kbit/s the halved rate values are held at
        // 1k.
        QTest::newRow("lowest bitrate and frame rate")
            << with([](auto &s) { s.VideoBitrate = "1"; s.VideoFPS = "1,0"; }) << comma
            << piecesWith([](auto &p) { p.VParams = mpeg4Rate(1) + " -r 1.0"; });
        // Both upper limits are themselves allowed as well; 100001 kbit/s and 1e3 frames are
        // refused in failures_data().
        QTest::newRow("highest bitrate and frame rate")
            << with([](auto &s) { s.VideoBitrate = "100000"; s.VideoFPS = "240"; }) << point
            << piecesWith([](auto &p) { p.VParams = mpeg4Rate(100000) + " -r 240"; });
        // Blanks and tabs around a value are removed before it is used. A blank between the digits
        // of a bitrate makes it unreadable.
        QTest::newRow("values typed with blanks around")
            << with([](auto &s) { s.VideoBitrate = " 700 "; s.VideoFPS = "\t30 "; }) << point
            << piecesWith([](auto &p) { p.VParams = mpeg4Rate(700) + " -r 30"; });

        // The lines are joined with one blank, so the empty line in the middle leaves two in a
        // row. splitAdditionalParams() later treats such a run as a single gap.
        QTest::newRow("memo lines")
            << with([](auto &s) { s.AdditionalParams = QStringList{"-threads 2", "", "-aspect 16:9"}; }) << point
            << piecesWith([](auto &p) { p.AddParams = "-threads 2  -aspect 16:9"; });
    }
    void pieces()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QChar, separator);
        QFETCH(ArgumentPieces, expected);
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, resolutionList(), sink, separator);
        const std::optional<ArgumentPieces> pieces = builder.buildPieces();
        // QVERIFY leaves the function when it fails, so the lines below read the optional only
        // when it holds a value.
        QVERIFY(pieces.has_value());
        // The pieces are compared one by one so that a failure names the piece that differs.
        QCOMPARE(pieces->VCodec, expected.VCodec);
        QCOMPARE(pieces->VParams, expected.VParams);
        QCOMPARE(pieces->ACodec, expected.ACodec);
        QCOMPARE(pieces->AParams, expected.AParams);
        QCOMPARE(pieces->AdvParams, expected.AdvParams);
        QCOMPARE(pieces->AddParams, expected.AddParams);
        QCOMPARE(pieces->VFilters, expected.VFilters);
        QCOMPARE(pieces->AFilters, expected.AFilters);
        // A successful build has to be silent too: a warning sent to the sink would fail the row.
        QCOMPARE(sink.messages, QStringList());
    }

    // "Fit to the PSP screen" on (the default): for the MP4 formats the scaling is one filter
    // chain, after the crop; the audio formats keep their size option as before.
    void fitPieces_data()
    {
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QString>("advParams");
        auto fitOn = settingsWith;
        QTest::newRow("auto, MPEG-4") << TEncoderSettings() << "-vf " + fitScreen;
        QTest::newRow("auto, H.264")
            << fitOn([](auto &s) { s.OutputFormat = OutputFormat::Mp4H264; }) << "-vf " + fitScreen;
        // A chosen size is produced exactly, bars included, even when it equals the screen. The
        // automatic entry instead leaves small pictures small and adds no bars.
        QTest::newRow("entry 480 x 272")
            << fitOn([](auto &s) { s.Resolution = resolutionIndex("480 x 272 - QVGA"); }) << "-vf " + fitBox(480, 272);
        // Each side goes down to the next even number, 853 to 852 and 481 to 480. With the fit
        // off, MPEG-4 would pass the odd size on.
        QTest::newRow("odd custom size loses a pixel")
            << fitOn([](auto &s) { s.Resolution = 1; s.ResWidth = 853; s.ResHeight = 481; })
            << "-vf " + fitBox(852, 480);
        // The crop comes first so that the fit measures the shape of what is left. In the opposite
        // order the margins would be cut from the finished picture, which would then miss its
        // size.
        QTest::newRow("crop and fit in one chain")
            << fitOn([](auto &s) { s.CropTop = 8; s.CropRight = 4; })
            << "-vf crop=iw-0-4:ih-8-0:0:8," + fitScreen;
        // Crop and fit have to share one -vf, because FFmpeg uses just the last -vf given for a
        // stream and a second one would cancel the crop.
        QTest::newRow("limits stay before the chain")
            << fitOn([](auto &s) {
                   s.TimeLimitDuration = true; s.TimeLimitDS = 5;
                   s.Resolution = 1; s.ResWidth = 320; s.ResHeight = 240; s.CropLeft = 2;
               })
            << "-t 5 -vf crop=iw-2-0:ih-0-0:2:0," + fitBox(320, 240);
        // H.264 level 3.0 carries 1620 macroblocks a picture, 40500 a second.
        QTest::newRow("H.264 box beyond level 3.0 lowered, shape kept")
            << fitOn([](auto &s) {
                   s.OutputFormat = OutputFormat::Mp4H264; s.Resolution = 1; s.ResWidth = 1920; s.ResHeight = 1080;
               })
            << "-vf " + fitBox(854, 480);
        // 720x576 is 45 x 36 = 1620 macroblocks, which at 30 frames makes 48600 a second. 40500 /
        // 30 leaves room for 1350 in a picture; 640x512 needs 40 x 32 = 1280 and keeps the 5:4
        // shape.
        QTest::newRow("H.264 box lowered further at 30 frames/s")
            << fitOn([](auto &s) {
                   s.OutputFormat = OutputFormat::Mp4H264; s.VideoFPS = "30";
                   s.Resolution = 1; s.ResWidth = 720; s.ResHeight = 576;
               })
            << "-vf " + fitBox(640, 512);
        // 45 x 36 = 1620 macroblocks at 25 frames is 40500 a second. Both limits are met exactly,
        // and that is still allowed.
        QTest::newRow("H.264 box at level 3.0's limit kept")
            << fitOn([](auto &s) {
                   s.OutputFormat = OutputFormat::Mp4H264; s.Resolution = 1; s.ResWidth = 720; s.ResHeight = 576;
               })
            << "-vf " + fitBox(720, 576);
        // The level limits belong to H.264, so the box that is lowered there passes unchanged
        // here.
        QTest::newRow("MPEG-4 box kept")
            << fitOn([](auto &s) { s.Resolution = 1; s.ResWidth = 1920; s.ResHeight = 1080; })
            << "-vf " + fitBox(1920, 1080);
        QTest::newRow("audio format keeps the size option")
            << fitOn([](auto &s) {
                s.OutputFormat = OutputFormat::Mp3; s.Resolution = resolutionIndex("852 x 480 - HD480");
            })
            << "-s 852x480 " + audioTags;
    }
    void fitPieces()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QString, advParams);
        RecordingMessageSink sink;
        const std::optional<ArgumentPieces> pieces =
            ArgumentBuilder(settings, resolutionList(), sink, QLatin1Char('.')).buildPieces();
        // Index 4 below is the place of AdvParams among the argument lists. Splitting the expected
        // text at blanks works because the filter strings contain none.
        QVERIFY(pieces.has_value());
        // The advanced options as the conversion passes them, the picture's chain last.
        QCOMPARE(pieceArguments(*pieces).at(4), advParams.split(QLatin1Char(' ')));
    }

    // Untrimmed pieces carry the leading blank before each option.
    void untrimmedPieces()
    {
        RecordingMessageSink sink;
        TEncoderSettings settings;
        settings.FitPSPScreen = false;
        // The empty second line still adds its leading blank, which explains the blank at the end
        // of the additional parameters expected below.
        settings.AdditionalParams = QStringList{"-threads 2", ""};
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        QCOMPARE(builder.GetVideoParamsStr(), " " + mpeg4Rate(500) + " -r 25");
        QCOMPARE(builder.GetAudioParamsStr(), QStringLiteral(" -ab 96k -ar 44100 -ac 2"));
        QCOMPARE(builder.GetAdditionalParamsStr(), QStringLiteral(" -threads 2 "));
        QCOMPARE(builder.GetAdvancedParamsStr(), QString());
    }

    void failures_data()
    {
        // Each row names the piece whose getter must fail and the full text of the one message it
        // must send.
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("failingPiece");
        QTest::addColumn<QString>("message");
        const QChar point(QLatin1Char('.'));
        const QChar comma(QLatin1Char(','));
        auto with = unfittedSettingsWith;
        // Both values are bad, yet the bitrate alone is reported: it is read first, and the check
        // of the frame rate is not reached.
        QTest::newRow("video bitrate with unit")
            << with([](auto &s) { s.VideoBitrate = "500k"; s.VideoFPS = "bad"; }) << point << "VParams"
            << "Video bitrate: 500k\r\nBitrate must be an integer value!";
        // A bitrate has to be a whole number, so 1.5 is refused and not cut down to 1.
        QTest::newRow("video bitrate decimal")
            << with([](auto &s) { s.VideoBitrate = "1.5"; }) << comma << "VParams"
            << "Video bitrate: 1.5\r\nBitrate must be an integer value!";
        // The message quotes the text as typed, hence the two blanks after the colon. The blank
        // between 5 and 00 is what makes it unreadable; a size limit, by contrast, accepts 1 000.
        QTest::newRow("video bitrate message shows the text untrimmed")
            << with([](auto &s) { s.VideoBitrate = " 5 00 "; }) << point << "VParams"
            << "Video bitrate:  5 00 \r\nBitrate must be an integer value!";
        QTest::newRow("video bitrate empty")
            << with([](auto &s) { s.VideoBitrate = ""; }) << point << "VParams"
            << "Video bitrate: \r\nBitrate must be an integer value!";
        QTest::newRow("frame rate")
            << with([](auto &s) { s.VideoFPS = "25fps"; }) << point << "VParams"
            << "Video FPS: 25fps\r\nFPS must be a float value!";
        // Thousands marks are not understood: with a comma and a point together the text is no
        // single decimal number.
        QTest::newRow("frame rate with both marks")
            << with([](auto &s) { s.VideoFPS = "1,000.5"; }) << comma << "VParams"
            << "Video FPS: 1,000.5\r\nFPS must be a float value!";
        // A position of -1 gives an empty text, so nothing follows the colon. The bitrate is
        // checked before the sampling, whose bad position goes unreported here.
        QTest::newRow("audio bitrate without entry")
            << with([](auto &s) { s.AudioBitrate = -1; s.AudioSampling = -1; }) << point << "AParams"
            << "Audio bitrate: \r\nBitrate must be a real number!";
        QTest::newRow("sampling without entry")
            << with([](auto &s) { s.AudioSampling = 99; }) << point << "AParams"
            << "Audio sampling frequency: \r\nFrequency must be an integer value!";
        // An audio format skips the checks of the video values but not those of the audio values.
        QTest::newRow("sampling checked for audio-only formats")
            << with([](auto &s) { s.OutputFormat = OutputFormat::Wav; s.AudioSampling = 99; }) << point << "AParams"
            << "Audio sampling frequency: \r\nFrequency must be an integer value!";

        // Numbers that can be read but lie outside the range get this second kind of message. The
        // suffix is a plain char pointer, so the text to its left must be a QString for the + to
        // work.
        const char *const bitrateRange = "\r\nBitrate must be from 1 to 100000 kbit/s!";
        QTest::newRow("video bitrate 0")
            << with([](auto &s) { s.VideoBitrate = "0"; }) << point << "VParams"
            << QString("Video bitrate: 0") + bitrateRange;
        QTest::newRow("video bitrate negative")
            << with([](auto &s) { s.VideoBitrate = "-500"; s.VideoFPS = "0"; }) << point << "VParams"
            << QString("Video bitrate: -500") + bitrateRange;
        QTest::newRow("video bitrate too high")
            << with([](auto &s) { s.VideoBitrate = "100001"; }) << point << "VParams"
            << QString("Video bitrate: 100001") + bitrateRange;
        const char *const fpsRange = "\r\nFPS must be from 1 to 240!";
        QTest::newRow("frame rate 0")
            << with([](auto &s) { s.VideoFPS = "0"; }) << point << "VParams" << QString("Video FPS: 0") + fpsRange;
        QTest::newRow("frame rate negative")
            << with([](auto &s) { s.VideoFPS = "-25"; }) << point << "VParams" << QString("Video FPS: -25") + fpsRange;
        // The comma is read as a decimal mark before the range is checked, and the message still
        // shows it as typed.
        QTest::newRow("frame rate below 1 with comma")
            << with([](auto &s) { s.VideoFPS = "0,99"; }) << comma << "VParams"
            << QString("Video FPS: 0,99") + fpsRange;
        // 1e3 is read as 1000, so it fails for its range and not as an unreadable number.
        QTest::newRow("frame rate too high")
            << with([](auto &s) { s.VideoFPS = "1e3"; }) << point << "VParams" << QString("Video FPS: 1e3") + fpsRange;
        const char *const sizeRange = "\r\nThe limit must be from 1 KB to 1048576 MB!";
        // The message takes its unit from SizeLimitUnit: 0 is shown as KB and 1 as MB.
        auto sizeLimit = [&](const char *value, int unit) {
            return with([=](auto &s) { s.SizeLimit = true; s.SizeLimitValue = value; s.SizeLimitUnit = unit; });
        };
        QTest::newRow("size limit 0")
            << sizeLimit("0", 1) << point << "AdvParams" << QString("File size limit: 0 MB") + sizeRange;
        QTest::newRow("size limit negative")
            << sizeLimit("-5", 0) << point << "AdvParams" << QString("File size limit: -5 KB") + sizeRange;
        // 0,5 KB would be 512 bytes, less than the smallest limit of 1024.
        QTest::newRow("size limit below 1 KB")
            << sizeLimit("0,5", 0) << comma << "AdvParams" << QString("File size limit: 0,5 KB") + sizeRange;
        QTest::newRow("size limit too high")
            << sizeLimit("1048577", 1) << point << "AdvParams" << QString("File size limit: 1048577 MB") + sizeRange;
        const char *const evenSize = "\r\nH.264 needs an even width and height!";
        // With the fit off nothing rounds the size, and yuv420p stores colour at half the width
        // and height, so an odd side cannot be encoded. The side a row leaves unset shows the
        // default, 320 or 240.
        QTest::newRow("H.264 odd custom width")
            << with([](auto &s) {
                s.OutputFormat = OutputFormat::Mp4H264; s.Resolution = 1; s.ResWidth = 321;
            }) << point << "AdvParams"
            << QString("Resolution: 321 x 240") + evenSize;
        QTest::newRow("H.264 odd custom height")
            << with([](auto &s) {
                s.OutputFormat = OutputFormat::Mp4H264; s.Resolution = 1; s.ResHeight = 5;
            }) << point << "AdvParams"
            << QString("Resolution: 320 x 5") + evenSize;
        // The unit is not set here, so the MB in the message is the default of the settings.
        QTest::newRow("size limit checked for audio-only formats")
            << with([](auto &s) {
                s.OutputFormat = OutputFormat::Mp3; s.SizeLimit = true; s.SizeLimitValue = "0";
            }) << point
            << "AdvParams" << QString("File size limit: 0 MB") + sizeRange;
    }
    void failures()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QChar, separator);
        QFETCH(QString, failingPiece);
        QFETCH(QString, message);
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, resolutionList(), sink, separator);
        // Names other than the first two end at GetAdvancedParamsStr(), so a row has to write
        // VParams and AParams exactly like this.
        const QString piece = failingPiece == QLatin1String("VParams")   ? builder.GetVideoParamsStr()
                            : failingPiece == QLatin1String("AParams") ? builder.GetAudioParamsStr()
                                                                       : builder.GetAdvancedParamsStr();
        // The getters return a plain string, so a fixed marker text tells the caller that the
        // piece failed.
        QCOMPARE(piece, ArgumentBuilder::errorPiece());
        QCOMPARE(sink.messages, QStringList{message});

        // Clearing the sink separates the two halves: buildPieces() must run into the same failure
        // by itself and report it exactly once.
        sink.messages.clear();
        QVERIFY(!builder.buildPieces().has_value());
        QCOMPARE(sink.messages, QStringList{message});
    }

    void buildStopsAtFirstFailure()
    {
        TEncoderSettings settings;
        // Two faults in different pieces: the frame rate spoils VParams and the sampling position
        // spoils AParams.
        settings.VideoFPS = QStringLiteral("x");
        settings.AudioSampling = -1;
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        QVERIFY(!builder.buildPieces().has_value());
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY(sink.messages.first().startsWith(QLatin1String("Video FPS: x")));

        sink.messages.clear();
        // buildAllPieces() goes on past a failed piece. Both faults are marked and reported, and a
        // piece without a fault, such as VCodec, is still filled in.
        const ArgumentPieces all = builder.buildAllPieces();
        QCOMPARE(all.VParams, ArgumentBuilder::errorPiece());
        QCOMPARE(all.AParams, ArgumentBuilder::errorPiece());
        QCOMPARE(all.VCodec, pspMpeg4);
        QCOMPARE(sink.messages.size(), 2);
    }

    // A memo line reading ERROR is the user's text, not a failure.
    void memoTextErrorIsNotAFailure()
    {
        // buildPieces() therefore has to learn of a failure by some other means than the text of
        // the additional parameters.
        TEncoderSettings settings;
        settings.AdditionalParams = QStringList{QStringLiteral("ERROR")};
        RecordingMessageSink sink;
        const std::optional<ArgumentPieces> pieces =
            ArgumentBuilder(settings, resolutionList(), sink, QLatin1Char('.')).buildPieces();
        QVERIFY(pieces.has_value());
        QCOMPARE(pieces->AddParams, QStringLiteral("ERROR"));
    }

    void polishMessages_data()
    {
        // The Polish messages put the complaint first and the typed value second, the reverse of
        // the English ones, so a message has to be translated as a whole and not in parts.
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QString>("message");
        QTest::newRow("video bitrate") << unfittedSettingsWith([](auto &s) { s.VideoBitrate = "500k"; })
                                       << QString::fromUtf8("Bitrate wideo musi być liczbą całkowitą!\r\nPodano: 500k");
        QTest::newRow("frame rate") << unfittedSettingsWith([](auto &s) { s.VideoFPS = "abc"; })
                                    << QString::fromUtf8("FPS musi być liczbą rzeczywistą!\r\nPodano: abc");
        QTest::newRow("audio bitrate") << unfittedSettingsWith([](auto &s) { s.AudioBitrate = -1; })
                                       << QString::fromUtf8("Bitrate audio musi być liczbą rzeczywistą!\r\nPodano: ");
        QTest::newRow("sampling") << unfittedSettingsWith([](auto &s) { s.AudioSampling = -1; })
                                  << QString::fromUtf8("Częstotliwość próbkowania dźwięku musi być liczbą całkowitą!\r\nPodano: ");
        QTest::newRow("video bitrate range") << unfittedSettingsWith([](auto &s) { s.VideoBitrate = "0"; })
                                             << QString::fromUtf8("Bitrate wideo musi wynosić od 1 do 100000 kbit/s!\r\nPodano: 0");
        QTest::newRow("frame rate range") << unfittedSettingsWith([](auto &s) { s.VideoFPS = "0"; })
                                          << QString::fromUtf8("FPS musi wynosić od 1 do 240!\r\nPodano: 0");
        QTest::newRow("size limit range")
            << unfittedSettingsWith([](auto &s) { s.SizeLimit = true; s.SizeLimitValue = "0"; })
            << QString::fromUtf8("Limit rozmiaru pliku musi wynosić od 1 KB do 1048576 MB!\r\nPodano: 0 MB");
        QTest::newRow("H.264 odd size")
            << unfittedSettingsWith([](auto &s) {
                s.OutputFormat = OutputFormat::Mp4H264; s.Resolution = 1; s.ResWidth = 3; s.ResHeight = 3;
            })
            << QString::fromUtf8("H.264 wymaga parzystej szerokości i wysokości!\r\nPodano: 3 x 3");
        // Position 2 is "Wide", the third entry of the list that polishMessages() builds.
        QTest::newRow("resolution entry") << unfittedSettingsWith([](auto &s) { s.Resolution = 2; })
                                          << QString::fromUtf8("Wpis rozdzielczości musi zaczynać się od szerokości i "
                                                               "wysokości od 2 do 5000, np. 480 x 272!\r\nPodano: Wide");
    }
    void polishMessages()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QString, message);
        Translators translators;
        // The language has to be set before the build, which creates the message. Later tests
        // expect English again, so the Polish texts must not outlast this function.
        translators.apply(Language::Polish);
        RecordingMessageSink sink;
        const QStringList resolutions{ValueLists::autoResolutionText(), ValueLists::customResolutionText(), "Wide"};
        QVERIFY(!ArgumentBuilder(settings, resolutions, sink, QLatin1Char('.')).buildPieces().has_value());
        QCOMPARE(sink.messages, QStringList{message});
    }

    void polishNotice()
    {
        Translators translators;
        translators.apply(Language::Polish);
        TEncoderSettings settings;
        settings.OutputFormat = OutputFormat::Wma;
        settings.AudioBitrate = 1;
        RecordingMessageSink sink;
        QCOMPARE(ArgumentBuilder(settings, resolutionList(), sink, QLatin1Char('.')).notices(),
                 QStringList{QString::fromUtf8("Format WMA wymaga co najmniej 24 kbit/s, więc użyto 24 kbit/s.\r\n"
                                               "Wybrano: 16 kbit/s")});
    }

    void notices_data()
    {
        // audioBitrate is a position in the list: 0 is Auto, 1 is 16 kbit/s and 2 is 24 kbit/s. A
        // notice is due when WMA raises the chosen value, so 24 and Auto give none.
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<int>("audioBitrate");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("WMA 16") << OutputFormat::Wma << 1
                                << QStringList{"Audio bitrate: 16 kbit/s\r\nWMA needs at least 24 kbit/s, so 24 kbit/s is used."};
        QTest::newRow("WMA 24") << OutputFormat::Wma << 2 << QStringList();
        QTest::newRow("WMA Auto") << OutputFormat::Wma << 0 << QStringList();
        QTest::newRow("MP3 16") << OutputFormat::Mp3 << 1 << QStringList();
        QTest::newRow("MPEG-4 16") << OutputFormat::Mp4Mpeg4 << 1 << QStringList();
    }
    void notices()
    {
        QFETCH(OutputFormat, format);
        QFETCH(int, audioBitrate);
        QFETCH(QStringList, notices);
        TEncoderSettings settings;
        settings.OutputFormat = format;
        settings.AudioBitrate = audioBitrate;
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        // notices() returns its texts and sends nothing to the sink. A notice is information and
        // not a failure, so the same settings must still build.
        QCOMPARE(builder.notices(), notices);
        QVERIFY(builder.buildPieces().has_value());
        QCOMPARE(sink.messages, QStringList());
    }

    void h264LevelNotices_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<QStringList>("notices");
        // The 25 frames/s come from the default frame rate: 40500 / 25 = 1620 macroblocks a
        // picture, which 854x480 just fills.
        const QString lowered = QStringLiteral("Resolution: 1920 x 1080\r\nThe PSP plays H.264 up to level 3.0, which "
                                               "is too small for this size at 25 frames/s, so 854 x 480 (the same "
                                               "shape) is used.");
        // The size is lowered whether it ends up in a filter chain or in a -s option, so the
        // notice is the same with the fit on and off.
        QTest::newRow("H.264, fit") << OutputFormat::Mp4H264 << true << QStringList{lowered};
        QTest::newRow("H.264, no fit") << OutputFormat::Mp4H264 << false << QStringList{lowered};
        QTest::newRow("MPEG-4") << OutputFormat::Mp4Mpeg4 << true << QStringList();
        QTest::newRow("MP3") << OutputFormat::Mp3 << true << QStringList();
    }
    void h264LevelNotices()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, fit);
        QFETCH(QStringList, notices);
        TEncoderSettings settings;
        settings.OutputFormat = format;
        settings.FitPSPScreen = fit;
        settings.Resolution = 1;
        settings.ResWidth = 1920;
        settings.ResHeight = 1080;
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        QCOMPARE(builder.notices(), notices);
        QVERIFY(builder.buildPieces().has_value());
        QCOMPARE(sink.messages, QStringList());
    }

    void getExt_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("MPEG-4") << OutputFormat::Mp4Mpeg4 << "mp4";
        QTest::newRow("H.264") << OutputFormat::Mp4H264 << "mp4";
        QTest::newRow("MP3") << OutputFormat::Mp3 << "mp3";
        QTest::newRow("AAC") << OutputFormat::Aac << "aac";
        QTest::newRow("M4A") << OutputFormat::M4a << "m4a";
        QTest::newRow("WMA") << OutputFormat::Wma << "wma";
        QTest::newRow("WAV") << OutputFormat::Wav << "wav";
        // With no format chosen the extension is mp4, in step with buildPieces(), which then
        // builds video arguments.
        QTest::newRow("none chosen") << outputFormat(-1) << "mp4";
    }
    void getExt()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QString, extension);
        RecordingMessageSink sink;
        TEncoderSettings settings;
        settings.OutputFormat = format;
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        QCOMPARE(builder.GetExt(false), extension);
        // The argument true asks for the extension with its leading point.
        QCOMPARE(builder.GetExt(true), QLatin1Char('.') + extension);
    }

    void timeLimits()
    {
        RecordingMessageSink sink;
        TEncoderSettings settings;
        settings.TimeLimitDH = 100;
        settings.TimeLimitDM = 60;
        settings.TimeLimitDS = 60;
        settings.TimeLimitSS = 7;
        // -1 means that the switch is off, which keeps it apart from a limit of 0 seconds. An
        // empty resolution list will do here because no size is read.
        QCOMPARE(ArgumentBuilder(settings, {}, sink, QLatin1Char('.')).GetTimeLimitD(), qint64(-1));
        QCOMPARE(ArgumentBuilder(settings, {}, sink, QLatin1Char('.')).GetTimeLimitS(), qint64(-1));
        settings.TimeLimitDuration = true;
        settings.TimeLimitStart = true;
        // 100 x 3600 + 60 x 60 + 60 = 363660. A 60 in the minutes or seconds is simply added up,
        // neither refused nor cut to 59.
        QCOMPARE(ArgumentBuilder(settings, {}, sink, QLatin1Char('.')).GetTimeLimitD(), qint64(363660));
        QCOMPARE(ArgumentBuilder(settings, {}, sink, QLatin1Char('.')).GetTimeLimitS(), qint64(7));
    }

    void parseResolution_data()
    {
        // A width or height that cannot be read becomes 2, separately for each side: "abc x 100"
        // keeps its height of 100.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QSize>("size");
        QTest::newRow("built-in") << "480 x 272 - QVGA" << QSize(480, 272);
        QTest::newRow("label with digits") << "852 x 480 - HD480" << QSize(852, 480);
        QTest::newRow("upper-case X, no label") << "1920X1080" << QSize(1920, 1080);
        // Blanks are dropped even between digits, so 32 0 is read as 320.
        QTest::newRow("blanks inside numbers") << " 32 0 x 2 4 0 " << QSize(320, 240);
        QTest::newRow("no x") << "no size here" << QSize(2, 2);
        QTest::newRow("empty") << "" << QSize(2, 2);
        QTest::newRow("width not a number") << "abc x 100" << QSize(2, 100);
        QTest::newRow("height missing") << "640 x" << QSize(640, 2);
        // The text from the first dash on counts as the label, so a leading dash leaves nothing to
        // read and both sides become 2.
        QTest::newRow("dash first") << "-320x240" << QSize(2, 2);
        // The first x divides the entry. What follows, 34x56, is not a number, so the height
        // becomes 2.
        QTest::newRow("two x") << "12x34x56" << QSize(12, 2);
        // The x of "extra" lies behind the dash and must not be taken for the one between width
        // and height.
        QTest::newRow("x only in label") << "big - extra" << QSize(2, 2);
    }
    void parseResolution()
    {
        QFETCH(QString, entry);
        QFETCH(QSize, size);
        QCOMPARE(ParseResolution(entry), size);
    }

    // A user's resolution list may hold entries from which no usable size can be read.
    void userResolutionEntries_data()
    {
        // An empty advParams marks an entry that the build has to refuse; userResolutionEntries()
        // then expects the message in place of the pieces.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("advParams");
        QTest::newRow("no x") << "Widescreen" << OutputFormat::Mp4Mpeg4 << "";
        QTest::newRow("no width") << "x 272 - tall" << OutputFormat::Mp4H264 << "";
        QTest::newRow("no height") << "480 x" << OutputFormat::Mp4Mpeg4 << "";
        QTest::newRow("words") << "wide x high" << OutputFormat::Mp4Mpeg4 << "";
        QTest::newRow("zero size") << "0 x 0" << OutputFormat::Mp4Mpeg4 << "";
        // The width is fine, but 9999 is above the largest side of 5000, and one bad side is
        // enough to refuse the entry.
        QTest::newRow("too large") << "480 x 9999" << OutputFormat::Mp4Mpeg4 << "";
        QTest::newRow("readable") << "480x272" << OutputFormat::Mp4Mpeg4 << "-s 480x272";
        // ParseResolution() returns 2x2 for a readable 2 x 2 and also for text without a size.
        // This entry is accepted and "Widescreen" is refused, so the returned size alone cannot
        // decide.
        QTest::newRow("smallest") << "2 x 2 - tiny" << OutputFormat::Mp4H264 << "-s 2x2";
        // Audio-only formats have no picture to scale: nothing to refuse.
        QTest::newRow("no x, audio only") << "Widescreen" << OutputFormat::Mp3 << "-s 2x2 " + audioTags;
    }
    void userResolutionEntries()
    {
        QFETCH(QString, entry);
        QFETCH(OutputFormat, format);
        QFETCH(QString, advParams);
        RecordingMessageSink sink;
        TEncoderSettings settings;
        settings.OutputFormat = format;
        settings.FitPSPScreen = false;
        // Position 2 is the first one behind "Auto" and "Custom", where the list below puts the
        // entry under test.
        settings.Resolution = 2;
        const QStringList list{"Auto", "Custom", entry};
        const std::optional<ArgumentPieces> pieces = ArgumentBuilder(settings, list, sink, QLatin1Char('.')).buildPieces();
        if (advParams.isEmpty()) {
            QVERIFY(!pieces.has_value());
            QCOMPARE(sink.messages,
                     QStringList{"Resolution: " + entry
                                 + "\r\nThe entry must begin with a width and a height from 2 to 5000, as in 480 x 272!"});
        } else {
            QVERIFY(pieces.has_value());
            QCOMPARE(pieces->AdvParams, advParams);
            QCOMPARE(sink.messages, QStringList());
        }
    }

    void conversionArguments_data()
    {
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("vector");
        // The input comes first, then the pieces in their order, and the output last. FFmpeg
        // applies options to the file that follows them, so options placed before -i would act on
        // the input instead.
        QTest::newRow("defaults")
            << unfittedSettingsWith([](auto &) {}) << "/v/clip.mp4"
            << QStringList{"-y", "-i", "/v/clip.avi"} + pspMpeg4.split(' ') + mpeg4Rate(500).split(' ')
                   + QStringList{"-r", "25", "-ab", "96k", "-ar", "44100", "-ac", "2", "/v/clip.mp4"};
        QTest::newRow("MP3")
            << unfittedSettingsWith([](auto &s) { s.OutputFormat = OutputFormat::Mp3; }) << "/v/clip.mp3"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vn", "-acodec", "libmp3lame", "-ab", "96k", "-ar", "44100",
                           "-ac", "2", "-metadata", "major_brand=", "-metadata", "minor_version=", "-metadata", "compatible_brands=", "-fflags", "+bitexact", "/v/clip.mp3"};
        // WAV has no codec piece and no video rate, and neither may leave an empty argument
        // behind, because FFmpeg would take that for an output name.
        QTest::newRow("WAV")
            << unfittedSettingsWith([](auto &s) { s.OutputFormat = OutputFormat::Wav; }) << "/v/clip.wav"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vn", "-ab", "96k", "-ar", "44100", "-ac", "2", "-metadata", "major_brand=", "-metadata", "minor_version=", "-metadata", "compatible_brands=", "-fflags", "+bitexact",
                           "/v/clip.wav"};
        QTest::newRow("quoted user parameters")
            << unfittedSettingsWith([](auto &s) {
                   s.OutputFormat = OutputFormat::Mp3;
                   // The quotes hold "title=My clip" together as one argument and are then
                   // removed. The tab before -threads disappears with the other gaps.
                   s.AdditionalParams = QStringList{"-metadata title=\"My clip\"", "\t-threads 2"};
               })
            << "/v/my clip.mp3"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vn", "-acodec", "libmp3lame", "-ab", "96k", "-ar", "44100",
                           "-ac", "2", "-metadata", "major_brand=", "-metadata", "minor_version=", "-metadata", "compatible_brands=", "-fflags", "+bitexact", "-metadata", "title=My clip", "-threads", "2", "/v/my clip.mp3"};
        QTest::newRow("single-quoted user parameters")
            << unfittedSettingsWith([](auto &s) {
                   s.OutputFormat = OutputFormat::Mp3;
                   s.AdditionalParams = QStringList{"-metadata title='a, b'"};
               })
            << "/v/clip.mp3"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vn", "-acodec", "libmp3lame", "-ab", "96k", "-ar", "44100",
                           "-ac", "2", "-metadata", "major_brand=", "-metadata", "minor_version=", "-metadata", "compatible_brands=", "-fflags", "+bitexact", "-metadata", "title=a, b", "/v/clip.mp3"};
        // The ./ in front keeps FFmpeg from reading -f.m4a as an option. The volume filter takes
        // its place between the audio options and the tags.
        QTest::newRow("relative output that looks like an option")
            << unfittedSettingsWith([](auto &s) { s.OutputFormat = OutputFormat::M4a; s.Volume = 50; }) << "-f.m4a"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vn", "-ab", "96k", "-ar", "44100", "-ac", "2", "-af",
                           "volume=0.5", "-metadata", "major_brand=", "-metadata", "minor_version=", "-metadata", "compatible_brands=", "-fflags", "+bitexact", "./-f.m4a"};
    }
    void conversionArguments()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QString, output);
        QFETCH(QStringList, vector);
        RecordingMessageSink sink;
        const std::optional<ArgumentPieces> pieces =
            ArgumentBuilder(settings, resolutionList(), sink, QLatin1Char('.')).buildPieces();
        QVERIFY(pieces.has_value());
        const QString input = QStringLiteral("/v/clip.avi");
        QCOMPARE(conversionArgumentVector(*pieces, input, output), vector);
    }

    void splitAdditionalParams_data()
    {
        // The splitting follows the quoting rules of a POSIX shell but expands nothing.
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks only") << "  \t " << QStringList();
        QTest::newRow("plain") << "-threads 2  -aspect 16:9" << QStringList{"-threads", "2", "-aspect", "16:9"};
        QTest::newRow("quoted value") << "-metadata \"title=A B\"" << QStringList{"-metadata", "title=A B"};
        // Quotes may open and close inside a word, and the parts around them stay joined.
        QTest::newRow("quotes inside a word") << "a\"b c\"d" << QStringList{"ab cd"};
        // A quoted nothing is still an argument, whereas blanks outside quotes do not produce any.
        QTest::newRow("empty quotes") << "-x \"\" -y" << QStringList{"-x", "", "-y"};
        // A quote that is never closed runs to the end of the text, with its blanks kept, and is
        // not treated as an error.
        QTest::newRow("unterminated quote") << "-x \"a  b" << QStringList{"-x", "a  b"};
        QTest::newRow("filter-like value in double quotes")
            << "-metadata title=\"a, b\"" << QStringList{"-metadata", "title=a, b"};
        QTest::newRow("single quotes") << "-metadata title='a, b'" << QStringList{"-metadata", "title=a, b"};
        QTest::newRow("single quotes inside double ones")
            << "-vf \"drawtext=text='a b'\"" << QStringList{"-vf", "drawtext=text='a b'"};
        QTest::newRow("double quotes inside single ones") << "'say \"hi\"'" << QStringList{"say \"hi\""};
        QTest::newRow("empty single quotes") << "-x '' -y" << QStringList{"-x", "", "-y"};
        QTest::newRow("backslash outside quotes") << "a\\ b it\\'s c\\\\d" << QStringList{"a b", "it's", "c\\d"};
        QTest::newRow("backslash in double quotes")
            << "\"a\\\"b \\\\ \\$x \\:y\"" << QStringList{"a\"b \\ $x \\:y"};
        // Inside single quotes a backslash is an ordinary character, so the quote after the last
        // one closes the text.
        QTest::newRow("backslash in single quotes") << "'a\\b\\'" << QStringList{"a\\b\\"};
        QTest::newRow("nothing expanded") << "$HOME `ls` *" << QStringList{"$HOME", "`ls`", "*"};
    }
    void splitAdditionalParams()
    {
        QFETCH(QString, params);
        QFETCH(QStringList, arguments);
        // The leading :: selects the free function; without it the name would find this test
        // method.
        QCOMPARE(::splitAdditionalParams(params), arguments);
    }

    void thumbnails_data()
    {
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("vector");
        // The picture keeps its shape inside the thumbnail's box, black bars filling the rest.
        auto boxed = [](int width, int height) {
            return QStringLiteral("scale='iw*sar':ih,setsar=1,scale=%1:%2:force_original_aspect_ratio=decrease:"
                                  "force_divisible_by=2,pad=%1:%2:(ow-iw)/2:(oh-ih)/2,setsar=1")
                .arg(width)
                .arg(height);
        };
        // With -ss behind -i FFmpeg decodes and discards the first 2 seconds, and -vframes 1 stops
        // after one picture. The rawvideo format writes the encoded image without a container, so
        // FFmpeg need not know the .thm extension.
        QTest::newRow("defaults")
            << TEncoderSettings() << "/v/clip.mp4"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vcodec", "mjpeg", "-ss", "2", "-an", "-r", "1", "-vframes",
                           "1", "-f", "rawvideo", "-vf", boxed(160, 120), "/v/clip.thm"};
        // At the original size the whole -vf option is left out and the path follows the format
        // directly.
        QTest::newRow("PNG, original size")
            << unfittedSettingsWith([](auto &s) { s.ThumbFormat = 2; s.ThumbOriginalSize = true; s.ThumbFramePos = 10; })
            << "/v/clip.mp4"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vcodec", "png", "-ss", "10", "-an", "-r", "1", "-vframes",
                           "1", "-f", "rawvideo", "/v/clip.png"};
        // The name follows the output and not the input, so a thumbnail keeps the _001 of a
        // renamed result. Just the extension is exchanged.
        QTest::newRow("JPG of a renamed output")
            << unfittedSettingsWith([](auto &s) { s.ThumbFormat = 0; s.ThumbWidth = 320; s.ThumbHeight = 180; })
            << "/v.d/clip_001.mp4"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vcodec", "mjpeg", "-ss", "2", "-an", "-r", "1", "-vframes",
                           "1", "-f", "rawvideo", "-vf", boxed(320, 180), "/v.d/clip_001.jpg"};
        // The point in the folder name v.d must not be taken for the start of an extension; .bmp
        // is added to the end of clip_NEW.
        QTest::newRow("BMP for an unknown format, output without extension")
            << unfittedSettingsWith([](auto &s) { s.ThumbFormat = 7; }) << "/v.d/clip_NEW"
            << QStringList{"-y", "-i", "/v/clip.avi", "-vcodec", "bmp", "-ss", "2", "-an", "-r", "1", "-vframes",
                           "1", "-f", "rawvideo", "-vf", boxed(160, 120), "/v.d/clip_NEW.bmp"};
    }
    void thumbnails()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QString, output);
        QFETCH(QStringList, vector);
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        const QString path = thumbnailPath(output, builder.GetThumbExt(true));
        const QString input = QStringLiteral("/v/clip.avi");
        // The parameters hold everything between the input and the path, so one format setting has
        // to give both the codec here and the extension above.
        QCOMPARE(thumbnailArgumentVector(input, builder.GetThumbParamsStr(), path), vector);
    }

    void thumbnailsOff()
    {
        RecordingMessageSink sink;
        TEncoderSettings settings;
        settings.CreateThumb = false;
        const ArgumentBuilder builder(settings, resolutionList(), sink, QLatin1Char('.'));
        // An empty text is the sign that no thumbnail is wanted. The extension is still answered,
        // as it depends on the format and not on the switch.
        QCOMPARE(builder.GetThumbParamsStr(), QString());
        QCOMPARE(builder.GetThumbExt(false), QStringLiteral("thm"));
    }
};

// Starts a QCoreApplication without a GUI, so the tests need no display. The class with Q_OBJECT
// is defined in a .cpp file, which is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestArgumentBuilder)
#include "tst_argumentbuilder.moc"
