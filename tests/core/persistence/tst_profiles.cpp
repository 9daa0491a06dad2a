/*
 * Tests how encoder settings are stored as a profile and read back, and how a folder of profiles
 * becomes a list. SaveProfile and LoadProfile are driven both through a path and through an
 * IniFile in memory, where a test can plant one odd value and look at the field it lands in. Many
 * records are preset so that a value from the file, a default and a value left in place can be
 * told apart.
 */
#include "persistence/profiles.h"

#include "app/translators.h"
#include "app/valuelists.h"
#include "persistence/inifile.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// "Auto", "Custom" and the built-in entries.
constexpr int BuiltInListSize = ValueLists::BuiltInResolutionCount + 2;

// QVERIFY leaves only this function when it fails; the calling test is marked as failed but
// carries on. The file is closed, and so fully written, when the QFile goes out of scope on
// return.
void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A record where every field differs from its default, so a lost key shows.
TEncoderSettings changedSettings()
{
    // Numbers have to lie within the ranges that LoadProfile clamps to, or a round trip would
    // change them. TimeLimitSH at 100 and ThumbFramePos at 30000 sit exactly on their upper
    // limits.
    TEncoderSettings s;
    s.OutputFormat = OutputFormat::Mp4H264;
    s.VideoBitrate = QStringLiteral("768");
    s.VideoFPS = QStringLiteral("29.97");
    s.AudioBitrate = 9;
    s.AudioSampling = 6;
    s.DoNotCopyAudio = true;
    s.Volume = 150;
    s.Resolution = 4;
    s.ResWidth = 480;
    s.ResHeight = 272;
    s.CropTop = 1;
    s.CropBottom = 2;
    s.CropLeft = 3;
    s.CropRight = 4;
    s.SizeLimit = true;
    s.SizeLimitValue = QStringLiteral("1,5");
    s.SizeLimitUnit = 0;
    s.TimeLimitDuration = true;
    s.TimeLimitDH = 1;
    s.TimeLimitDM = 60;
    s.TimeLimitDS = 59;
    s.TimeLimitStart = true;
    s.TimeLimitSH = 100;
    s.TimeLimitSM = 2;
    s.TimeLimitSS = 3;
    s.CreateThumb = false;
    s.ThumbFormat = 3;
    s.ThumbFramePos = 30000;
    s.ThumbOriginalSize = true;
    s.ThumbWidth = 2;
    s.ThumbHeight = 5000;
    s.AdditionalParams = QStringList{QStringLiteral("-threads 2")};
    return s;
}

} // namespace

class TestProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        TestHome home;
        const QString path = home.filePath("my.ini");
        const TEncoderSettings saved = changedSettings();
        QVERIFY(SaveProfile(saved, path));
        // Starts from the defaults, so a changed field that was not saved or not loaded leaves a
        // default behind and fails the comparison.
        TEncoderSettings loaded;
        QVERIFY(LoadProfile(path, loaded, BuiltInListSize));
        QCOMPARE(loaded, saved);
    }

    void writtenLayout()
    {
        IniFile ini;
        SaveProfile(TEncoderSettings(), ini);
        const QString text = ini.toText();
        // Pins section order, key order and the stored form of the defaults. SizeLimitUnit is
        // written as the word MB although the field is a number. The version macro has to expand
        // to a string literal, since the compiler joins it to its neighbours. The blank lines come
        // from the store, which adds one before each further section.
        QCOMPARE(text, QStringLiteral(
            "[MAIN]\r\nAppName=Quorvex\r\nAppVer=" QUORVEX_PROJECT_VERSION "\r\nDisplayName=\r\n\r\n"
            "[VIDEO]\r\nOutputFormat=0\r\nVideoBitrate=500\r\nVideoFPS=25\r\n\r\n"
            "[AUDIO]\r\nAudioBitrate=0\r\nAudioSampling=0\r\nDoNotCopyAudio=0\r\nVolume=100\r\nAudioTrack=0\r\n\r\n"
            "[ADVANCED]\r\nResolution=0\r\nResWidth=320\r\nResHeight=240\r\nFitPSPScreen=1\r\n"
            "CropTop=0\r\nCropBottom=0\r\nCropLeft=0\r\nCropRight=0\r\n"
            "SizeLimit=0\r\nSizeLimitValue=\r\nSizeLimitUnit=MB\r\nSizeLimitWholeVideo=0\r\n"
            "TimeLimitDuration=0\r\nTimeLimitDH=0\r\nTimeLimitDM=0\r\nTimeLimitDS=0\r\n"
            "TimeLimitStart=0\r\nTimeLimitSH=0\r\nTimeLimitSM=0\r\nTimeLimitSS=0\r\n"
            "CreateThumb=1\r\nThumbFormat=1\r\nThumbFramePos=2\r\nThumbOriginalSize=0\r\n"
            "ThumbWidth=160\r\nThumbHeight=120\r\nAdditionalParams=\r\n"));
    }

    void additionalParamsJoined_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stored");
        QTest::newRow("two lines") << QStringList{"-threads 2", "-g 300"} << "-threads 2 -g 300";
        QTest::newRow("empty line in the middle") << QStringList{"-a", "", "-b"} << "-a  -b";
        // Trimming comes after joining: a tab, -a and a blank, then the joining blank, then -b and
        // a tab. Only the outer tabs go, which leaves two blanks in the middle.
        QTest::newRow("ends trimmed") << QStringList{"\t-a ", "-b\t"} << "-a  -b";
        QTest::newRow("none") << QStringList{} << "";
        // The joined text starts and ends with a quote, and the store would strip that pair on
        // reading if it hadn't added one of its own.
        QTest::newRow("quoted at both ends") << QStringList{"\"-vf\"", "\"crop=1:2\""} << "\"-vf\" \"crop=1:2\"";
    }
    void additionalParamsJoined()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        TEncoderSettings s;
        s.AdditionalParams = lines;
        IniFile ini;
        SaveProfile(s, ini);
        QCOMPARE(ini.readString("ADVANCED", "AdditionalParams", "?"), stored);
        TEncoderSettings loaded;
        loaded.AdditionalParams = QStringList{"old"};
        LoadProfile(ini, loaded, BuiltInListSize);
        // The line breaks are lost in storage, so several lines load as one entry. An empty text
        // replaces "old" with an empty list, not with a list holding one empty string.
        QCOMPARE(loaded.AdditionalParams, stored.isEmpty() ? QStringList() : QStringList{stored});
    }

    void loadedValues_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        // Clamped into the list or range.
        QTest::newRow("volume above") << "AUDIO" << "Volume" << "500" << "Volume" << 300;
        // Numbers out of range move to the nearest limit, so -5 becomes 0 and 500 becomes 300. The
        // list choices further down fall back to their default instead.
        QTest::newRow("volume below") << "AUDIO" << "Volume" << "-5" << "Volume" << 0;
        QTest::newRow("width below") << "ADVANCED" << "ResWidth" << "0" << "ResWidth" << 2;
        QTest::newRow("height above") << "ADVANCED" << "ResHeight" << "9000" << "ResHeight" << 5000;
        QTest::newRow("crop below") << "ADVANCED" << "CropLeft" << "-1" << "CropLeft" << 0;
        QTest::newRow("minutes accept 60") << "ADVANCED" << "TimeLimitDM" << "60" << "TimeLimitDM" << 60;
        QTest::newRow("seconds above") << "ADVANCED" << "TimeLimitSS" << "61" << "TimeLimitSS" << 60;
        QTest::newRow("hours above") << "ADVANCED" << "TimeLimitSH" << "101" << "TimeLimitSH" << 100;
        QTest::newRow("frame pos above") << "ADVANCED" << "ThumbFramePos" << "40000" << "ThumbFramePos"
                                         << 30000;
        QTest::newRow("thumb width hex") << "ADVANCED" << "ThumbWidth" << "0x40" << "ThumbWidth" << 64;
        // A choice that names no entry of its list becomes the default choice.
        QTest::newRow("format above") << "VIDEO" << "OutputFormat" << "7" << "OutputFormat" << 0;
        QTest::newRow("format far above") << "VIDEO" << "OutputFormat" << "99" << "OutputFormat" << 0;
        QTest::newRow("format below") << "VIDEO" << "OutputFormat" << "-3" << "OutputFormat" << 0;
        QTest::newRow("format last") << "VIDEO" << "OutputFormat" << "6" << "OutputFormat" << 6;
        // The rows with 20 and 19 rest on BuiltInListSize being 20, with valid positions 0 to 19,
        // and need changing when a built-in resolution is added.
        QTest::newRow("resolution above") << "ADVANCED" << "Resolution" << "20" << "Resolution" << 0;
        QTest::newRow("resolution last") << "ADVANCED" << "Resolution" << "19" << "Resolution" << 19;
        QTest::newRow("resolution none") << "ADVANCED" << "Resolution" << "-1" << "Resolution" << 0;
        QTest::newRow("thumb format none") << "ADVANCED" << "ThumbFormat" << "-1" << "ThumbFormat" << 1;
        QTest::newRow("thumb format above") << "ADVANCED" << "ThumbFormat" << "4" << "ThumbFormat" << 1;
        QTest::newRow("thumb format last") << "ADVANCED" << "ThumbFormat" << "3" << "ThumbFormat" << 3;
        QTest::newRow("audio bitrate above") << "AUDIO" << "AudioBitrate" << "17" << "AudioBitrate" << 0;
        QTest::newRow("audio bitrate last") << "AUDIO" << "AudioBitrate" << "16" << "AudioBitrate" << 16;
        QTest::newRow("sampling above") << "AUDIO" << "AudioSampling" << "8" << "AudioSampling" << 0;
        QTest::newRow("sampling below") << "AUDIO" << "AudioSampling" << "-2" << "AudioSampling" << 0;
        // Damaged numbers keep the current value (the changed record's).
        QTest::newRow("damaged volume") << "AUDIO" << "Volume" << "loud" << "Volume" << 150;
        QTest::newRow("damaged format") << "VIDEO" << "OutputFormat" << "1.0" << "OutputFormat" << 1;
        // A key that is present but empty counts as damaged, so CropTop keeps its 1 and isn't set
        // to 0.
        QTest::newRow("damaged crop") << "ADVANCED" << "CropTop" << "" << "CropTop" << 1;
        // Names are matched without regard to case.
        QTest::newRow("lower-case names") << "audio" << "volume" << "33" << "Volume" << 33;
    }
    void loadedValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(int, expected);
        IniFile ini;
        // The full profile is saved first and then one key is overwritten in place, so a row tests
        // a single odd value. The lower-case names also replace the existing line; a second line
        // would lose to the first.
        SaveProfile(changedSettings(), ini);
        ini.writeString(section, key, value);
        TEncoderSettings s = changedSettings();
        LoadProfile(ini, s, BuiltInListSize);
        // A row can only name a field as text, so the map turns that name into the loaded value.
        // storedChoice gives the number under which the format is stored.
        const QMap<QString, int> fields{
            {"Volume", s.Volume},           {"OutputFormat", storedChoice(s.OutputFormat)}, {"ResWidth", s.ResWidth},
            {"ResHeight", s.ResHeight},     {"CropLeft", s.CropLeft},         {"CropTop", s.CropTop},
            {"TimeLimitDM", s.TimeLimitDM}, {"TimeLimitSS", s.TimeLimitSS},   {"TimeLimitSH", s.TimeLimitSH},
            {"ThumbFramePos", s.ThumbFramePos}, {"ThumbWidth", s.ThumbWidth}, {"Resolution", s.Resolution},
            {"ThumbFormat", s.ThumbFormat}, {"AudioBitrate", s.AudioBitrate}, {"AudioSampling", s.AudioSampling},
        };
        // value() returns 0 for an unknown name, so without this check a misspelt field would pass
        // in every row that expects 0.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    // A user resolution list file changes the list's size, and so which positions name an entry.
    // Profiles users already have name each format by its number; the number is written back.
    void storedOutputFormat_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QString>("written");
        QTest::newRow("MPEG-4") << "0" << OutputFormat::Mp4Mpeg4 << "0";
        QTest::newRow("H.264") << "1" << OutputFormat::Mp4H264 << "1";
        QTest::newRow("MP3") << "2" << OutputFormat::Mp3 << "2";
        QTest::newRow("AAC") << "3" << OutputFormat::Aac << "3";
        QTest::newRow("M4A") << "4" << OutputFormat::M4a << "4";
        QTest::newRow("WMA") << "5" << OutputFormat::Wma << "5";
        QTest::newRow("WAV") << "6" << OutputFormat::Wav << "6";
        // A number that names no format loads as the default one, not as the current one.
        QTest::newRow("none chosen") << "-1" << OutputFormat::Mp4Mpeg4 << "0";
        QTest::newRow("past the list") << "7" << OutputFormat::Mp4Mpeg4 << "0";
        QTest::newRow("hex past the list") << "0x10" << OutputFormat::Mp4Mpeg4 << "0";
        QTest::newRow("hex") << "0x3" << OutputFormat::Aac << "3";
        // A damaged number keeps the current format.
        QTest::newRow("damaged") << "WAV" << OutputFormat::Wma << "5";
    }
    void storedOutputFormat()
    {
        QFETCH(QString, stored);
        QFETCH(OutputFormat, format);
        QFETCH(QString, written);
        TEncoderSettings s;
        // WMA is stored as 5, which keeps a fallback to MPEG-4 apart from a format left in place.
        // For 0x10 the number is 16, past the last format, so s becomes Mp4Mpeg4 and "0" is
        // written back; "WAV" is no number, so WMA stays and "5" is written.
        s.OutputFormat = OutputFormat::Wma;
        LoadProfile(IniFile::fromText("[VIDEO]\r\nOutputFormat=" + stored + "\r\n"), s, BuiltInListSize);
        QCOMPARE(s.OutputFormat, format);
        IniFile ini;
        SaveProfile(s, ini);
        QCOMPARE(ini.readString(QStringLiteral("VIDEO"), QStringLiteral("OutputFormat"), QString()), written);
    }

    void resolutionInTheListInForce_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("listSize");
        QTest::addColumn<int>("expected");
        // Valid positions run from 0 to listSize - 1: with 4 entries, 5 falls back to 0 and 3
        // stays, while 25 is good once the list has 30.
        QTest::newRow("beyond a short list") << 5 << 4 << 0;
        QTest::newRow("last of a short list") << 3 << 4 << 3;
        QTest::newRow("only in a long list") << 25 << 30 << 25;
    }
    void resolutionInTheListInForce()
    {
        QFETCH(int, stored);
        QFETCH(int, listSize);
        QFETCH(int, expected);
        const IniFile ini = IniFile::fromText(QStringLiteral("[ADVANCED]\r\nResolution=%1\r\n").arg(stored));
        // The current Resolution is 4, which no row expects, so a value left in place would be
        // noticed.
        TEncoderSettings s = changedSettings();
        LoadProfile(ini, s, listSize);
        QCOMPARE(s.Resolution, expected);
    }

    void sizeLimitUnit_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("KB") << "KB" << 0;
        QTest::newRow("lower-case kb") << "kb" << 0;
        QTest::newRow("MB") << "MB" << 1;
        QTest::newRow("anything else") << "GB" << 1;
        QTest::newRow("quoted") << "\"Kb\"" << 0;
    }
    void sizeLimitUnit()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        const IniFile ini = IniFile::fromText("[ADVANCED]\r\nSizeLimitUnit=" + value + "\r\n");
        TEncoderSettings s;
        // Presets the opposite unit, 0 for 1 and 1 for 0, so a field that loading leaves alone
        // fails.
        s.SizeLimitUnit = 1 - expected;
        LoadProfile(ini, s, BuiltInListSize);
        QCOMPARE(s.SizeLimitUnit, expected);
    }

    void withoutAdvancedSection()
    {
        // The three size-limit keys fall back to their defaults; every other setting stays.
        const IniFile ini = IniFile::fromText("[VIDEO]\r\nOutputFormat=0\r\n[AUDIO]\r\nVolume=90\r\n");
        TEncoderSettings s = changedSettings();
        LoadProfile(ini, s, BuiltInListSize);
        TEncoderSettings expected = changedSettings();
        expected.OutputFormat = OutputFormat::Mp4Mpeg4;
        expected.Volume = 90;
        // changedSettings() has true, "1,5" and 0 in these three fields, so each reset shows.
        // Others from the missing section, such as the crop values, keep what the record held.
        expected.SizeLimit = false;
        expected.SizeLimitValue.clear();
        expected.SizeLimitUnit = 1;
        QCOMPARE(s, expected);
    }

    void missingProfileChangesNothing()
    {
        TestHome home;
        TEncoderSettings s = changedSettings();
        QVERIFY(!LoadProfile(home.filePath("gone.ini"), s, BuiltInListSize));
        QCOMPARE(s, changedSettings());
    }

    void saveKeepsForeignLines()
    {
        TestHome home;
        const QString path = home.filePath("hand.ini");
        // Holds a comment, a key and a section that SaveProfile doesn't write. They survive
        // because saving to a path updates the file that is there and doesn't start from an empty
        // one.
        writeText(path, "; mine\r\n[MAIN]\r\nDisplayName=Hand made\r\nNote=x\r\n[EXTRA]\r\nA=1\r\n");
        QVERIFY(SaveProfile(TEncoderSettings(), path));
        IniFile ini;
        QVERIFY(ini.load(path));
        QVERIFY(ini.toText().startsWith("; mine\r\n[MAIN]\r\n"));
        QCOMPARE(ini.readString("MAIN", "Note", ""), QStringLiteral("x"));
        QCOMPARE(ini.readString("EXTRA", "A", ""), QStringLiteral("1"));
        // Written empty every time, as the program never names a profile itself.
        QCOMPARE(ini.readString("MAIN", "DisplayName", "?"), QString());
    }

    void saveFailure()
    {
        TestHome home;
        const QString path = home.filePath("missing/p.ini");
        QString error;
        QVERIFY(!SaveProfile(TEncoderSettings(), path, &error));
        QCOMPARE(error, "Unable to write to " + path);
        Translators translators;
        translators.apply(Language::Polish);
        QVERIFY(!SaveProfile(TEncoderSettings(), path, &error));
        QCOMPARE(error, "Nie można zapisać do pliku " + path);
    }

    void getProfiles()
    {
        TestHome home;
        const QString dir = home.filePath("profiles");
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir().mkpath(dir + "/sub.ini"));
        QVERIFY(QDir().mkpath(dir + "/nested"));
        writeText(dir + "/nested/inner.ini", "");
        writeText(dir + "/__Last.ini", "");
        writeText(dir + "/beta.ini", "[MAIN]\r\nDisplayName=Same\r\n");
        writeText(dir + "/Alpha.INI", "[MAIN]\r\nDisplayName=Same\r\n");
        writeText(dir + "/gamma.ini", "[MAIN]\r\nDisplayName=\r\n");
        // With no DisplayName, or an empty one as in gamma.ini, the file name is shown less its
        // last suffix, so the inner dot stays.
        writeText(dir + "/my.psp.ini", "");
        writeText(dir + "/notes.txt", "");
        // The name has 251 + 4 = 255 characters, the longest that common file systems take. Both
        // fields of a record are cut at 250: the file name loses one z and its suffix, the display
        // name its last 50 characters.
        writeText(dir + "/" + QString(251, u'z') + ".ini", "[MAIN]\r\nDisplayName=" + QString(300, u'd') + "\r\n");

        const QList<TProfileRec> profiles = GetProfiles(dir, dir + "/__Last.ini");
        const QList<TProfileRec> expected{
            {"Alpha.INI", "Same"},
            {"beta.ini", "Same"},
            {"gamma.ini", "gamma"},
            {"my.psp.ini", "my.psp"},
            {QString(250, u'z'), QString(250, u'd')},
        };
        // Order counts in this comparison. The list follows the file names: sorted by display
        // name, the long run of d would come ahead of gamma. Two profiles that share a display
        // name are both kept.
        QCOMPARE(profiles, expected);
    }

    void lastSessionComparedWithCase()
    {
        TestHome home;
        const QString dir = home.path();
        writeText(dir + "/__Last.ini", "");
        // Needs a file system that tells the two names apart; elsewhere this would open the first
        // file again. Only the exact spelling passed to GetProfiles is left out.
        writeText(dir + "/__last.ini", "");
        const QList<TProfileRec> profiles = GetProfiles(dir, dir + "/__Last.ini");
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(profiles, (QList<TProfileRec>{{"__last.ini", "__last"}}));
    }

    void missingFolderGivesNoProfiles()
    {
        TestHome home;
        QVERIFY(GetProfiles(home.filePath("none"), home.filePath("none/__Last.ini")).isEmpty());
    }

    void addProfileIgnoresMissingFile()
    {
        TestHome home;
        QList<TProfileRec> profiles;
        AP_AddProfile(profiles, home.filePath("gone.ini"));
        QVERIFY(profiles.isEmpty());
        // Lower-case names and quotes show that the file is read by the INI rules, which match
        // without case and strip one enclosing pair.
        writeText(home.filePath("here.ini"), "[main]\r\ndisplayname=\"Quoted name\"\r\n");
        AP_AddProfile(profiles, home.filePath("here.ini"));
        QCOMPARE(profiles, (QList<TProfileRec>{{"here.ini", "Quoted name"}}));
    }
};

QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
