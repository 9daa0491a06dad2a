/*
 * Tests how the program's own settings are written to and read from one [MAIN] section, and how
 * stored values are vetted on the way in. LoadSettingsFromIni fills a record that already holds
 * values: depending on the key, a missing or unusable entry keeps the current value, takes a fixed
 * default or falls to the first entry of a list, and window positions are checked against the
 * screen passed in. The rule tests preset the record so that these outcomes differ.
 */
#include "persistence/programsettings.h"

#include "persistence/inifile.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <numeric>

namespace {

// Its width and height are the limits for stored positions: Left may be 1280 but not 1281, and Top
// 1025 is already too far.
const QRect Screen(0, 0, 1280, 1024);

ProgramSettings changedSettings(const QString &existingDir)
{
    ProgramSettings s;
    s.language = Language::Polish;
    s.FFmpegExe = QStringLiteral("ffmpeg");
    // Must be false for the round trip, as the window's placement isn't written while it is
    // maximized.
    s.Maximized = false;
    s.WindowBounds = QRect(-200, 30, 900, 650);
    s.OutputFormat = OutputFormat::Aac;
    s.BottomPanelVisible = false;
    s.Output.OutputExists = OutputExistsRule::Skip;
    s.Output.AfterConversion = AfterConversionAction::CloseProgram;
    s.Output.EjectPsp = true;
    s.Output.OutIn = false;
    s.Output.OutDir = QStringLiteral("/home/ja/wideo ąę");
    s.ListColumns = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    s.HiddenListColumns = {7, 5};
    s.GridLines = false;
    // Has to be a real folder, because loading ignores a LastDir that doesn't exist.
    s.LastDir = existingDir;
    s.SimultaneousConversions = 4;
    return s;
}

} // namespace

class TestProgramSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        TestHome home;
        const QString path = home.filePath("Tarnell.ini");
        const ProgramSettings saved = changedSettings(home.path());
        QVERIFY(SaveSettingsToIni(saved, path));
        ProgramSettings loaded;
        QVERIFY(LoadSettingsFromIni(path, loaded, Screen));
        QCOMPARE(loaded, saved);
    }

    void keysInOrder()
    {
        ProgramSettings s;
        // The placement and both folders are given values, so the expected text doesn't hang on
        // whatever their defaults are.
        s.WindowBounds = QRect(5, 6, 700, 500);
        s.Output.OutDir = QStringLiteral("/v");
        s.LastDir = QStringLiteral("/w");
        IniFile ini;
        SaveSettingsToIni(s, ini);
        // Columns are numbered from 1 in the file but from 0 in ListColumns, so lvColumn3=285 is
        // ListColumns[2].
        QCOMPARE(ini.toText(), QStringLiteral(
            "[MAIN]\r\nLanguage=EN\r\nffmpeg=ffmpeg\r\nMaximized=0\r\n"
            "Left=5\r\nTop=6\r\nWidth=700\r\nHeight=500\r\n"
            "OutputFormat=0\r\nBottomPanelVisible=1\r\nSimultaneousConversions=1\r\ncbOutputExists=0\r\ncbAfterConversion=0\r\n"
            "EjectPsp=0\r\nOutIn=1\r\nOutDir=/v\r\nlvColumn1=42\r\nlvColumn2=260\r\nlvColumn3=285\r\nlvColumn4=65\r\n"
            "lvColumn5=90\r\nlvColumn6=80\r\nlvColumn7=60\r\nlvColumn8=130\r\nlvColumn9=50\r\nlvHiddenColumns=\r\n"
            "GridLines=1\r\nLastDir=/w\r\n"));
    }

    void maximisedKeepsEarlierPlacement()
    {
        IniFile ini = IniFile::fromText("[MAIN]\r\nLeft=11\r\nTop=12\r\nWidth=813\r\nHeight=614\r\n");
        ProgramSettings s;
        s.Maximized = true;
        // These bounds must not reach the file. Left, Top, Width and Height keep the values stored
        // earlier, so the window's normal placement survives a save made while it is maximized.
        s.WindowBounds = QRect(0, 0, 1280, 1000);
        SaveSettingsToIni(s, ini);
        QCOMPARE(ini.readString("MAIN", "Maximized", ""), QStringLiteral("1"));
        ProgramSettings loaded;
        LoadSettingsFromIni(ini, loaded, Screen);
        QCOMPARE(loaded.WindowBounds, QRect(11, 12, 813, 614));
        QVERIFY(loaded.Maximized);
    }

    void readRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("left far off") << "Left" << "-5000" << "Left" << 0;
        // Left may be somewhat negative and stays at -200, while -5000 gives 0. Top has no such
        // allowance: -1 already becomes 0.
        QTest::newRow("left a bit off") << "Left" << "-200" << "Left" << -200;
        QTest::newRow("left screen width") << "Left" << "1280" << "Left" << 1280;
        QTest::newRow("left beyond width") << "Left" << "1281" << "Left" << 0;
        QTest::newRow("top negative") << "Top" << "-1" << "Top" << 0;
        QTest::newRow("top beyond height") << "Top" << "1025" << "Top" << 0;
        QTest::newRow("top inside") << "top" << "0x10" << "Top" << 16;
        QTest::newRow("width unchanged") << "Width" << "5" << "Width" << 5;
        // A choice that names no entry of its list becomes the first entry.
        QTest::newRow("format above") << "OutputFormat" << "9" << "OutputFormat" << 0;
        QTest::newRow("format below") << "OutputFormat" << "-3" << "OutputFormat" << 0;
        QTest::newRow("format last") << "OutputFormat" << "6" << "OutputFormat" << 6;
        // A text that is no number keeps the current choice, M4a with 4, unlike a number out of
        // range, which gives 0.
        QTest::newRow("format damaged") << "OutputFormat" << "mp4" << "OutputFormat" << 4;
        QTest::newRow("output exists above") << "cbOutputExists" << "77" << "OutputExists" << 0;
        QTest::newRow("output exists last") << "cbOutputExists" << "2" << "OutputExists" << 2;
        QTest::newRow("after conversion none") << "CBAFTERCONVERSION" << "-1" << "AfterConversion" << 0;
        QTest::newRow("after conversion above") << "cbAfterConversion" << "4" << "AfterConversion" << 0;
        QTest::newRow("after conversion power off") << "cbAfterConversion" << "2" << "AfterConversion" << 2;
        QTest::newRow("after conversion copy to the PSP") << "cbAfterConversion" << "3" << "AfterConversion" << 3;
        QTest::newRow("column") << "lvColumn3" << "123" << "Column3" << 123;
        QTest::newRow("column damaged") << "lvColumn3" << "wide" << "Column3" << 285;
        QTest::newRow("hidden columns") << "lvHiddenColumns" << "8,5" << "Hidden" << 85;
        // x isn't a number, 99 and -1 name no column, and the second 8 is a duplicate, so one 8
        // remains.
        QTest::newRow("hidden columns damaged") << "lvHiddenColumns" << "8,x,99,-1,8" << "Hidden" << 8;
        QTest::newRow("no hidden columns") << "lvHiddenColumns" << "" << "Hidden" << 0;
        QTest::newRow("language PL") << "Language" << "PL" << "Polish" << 1;
        // The language code is compared with regard to case, unlike the key names, so pl gives
        // English.
        QTest::newRow("language pl") << "Language" << "pl" << "Polish" << 0;
        QTest::newRow("language missing") << "Unknown" << "PL" << "Polish" << 0;
        QTest::newRow("bottom panel off") << "BottomPanelVisible" << "0" << "BottomPanel" << 0;
        // "no" isn't an integer, so the panel takes its fixed default of on, although readRules()
        // presets it to off.
        QTest::newRow("bottom panel damaged") << "BottomPanelVisible" << "no" << "BottomPanel" << 1;
        QTest::newRow("grid lines off") << "GridLines" << "0" << "GridLines" << 0;
        QTest::newRow("simultaneous two") << "SimultaneousConversions" << "2" << "Jobs" << 2;
        // 0 is a valid stored number here; 65 and -2 are not and give 1, while damaged text keeps
        // the preset 3.
        QTest::newRow("simultaneous all cores") << "SimultaneousConversions" << "0" << "Jobs" << 0;
        QTest::newRow("simultaneous most") << "SimultaneousConversions" << "64" << "Jobs" << 64;
        QTest::newRow("simultaneous above") << "SimultaneousConversions" << "65" << "Jobs" << 1;
        QTest::newRow("simultaneous negative") << "SimultaneousConversions" << "-2" << "Jobs" << 1;
        QTest::newRow("simultaneous damaged") << "SimultaneousConversions" << "two" << "Jobs" << 3;
    }
    void readRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(int, expected);
        const IniFile ini = IniFile::fromText("[main]\r\n" + key + "=" + value + "\r\n");
        ProgramSettings s;
        s.language = Language::Polish;  // "Language" defaults to English, not to the current value
        s.BottomPanelVisible = false;   // defaults to on
        s.WindowBounds = QRect(100, 50, 800, 600);
        s.OutputFormat = OutputFormat::M4a;
        s.Output.OutputExists = OutputExistsRule::Overwrite; // a choice naming no entry gives the default, not the current one
        s.Output.AfterConversion = AfterConversionAction::CloseProgram;
        s.SimultaneousConversions = 3;
        s.HiddenListColumns = {6}; // a stored empty list shows every column again
        LoadSettingsFromIni(ini, s, Screen);
        // Switches become 0 or 1 and choices their stored number, so one int column serves every
        // field.
        const QMap<QString, int> fields{
            {"Left", s.WindowBounds.left()},
            {"Top", s.WindowBounds.top()},
            {"Width", s.WindowBounds.width()},
            {"OutputFormat", storedChoice(s.OutputFormat)},
            {"OutputExists", storedChoice(s.Output.OutputExists)},
            {"AfterConversion", storedChoice(s.Output.AfterConversion)},
            {"Column3", s.ListColumns[2]},
            // The hidden columns' indexes as digits, in the order stored.
            {"Hidden", std::accumulate(s.HiddenListColumns.cbegin(), s.HiddenListColumns.cend(), 0,
                                       [](int digits, int column) { return digits * 10 + column; })},
            {"Polish", s.language == Language::Polish},
            {"BottomPanel", s.BottomPanelVisible},
            {"GridLines", s.GridLines},
            {"Jobs", s.SimultaneousConversions},
        };
        // Without this a misspelt field name would read as 0 from the map and could pass
        // unnoticed.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
    }

    void missingKeysKeepCurrentValues()
    {
        TestHome home;
        const ProgramSettings current = changedSettings(home.path());
        ProgramSettings s = current;
        // These two keys are given because they fall back to fixed defaults, English and on. Left
        // out, they would change the record; everything else keeps its value.
        LoadSettingsFromIni(IniFile::fromText("[MAIN]\r\nLanguage=PL\r\nBottomPanelVisible=0\r\n"), s, Screen);
        QCOMPARE(s, current);
    }

    void missingFileChangesNothing()
    {
        TestHome home;
        ProgramSettings s = changedSettings(home.path());
        s.language = Language::Polish;
        QVERIFY(!LoadSettingsFromIni(home.filePath("Tarnell.ini"), s, Screen));
        QCOMPARE(s, changedSettings(home.path()));
    }

    void ffmpegMustNameAFile()
    {
        TestHome home;
        const QString exe = home.filePath("my ffmpeg");
        QFile file(exe);
        // The file stays empty: existing as a file is enough, and it needn't be a working program.
        // The blank in its name must survive as well.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        ProgramSettings s;
        LoadSettingsFromIni(IniFile::fromText("[MAIN]\r\nffmpeg=" + exe + "\r\n"), s, Screen);
        QCOMPARE(s.FFmpegExe, exe);
        // A path that is gone falls back to plain ffmpeg and doesn't keep the path loaded just
        // before.
        LoadSettingsFromIni(IniFile::fromText("[MAIN]\r\nffmpeg=" + exe + ".gone\r\n"), s, Screen);
        QCOMPARE(s.FFmpegExe, QStringLiteral("ffmpeg"));
        s.FFmpegExe = exe;
        LoadSettingsFromIni(IniFile::fromText("[MAIN]\r\nffmpeg=" + home.path() + "\r\n"), s, Screen);
        QCOMPARE(s.FFmpegExe, QStringLiteral("ffmpeg"));
    }

    void lastDirMustExist()
    {
        TestHome home;
        ProgramSettings s;
        s.LastDir = QStringLiteral("/start");
        LoadSettingsFromIni(IniFile::fromText("[MAIN]\r\nLastDir=" + home.filePath("gone") + "\r\n"), s, Screen);
        QCOMPARE(s.LastDir, QStringLiteral("/start"));
        // The quotes belong to the file's syntax and are stripped before the folder is looked up.
        LoadSettingsFromIni(IniFile::fromText("[MAIN]\r\nLastDir=\"" + home.path() + "\"\r\n"), s, Screen);
        QCOMPARE(s.LastDir, home.path());
    }

    void saveKeepsOtherLinesAndReportsFailure()
    {
        TestHome home;
        const QString path = home.filePath("Tarnell.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // language=PL differs from the written key in case and value only, so its line is replaced
        // in place and stays right after Custom=1.
        file.write("; note\r\n[MAIN]\r\nCustom=1\r\nlanguage=PL\r\n");
        file.close();
        QVERIFY(SaveSettingsToIni(ProgramSettings(), path));
        IniFile ini;
        QVERIFY(ini.load(path));
        QVERIFY(ini.toText().startsWith("; note\r\n[MAIN]\r\nCustom=1\r\nLanguage=EN\r\n"));

        QString error;
        // The path is a folder, so it can't be written as a file, and the message names it.
        QVERIFY(!SaveSettingsToIni(ProgramSettings(), home.path(), &error));
        QCOMPARE(error, "Unable to write to " + home.path());
    }
};

// A QCoreApplication is enough: the window settings are plain QRect values and the screen is
// passed in, so no display is needed.
QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
