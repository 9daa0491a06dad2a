/*
 * Proves that the argument lists built from encoder settings are accepted by a real ffmpeg, which
 * must be on the path. The setup step generates a short clip in a temporary directory, and the
 * tests then build arguments with an ArgumentBuilder, run them on that clip and check that a
 * non-empty file comes out. Conversions, interlaced rows, typed titles and thumbnails are covered,
 * some with further checks on the arguments or on the metadata read back. The tests share the
 * directory and the clip, so output names must not collide.
 */
#include "app/valuelists.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/rowarguments.h"
#include "recordingmessagesink.h"
#include "settingswith.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Needed in this source file too, since the declaration in another test's .cpp is not visible
// here.
Q_DECLARE_METATYPE(TEncoderSettings)

// The argument vectors, run through the real encoder on a one-second clip.
class TestFFmpegArguments : public QObject
{
    Q_OBJECT

private:
    // The directory and its contents are removed when the test object is destroyed, so outputs
    // need no cleanup of their own.
    QTemporaryDir m_dir;
    QString m_input;

    // Returns true only for a run that ended in time, did not crash and gave exit code 0. Standard
    // error is merged into the output, so on failure the caller can print ffmpeg's own words. The
    // error log level keeps that output short, and -nostdin stops ffmpeg from waiting for input.
    static bool runFFmpeg(const QStringList &args, QString &output)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-hide_banner", "-loglevel", "error"} + args);
        // The wait is in milliseconds, so one minute. It also gives false when ffmpeg cannot be
        // started, in which case the output is likely empty.
        const bool finished = process.waitForFinished(60000);
        output = QString::fromLocal8Bit(process.readAll());
        // The exit code means something only after a normal exit, so the status is tested before
        // it.
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The space in the name is deliberate cover: arguments go to the process as a list with no
        // shell, so the path must stay a single element.
        m_input = m_dir.filePath(QStringLiteral("my clip.avi"));
        QString output;
        // A 160x120 picture at 25 frames per second with a sine tone, one second each. The crop
        // values in the rows below must leave something of this size.
        QVERIFY2(runFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                            "sine=duration=1", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest", m_input},
                           output),
                 qPrintable(output));
    }

    void conversion_data()
    {
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::newRow("MPEG-4 defaults") << TEncoderSettings();
        QTest::newRow("H.264") << settingsWith([](auto &s) { s.OutputFormat = OutputFormat::Mp4H264; });
        QTest::newRow("MPEG-4 without audio") << settingsWith([](auto &s) { s.DoNotCopyAudio = true; });
        QTest::newRow("H.264 without audio")
            << settingsWith([](auto &s) { s.OutputFormat = OutputFormat::Mp4H264; s.DoNotCopyAudio = true; });
        // Combines many options in one run. The crop leaves 160-6-2 = 152 by 120-8-4 = 108 pixels
        // before scaling into 96 by 64.
        QTest::newRow("crop, scale, volume, limits") << settingsWith([](auto &s) {
            s.CropTop = 8; s.CropBottom = 4; s.CropLeft = 6; s.CropRight = 2;
            s.Resolution = 1; s.ResWidth = 96; s.ResHeight = 64;
            s.Volume = 33; s.AudioBitrate = 11; s.AudioSampling = 6;
            s.TimeLimitDuration = true; s.TimeLimitDS = 1;
            s.SizeLimit = true; s.SizeLimitValue = "1"; s.SizeLimitUnit = 1;
        });
        QTest::newRow("H.264 crop and volume") << settingsWith([](auto &s) {
            s.OutputFormat = OutputFormat::Mp4H264; s.CropLeft = 16; s.Volume = 150; s.VideoFPS = "29.97";
        });
        // One list entry holds an option and a quoted value with a space. It must be split into
        // two arguments with the quotes removed, because no shell will do it later.
        QTest::newRow("user parameters with quotes")
            << settingsWith([](auto &s) { s.AdditionalParams = QStringList{"-metadata \"title=My clip\""}; });
        // Row names carry the stored format number, so the rows stay distinct, as do the output
        // files named after them.
        for (OutputFormat format : {OutputFormat::Mp3, OutputFormat::Aac, OutputFormat::M4a, OutputFormat::Wma,
                                    OutputFormat::Wav})
            QTest::addRow("audio format %d", storedChoice(format))
                << settingsWith([=](auto &s) { s.OutputFormat = format; });
        // The builder is given '.' as its separator character, yet a comma must still lead to a
        // frame rate that ffmpeg accepts.
        QTest::newRow("frame rate typed with a comma") << settingsWith([](auto &s) { s.VideoFPS = "29,97"; });
        QTest::newRow("H.264 frame rate typed with a comma")
            << settingsWith([](auto &s) { s.OutputFormat = OutputFormat::Mp4H264; s.VideoFPS = "23,976"; });
        // Both sides are odd, which matters because video with 4:2:0 colour stores chroma at half
        // size in both directions.
        QTest::newRow("MPEG-4 odd custom size")
            << settingsWith([](auto &s) { s.Resolution = 1; s.ResWidth = 97; s.ResHeight = 63; });
        QTest::newRow("lowest typed values") << settingsWith([](auto &s) {
            s.VideoBitrate = "1"; s.VideoFPS = "1";
            s.SizeLimit = true; s.SizeLimitValue = "1"; s.SizeLimitUnit = 0;
        });
        QTest::newRow("H.264 highest typed values") << settingsWith([](auto &s) {
            s.OutputFormat = OutputFormat::Mp4H264; s.VideoBitrate = "100000"; s.VideoFPS = "240";
            s.SizeLimit = true; s.SizeLimitValue = "1048576"; s.SizeLimitUnit = 1;
        });
        // WMA at the lowest listed bitrate (at Auto, the lowest and the highest sampling rate), and at the
        // highest bitrate at the lowest rate.
        for (const int sampling : {0, 1, 7}) {
            QTest::addRow("WMA 16 kbps, sampling %d", sampling)
                << settingsWith([=](auto &s) {
                    s.OutputFormat = OutputFormat::Wma; s.AudioBitrate = 1; s.AudioSampling = sampling;
                });
        }
        // Bitrate and sampling are list positions, not amounts: 16 selects 320 kbps here, while 1
        // selected 16 kbps above, and sampling 1 is 11025 Hz.
        QTest::newRow("WMA 320 kbps at 11025 Hz")
            << settingsWith([](auto &s) {
                s.OutputFormat = OutputFormat::Wma; s.AudioBitrate = 16; s.AudioSampling = 1;
            });
        // Scaling and cropping apply to every format; without a picture they must do no harm.
        QTest::newRow("audio only with volume, scale and crop") << settingsWith([](auto &s) {
            s.OutputFormat = OutputFormat::Mp3; s.Volume = 50; s.CropTop = 2; s.Resolution = 5;
        });
    }
    void conversion()
    {
        QFETCH(TEncoderSettings, settings);
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, ValueLists::LoadResolutionList(QString()), sink, QLatin1Char('.'));
        // The result is optional, so it must be checked before the dereference below; a row whose
        // settings cannot be turned into arguments fails here, before ffmpeg is started.
        const std::optional<ArgumentPieces> pieces = builder.buildPieces();
        QVERIFY(pieces.has_value());
        // The row's tag becomes part of the file name, so tags need to be unique and free of
        // slashes, which would point into a directory that does not exist.
        const QString output = m_dir.filePath(QStringLiteral("out ") + QTest::currentDataTag() + builder.GetExt(true));
        QString log;
        QVERIFY2(runFFmpeg(conversionArgumentVector(*pieces, m_input, output), log), qPrintable(log));
        // A successful exit code alone does not show that anything was written.
        QVERIFY(QFileInfo(output).size() > 0);
    }

    // An interlaced row with a crop and the PSP scaling: one picture chain, deinterlaced first,
    // cropped, then scaled, which the encoder takes.
    void deinterlacedRow_data()
    {
        QTest::addColumn<TEncoderSettings>("settings");
        QTest::addColumn<QString>("scaling"); // the start of the scaling filter, or the size option
        // Applies the format and the shared crop first and the row's own change last, so a row
        // could override either. The four crop sides differ, so that swapped sides show up in the
        // expected filter.
        auto cropped = [](OutputFormat format, const SettingsChange &change) {
            return settingsWith([&](auto &s) {
                s.OutputFormat = format; s.CropTop = 6; s.CropBottom = 8; s.CropLeft = 2; s.CropRight = 4;
                change(s);
            });
        };
        for (OutputFormat format : {OutputFormat::Mp4Mpeg4, OutputFormat::Mp4H264}) {
            const int stored = storedChoice(format);
            QTest::addRow("format %d, fitted to the screen", stored)
                << cropped(format, [](auto &) {}) << "scale='iw*sar':ih,setsar=1,scale=w='min(iw,480)'";
            QTest::addRow("format %d, fitted into a custom box", stored)
                << cropped(format, [](auto &s) { s.Resolution = 1; s.ResWidth = 96; s.ResHeight = 64; })
                << "scale='iw*sar':ih,setsar=1,scale=96:64";
            // With fitting off, the size is expected as a separate -s option and not as part of
            // the filter chain, which the test recognises by the leading dash.
            QTest::addRow("format %d, not fitted, scaled by size", stored)
                << cropped(format, [](auto &s) {
                       s.FitPSPScreen = false; s.Resolution = 1; s.ResWidth = 96; s.ResHeight = 64;
                   })
                << "-s 96x64";
        }
    }
    void deinterlacedRow()
    {
        QFETCH(TEncoderSettings, settings);
        QFETCH(QString, scaling);
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, ValueLists::LoadResolutionList(QString()), sink, QLatin1Char('.'));
        const std::optional<ArgumentPieces> pieces = builder.buildPieces();
        QVERIFY(pieces.has_value());
        // The probe result is filled in by hand, because the generated clip is not interlaced. Its
        // stream counts match the clip: one video plus one audio makes two.
        TMediaInfo probe;
        probe.VideoStreams = 1;
        probe.AudioStreams = 1;
        probe.StreamCount = 2;
        probe.PictureFields = FieldOrder::Interlaced;
        const QString output = m_dir.filePath(QStringLiteral("row ") + QTest::currentDataTag() + builder.GetExt(true));
        const RowArguments row = MakeRowArguments(*pieces, builder.rowRules(), probe, m_input, output);
        QVERIFY(!row.refused());
        // ffmpeg uses just the last -vf given for an output, so a second one would silently
        // discard the first chain. The single occurrence also makes the lookup below unambiguous.
        QCOMPARE(row.arguments.count(QStringLiteral("-vf")), 1);
        const QString chain = row.arguments.at(row.arguments.indexOf(QStringLiteral("-vf")) + 1);
        // Left 2, right 4, top 6 and bottom 8 give this crop, leaving 154 by 106 of the 160 by 120
        // clip. Unlike the preview's filter, there is no deint=interlaced: the row is known to be
        // interlaced, so frames need not be marked.
        const QString start = QStringLiteral("bwdif=mode=send_frame,crop=iw-2-4:ih-6-8:2:6");
        // For "-s 96x64" the first section is the option to find and the second its value. The
        // chain must then equal the start exactly, so the picture is not scaled a second time by a
        // filter.
        if (scaling.startsWith(QLatin1Char('-'))) {
            QCOMPARE(chain, start);
            const qsizetype size = row.arguments.indexOf(scaling.section(QLatin1Char(' '), 0, 0));
            QVERIFY(size > 0);
            QCOMPARE(row.arguments.at(size + 1), scaling.section(QLatin1Char(' '), 1));
        } else {
            // Only the beginning is compared, since the scaling text in the data stops before the
            // end of the filter.
            QVERIFY2(chain.startsWith(start + QLatin1Char(',') + scaling), qPrintable(chain));
        }
        QString log;
        QVERIFY2(runFFmpeg(row.arguments, log), qPrintable(log));
        QVERIFY(QFileInfo(output).size() > 0);
    }

    // A title typed among the user's parameters reaches the file as typed, commas and all.
    void userTitle_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("title");
        QTest::newRow("double quotes") << "-metadata title=\"a, b\"" << "a, b";
        QTest::newRow("single quotes") << "-metadata title='a, b'" << "a, b";
        QTest::newRow("escaped quote") << "-metadata title=it\\'s\\ mine" << "it's mine";
    }
    void userTitle()
    {
        QFETCH(QString, params);
        QFETCH(QString, title);
        // The preview test shows an MP3 command line without a title of its own, so a title found
        // in the file comes from the typed parameters.
        const TEncoderSettings settings = settingsWith([&](auto &s) {
            s.OutputFormat = OutputFormat::Mp3;
            s.AdditionalParams = QStringList{params};
        });
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, ValueLists::LoadResolutionList(QString()), sink, QLatin1Char('.'));
        const std::optional<ArgumentPieces> pieces = builder.buildPieces();
        QVERIFY(pieces.has_value());
        const QString output = m_dir.filePath(QStringLiteral("titled ") + QTest::currentDataTag() + builder.GetExt(true));
        QString log;
        QVERIFY2(runFFmpeg(conversionArgumentVector(*pieces, m_input, output), log), qPrintable(log));
        QString metadata;
        // Reads the title back by having ffmpeg print the metadata to standard output, which
        // arrives in the string otherwise used for the log.
        QVERIFY2(runFFmpeg({"-i", output, "-f", "ffmetadata", "-"}, metadata), qPrintable(metadata));
        // Compares whole lines, so a title cut at the comma or with leftover quotes fails.
        QVERIFY2(metadata.split(QLatin1Char('\n')).contains(QStringLiteral("title=") + title), qPrintable(metadata));
    }

    void thumbnail_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("originalSize");
        QTest::newRow("THM (JPEG)") << 1 << false;
        QTest::newRow("PNG original size") << 2 << true;
        QTest::newRow("BMP") << 3 << false;
    }
    // Takes one frame from the clip as a picture. No resolution list is passed, and position 0 is
    // sure to lie within so short a clip.
    void thumbnail()
    {
        QFETCH(int, format);
        QFETCH(bool, originalSize);
        TEncoderSettings settings;
        settings.ThumbFormat = format;
        settings.ThumbOriginalSize = originalSize;
        settings.ThumbFramePos = 0;
        RecordingMessageSink sink;
        const ArgumentBuilder builder(settings, {}, sink, QLatin1Char('.'));
        // The .mp4 is just a name from which the picture's path is formed; no such video is
        // created. The format number keeps the three results apart.
        const QString path = thumbnailPath(m_dir.filePath(QStringLiteral("thumb %1.mp4").arg(format)),
                                           builder.GetThumbExt(true));
        QString log;
        QVERIFY2(runFFmpeg(thumbnailArgumentVector(m_input, builder.GetThumbParamsStr(), path), log), qPrintable(log));
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFFmpegArguments)
#include "tst_ffmpegarguments.moc"
