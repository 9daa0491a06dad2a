/*
 * Checks the functions that fill, reset and guard the settings. PrepareControls builds the
 * selection lists and moves settings and options to their start values, while SetDefaultParams
 * gives the working defaults. The IntField functions share one view of the whole-number settings:
 * intRange gives the limits, clampToRange forces a value into them, applyTypedInteger takes or
 * refuses typed text, and intFieldRef and intFieldValue reach the member behind a field. The two
 * reset tests start from values unlike the expected ones, so a checked field that is left
 * untouched shows up.
 */
#include "app/settingsmodel.h"
#include "app/valuelists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // PrepareControls both returns the lists and writes to the settings and options it is given,
    // so the checks cover all three. The resolution file has one line, which must follow the fixed
    // entries Auto and Custom at index 2.
    void prepareControls()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("res.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("480 x 272 - QVGA\n");
        // Closed before PrepareControls reads the file by name, so that the buffered line has been
        // written out by then.
        out.close();

        TEncoderSettings settings;
        settings.OutputFormat = OutputFormat::M4a;
        settings.Resolution = 3;
        settings.AudioSampling = 2;
        settings.AudioBitrate = 5;
        settings.VideoBitrate = QStringLiteral("999");
        settings.VideoFPS = QStringLiteral("12");
        TOutputOptions options;
        options.OutputExists = OutputExistsRule::Skip;
        options.AfterConversion = AfterConversionAction::CloseProgram;
        options.OutDir = QStringLiteral("/somewhere");

        const ControlValueLists lists = PrepareControls(file, settings, options);
        QCOMPARE(lists.resolutions, (QStringList{"Auto", "Custom", "480 x 272 - QVGA"}));
        QCOMPARE(lists.outputFormats.size(), ValueLists::OutputFormatCount);
        QCOMPARE(lists.outputFormats.first(), QStringLiteral("MP4 (MPEG-4 / AAC)"));
        QCOMPARE(lists.videoBitrates.size(), 30);
        QCOMPARE(lists.outputExists.size(), 3);
        QCOMPARE(lists.afterConversion.size(), 4);
        QCOMPARE(lists.thumbFormats.size(), 4);
        QCOMPARE(lists.sizeLimitUnits.size(), 2);

        QCOMPARE(options.OutDir, QDir::homePath());
        QCOMPARE(options.OutputExists, OutputExistsRule::Rename);
        QCOMPARE(options.AfterConversion, AfterConversionAction::Nothing);
        QCOMPARE(settings.OutputFormat, OutputFormat::Mp4Mpeg4);
        // The old index 3 would point past the three entries of the new list; 0 selects Auto.
        QCOMPARE(settings.Resolution, 0);
        QCOMPARE(settings.AudioSampling, 0);
        QCOMPARE(settings.AudioBitrate, 0);
        // The first bitrate entry is selected; the defaults later choose "500".
        QCOMPARE(settings.VideoBitrate, QStringLiteral("50"));
        QCOMPARE(settings.VideoFPS, QStringLiteral("25"));
    }

    // Works on the object in place. Resolution starts at -1, no choice, and must come back as 0,
    // and the extra parameters must be emptied, not just kept.
    void setDefaultParams()
    {
        TEncoderSettings s;
        s.OutputFormat = OutputFormat::Wav;
        s.VideoBitrate = QStringLiteral("1500");
        s.VideoFPS = QStringLiteral("30");
        s.AudioBitrate = 3;
        s.AudioSampling = 7;
        s.DoNotCopyAudio = true;
        s.Volume = 250;
        s.Resolution = -1;
        s.ResWidth = 100;
        s.ResHeight = 100;
        s.CropTop = s.CropBottom = s.CropLeft = s.CropRight = 8;
        s.SizeLimit = true;
        s.SizeLimitValue = QStringLiteral("700");
        s.SizeLimitUnit = 0;
        s.TimeLimitDuration = s.TimeLimitStart = true;
        s.TimeLimitDH = s.TimeLimitDM = s.TimeLimitDS = 5;
        s.TimeLimitSH = s.TimeLimitSM = s.TimeLimitSS = 6;
        s.CreateThumb = false;
        s.ThumbFormat = 3;
        s.ThumbFramePos = 99;
        s.ThumbOriginalSize = true;
        s.ThumbWidth = s.ThumbHeight = 10;
        s.AdditionalParams = QStringList{"-threads 2"};

        SetDefaultParams(s);
        QCOMPARE(s.OutputFormat, OutputFormat::Mp4Mpeg4);
        QCOMPARE(s.Resolution, 0);
        QCOMPARE(s.AudioBitrate, 0);
        QVERIFY(!s.DoNotCopyAudio);
        QVERIFY(!s.SizeLimit);
        QVERIFY(!s.TimeLimitDuration && !s.TimeLimitStart);
        QVERIFY(!s.ThumbOriginalSize);
        QCOMPARE(s.CropTop + s.CropBottom + s.CropLeft + s.CropRight, 0);
        // Differs from the first list entry, 50, that PrepareControls selects, so SetDefaultParams
        // has to run after it for 500 to stand.
        QCOMPARE(s.VideoBitrate, QStringLiteral("500"));
        QCOMPARE(s.VideoFPS, QStringLiteral("25"));
        QCOMPARE(s.ThumbFormat, 1);
        QCOMPARE(s.ThumbFramePos, 2);
        QCOMPARE(s.SizeLimitUnit, 1);
        QCOMPARE(s.Volume, 100);
        QVERIFY(s.CreateThumb);
        QVERIFY(s.AdditionalParams.isEmpty());
    }

    // Looks at a newly built object, not at the result of SetDefaultParams. A default outside its
    // range would be a value that the same field refuses when typed.
    void defaultsWithinRanges()
    {
        const TEncoderSettings defaults;
        for (IntField field : AllIntFields) {
            const IntRange range = intRange(field);
            const int value = intFieldValue(defaults, field);
            QVERIFY(range.min <= value && value <= range.max);
        }
    }

    // Both limits are allowed values, so minutes and seconds reach 60 and hours 100. Video width
    // and height step by 2 from 2, which keeps an even size even, while thumbnail sizes have the
    // same limits but step by 1.
    void ranges_data()
    {
        QTest::addColumn<IntField>("field");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("step");
        QTest::newRow("Volume") << IntField::Volume << 0 << 300 << 1;
        QTest::newRow("ResWidth") << IntField::ResWidth << 2 << 5000 << 2;
        QTest::newRow("ResHeight") << IntField::ResHeight << 2 << 5000 << 2;
        QTest::newRow("CropTop") << IntField::CropTop << 0 << 5000 << 1;
        QTest::newRow("CropBottom") << IntField::CropBottom << 0 << 5000 << 1;
        QTest::newRow("CropLeft") << IntField::CropLeft << 0 << 5000 << 1;
        QTest::newRow("CropRight") << IntField::CropRight << 0 << 5000 << 1;
        QTest::newRow("TimeLimitDH") << IntField::TimeLimitDH << 0 << 100 << 1;
        QTest::newRow("TimeLimitDM") << IntField::TimeLimitDM << 0 << 60 << 1;
        QTest::newRow("TimeLimitDS") << IntField::TimeLimitDS << 0 << 60 << 1;
        QTest::newRow("TimeLimitSH") << IntField::TimeLimitSH << 0 << 100 << 1;
        QTest::newRow("TimeLimitSM") << IntField::TimeLimitSM << 0 << 60 << 1;
        QTest::newRow("TimeLimitSS") << IntField::TimeLimitSS << 0 << 60 << 1;
        QTest::newRow("ThumbFramePos") << IntField::ThumbFramePos << 0 << 30000 << 1;
        QTest::newRow("ThumbWidth") << IntField::ThumbWidth << 2 << 5000 << 1;
        QTest::newRow("ThumbHeight") << IntField::ThumbHeight << 2 << 5000 << 1;
    }
    void ranges()
    {
        QFETCH(IntField, field);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, step);
        const IntRange range = intRange(field);
        QCOMPARE(range.min, min);
        QCOMPARE(range.max, max);
        QCOMPARE(range.step, step);
        // One past either end lands on that end: for Volume, -1 becomes 0 and 301 becomes 300.
        QCOMPARE(clampToRange(field, min - 1), min);
        QCOMPARE(clampToRange(field, max + 1), max);
        // The lowest int checks that clamping also holds far outside the range, where arithmetic
        // on the value could overflow.
        QCOMPARE(clampToRange(field, std::numeric_limits<int>::min()), min);
        QCOMPARE(clampToRange(field, max), max);
    }

    void fieldReferences()
    {
        // Each field maps to its own member: writing a distinct value through every field
        // must leave every other one intact.
        TEncoderSettings s;
        // The markers start at 1000, above the 300 that Volume allows, so intFieldRef must give
        // plain access to the member without clamping.
        int marker = 1000;
        for (IntField field : AllIntFields)
            intFieldRef(s, field) = marker++;
        // Reading starts only after the last write: if two fields shared a member, the later
        // marker would have replaced the earlier one and the comparison would fail.
        marker = 1000;
        for (IntField field : AllIntFields)
            QCOMPARE(intFieldValue(s, field), marker++);
        // The loops would still pass if two fields were swapped in both functions, so three fields
        // are also checked against their members by name.
        intFieldRef(s, IntField::Volume) = 7;
        intFieldRef(s, IntField::ThumbHeight) = 8;
        intFieldRef(s, IntField::TimeLimitSS) = 9;
        QCOMPARE(s.Volume, 7);
        QCOMPARE(s.ThumbHeight, 8);
        QCOMPARE(s.TimeLimitSS, 9);
    }

    // Text is taken or refused as a whole: a number outside the range is not clamped, and the
    // previous value stays. Typing 61 for minutes with 5 before gives false and leaves 5.
    void typedInteger_data()
    {
        QTest::addColumn<IntField>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("previous");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("result");
        QTest::newRow("minutes accept 60") << IntField::TimeLimitDM << "60" << 5 << true << 60;
        QTest::newRow("seconds accept 60") << IntField::TimeLimitSS << "60" << 5 << true << 60;
        QTest::newRow("minutes refuse 61") << IntField::TimeLimitSM << "61" << 5 << false << 5;
        QTest::newRow("hours accept 100") << IntField::TimeLimitDH << "100" << 1 << true << 100;
        QTest::newRow("hours refuse 101") << IntField::TimeLimitSH << "101" << 1 << false << 1;
        // The step of 2 does not bind typed numbers: 321 lies within 2 to 5000 and is kept odd.
        QTest::newRow("odd width off the increment") << IntField::ResWidth << "321" << 320 << true << 321;
        QTest::newRow("width below range") << IntField::ResWidth << "1" << 320 << false << 320;
        QTest::newRow("width above range") << IntField::ResWidth << "5001" << 320 << false << 320;
        // Empty text stands for 0, which then has to pass the range like any number: CropTop
        // starts at 0 and takes it, ThumbWidth in the next row starts at 2 and refuses it.
        QTest::newRow("empty counts as 0") << IntField::CropTop << "" << 12 << true << 0;
        QTest::newRow("empty refused below min") << IntField::ThumbWidth << "" << 160 << false << 160;
        QTest::newRow("not a number") << IntField::CropLeft << "12a" << 4 << false << 4;
        QTest::newRow("decimal") << IntField::ThumbFramePos << "2.5" << 2 << false << 2;
        QTest::newRow("negative") << IntField::CropRight << "-1" << 4 << false << 4;
        // The blanks are dropped, and 30000 is the upper limit itself.
        QTest::newRow("blanks around") << IntField::ThumbFramePos << " 30000 " << 2 << true << 30000;
        // Too large for a 32-bit int, so the text must be refused, not cut down to a number that
        // might fall within the range.
        QTest::newRow("overflow") << IntField::ThumbFramePos << "99999999999" << 2 << false << 2;
        QTest::newRow("volume top") << IntField::Volume << "300" << 100 << true << 300;
    }
    void typedInteger()
    {
        QFETCH(IntField, field);
        QFETCH(QString, typed);
        QFETCH(int, previous);
        QFETCH(bool, taken);
        QFETCH(int, result);
        // Starts as the previous value because applyTypedInteger changes it only when it takes the
        // text; the comparison after the call thus covers both outcomes.
        int value = previous;
        QCOMPARE(applyTypedInteger(field, typed, value), taken);
        QCOMPARE(value, result);
    }
};

QTEST_GUILESS_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
