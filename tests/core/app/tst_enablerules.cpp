/*
 * Pins how GetEnableStates turns encoder settings and output options into the enabled or disabled
 * state of the controls. Qt Test calls the slot ending in _data first, then runs the slot of the
 * same name once per row, and QFETCH reads that row's columns by name and type. The test slots
 * build fresh settings, change the fields under test, call GetEnableStates and compare single
 * members of the result, or in the last slot the whole struct. No state passes between slots, so
 * they do not depend on their order.
 */
#include "app/enablerules.h"

#include <QTest>

namespace {

// Fields other than the format keep their defaults, so a failing row points at the format or at
// the one field the test sets next.
TEncoderSettings withFormat(OutputFormat format)
{
    TEncoderSettings settings;
    settings.OutputFormat = format;
    return settings;
}

} // namespace

class TestEnableRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows cross the format with the "Do not copy audio" flag. For a video format the flag
    // switches off both audio columns and leaves the video column on.
    void outputFormat_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("doNotCopyAudio");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audioBitrate");
        QTest::addColumn<bool>("samplingAndVolume");
        // format, "Do not copy audio", video/crop/resolution/don't-copy box, bitrate, sampling+volume
        QTest::newRow("MPEG-4") << OutputFormat::Mp4Mpeg4 << false << true << true << true;
        QTest::newRow("H.264") << OutputFormat::Mp4H264 << false << true << true << true;
        QTest::newRow("MPEG-4 without audio") << OutputFormat::Mp4Mpeg4 << true << true << false << false;
        QTest::newRow("H.264 without audio") << OutputFormat::Mp4H264 << true << true << false << false;
        QTest::newRow("MP3") << OutputFormat::Mp3 << false << false << true << true;
        // An audio-only format ignores the flag, so a box left checked from an earlier video
        // choice must not switch the audio controls off.
        QTest::newRow("MP3, box still checked") << OutputFormat::Mp3 << true << false << true << true;
        QTest::newRow("WMA") << OutputFormat::Wma << true << false << true << true;
        // WAV is where the two audio columns differ: there is no bitrate to choose, yet sampling
        // and volume stay on.
        QTest::newRow("WAV") << OutputFormat::Wav << false << false << false << true;
        QTest::newRow("WAV, box still checked") << OutputFormat::Wav << true << false << false << true;
        // The leading :: is needed because the slot outputFormat() hides the free function of that
        // name inside the class. Index -1 must give the same states as a video format, with and
        // without the audio flag.
        QTest::newRow("no format chosen") << ::outputFormat(-1) << false << true << true << true;
        QTest::newRow("no format chosen, no audio") << ::outputFormat(-1) << true << true << false << false;
        // An index that is too high is expected to act like -1, so neither end of the index range
        // leaves the video controls disabled.
        QTest::newRow("format past the list") << ::outputFormat(7) << false << true << true << true;
    }
    void outputFormat()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, doNotCopyAudio);
        QFETCH(bool, video);
        QFETCH(bool, audioBitrate);
        QFETCH(bool, samplingAndVolume);
        TEncoderSettings settings = withFormat(format);
        settings.DoNotCopyAudio = doNotCopyAudio;
        const EnableStates states = GetEnableStates(settings, TOutputOptions{});
        QCOMPARE(states.videoOptions, video);
        // One column drives four states because these controls must switch together; a control
        // that gets a rule of its own needs its own column.
        QCOMPARE(states.chAudioDontCopy, video);
        QCOMPARE(states.cropEdits, video);
        QCOMPARE(states.cbResolution, video);
        QCOMPARE(states.cbAudioBitrate, audioBitrate);
        QCOMPARE(states.cbAudioSampling, samplingAndVolume);
        QCOMPARE(states.tbAudioVolume, samplingAndVolume);
    }

    // Resolution is an index: 0 is Auto, 1 is Custom, 2 is a built-in entry and -1 means no
    // choice. The size edits open for 1 alone, and then just when the format is not audio-only.
    void customSize_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Custom, video") << OutputFormat::Mp4Mpeg4 << 1 << true;
        QTest::newRow("Custom, H.264") << OutputFormat::Mp4H264 << 1 << true;
        // Index 1 is not enough by itself: AAC has no picture, so the format overrules the
        // resolution.
        QTest::newRow("Custom, audio only") << OutputFormat::Aac << 1 << false;
        QTest::newRow("Custom, no format chosen") << ::outputFormat(-1) << 1 << true;
        QTest::newRow("Auto") << OutputFormat::Mp4Mpeg4 << 0 << false;
        QTest::newRow("built-in entry") << OutputFormat::Mp4Mpeg4 << 2 << false;
        QTest::newRow("no resolution chosen") << OutputFormat::Mp4Mpeg4 << -1 << false;
    }
    void customSize()
    {
        QFETCH(OutputFormat, format);
        QFETCH(int, resolution);
        QFETCH(bool, enabled);
        TEncoderSettings settings = withFormat(format);
        settings.Resolution = resolution;
        QCOMPARE(GetEnableStates(settings, TOutputOptions{}).customSize, enabled);
    }

    // The states follow from the settings at the time of the call. Resolution stays 1 throughout,
    // so M4a gives false and the switch to MPEG-4 gives true without Custom being chosen again.
    void customSizeFollowsFormatBack()
    {
        TEncoderSettings settings = withFormat(OutputFormat::M4a);
        settings.Resolution = 1;
        QVERIFY(!GetEnableStates(settings, TOutputOptions{}).customSize);
        settings.OutputFormat = OutputFormat::Mp4Mpeg4;
        QVERIFY(GetEnableStates(settings, TOutputOptions{}).customSize);
    }

    // CreateThumb is the master switch. The size edits need it on and ThumbOriginalSize off, so of
    // the four combinations just the first row expects size to be true.
    void thumbnails_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("originalSize");
        QTest::addColumn<bool>("options");
        QTest::addColumn<bool>("size");
        QTest::newRow("on") << true << false << true << true;
        QTest::newRow("original size") << true << true << true << false;
        QTest::newRow("off") << false << false << false << false;
        QTest::newRow("off, original size") << false << true << false << false;
    }
    void thumbnails()
    {
        QFETCH(bool, create);
        QFETCH(bool, originalSize);
        QFETCH(bool, options);
        QFETCH(bool, size);
        TEncoderSettings settings;
        settings.CreateThumb = create;
        settings.ThumbOriginalSize = originalSize;
        const EnableStates states = GetEnableStates(settings, TOutputOptions{});
        QCOMPARE(states.thumbOptions, options);
        QCOMPARE(states.thumbSize, size);
    }

    // Each limit flag opens its own edits and no others. The single-flag rows catch two flags
    // being mixed up, which the rows with none or all set would let pass.
    void limits_data()
    {
        QTest::addColumn<bool>("sizeLimit");
        QTest::addColumn<bool>("duration");
        QTest::addColumn<bool>("start");
        QTest::newRow("none") << false << false << false;
        QTest::newRow("size") << true << false << false;
        QTest::newRow("duration") << false << true << false;
        QTest::newRow("start") << false << false << true;
        QTest::newRow("all") << true << true << true;
    }
    void limits()
    {
        QFETCH(bool, sizeLimit);
        QFETCH(bool, duration);
        QFETCH(bool, start);
        // Audio-only formats leave the limits alone.
        TEncoderSettings settings = withFormat(OutputFormat::Mp3);
        settings.SizeLimit = sizeLimit;
        settings.TimeLimitDuration = duration;
        settings.TimeLimitStart = start;
        const EnableStates states = GetEnableStates(settings, TOutputOptions{});
        QCOMPARE(states.edSizeLimit, sizeLimit);
        QCOMPARE(states.durationEdits, duration);
        QCOMPARE(states.startOffsetEdits, start);
    }

    // Sound alone is never fitted: it has no picture bitrate to choose.
    void wholeVideoFit_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("sizeLimit");
        QTest::addColumn<bool>("enabled");
        // Fitting needs a picture and a size limit together: the last two rows each drop one of
        // these conditions and expect false.
        QTest::newRow("MPEG-4 with limit") << OutputFormat::Mp4Mpeg4 << true << true;
        QTest::newRow("H.264 with limit") << OutputFormat::Mp4H264 << true << true;
        QTest::newRow("H.264 without limit") << OutputFormat::Mp4H264 << false << false;
        QTest::newRow("MP3 with limit") << OutputFormat::Mp3 << true << false;
    }
    void wholeVideoFit()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, sizeLimit);
        QFETCH(bool, enabled);
        TEncoderSettings settings = withFormat(format);
        settings.SizeLimit = sizeLimit;
        QCOMPARE(GetEnableStates(settings, TOutputOptions{}).chSizeLimitWholeVideo, enabled);
    }

    void outputFolder_data()
    {
        QTest::addColumn<bool>("outIn");
        QTest::newRow("beside the input") << true;
        QTest::newRow("chosen folder") << false;
    }
    // The three folder states are the inverse of OutIn: with output beside the input there is no
    // folder to type, browse or open.
    void outputFolder()
    {
        QFETCH(bool, outIn);
        TOutputOptions options;
        options.OutIn = outIn;
        const EnableStates states = GetEnableStates(TEncoderSettings{}, options);
        QCOMPARE(states.edOutDir, !outIn);
        QCOMPARE(states.actBrowseOutDir, !outIn);
        QCOMPARE(states.actExploreOutDir, !outIn);
    }

    // Compares the whole struct, so members not listed here are checked too, against the values a
    // new EnableStates holds. A changed default in any of the three structs can therefore make
    // this test fail.
    void defaults()
    {
        EnableStates expected;
        expected.edSizeLimit = false;
        expected.chSizeLimitWholeVideo = false;
        expected.durationEdits = false;
        expected.startOffsetEdits = false;
        expected.customSize = false;
        expected.edOutDir = false;
        expected.actBrowseOutDir = false;
        expected.actExploreOutDir = false;
        QCOMPARE(GetEnableStates(TEncoderSettings{}, TOutputOptions{}), expected);
    }
};

// The generated main uses a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestEnableRules)
#include "tst_enablerules.moc"
