/*
 * Checks the FFmpeg command line shown to the user, as text, without running an encoder. Rows from
 * the data function pair a set of encoder settings with the exact text expected and the number of
 * messages the builder should report. The test feeds the settings through an ArgumentBuilder with
 * a recording sink, then compares the rendered text first and the message count second. A separate
 * test covers the preview's title in English and Polish.
 */
#include "app/translators.h"
#include "app/valuelists.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/cmdlinepreview.h"
#include "recordingmessagesink.h"
#include "settingswith.h"

#include <QTest>

#include <functional>

// QTest's data columns store values through Qt's meta-type system, so addColumn and QFETCH on this
// struct would not compile without the declaration.
Q_DECLARE_METATYPE(TEncoderSettings)

#define DEINT "bwdif=mode=send_frame:deint=interlaced"
// The MPEG-4 format's video codec options, and its rate control at the default 500 kbit/s.
#define MPEG4                                                                                                  \
    "-vcodec mpeg4 -bf 0 -g 250 -mbd rd -mpv_flags +qp_rd+cbp_rd -trellis 1 -flags +mv4+aic -cmp satd -subcmp satd " \
    "-precmp satd -dia_size 3 -pre_dia_size 3 -last_pred 3 -f psp"
#define MPEG4_500 "-b 500k -maxrate 1000k -bufsize 1000k -rc_init_occupancy 250k -bt 250k"

class TestCmdLinePreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The preview probes no file: frames marked interlaced are deinterlaced, and the output is
    // titled after the input.
    void preview_data()
    {
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("messages");
        // The no-op lambda leaves the base settings untouched, so this row is the baseline for the
        // others. Adjacent literals and macros join at compile time, which is why the separating
        // spaces are spelled out as " ".
        QTest::newRow("defaults") << unfittedSettingsWith([](auto &) {})
                                  << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -ab 96k "
                                     "-ar 44100 -ac 2 -vf " DEINT " <output_file>"
                                  << 0;
        QTest::newRow("MP3") << unfittedSettingsWith([](auto &s) { s.OutputFormat = OutputFormat::Mp3; })
                             << "-y -i <input_file> -vn -acodec libmp3lame -ab 96k -ar 44100 -ac 2 -metadata major_brand= -metadata minor_version= -metadata compatible_brands= -fflags +bitexact <output_file>"
                             << 0;
        // One unreadable number removes the whole video parameter group: the bitrate options
        // disappear together with -r, although the bitrate itself is fine. Codec, audio and filter
        // options stay.
        QTest::newRow("bad frame rate leaves the video parameters out")
            << unfittedSettingsWith([](auto &s) { s.VideoFPS = "fast"; })
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " -ab 96k -ar 44100 -ac 2 -vf " DEINT
               " <output_file>"
            << 1;
        // Two independent failures: the bitrate with a unit suffix costs the rate control and -r,
        // the negative sampling index costs -ab, -ar and -ac. A count of 2 also catches a piece
        // that is built, and so reported, twice.
        QTest::newRow("both failing pieces reported once each")
            << unfittedSettingsWith([](auto &s) { s.VideoBitrate = "500k"; s.AudioSampling = -1; })
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " -vf " DEINT " <output_file>" << 2;
        // Dropping the sound still yields an audio track, a silent one from a second input. That
        // source never ends by itself, so -shortest is needed to stop at the end of the picture.
        QTest::newRow("audio dropped")
            << unfittedSettingsWith([](auto &s) { s.DoNotCopyAudio = true; })
            << "-y -i <input_file> -f lavfi -i anullsrc=channel_layout=stereo:sample_rate=44100 -map 0:V:0 -map 1:a:0 "
               "-shortest -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -vf " DEINT " <output_file>"
            << 0;
        // Plain default settings, unlike the unfitted ones elsewhere. Pixels are made square
        // first, so the limit of 480 by 272 applies to the displayed shape. The filter value is in
        // double quotes here because it holds single quotes of its own.
        QTest::newRow("fit to the PSP screen")
            << TEncoderSettings()
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 -vf \"" DEINT ",scale='iw*sar':ih,setsar=1,scale=w='min(iw,480)':h='min(ih,272)':force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1\" <output_file>"
            << 0;
        QTest::newRow("two-pass option among the additional parameters")
            << unfittedSettingsWith([](auto &s) { s.AdditionalParams = QStringList{"-pass 1"}; })
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 "
               "-vf " DEINT " -pass 1 <output_file>"
            << 0;
        // Volume is a percentage, so 150 becomes 1.5. The crop reads width:height:x:y, so 10 off
        // the left narrows the width by 10 and also moves the start to x = 10.
        QTest::newRow("crop and volume")
            << unfittedSettingsWith([](auto &s) { s.CropLeft = 10; s.Volume = 150; })
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 "
               "-af volume=1.5 -vf " DEINT ",crop=iw-10-0:ih-0-0:10:0 <output_file>"
            << 0;
        // Zero messages are expected here, in contrast to the bad frame rate, which reports one.
        QTest::newRow("invalid size limit is simply left out")
            << unfittedSettingsWith([](auto &s) { s.SizeLimit = true; s.SizeLimitValue = "big"; })
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 "
               "-vf " DEINT " <output_file>"
            << 0;
    }
    void preview()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QString, text);
        QFETCH(int, messages);
        RecordingMessageSink sink;
        const QStringList resolutions = ValueLists::LoadResolutionList(QString());
        const ArgumentBuilder builder(settings, resolutions, sink, QLatin1Char('.'));
        // The text has to be produced before the messages are counted, so that whatever rendering
        // reports is included.
        QCOMPARE(CmdLinePreviewText(builder), text);
        QCOMPARE(sink.messages.size(), messages);
    }

    void title()
    {
        // Must run before the Polish translation is applied, since it expects the untranslated
        // source string.
        QCOMPARE(CmdLinePreviewTitle(), QStringLiteral("FFmpeg command-line parameters"));
        Translators translators;
        translators.apply(Language::Polish);
        QCOMPARE(CmdLinePreviewTitle(), QString::fromUtf8("Parametry, które zostaną przekazane do kodera FFmpeg"));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so the generated .moc has to be included below it
// for the test slots to be found and linked.
QTEST_GUILESS_MAIN(TestCmdLinePreview)
#include "tst_cmdlinepreview.moc"
