/*
 * Drives the application's main window through its widgets and actions under Qt Test. A typical
 * test writes settings files into a temporary home, builds the window with makeForm(), operates
 * widgets looked up by object name, and then compares widget states, the file list and the answers
 * recorded by the fake dialogs. Settings files have to be written before makeForm(), because the
 * tests expect the new window to have read them. Dialog answers have to be set after it, because
 * makeForm() clears the shared dialog state. Tests of focus and keys also show the window and wait
 * until it is active.
 */
#include "widgets/designunits.h"
#include "widgets/dialogs.h"
#include "fakedialogs.h"
#include "filelistview.h"
#include "findchild.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "batch/formprogress.h"
#include "settings/settingspanels.h"
#include "testhome.h"

#include "app/translators.h"
#include "batch/batchdriver.h"
#include "model/filelistmodel.h"
#include "persistence/inifile.h"
#include "persistence/profiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The letter after a lone "&" ("&&" is a plain "&"), lower case; null without one.
QChar mnemonic(const QString &text)
{
    // The bound i + 1 < size keeps text.at(i + 1) valid and passes over an "&" that ends the text,
    // since no letter follows it. An empty text skips the loop and gives the null character.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // Lower case makes "&File" and "&find" give the same letter, as they would clash on the
        // keyboard.
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        // Steps over the second "&" of a pair, so that it is not read as the start of a mnemonic.
        // In "A && &B" the pair at positions 2 and 3 is passed over and the "&" at 5 gives "b".
        ++i;
    }
    return {};
}

// Replaces the file's content and creates its folder when needed, so tests can name paths in
// folders that do not exist yet. The bytes go out unchanged, which keeps the "\r\n" of the
// settings files. The QFile closes at the end of the function, so the text is on disk before the
// caller builds a window. QVERIFY returns from this helper only: the failure is recorded, but the
// calling test runs on.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Claims Ctrl+E for the field it watches, as a line edit does where Ctrl+E is its key for the end
// of the line (the X11 key bindings); the test platform's bindings do not have it.
class FieldClaimingCtrlE : public QObject
{
public:
    using QObject::QObject;

protected:
    // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut.
    // Accepting it claims the key for the widget, which then gets an ordinary key press instead of
    // the shortcut firing.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The event type is tested first because the cast to QKeyEvent is valid for this type of
        // event. The comparison takes in the modifiers, so Ctrl+Shift+E is not claimed.
        if (event->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent *>(event)->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_E)) {
            // Both steps are needed: accept() is the answer Qt reads, and returning true keeps the
            // field itself from handling the event and changing that answer.
            event->accept();
            return true;
        }
        return false;
    }
};

} // namespace

// The members outlive the windows, which are locals of the tests. So two windows built in one test
// share the same data folder and dialog state, which closeWritesAndNextStartRestores() uses to
// play a second start of the program.
class TestFormMain : public QObject
{
    Q_OBJECT

private:
    // Renewed by init() before each test function and each data row, so files written for one case
    // do not lie in the folder of the next.
    std::unique_ptr<TestHome> m_home;
    // Holds the paths of the settings files, taken from m_home's folder, and the current language.
    // init() assigns it anew, which also takes back a language set by a test.
    TAppParams m_params;
    // Not renewed by init(), so the language applied to it carries over from one test to the next.
    // That is why polishTexts() and altLettersReachTheirFields() apply English again after a
    // Polish window.
    Translators m_translators;
    // FakeDialogs reads its prepared answers from here and records here the questions, errors,
    // warnings and opened addresses. Tests can therefore set and check dialogs without holding the
    // FakeDialogs object, which the window owns.
    FakeDialogs::State m_dialogs;

    // Builds a window as a start of the program would, with startFiles as the files named at the
    // start. Call it after writing settings files and before setting fields of m_dialogs.
    std::unique_ptr<TFormMain> makeForm(const QStringList &startFiles = QStringList())
    {
        // Cleared before the window is built, not after it: the constructor can already report
        // something, as the refused start file in startFileArgument() shows.
        m_dialogs = {};
        // The window takes ownership of the FakeDialogs object, while the State it works on stays
        // in this class and can still be read later.
        return std::make_unique<TFormMain>(m_params, m_translators, startFiles,
                                           std::make_unique<FakeDialogs>(m_dialogs));
    }
    // Creates a file of the given size in the temporary home and returns its full path. The name
    // may contain folders. The content is a run of "x", not a video; the tests need the name, the
    // place and, in rowTextsFollowTheLanguage(), the size of 10 bytes.
    QString file(const QString &name, int bytes = 10)
    {
        const QString path = m_home->filePath(name);
        writeText(path, QByteArray(bytes, 'x'));
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function, and before each row of a function that has a
    // _data() partner.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        // Needs m_home to exist already, as the paths are derived from its folder.
        m_params = TAppParams::forDataDir(m_home->path());
    }
    // Qt Test runs this after a failed test too. The windows are locals of the test functions, so
    // they are gone before their folder is given up.
    void cleanup()
    {
        m_home.reset();
    }

    // Covers a start in a home without settings: the window must come up with its built-in
    // defaults and must not write settings files by merely starting.
    void startWithoutSettingsFiles()
    {
        auto form = makeForm();
        // The version macro is a string literal, which the compiler joins to the text before it.
        QCOMPARE(form->windowTitle(), QStringLiteral("Quorvex " QUORVEX_PROJECT_VERSION));
        // At least the design's 600 x 400, in the measure of the font in use.
        QCOMPARE(form->minimumSize().expandedTo(DesignUnits(form->fontMetrics()).size(600, 400)), form->minimumSize());
        // The check above grows with the font. This one sets a floor in plain pixels, which also
        // holds for a small font.
        QVERIFY(form->minimumWidth() >= 600 && form->minimumHeight() >= 400);
        QVERIFY(QFileInfo(m_params.ProfilesDir).isDir());
        // The settings are read back from the widgets, so this fails when the initial state of a
        // widget differs from the default that TEncoderSettings gives to its field.
        QCOMPARE(form->encoderSettings(), [] {
            TEncoderSettings s;
            return s;
        }());
        // isHidden() tells whether the panel itself was hidden. isVisible() would be false here in
        // either case, because the window has not been shown yet.
        QVERIFY(!child<SettingsPanels>(*form, "pnBottom")->isHidden());
        // These two entries keep positions 0 and 1. Profiles found in the profiles folder follow
        // from position 2, which profileSave() relies on.
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->count(), 2);
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->itemText(0), QStringLiteral("The last session settings"));
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->itemText(1), QStringLiteral("Default encoder settings"));
        // Fixed means that the user cannot drag this column's width. The window works it out, as
        // listColumnsFitWindowAndTexts() checks.
        QCOMPARE(child<FileListView>(*form, "lv")->horizontalHeader()->sectionResizeMode(FileListModel::ColDirectory),
                 QHeaderView::Fixed);
        QVERIFY(child<FileListView>(*form, "lv")->showGrid());
        QCOMPARE(child<QLabel>(*form, "lblAudioVolume")->text(), QStringLiteral("100 %"));
        QCOMPARE(child<QSystemTrayIcon>(*form, "ti")->toolTip(), QStringLiteral("Quorvex"));
        // Nothing is written before a close.
        QVERIFY(!QFile::exists(m_params.IniFile));
        QVERIFY(!QFile::exists(m_params.LastSessionFile));
    }

    // An empty string means that the file is not written at all, and "-" in iniValue means a
    // settings file without the OutputFormat key. The rows show that a number in the settings file
    // wins over the last session, and that the last session counts when the settings file gives no
    // number.
    void outputFormatPrecedence_data()
    {
        QTest::addColumn<QString>("profileValue");
        QTest::addColumn<QString>("iniValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("defaults") << QString() << QString() << 0;
        QTest::newRow("last session") << "3" << QString() << 3;
        QTest::newRow("settings file wins") << "3" << "5" << 5;
        QTest::newRow("settings file without key") << "4" << "-" << 4;
        // A number that can be read wins even when it names no entry: 9 displaces the session's 3
        // and then falls back to the default 0, not to 3.
        QTest::newRow("beyond the list") << "3" << "9" << 0;
        // The first position past the end of the list, whose last entry is 6, the one
        // enableRulesOnWidgets() selects.
        QTest::newRow("profile beyond the list") << "7" << QString() << 0;
        QTest::newRow("negative") << "2" << "-3" << 0;
        // "abc" is not a number, so it counts as no value and the session's 2 stays. This differs
        // from the 9 above, which is a number but out of range.
        QTest::newRow("damaged keeps profile") << "2" << "abc" << 2;
    }
    void outputFormatPrecedence()
    {
        QFETCH(QString, profileValue);
        QFETCH(QString, iniValue);
        QFETCH(int, expected);
        // Both files are written before makeForm(), which is when the window reads them. An empty
        // value leaves the file out, so the missing file is covered too.
        if (!profileValue.isEmpty())
            writeText(m_params.LastSessionFile, "[VIDEO]\r\nOutputFormat=" + profileValue.toLatin1() + "\r\n");
        // The file exists and has its [MAIN] section, but without the key. This separates a
        // missing key from a missing file.
        if (iniValue == QLatin1String("-"))
            writeText(m_params.IniFile, "[MAIN]\r\nLanguage=EN\r\n");
        else if (!iniValue.isEmpty())
            writeText(m_params.IniFile, "[MAIN]\r\nOutputFormat=" + iniValue.toLatin1() + "\r\n");
        auto form = makeForm();
        // Checks the settings that the window reports as well as the position its box shows, so
        // the two cannot drift apart. storedChoice() turns the enumerator into the number kept in
        // the files.
        QCOMPARE(storedChoice(form->encoderSettings().OutputFormat), expected);
        QCOMPARE(child<QComboBox>(*form, "cbOutFormat")->currentIndex(), expected);
    }

    void settingsFileValues()
    {
        // One file with many awkward values: a section and a key in lower case, a choice beyond
        // its list, a width in hexadecimal, a position off the screen and a folder that does not
        // exist. Section and key names must match without regard to case for the first checks to
        // pass.
        writeText(m_params.IniFile,
                  "[main]\r\nbottompanelvisible=0\r\ncbOutputExists=7\r\ncbAfterConversion=2\r\nOutIn=0\r\n"
                  "OutDir=/srv/out\r\nlvColumn2=0x64\r\nGridLines=0\r\nLeft=-5000\r\nTop=-1\r\nWidth=700\r\n"
                  "Height=500\r\nLastDir=/definitely/not/here\r\n");
        auto form = makeForm();
        QVERIFY(child<SettingsPanels>(*form, "pnBottom")->isHidden());
        // The stored 7 lies beyond this list and gives the default entry 0, while the 2 stored for
        // the box below is a valid position and is kept.
        QCOMPARE(child<QComboBox>(*form, "cbOutputExists")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(*form, "cbOutputExists")->currentText(), QStringLiteral("Rename file"));
        QCOMPARE(child<QComboBox>(*form, "cbAfterConversion")->currentIndex(), 2);
        // OutIn=0 chooses the fixed output folder, so its radio button is set, the other one is
        // cleared and the folder field is open for typing.
        QVERIFY(child<QRadioButton>(*form, "rbOutDir")->isChecked());
        QVERIFY(!child<QRadioButton>(*form, "rbOutDirIsInDir")->isChecked());
        QCOMPARE(child<QLineEdit>(*form, "edOutDir")->text(), QStringLiteral("/srv/out"));
        QVERIFY(child<QLineEdit>(*form, "edOutDir")->isEnabled());
        // The key counts columns from 1 and the view from 0, so lvColumn2 is column 1. The value
        // 0x64 is 6 * 16 + 4 = 100.
        QCOMPARE(child<FileListView>(*form, "lv")->columnWidth(1), 100);
        QVERIFY(!child<FileListView>(*form, "lv")->showGrid());
        // Left=-5000 and Top=-1 are both raised to 0, so a window stored off the screen comes back
        // within reach.
        QCOMPARE(form->pos(), QPoint(0, 0));
        // A stored size below the minimum grows to it.
        QCOMPARE(form->size(), QSize(700, 500).expandedTo(form->minimumSize()));
        // A stored folder that does not exist gives way to the default folder. The test's path is
        // chosen so that it cannot be found.
        QCOMPARE(form->lastDir(), DefaultOutDir());
        QCOMPARE(form->outputOptions().OutputExists, OutputExistsRule::Rename);
    }

    // Stored positions that name no entry show the default entry, never an empty box.
    void storedChoicesOutsideTheirLists()
    {
        // Each value misses its list in its own way: far beyond the end, below zero, or, for
        // Resolution=3, exactly one past the last entry.
        writeText(m_params.LastSessionFile,
                  "[VIDEO]\r\nOutputFormat=99\r\n[AUDIO]\r\nAudioBitrate=40\r\nAudioSampling=-1\r\n"
                  "[ADVANCED]\r\nResolution=3\r\nThumbFormat=9\r\n");
        // Adds one entry to the resolution list. The list then has three entries, at positions 0
        // to 2, as the count at the end confirms.
        writeText(m_params.ResolutionsFile, "480 x 272 - PSP\n");
        writeText(m_params.IniFile, "[MAIN]\r\ncbOutputExists=77\r\ncbAfterConversion=-4\r\n");
        auto form = makeForm();
        // The expected positions come from the default structures and not from literals, so the
        // test follows when a default is changed.
        const TEncoderSettings defaults;
        // Pairs each box with the position it must show. The first five come from the encoder
        // settings, the last two from the output options.
        const struct { QComboBox *combo; int expected; } boxes[] = {
            {child<QComboBox>(*form, "cbOutFormat"), storedChoice(defaults.OutputFormat)},
            {child<QComboBox>(*form, "cbAudioBitrate"), defaults.AudioBitrate},
            {child<QComboBox>(*form, "cbAudioSampling"), defaults.AudioSampling},
            {child<QComboBox>(*form, "cbResolution"), defaults.Resolution},
            {child<QComboBox>(*form, "cbThumbFormat"), defaults.ThumbFormat},
            {child<QComboBox>(*form, "cbOutputExists"), storedChoice(TOutputOptions().OutputExists)},
            {child<QComboBox>(*form, "cbAfterConversion"), storedChoice(TOutputOptions().AfterConversion)},
        };
        for (const auto &box : boxes) {
            QCOMPARE(box.combo->currentIndex(), box.expected);
            // An index of -1 would show an empty text. Checking the text as well catches a default
            // that itself names no entry.
            QVERIFY(!box.combo->currentText().isEmpty());
        }
        QCOMPARE(child<QComboBox>(*form, "cbResolution")->count(), 3);
    }

    // Runs one window through a chain of choices. The steps build on each other: a check box set
    // early stays set while the format changes, so moving a block changes what the later checks
    // see.
    void enableRulesOnWidgets()
    {
        auto form = makeForm();
        SettingsPanels &p = *child<SettingsPanels>(*form, "pnBottom");
        // With this box checked, the audio fields that would change the sound are closed, together
        // with the label that shows the volume.
        child<QCheckBox>(p, "chAudioDontCopy")->setChecked(true);
        QVERIFY(!child<QComboBox>(p, "cbAudioBitrate")->isEnabled());
        QVERIFY(!child<QSlider>(p, "tbAudioVolume")->isEnabled());
        QVERIFY(!child<QLabel>(p, "lblAudioVolume")->isEnabled());
        // For WAV the sampling and the volume open although chAudioDontCopy is still checked: the
        // format overrules the box and closes it too. The video bitrate and the cropping close as
        // well.
        child<QComboBox>(p, "cbOutFormat")->setCurrentIndex(6); // WAV
        QVERIFY(!child<QComboBox>(p, "cbAudioBitrate")->isEnabled());
        QVERIFY(!child<QLabel>(p, "lblAudioKbps")->isEnabled());
        QVERIFY(child<QComboBox>(p, "cbAudioSampling")->isEnabled());
        QVERIFY(child<QSlider>(p, "tbAudioVolume")->isEnabled());
        QVERIFY(!child<QCheckBox>(p, "chAudioDontCopy")->isEnabled());
        // The box is disabled but keeps its mark. Its effect returns with the first format further
        // down, where cbAudioSampling is closed again.
        QVERIFY(child<QCheckBox>(p, "chAudioDontCopy")->isChecked());
        QVERIFY(!child<QComboBox>(p, "cbAviVideoBitrate")->isEnabled());
        QVERIFY(!child<QSpinBox>(p, "edCropLeft")->isEnabled());
        // Entry 1 leaves width and height to the user, yet the fields stay closed while the format
        // is WAV. They open as soon as format 0 is chosen, so both conditions must hold.
        child<QComboBox>(p, "cbResolution")->setCurrentIndex(1);
        QVERIFY(!child<QSpinBox>(p, "edResWidth")->isEnabled());
        child<QComboBox>(p, "cbOutFormat")->setCurrentIndex(0);
        QVERIFY(child<QSpinBox>(p, "edResWidth")->isEnabled());
        QVERIFY(child<QLabel>(p, "lblResX")->isEnabled());
        QVERIFY(!child<QComboBox>(p, "cbAudioSampling")->isEnabled());

        // The limit's value and unit follow their own check box, which starts unchecked.
        QVERIFY(!child<QLineEdit>(p, "edSizeLimit")->isEnabled());
        child<QCheckBox>(p, "chSizeLimit")->setChecked(true);
        QVERIFY(child<QLineEdit>(p, "edSizeLimit")->isEnabled());
        QVERIFY(child<QComboBox>(p, "cbSizeLimitUnit")->isEnabled());
        // Start and duration have separate check boxes. Setting the one for the start opens
        // edTimeLimitSM and must leave edTimeLimitDM closed.
        QVERIFY(!child<QSpinBox>(p, "edTimeLimitSM")->isEnabled());
        child<QCheckBox>(p, "chTimeLimitStart")->setChecked(true);
        QVERIFY(child<QSpinBox>(p, "edTimeLimitSM")->isEnabled());
        QVERIFY(!child<QSpinBox>(p, "edTimeLimitDM")->isEnabled());

        // Keeping the original size closes the width only; the picture format is still a free
        // choice.
        child<QCheckBox>(p, "chThumbOriginalSize")->setChecked(true);
        QVERIFY(!child<QSpinBox>(p, "edThumbWidth")->isEnabled());
        QVERIFY(child<QComboBox>(p, "cbThumbFormat")->isEnabled());
        // Turning thumbnails off closes the fields that depend on it, but not chThumb itself,
        // otherwise it could not be turned on again.
        child<QCheckBox>(p, "chThumb")->setChecked(false);
        QVERIFY(!child<QComboBox>(p, "cbThumbFormat")->isEnabled());
        QVERIFY(!child<QSpinBox>(p, "edThumbFramePos")->isEnabled());
        QVERIFY(child<QCheckBox>(p, "chThumb")->isEnabled());

        QVERIFY(!child<QLineEdit>(*form, "edOutDir")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actBrowseOutDir")->isEnabled());
        // click() acts like the user's mouse and emits clicked() too, which setChecked() would not
        // do. So the test works whichever of the button's signals the window listens to.
        child<QRadioButton>(*form, "rbOutDir")->click();
        QVERIFY(child<QLineEdit>(*form, "edOutDir")->isEnabled());
        QVERIFY(child<QAction>(*form, "actExploreOutDir")->isEnabled());
        QVERIFY(child<QPushButton>(*form, "btnBrowseOutDir")->isEnabled());
    }

    // Writes settings into the widgets and reads them back. The comparison of the whole structure
    // catches a widget that cannot hold a value: a spin box silently limits a number to its range,
    // and the default range of QSpinBox ends at 99, below the 480, 100 and 30000 used here.
    void settingsRoundTripThroughWidgets()
    {
        auto form = makeForm();
        TEncoderSettings s;
        s.OutputFormat = OutputFormat::Mp4H264;
        s.VideoBitrate = QStringLiteral("777");
        s.VideoFPS = QStringLiteral("29.97");
        s.AudioBitrate = 5;
        s.Volume = 250;
        s.ResWidth = 480;
        s.TimeLimitDM = 60;
        s.TimeLimitSH = 100;
        s.SizeLimitUnit = 0;
        s.ThumbFramePos = 30000;
        s.AdditionalParams = {QStringLiteral("-a 1"), QStringLiteral("-b 2")};
        form->setEncoderSettings(s);
        QCOMPARE(form->encoderSettings(), s);
        // The label follows the slider even when the value is set by code and not by the mouse.
        QCOMPARE(child<QLabel>(*form, "lblAudioVolume")->text(), QStringLiteral("250 %"));
        // setEncoderSettings() does not replace a bad position by the default, unlike the reading
        // at the start in storedChoicesOutsideTheirLists(). The box ends with no entry, which
        // reads back as -1.
        s.ThumbFormat = 17; // outside the list: nothing chosen
        form->setEncoderSettings(s);
        QCOMPARE(form->encoderSettings().ThumbFormat, -1);
    }

    // Follows the commands through the states of the list: empty, one checked file, a selected
    // row, nothing checked, and empty again.
    void commandStates()
    {
        auto form = makeForm();
        QVERIFY(!child<QAction>(*form, "actConvert")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actSaveBAT")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actRemoveChecked")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actCheckAll")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actExploreDirectory")->isEnabled());
        QCOMPARE(child<QAction>(*form, "actExploreDirectory")->text(), QStringLiteral("&Open directory"));
        // Saving the list is open even while the list is empty, unlike the commands checked above
        // it.
        QVERIFY(child<QAction>(*form, "actSaveFileList")->isEnabled());

        const QString a = file(QStringLiteral("one/a.avi"));
        QVERIFY(form->AddToList(a));
        // AddToList() refreshes the commands by itself and adds the file checked, which is what
        // opens actConvert. The command for the file information needs a selected row and stays
        // closed.
        QVERIFY(child<QAction>(*form, "actConvert")->isEnabled());
        QVERIFY(child<QAction>(*form, "actCheckAll")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actShowHideFileInfo")->isEnabled());
        child<FileListView>(*form, "lv")->selectRow(0);
        // Works out the command states again. The test calls it after changing the selection, so
        // the checks below do not depend on when the selection change itself is handled.
        form->InitControls();
        QVERIFY(child<QAction>(*form, "actExploreDirectory")->isEnabled());
        QVERIFY(child<QAction>(*form, "actShowHideFileInfo")->isEnabled());
        // With a row selected the text names the folder of that file, while without a selection it
        // was the bare "&Open directory".
        QCOMPARE(child<QAction>(*form, "actExploreDirectory")->text(),
                 QStringLiteral("&Open directory \"%1\"").arg(m_home->filePath(QStringLiteral("one"))));
        child<QAction>(*form, "actExploreDirectory")->trigger();
        // value(0) gives an empty address when nothing was opened, so the comparison fails cleanly
        // instead of reading past the end of the list.
        QCOMPARE(m_dialogs.opened.value(0), QUrl::fromLocalFile(m_home->filePath(QStringLiteral("one"))));

        // Unchecking through the model (as the check box does) refreshes at once.
        form->fileList().setData(form->fileList().index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole);
        // No file is checked now, so there is nothing to convert, but the list still has a row
        // whose mark can be inverted.
        QVERIFY(!child<QAction>(*form, "actConvert")->isEnabled());
        QVERIFY(child<QAction>(*form, "actInvertSelection")->isEnabled());
        // Inverting checks the single row again. Removing the checked files then empties the list.
        child<QAction>(*form, "actInvertSelection")->trigger();
        QVERIFY(child<QAction>(*form, "actConvert")->isEnabled());
        child<QAction>(*form, "actRemoveChecked")->trigger();
        QCOMPARE(form->fileList().count(), 0);
        QVERIFY(!child<QAction>(*form, "actCheckAll")->isEnabled());

        // An "&" in a folder's name is shown as it is, not taken for the menu's mnemonic.
        QVERIFY(form->AddToList(file(QStringLiteral("Tom & Jerry/b.avi"))));
        child<FileListView>(*form, "lv")->selectRow(0);
        form->InitControls();
        // The path is kept in its plain form for the tool tip. The menu text needs each "&"
        // doubled, so "Tom & Jerry" is expected there as "Tom && Jerry". The replacement works on
        // a copy because replace() changes the string it is called on.
        const QString folder = m_home->filePath(QStringLiteral("Tom & Jerry"));
        QCOMPARE(child<QAction>(*form, "actExploreDirectory")->text(),
                 QStringLiteral("&Open directory \"%1\"").arg(QString(folder).replace(QStringLiteral("&"), QStringLiteral("&&"))));
        QCOMPARE(child<QAction>(*form, "actExploreDirectory")->toolTip(), QStringLiteral("Open directory \"%1\"").arg(folder));
    }

    // Of three chosen files only b.mkv is listed: the ending .mp4v is refused just like .txt.
    void addFilesCommand()
    {
        auto form = makeForm();
        // Set after makeForm(), which would have cleared it. The fake dialog hands these paths to
        // the command as the user's choice.
        m_dialogs.filesToOpen = {file(QStringLiteral("x/b.mkv")), file(QStringLiteral("x/notes.txt")),
                                 file(QStringLiteral("x/c.mp4v"))};
        child<QAction>(*form, "actAddFiles")->trigger();
        QCOMPARE(form->fileList().count(), 1);
        QCOMPARE(form->fileList().row(0).FileName, QStringLiteral("b.mkv"));
        // The folder of the chosen files becomes the folder remembered for the next dialog.
        QCOMPARE(form->lastDir(), m_home->filePath(QStringLiteral("x")));
    }

    // Locks the window as a batch does, then causes the refreshes that normally reopen commands.
    // The lock must outlast both the drop and a direct InitControls(), until EnableAll() ends it.
    void lockSurvivesRefresh()
    {
        auto form = makeForm();
        form->AddToList(file(QStringLiteral("a.avi")));
        form->DisableAll();
        QVERIFY(form->isLocked());
        // The list takes files during a batch.
        QVERIFY(child<FileListView>(*form, "lv")->isEnabled());
        QVERIFY(!child<QWidget>(*form, "pnMid")->isEnabled());
        for (const char *column : {"pnLeft", "pnAudio", "pnRight"})
            QVERIFY2(!child<QWidget>(*form, column)->isEnabled(), column);
        // A drop during the batch still reaches the list and refreshes the window.
        form->WMDropFiles({QUrl::fromLocalFile(file(QStringLiteral("b.avi")))});
        QCOMPARE(form->fileList().count(), 2);
        // The list holds checked files, so a refresh that looked at the list alone would open
        // actConvert here. It must take the lock into account.
        form->InitControls();
        // Quitting, which asks first, and the list's own commands that apply: nothing is selected.
        const QStringList open{QStringLiteral("actExit"),         QStringLiteral("actAddFiles"),
                               QStringLiteral("actRemoveChecked"), QStringLiteral("actLoadFileList"),
                               QStringLiteral("actSaveFileList"),  QStringLiteral("actCheckAll"),
                               QStringLiteral("actInvertSelection")};
        // Compares in both directions: a command that is open without being named fails, and so
        // does a named one that is closed. The object name is printed to show which.
        for (QAction *a : form->Actions())
            QVERIFY2(a->isEnabled() == open.contains(a->objectName()), qPrintable(a->objectName()));
        // Triggering a disabled QAction does nothing, so Esc during the lock must not lead to the
        // question about quitting.
        child<QAction>(*form, "actEsc")->trigger();
        QCOMPARE(m_dialogs.questions, 0);
        // After the unlock the states come from the list again and are not simply switched on:
        // actExploreDirectory stays closed because no row is selected.
        form->EnableAll();
        QVERIFY(child<QAction>(*form, "actConvert")->isEnabled());
        QVERIFY(child<QAction>(*form, "actAddFiles")->isEnabled());
        QVERIFY(child<FileListView>(*form, "lv")->isEnabled());
        QVERIFY(!child<QAction>(*form, "actExploreDirectory")->isEnabled());
    }

    // A window just opened takes keys in the list: the arrows pick a file, F5 previews it.
    void keyboardStartsInTheList()
    {
        auto form = makeForm();
        form->AddToList(file(QStringLiteral("start/a.avi")));
        form->AddToList(file(QStringLiteral("start/b.avi")));
        form->show();
        // No widget has the keyboard focus until the window is active, so the checks of focus and
        // keys have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *list = child<FileListView>(*form, "lv");
        QCOMPARE(QApplication::focusWidget(), list);
        // The first arrow picks the first file, the next one the file below.
        QTest::keyClick(list, Qt::Key_Down);
        // The first Down selects row 0, not row 1: adding files and showing the window must not
        // have made a row current in a way that the arrow would step away from.
        QCOMPARE(list->selectedRowIndexes(), QList<int>{0});
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedRowIndexes(), QList<int>{1});
    }

    // The list keeps the focus while the window is locked for a batch (it stays open), and Esc
    // works at once in the still active window after the lock, without a click first.
    void escWorksRightAfterTheLock()
    {
        auto form = makeForm();
        form->AddToList(file(QStringLiteral("lock/a.avi")));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *list = child<FileListView>(*form, "lv");
        list->setFocus();
        QVERIFY(list->hasFocus());
        form->DisableAll();
        // Qt takes the focus away from a widget that is disabled. This would fail if DisableAll()
        // disabled the list, even for a moment.
        QVERIFY(list->hasFocus());
        form->EnableAll();
        QCOMPARE(QApplication::activeWindow(), form.get());
        QCOMPARE(QApplication::focusWidget(), list);
        // The key goes to the widget that has the focus, not straight to the window, so the test
        // covers the way a real key press takes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(m_dialogs.questions, 1);
    }

    // Esc works in stages: with the progress window open it hides that window without asking, and
    // once it is hidden it asks before closing the main window.
    void escRule()
    {
        auto form = makeForm();
        // The test owns this window. The form gets a plain pointer to it through ToolWindows.
        TFormProgress progress;
        ToolWindows tools;
        tools.progress = &progress;
        form->setToolWindows(tools);
        form->show();
        progress.show();
        form->actEscExecute();
        QVERIFY(!progress.isVisible());
        QCOMPARE(m_dialogs.questions, 0);
        // The answer "no" leaves the window open but still counts as a question asked.
        m_dialogs.answer = false;
        form->actEscExecute();
        QCOMPARE(m_dialogs.questions, 1);
        QVERIFY(form->isVisible());
        m_dialogs.answer = true;
        // Created before the Esc that closes the window, because a spy records only signals
        // emitted after its creation.
        QSignalSpy closed(form.get(), &TFormMain::closed);
        form->actEscExecute();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!form->isVisible());
        // Closing is the moment the settings are written; startWithoutSettingsFiles() checks that
        // the start leaves no such file.
        QVERIFY(QFile::exists(m_params.IniFile));
    }

    // Covers drops on the list and on the window itself. A drop may mix video files, a saved list
    // and a folder.
    void dropsOfFilesFolderAndList()
    {
        auto form = makeForm();
        const QString b = file(QStringLiteral("d/b.avi"));
        const QString a = file(QStringLiteral("d/A.avi"));
        const QString listed = file(QStringLiteral("e/c.mkv"));
        const QString lst = m_home->filePath(QStringLiteral("d/jobs.LST"));
        // The list names one video and one file that cannot be added, so the drop has to go on
        // past an entry it refuses. The ending .LST is in capitals, which must not keep it from
        // being read as a list.
        writeText(lst, listed.toUtf8() + "\n" + m_home->filePath(QStringLiteral("e/skip.txt")).toUtf8() + "\n");
        QDir().mkpath(m_home->filePath(QStringLiteral("d/clips")));

        // The drag and drop events keep a pointer to this object, so it has to live until both
        // have been sent.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(lst), QUrl::fromLocalFile(b), QUrl::fromLocalFile(a),
                      QUrl::fromLocalFile(m_home->filePath(QStringLiteral("d/clips")))});
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Item views receive mouse and drop events through their viewport, so the events are sent
        // there and not to the view itself.
        QCoreApplication::sendEvent(child<FileListView>(*form, "lv")->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(child<FileListView>(*form, "lv")->viewport(), &drop);
        QVERIFY(drop.isAccepted());

        FileListModel &m = form->fileList();
        QCOMPARE(m.count(), 3);
        // The drop named the list first and b.avi before A.avi, yet the rows are A.avi, b.avi and
        // then c.mkv from the list. The order of the addresses in the drop does not decide the
        // order of the rows. The empty folder adds no row.
        QCOMPARE(m.row(0).FileName, QStringLiteral("A.avi"));
        QCOMPARE(m.row(1).FileName, QStringLiteral("b.avi"));
        QCOMPARE(m.row(2).FileName, QStringLiteral("c.mkv"));
        QCOMPARE(m.number(2), QStringLiteral("3"));
        QVERIFY(child<QAction>(*form, "actConvert")->isEnabled());

        // Dropped on the window itself, an unreadable list is reported and stops the drop.
        QMimeData bad;
        // z.avi exists and could be added, but the unreadable list next to it ends the whole drop.
        // The count therefore stays at 3, and one error is shown.
        bad.setUrls({QUrl::fromLocalFile(m_home->filePath(QStringLiteral("missing.lst"))),
                     QUrl::fromLocalFile(file(QStringLiteral("z.avi")))});
        QDragEnterEvent enter2(QPoint(5, 5), Qt::CopyAction, &bad, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter2);
        QVERIFY(enter2.isAccepted());
        QDropEvent drop2(QPointF(5, 5), Qt::CopyAction, &bad, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop2);
        QCOMPARE(m_dialogs.errors.size(), 1);
        QVERIFY(m_dialogs.errors.first().startsWith(QStringLiteral("Cannot open file")));
        QCOMPARE(m.count(), 3);
    }

    // Lines are taken from the list's folder; blank lines are passed over; files that cannot be
    // converted are named in one warning after the load, and the others are added.
    void listLoadSkipsWithOneWarning()
    {
        auto form = makeForm();
        const QString a = file(QStringLiteral("lists/a.avi"));
        const QString b = file(QStringLiteral("lists/sub/b.mkv"));
        file(QStringLiteral("lists/notes.txt"));
        const QString missing = m_home->filePath(QStringLiteral("elsewhere/missing.avi"));
        const QString lst = m_home->filePath(QStringLiteral("lists/jobs.lst"));
        // Mixes relative names, an absolute path, an empty line and a line of two spaces.
        // "sub/b.mkv" must be found under lists/, where the list lies, and not under the program's
        // working folder.
        writeText(lst, "a.avi\r\n\r\n  \r\nsub/b.mkv\r\n" + missing.toUtf8() + "\r\nnotes.txt\r\n\r\n");
        m_dialogs.filesToOpen = {lst};
        child<QAction>(*form, "actLoadFileList")->trigger();

        QCOMPARE(form->fileList().count(), 2);
        QCOMPARE(form->fileList().fullPath(0), a);
        QCOMPARE(form->fileList().fullPath(1), b);
        QVERIFY(m_dialogs.errors.isEmpty());
        // Both refusals stand in one message, in the order of the list, each with its own reason.
        // Nothing goes to errors, because the list itself could be read.
        QCOMPARE(m_dialogs.warnings,
                 QStringList{QStringLiteral("These files were not added to the list:\nno such file: %1\n"
                                            "not a supported video file: %2")
                                 .arg(missing, m_home->filePath(QStringLiteral("lists/notes.txt")))});
    }

    // Reading /dev/zero to its end would not finish, so the kind of file has to be checked before
    // the content is read. The refusal is an error and adds no rows.
    void listThatIsNoFile()
    {
        auto form = makeForm();
        m_dialogs.filesToOpen = {QStringLiteral("/dev/zero")};
        child<QAction>(*form, "actLoadFileList")->trigger();
        QCOMPARE(m_dialogs.errors,
                 QStringList{QStringLiteral("Cannot read file list \"/dev/zero\": it is not a regular file.")});
        QCOMPARE(form->fileList().count(), 0);
    }

    // A dropped file whose name is not UTF-8 cannot be opened; it is named with its bytes written out.
    void dropOfNameNotUtf8()
    {
        auto form = makeForm();
        const QString good = file(QStringLiteral("drop/good.avi"));
        // The byte E9 announces a longer UTF-8 sequence, but a dot follows it, so the name is not
        // valid UTF-8. The dot also ends the \x escape, as it is not a hexadecimal digit.
        const QByteArray raw = QFile::encodeName(m_home->filePath(QStringLiteral("drop"))) + "/caf\xE9.avi";
        // Created with the system call because QFile takes its name as a QString, which cannot
        // carry this byte unchanged. The file must exist, so that the refusal is about its name
        // and not about a missing file.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The address is built from the raw bytes, with "/" left as it is and E9 becoming %E9.
        // fromLocalFile() would need a QString, where the byte is already lost. The valid file is
        // dropped second to show that it is still added.
        form->WMDropFiles({QUrl::fromEncoded("file://" + raw.toPercentEncoding("/")), QUrl::fromLocalFile(good)});
        QCOMPARE(form->fileList().count(), 1);
        QCOMPARE(form->fileList().fullPath(0), good);
        // The message writes the byte as the four characters \xE9, so the user can tell which file
        // is meant.
        QCOMPARE(m_dialogs.warnings,
                 QStringList{QStringLiteral("These files were not added to the list:\n"
                                            "file name is not valid UTF-8: %1/caf\\xE9.avi")
                                 .arg(m_home->filePath(QStringLiteral("drop")))});
    }

    void longRefusalListIsShortened()
    {
        auto form = makeForm();
        QStringList paths;
        for (int i = 1; i <= 23; ++i)
            paths << m_home->filePath(QStringLiteral("none/%1.avi").arg(i));
        form->addFiles(paths);
        QCOMPARE(m_dialogs.warnings.size(), 1);
        const QStringList lines = m_dialogs.warnings.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines.at(20), QStringLiteral("no such file: %1").arg(paths.at(19)));
        QCOMPARE(lines.last(), QStringLiteral("... and 3 more"));
    }

    // The settings are the text of a settings file; the empty row stands for no file and so for
    // the default language. Both languages are measured because their texts differ in length.
    void firstStartFitsLaptopScreen_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("English") << QByteArray();
        QTest::newRow("Polish") << QByteArray("[MAIN]\r\nLanguage=PL\r\n");
    }
    void firstStartFitsLaptopScreen()
    {
        QFETCH(QByteArray, settings);
        if (!settings.isEmpty())
            writeText(m_params.IniFile, settings);
        auto form = makeForm({file(QStringLiteral("a.avi"))});
        // A 1366 x 768 screen less a panel.
        const QRect available(0, 0, 1366, 740);
        // The available area is passed in, so the result does not depend on the screen of the
        // machine that runs the test.
        form->setFirstStartGeometry(available);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // geometry() leaves out the window frame, so this checks the content area of the window.
        QVERIFY(available.contains(form->geometry()));

        SettingsPanels *panels = child<SettingsPanels>(*form, "pnBottom");
        QVERIFY(!child<QScrollArea>(*panels, "scrollRight")->horizontalScrollBar()->isVisible());
        QVERIFY(!child<QScrollArea>(*panels, "scrollRight")->verticalScrollBar()->isVisible());
        const QRect visible = panels->rect();
        const QList<QWidget *> widgets = panels->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            // isVisibleTo() leaves out widgets that are hidden on purpose. The casts keep the
            // kinds of widgets that show text or take input, so containers and scroll bars are not
            // measured.
            if (!w->isVisibleTo(panels) || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                                              || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                                              || qobject_cast<QLineEdit *>(w) || qobject_cast<QGroupBox *>(w)))
                continue;
            // The line edit inside a spin box or an editable combo box is laid out by its owner,
            // which is measured itself. It is skipped here and in the next test.
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue;
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
                continue;
            // Gives the widget's place in the panel's coordinates, however deeply it is nested, so
            // it can be compared with the panel's own rectangle.
            const QRect place(w->mapTo(panels, QPoint(0, 0)), w->size());
            QVERIFY2(visible.contains(place), qPrintable(w->objectName()));
            // A widget with a maximum size cannot reach a larger hint, so the hint is cut to that
            // maximum before the comparison.
            const QSize wanted = w->sizeHint().boundedTo(w->maximumSize());
            QVERIFY2(w->width() >= wanted.width() && w->height() >= wanted.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 < %4x%5")
                                    .arg(w->objectName())
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(wanted.width())
                                    .arg(wanted.height())));
        }
        // The header texts are shown whole.
        for (const char *name : {"lblOutputFormat", "lblAudioSettings", "lblAdvancedSettings"}) {
            const QLabel *header = child<QLabel>(*panels, name);
            QVERIFY(header->width() >= header->sizeHint().width());
        }
    }

    void listColumnsFitWindowAndTexts()
    {
        auto form = makeForm({file(QStringLiteral("a.avi"))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        FileListView *lv = child<FileListView>(*form, "lv");
        // logicalIndex() turns the last position on screen into the column shown there, so the
        // edge is right even when columns have been moved. For a column that starts at 700 and is
        // 100 wide the result is 800.
        const auto rightEdge = [lv] {
            const int last = lv->horizontalHeader()->logicalIndex(FileListModel::ColumnCount - 1);
            return lv->columnViewportPosition(last) + lv->columnWidth(last);
        };
        // The folder takes the room a wider window gives: no empty space right of the columns. The
        // narrowest window has room for the columns of names and sizes; the content's columns need a
        // wider one (or are hidden from the header's menu).
        for (const int width : {form->minimumWidth(), 1600}) {
            // Treats the columns from ColThumbnail to ColAudioTracks as one unbroken range. They
            // are hidden at the minimum width and shown at 1600.
            for (int column = FileListModel::ColThumbnail; column <= FileListModel::ColAudioTracks; ++column)
                lv->setColumnShown(column, width > form->minimumWidth());
            form->resize(width, form->height());
            // Lets the layout and the resize events run, which is when the columns get their new
            // widths. Measuring earlier would read the old ones.
            QCoreApplication::processEvents();
            QVERIFY2(rightEdge() <= lv->viewport()->width(),
                     qPrintable(QStringLiteral("the last columns scroll away: %1 > %2")
                                    .arg(rightEdge())
                                    .arg(lv->viewport()->width())));
            // Together with the check above, the right edge must meet the edge of the viewport,
            // with one pixel to spare on the left.
            QVERIFY(rightEdge() >= lv->viewport()->width() - 1);
        }
        // Every status and size text fits, in both languages.
        const QFontMetrics metrics(lv->font());
        QStringList statuses;
        for (const Language language : {Language::English, Language::Polish})
            statuses << FileListModel::readyText(language) << BatchDriver::rowStatusTexts(language);
        // Makes sure that the Polish texts were really found. Otherwise the loop could measure the
        // English ones twice and pass.
        QVERIFY(statuses.contains(QStringLiteral("Konwertowanie")));
        for (const QString &status : std::as_const(statuses))
            QVERIFY2(lv->columnWidth(FileListModel::ColStatus) > metrics.horizontalAdvance(status), qPrintable(status));
        // A size text of full length: four digits before the point, two after it, and the unit.
        QVERIFY(lv->columnWidth(FileListModel::ColSize) > metrics.horizontalAdvance(QStringLiteral("1023.99 MB")));
    }

    // The same two languages as in firstStartFitsLaptopScreen_data(), this time for the smallest
    // window.
    void nothingCutAtMinimumSize_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("English") << QByteArray();
        QTest::newRow("Polish") << QByteArray("[MAIN]\r\nLanguage=PL\r\n");
    }
    // The smallest window still shows every setting, with the bottom panel shown or hidden; the
    // settings that the screen has no room for are scrolled to, up and down, never sideways.
    void nothingCutAtMinimumSize()
    {
        QFETCH(QByteArray, settings);
        if (!settings.isEmpty())
            writeText(m_params.IniFile, settings);
        auto form = makeForm({file(QStringLiteral("a.avi"))});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // At its narrowest the panel puts its advanced column below the other two and needs more height.
        form->resize(form->minimumSize());
        QCoreApplication::processEvents();
        // Read again after the first resize, because the new arrangement of the panel can raise
        // the minimum. The second resize then gives the window the size that all further checks
        // use.
        const QSize withPanel = form->minimumSize();
        form->resize(withPanel);
        QCoreApplication::processEvents();
        for (const char *name : {"gbOutputFormat", "gbAviVideoOptions", "gbSizeLimit", "gbAudioOptions", "gbParams",
                                 "scrollRight", "lv"}) {
            const QWidget *part = child<QWidget>(*form, name);
            // The place in the window's coordinates. The text built from it is the message of the
            // checks below, as a bare failure would not tell which part was cut, or by how much.
            const QRect placed(part->mapTo(form.get(), QPoint(0, 0)), part->size());
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                      .arg(QLatin1String(name))
                                      .arg(placed.x())
                                      .arg(placed.y())
                                      .arg(placed.width())
                                      .arg(placed.height())
                                      .arg(form->width())
                                      .arg(form->height());
            const auto *scroller = child<QScrollArea>(*form, "scrollBottom");
            // A part inside the scroll area may lie below the visible portion, so only its sides
            // are checked. QRect::right() is left + width - 1, which is why it must be less than
            // the window's width. Parts outside the scroll area must lie in the window completely.
            if (scroller->widget()->isAncestorOf(part)) {
                QVERIFY(!scroller->horizontalScrollBar()->isVisible());
                QVERIFY2(placed.left() >= 0 && placed.right() < form->width(), qPrintable(where));
            } else {
                QVERIFY2(form->rect().contains(placed), qPrintable(where));
            }
            // Being inside the window is not enough: a layout could have squeezed the part below
            // the size its content needs.
            QVERIFY2(part->height() >= part->minimumSizeHint().height(), qPrintable(where));
            QVERIFY2(part->width() >= part->minimumSizeHint().width(), qPrintable(where));
        }

        // Hiding the panel must lower the minimum height, and showing it again must bring back
        // exactly the former minimum, not a larger one that builds up with each switch.
        child<QAction>(*form, "actShowHideBottomPanel")->trigger();
        QCoreApplication::processEvents();
        QVERIFY(form->minimumHeight() < withPanel.height());
        child<QAction>(*form, "actShowHideBottomPanel")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(form->minimumSize(), withPanel);
    }

    void menusHaveMnemonics_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("English") << QByteArray();
        QTest::newRow("Polish") << QByteArray("[MAIN]\r\nLanguage=PL\r\n");
    }
    // Every menu title and every item of the menus and the popups has an Alt+letter of its own.
    void menusHaveMnemonics()
    {
        QFETCH(QByteArray, settings);
        if (!settings.isEmpty())
            writeText(m_params.IniFile, settings);
        auto form = makeForm();
        // Checks one menu as a group of its own, so the same letter may return in another menu. A
        // failed QVERIFY2 leaves the lambda and not the test, so the other menus are still
        // checked. Separators have no text and are passed over.
        const auto checkMnemonics = [](const QString &where, const QList<QAction *> &actions) {
            QSet<QChar> letters;
            for (const QAction *action : actions) {
                if (action->isSeparator())
                    continue;
                const QString text = action->text();
                const QChar letter = mnemonic(text);
                // Two separate checks, for a text without a mnemonic and for a letter already
                // taken. Both print the menu and the text.
                QVERIFY2(!letter.isNull(), qPrintable(where + QStringLiteral(": ") + text));
                QVERIFY2(!letters.contains(letter), qPrintable(where + QStringLiteral(": ") + text));
                letters.insert(letter);
            }
        };
        const QList<QAction *> menus = form->menuBar()->actions();
        // A fixed count, so a menu that is missing is noticed instead of being left out of the
        // loop. It has to be raised when a menu is added.
        QCOMPARE(menus.size(), 6);
        checkMnemonics(QStringLiteral("menu bar"), menus);
        for (const QAction *menu : menus)
            checkMnemonics(menu->text(), menu->menu()->actions());
        // The popups are not part of the menu bar, so they are looked up by name.
        for (const char *popup : {"popLv", "popTi"})
            checkMnemonics(QString::fromLatin1(popup), child<QMenu>(*form, popup)->actions());
    }

    // Checks keys with a real focus, because the same key means different things in the list and
    // in a text field. The steps share one window: the selection made for the Space key is the one
    // that Delete removes later.
    void desktopKeys()
    {
        auto form = makeForm();
        for (const char *n : {"k/1.avi", "k/2.avi", "k/3.avi", "k/4.avi"})
            form->AddToList(file(QString::fromLatin1(n)));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(child<QAction>(*form, "actExit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

        // Space toggles the check mark of every selected row.
        form->fileList().setChecked(2, false);
        child<FileListView>(*form, "lv")->setFocus();
        child<FileListView>(*form, "lv")->selectionModel()->select(
            QItemSelection(form->fileList().index(1, 0), form->fileList().index(2, FileListModel::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(child<FileListView>(*form, "lv"), Qt::Key_Space);
        // Before the key, rows 0, 1 and 3 were checked, and rows 1 and 2 were selected. Each
        // selected row flips its own mark, so 1 loses it and 2 gets it, leaving 0, 2 and 3. Giving
        // both rows one common state would show a different list.
        QCOMPARE(form->fileList().checkedRows(), (QList<int>{0, 2, 3}));

        // Delete in a text field edits the text; in the list it removes the selected rows.
        child<QLineEdit>(*form, "edOutDir")->setEnabled(true);
        child<QLineEdit>(*form, "edOutDir")->setFocus();
        child<QLineEdit>(*form, "edOutDir")->setText(QStringLiteral("/abc"));
        child<QLineEdit>(*form, "edOutDir")->setCursorPosition(0);
        // With the cursor at position 0, Delete takes the "/" from "/abc". The list must keep its
        // four rows although two of them are still selected.
        QTest::keyClick(child<QLineEdit>(*form, "edOutDir"), Qt::Key_Delete);
        QCOMPARE(child<QLineEdit>(*form, "edOutDir")->text(), QStringLiteral("abc"));
        QCOMPARE(form->fileList().count(), 4);
        child<FileListView>(*form, "lv")->setFocus();
        QTest::keyClick(child<FileListView>(*form, "lv"), Qt::Key_Delete);
        // Rows 1 and 2 go, which leaves 1.avi and 4.avi. The number shown for 4.avi changes from 4
        // to 2, as numbers follow the position.
        QCOMPARE(form->fileList().count(), 2);
        QCOMPARE(form->fileList().row(1).FileName, QStringLiteral("4.avi"));
        QCOMPARE(form->fileList().number(1), QStringLiteral("2"));

        // Tab leaves the list.
        child<FileListView>(*form, "lv")->setFocus();
        QTest::keyClick(child<FileListView>(*form, "lv"), Qt::Key_Tab);
        QVERIFY(!child<FileListView>(*form, "lv")->hasFocus());

        // Ctrl+E converts from a text field too.
        QSignalSpy convert(child<QAction>(*form, "actConvert"), &QAction::triggered);
        SettingsPanels *panels = child<SettingsPanels>(*form, "pnBottom");
        // Three kinds of fields: a plain line edit, the text part of an editable combo box, and a
        // spin box.
        for (QWidget *field : QList<QWidget *>{child<QLineEdit>(*form, "edOutDir"),
                                               child<QComboBox>(*panels, "cbAviVideoBitrate")->lineEdit(),
                                               child<QSpinBox>(*panels, "edTimeLimitDH")}) {
            // A disabled widget cannot take the focus, so each field is enabled first, whatever
            // the current choices say.
            field->setEnabled(true);
            field->setFocus();
            // The field becomes the filter's parent and deletes it. A filter installed last is
            // asked first, so it claims the key ahead of other filters on the field.
            field->installEventFilter(new FieldClaimingCtrlE(field));
            QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        }
        // One trigger for each of the three fields: the command has to run even though the field
        // claims the key for itself.
        QCOMPARE(convert.count(), 3);
    }

    void escClosesToolWindows()
    {
        auto form = makeForm();
        ToolWindows tools;
        // The main window is the parent of these tool windows and deletes them. ToolWindows only
        // passes their addresses on.
        tools.progress = new TFormProgress(form.get());
        tools.errors = new TFormErrors(form.get());
        tools.fileInfo = new TFormFileInfo(form.get());
        tools.cmdLine = new TFormCmdLine(form.get());
        form->setToolWindows(tools);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Each tool window is made active and must close on its own Esc. The casts give the list
        // one common pointer type.
        for (QWidget *tool : {static_cast<QWidget *>(tools.errors), static_cast<QWidget *>(tools.fileInfo),
                              static_cast<QWidget *>(tools.cmdLine)}) {
            tool->show();
            // As a click on it does; the test platform does not activate tool windows by itself.
            QApplication::setActiveWindow(tool);
            QCOMPARE(QApplication::activeWindow(), tool);
            QTest::keyClick(tool, Qt::Key_Escape);
            QVERIFY2(!tool->isVisible(), tool->metaObject()->className());
        }
        // Closing a tool window must not reach the main window's Esc, which would have asked about
        // quitting.
        QCOMPARE(m_dialogs.questions, 0);
        // The main window's own Esc still asks.
        QApplication::setActiveWindow(form.get());
        child<FileListView>(*form, "lv")->setFocus();
        QTest::keyClick(child<FileListView>(*form, "lv"), Qt::Key_Escape);
        QCOMPARE(m_dialogs.questions, 1);
    }

    // Uses the real QtDialogs instead of the fake one, because the width of an actual message box
    // is measured.
    void messageBoxShowsWholeTitle()
    {
        // The display name belongs to the whole program, so the old one is kept and put back for
        // the tests that follow.
        const QString program = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvex " QUORVEX_PROJECT_VERSION));
        QtDialogs dialogs;
        int width = 0;
        int wanted = -1;
        QString shown;
        // warning() does not return until its box is closed. The timer is therefore started before
        // it and fires inside the box's own event loop, where the box can be found, measured and
        // closed. The captured locals are still alive then, as this function is waiting in
        // warning().
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A failure here returns from the lambda only. The text in shown would then stay
            // empty, and the last comparison of the test would fail as well.
            QVERIFY(box);
            width = box->width();
            wanted = Dialogs::titleWidth(box->windowTitle(), box->style());
            shown = Dialogs::shownTitle(box->windowTitle());
            // Ends the event loop of the box, which lets warning() return.
            box->done(0);
        });
        dialogs.warning(nullptr, QStringLiteral("Short."));
        // Put back before the checks, because a failed check leaves the function at once.
        QGuiApplication::setApplicationDisplayName(program);
        QVERIFY2(width >= wanted, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(wanted)));
        // The desktop adds the program's name to a title that lacks it; the box's title is that name.
        QCOMPARE(shown, QStringLiteral("Quorvex " QUORVEX_PROJECT_VERSION));
    }

    // The name is appended after a dash unless the title already ends with it. An empty title
    // becomes the bare name, without a dash in front.
    void titleAsTheDesktopShowsIt_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tool window") << "Errors" << "Errors \u2014 Quorvex 1.1";
        QTest::newRow("the name itself") << "Quorvex 1.1" << "Quorvex 1.1";
        QTest::newRow("ends with the name") << "Converting \u2014 Quorvex 1.1" << "Converting \u2014 Quorvex 1.1";
        QTest::newRow("no title") << "" << "Quorvex 1.1";
    }
    void titleAsTheDesktopShowsIt()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const QString program = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvex 1.1"));
        // Both results are taken while the test's name is set. The comparisons follow after the
        // old name is back, so a failure cannot leave the wrong name behind.
        const QString result = Dialogs::shownTitle(title);
        const QString box = Dialogs::boxTitle();
        QGuiApplication::setApplicationDisplayName(program);
        QCOMPARE(result, shown);
        QCOMPARE(box, QStringLiteral("Quorvex 1.1"));
    }

    // The panel scrolls: a wheel turned over a field on the way changes nothing, unless the
    // field was chosen first.
    void wheelChangesOnlyAChosenField()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        SettingsPanels *panels = child<SettingsPanels>(*form, "pnBottom");
        auto *spin = child<QSpinBox>(*panels, "edThumbFramePos");
        auto *volume = child<QSlider>(*panels, "tbAudioVolume");
        // Enabled by hand, so that an unchanged value below is due to the missing focus and not to
        // a disabled field.
        spin->setEnabled(true);
        // Sends one notch of the wheel, turned down: 120 units of an eighth of a degree. The event
        // goes straight to the field, so the mouse pointer does not have to be there.
        const auto turn = [](QWidget *field) {
            QWheelEvent wheel(QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &wheel);
        };
        // Puts the focus on another field of the same panel, so neither of the two fields under
        // test has been chosen.
        child<QComboBox>(*panels, "cbOutFormat")->setFocus();
        const int spinBefore = spin->value();
        const int volumeBefore = volume->value();
        turn(spin);
        turn(volume);
        QCOMPARE(spin->value(), spinBefore);
        QCOMPARE(volume->value(), volumeBefore);

        spin->setFocus();
        turn(spin);
        // A turn down lowers the value, so this needs a starting value above the field's minimum.
        QVERIFY(spin->value() != spinBefore);
    }

    // Tab walks the bottom panel's fields in reading order: the left column, the audio column,
    // then the advanced groups row by row. It leaves the parameters box, where Ctrl+Tab types a tab.
    void tabWalksTheBottomPanel()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        SettingsPanels *panels = child<SettingsPanels>(*form, "pnBottom");
        // The expected tab order by object name. A field added to the panel has to be entered here
        // at its place, or the walk will not match if its name is listed wrongly or its place is
        // different.
        const QStringList order = {
            "cbOutFormat", "cbAviVideoBitrate", "cbAviVideoFPS", "chSizeLimit", "edSizeLimit", "cbSizeLimitUnit",
            "chSizeLimitWholeVideo", "cbAudioBitrate", "cbAudioSampling", "tbAudioVolume", "chAudioDontCopy", "cbAudioTrack", "SpeedButton2",
            "meParams", "cbResolution", "edResWidth", "edResHeight", "chFitPSPScreen", "chThumb", "cbThumbFormat",
            "chThumbOriginalSize", "edThumbFramePos", "edThumbWidth", "edThumbHeight", "edCropTop", "edCropBottom",
            "edCropLeft", "edCropRight", "chTimeLimitDuration", "edTimeLimitDH", "edTimeLimitDM", "edTimeLimitDS",
            "chTimeLimitStart", "edTimeLimitSH", "edTimeLimitSM", "edTimeLimitSS"};
        // Every field enabled, as the right choices make them.
        for (QWidget *w : panels->findChildren<QWidget *>())
            w->setEnabled(true);
        // The field that has the focus, or the one whose part (a combo box's text) has it.
        const auto focused = [&] {
            // Climbs from the focused widget towards the window until it meets a name from the
            // list. A combo box whose inner text field has the focus is so reported under its own
            // name.
            for (QWidget *w = QApplication::focusWidget(); w && w != form.get(); w = w->parentWidget()) {
                if (order.contains(w->objectName()))
                    return w->objectName();
            }
            // An empty name means that the focus is on none of the listed fields. The walk below
            // takes this as its end.
            return QString();
        };
        child<QComboBox>(*panels, "cbOutFormat")->setFocus(Qt::TabFocusReason);
        QStringList walked{focused()};
        // Twice the number of fields is the limit, so a tab chain that runs in a circle inside the
        // panel ends the loop and fails the comparison instead of hanging.
        for (int i = 0; i < 2 * order.size() && !focused().isEmpty(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focused();
        }
        // The last entry is the empty name that ended the walk. It is removed, so that the rest
        // can be compared with the expected order.
        QCOMPARE(walked.takeLast(), QString()); // past the last field the focus leaves the panel
        QCOMPARE(walked, order);
        // Tab passed through this box on the way and must not have typed anything into it.
        QCOMPARE(child<QPlainTextEdit>(*panels, "meParams")->toPlainText(), QString());

        auto *params = child<QPlainTextEdit>(*panels, "meParams");
        params->setFocus();
        QTest::keyClicks(params, QStringLiteral("-a"));
        QTest::keyClick(params, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClicks(params, QStringLiteral("b"));
        QCOMPARE(params->toPlainText(), QStringLiteral("-a\tb"));
        QVERIFY(params->hasFocus());
        // Shift+Tab leaves the box backwards, to the field that stands before meParams in the
        // order.
        QTest::keyClick(params, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), QStringLiteral("SpeedButton2"));
    }

    // Tab walks the window's fields only; the toolbar has a key of its own, and a button that
    // has the keyboard shows it.
    void toolbarOutOfTheTabChain()
    {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *bar = child<QToolBar>(*form, "tbMain");
        auto *list = child<FileListView>(*form, "lv");
        // Gives the list a row, so that it has a cell which can be made current and can show the
        // focus.
        QVERIFY(form->AddToList(file(QStringLiteral("a.avi"))));
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(form->fileList().index(0, 1));
        QStringList walked;
        // Walks once round the window until the list has the focus again. The limit of 200 ends a
        // chain that does not come back, and the check after the loop then reports it.
        for (int i = 0; i < 200; ++i) {
            QWidget *before = QApplication::focusWidget();
            // A picture of the widget while it has the focus. It is compared with one taken after
            // Tab has moved on, and equal pictures would mean that the user cannot see where the
            // keyboard is.
            const QImage focused = before->grab().toImage();
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            walked << focus->objectName();
            QVERIFY2(!bar->isAncestorOf(focus), qPrintable(walked.join(QLatin1Char(' '))));
            QVERIFY2(focus->isVisible(), qPrintable(walked.join(QLatin1Char(' '))));
            // The stop just left looked different while it had the keyboard.
            QVERIFY2(before->grab().toImage() != focused, qPrintable(walked.join(QLatin1Char(' '))));
            if (focus == list)
                break;
        }
        QCOMPARE(QApplication::focusWidget(), list);

        auto *add = child<QToolButton>(*bar, "btnAdd");
        // The look of the button without the focus, which serves twice below: it must differ once
        // the button has the focus and be the same again after the focus has left.
        const QImage unfocused = add->grab().toImage();
        QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_F10));
        QCOMPARE(QApplication::focusWidget(), add);
        QVERIFY(add->grab().toImage() != unfocused);
        // Right and Left move within the toolbar. The next button is not named, so the order of
        // the buttons may change.
        QTest::keyClick(add, Qt::Key_Right);
        QVERIFY(QApplication::focusWidget() != add);
        QVERIFY(bar->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(add->grab().toImage(), unfocused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), add);
        QSignalSpy adds(child<QAction>(*form, "actAddFiles"), &QAction::triggered);
        // Return runs the button's command and leaves the focus where it was, so several commands
        // can follow without going back to the toolbar. The fake dialog has no files prepared, as
        // makeForm() cleared them.
        QTest::keyClick(add, Qt::Key_Return);
        QCOMPARE(adds.count(), 1);
        QCOMPARE(QApplication::focusWidget(), add);
        QTest::keyClick(add, Qt::Key_Escape);
        // Esc leaves the toolbar for the list, which had the focus before Ctrl+F10, and does not
        // ask about quitting from here.
        QCOMPARE(QApplication::focusWidget(), list);
    }

    // The rows name the letter and the field it must reach. A letter belongs to one language: N
    // leads to cbResolution in the English window and to cbAfterConversion in the Polish one.
    void altLettersReachTheirFields_data()
    {
        QTest::addColumn<bool>("polish");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("if output exists") << false << int(Qt::Key_X) << "cbOutputExists";
        QTest::newRow("profile") << false << int(Qt::Key_R) << "cbProfile";
        QTest::newRow("output format group") << false << int(Qt::Key_U) << "cbOutFormat";
        QTest::newRow("video bitrate") << false << int(Qt::Key_I) << "cbAviVideoBitrate";
        QTest::newRow("volume") << false << int(Qt::Key_O) << "tbAudioVolume";
        QTest::newRow("parameters, not the INFO button") << false << int(Qt::Key_A) << "meParams";
        QTest::newRow("time limits group") << false << int(Qt::Key_T) << "chTimeLimitDuration";
        QTest::newRow("cropping group") << false << int(Qt::Key_G) << "edCropTop";
        QTest::newRow("resolution group") << false << int(Qt::Key_N) << "cbResolution";
        QTest::newRow("Polish: after conversion") << true << int(Qt::Key_N) << "cbAfterConversion";
        QTest::newRow("Polish: parameters") << true << int(Qt::Key_D) << "meParams";
        QTest::newRow("Polish: thumbnails group") << true << int(Qt::Key_M) << "chThumb";
    }
    // Alt with a label's letter goes to its field, with a group's letter to the group's first field.
    void altLettersReachTheirFields()
    {
        QFETCH(bool, polish);
        QFETCH(int, key);
        QFETCH(QString, field);
        if (polish)
            writeText(m_params.IniFile, "[MAIN]\r\nLanguage=PL\r\n");
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Starts away from the fields, so a letter that does nothing leaves the focus in the list
        // and the comparison fails.
        child<FileListView>(*form, "lv")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QString focused;
        // The focus may sit on a part of the field, such as the text of a combo box, so the
        // parents are searched too. Without a match the result stays empty and differs from the
        // expected name.
        for (QWidget *w = QApplication::focusWidget(); w && focused.isEmpty(); w = w->parentWidget()) {
            if (w->objectName() == field)
                focused = field;
        }
        // Done before the comparison, which returns when it fails. m_translators lives on, so the
        // next test would otherwise start with Polish texts.
        if (polish)
            m_translators.apply(Language::English);
        QCOMPARE(focused, field);
    }

    // Most Polish texts are taken from the translations by context and source text, so rewording a
    // translation does not break the test. The size is written out in full.
    void rowTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("polish");
        QTest::newRow("ready") << "Ready" << Translators::text(Language::Polish, "FileListModel", "Ready");
        QTest::newRow("done") << "Done" << Translators::text(Language::Polish, "BatchDriver", "Done");
        QTest::newRow("renamed") << "OK - Renamed" << Translators::text(Language::Polish, "BatchDriver", "OK - Renamed");
        QTest::newRow("aborted") << "Aborted" << Translators::text(Language::Polish, "BatchDriver", "Aborted");
        QTest::newRow("error with code")
            << "Error (255)" << Translators::text(Language::Polish, "BatchDriver", "Error") + QStringLiteral(" (255)");
        // arg() fills in the place %1 and leaves the single percent sign alone, so 45 gives the
        // Polish word followed by "45 %".
        QTest::newRow("percent") << "Converting 45 %"
                                 << Translators::text(Language::Polish, "BatchDriver", "Converting %1 %").arg(45);
        QTest::newRow("a size in bytes") << "10 bytes" << QStringLiteral("10 bajtów");
    }
    // A live language switch words the statuses and the sizes of the rows again, both ways.
    void rowTextsFollowTheLanguage()
    {
        QFETCH(QString, english);
        QFETCH(QString, polish);
        // Equal texts would let the checks below pass without any switch, for instance when a
        // translation is missing.
        QVERIFY(english != polish);
        auto form = makeForm();
        form->AddToList(file(QStringLiteral("rows/a.avi"), 10));
        // The ending tells the one row about sizes from the rows about statuses. The size text
        // comes from the file of 10 bytes, so no status has to be set for it.
        const bool size = english.endsWith(QLatin1String("bytes"));
        if (!size)
            form->fileList().setStatus(0, english);
        // Reads the row anew at each call, because the texts are replaced when the language
        // changes.
        const auto shown = [&] {
            const TLiRec &row = form->fileList().row(0);
            return size ? row.SizeText : row.Status;
        };
        QCOMPARE(shown(), english);
        // Set before apply(), so that code which reacts to the switch already finds the new
        // language in m_params.
        m_params.language = Language::Polish;
        m_translators.apply(Language::Polish);
        // Lets the queued events of the language change reach the window before the texts are
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(shown(), polish);
        // The way back shows that a status can be recognised in its Polish wording too, including
        // the number in "Error (255)". It also leaves m_translators in English.
        m_params.language = Language::English;
        m_translators.apply(Language::English);
        QCoreApplication::processEvents();
        QCOMPARE(shown(), english);
    }

    void unopenableAddressIsReported()
    {
        auto form = makeForm();
        m_dialogs.openSucceeds = false;
        child<QAction>(*form, "actGoToHomePage")->trigger();
        // Triggering a disabled action does nothing, and a new window does not use the fixed
        // output folder, so the action is enabled by hand.
        child<QAction>(*form, "actExploreOutDir")->setEnabled(true);
        child<QAction>(*form, "actExploreOutDir")->trigger();
        // The fake records the address even when it reports a failure. Both attempts are counted,
        // each with one warning.
        QCOMPARE(m_dialogs.opened.size(), 2);
        QCOMPARE(m_dialogs.warnings.size(), 2);
        QVERIFY(m_dialogs.warnings.at(0).startsWith(QStringLiteral("Could not open http")));
        m_dialogs.openSucceeds = true;
        child<QAction>(*form, "actGoToHomePage")->trigger();
        // Still 2: the attempt that succeeded adds no warning.
        QCOMPARE(m_dialogs.warnings.size(), 2);
    }

    // A refused character is dropped and typing goes on. In "2x9.9.7" the "x" and the second point
    // are refused, which leaves 29.97. A comma is accepted as the decimal sign and is kept as
    // typed.
    void numberFieldsRefuseLetters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("video bitrate") << "cbAviVideoBitrate" << "5a0k0" << "500";
        QTest::newRow("frame rate, point") << "cbAviVideoFPS" << "2x9.9.7" << "29.97";
        QTest::newRow("frame rate, comma") << "cbAviVideoFPS" << "23,976fps" << "23,976";
        QTest::newRow("size limit") << "edSizeLimit" << "1.5MB" << "1.5";
    }
    void numberFieldsRefuseLetters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto form = makeForm();
        // Looked up as a plain QWidget, because the named field may be a line edit or a combo box.
        // For a combo box the text field inside it is used.
        QWidget *widget = child<SettingsPanels>(*form, "pnBottom")->findChild<QWidget *>(field);
        QVERIFY(widget);
        auto *edit = qobject_cast<QLineEdit *>(widget);
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            edit = combo->lineEdit();
        QVERIFY(edit);
        edit->setEnabled(true);
        // Removes the default value, so the result consists of typed characters alone.
        edit->clear();
        // Typed key by key, since setText() would go past the validator that refuses the letters.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), expected);
    }

    void rowExchangeByDrag()
    {
        auto form = makeForm();
        for (const char *n : {"r/1.avi", "r/2.avi", "r/3.avi", "r/4.avi"})
            form->AddToList(file(QString::fromLatin1(n)));
        // Row 3, the file 4.avi, is excluded before the exchange, so the test can tell whether the
        // mark moves with its file.
        form->fileList().setChecked(3, false);
        form->resize(900, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        FileListView *lv = child<FileListView>(*form, "lv");
        // Only the columns of names and sizes: rows of text height and no horizontal scroll bar, so that
        // all four rows and the room below them are in view.
        for (int column = FileListModel::ColThumbnail; column <= FileListModel::ColAudioTracks; ++column)
            lv->setColumnShown(column, false);
        // Hiding the columns takes effect through the layout, so the test waits for the scroll bar
        // to go instead of checking once.
        QTRY_VERIFY(!lv->horizontalScrollBar()->isVisible());
        lv->selectRow(0);
        const QRect target = lv->visualRect(form->fileList().index(3, 1));
        // Exchanges the selected row with the one under the given point, as the end of a drag
        // does. Rows 0 and 3 change places and the two between them stay, unlike a move, which
        // would shift them.
        lv->exchangeWithRowAt(target.center());
        QCOMPARE(form->fileList().row(0).FileName, QStringLiteral("4.avi"));
        QCOMPARE(form->fileList().row(3).FileName, QStringLiteral("1.avi"));
        QCOMPARE(form->fileList().row(1).FileName, QStringLiteral("2.avi"));
        // The excluded file keeps its missing check mark, so it is still not converted.
        QVERIFY(!form->fileList().isChecked(0));
        // The marks went along with their files: 4.avi is unchecked at row 0 and 1.avi is checked
        // at row 3.
        QVERIFY(form->fileList().isChecked(3));
        QCOMPARE(form->fileList().checkedRows(), (QList<int>{1, 2, 3}));
        // Below the last row nothing happens.
        lv->exchangeWithRowAt(QPoint(5, lv->viewport()->height() - 2));
        QCOMPARE(form->fileList().row(0).FileName, QStringLiteral("4.avi"));
    }

    // Saves a profile to four places: into the profiles folder, outside it, over the last
    // session's file, and into a folder that does not exist. After each the profile box must show
    // the matching entry.
    void profileSave()
    {
        auto form = makeForm();
        // Written after the window was built, so the box does not know it yet. It turns up when
        // the save reads the folder again.
        writeText(m_params.ProfilesDir + QStringLiteral("/alpha.ini"), "[MAIN]\r\nDisplayName=Alpha\r\n");
        TEncoderSettings s = form->encoderSettings();
        s.Volume = 150;
        form->setEncoderSettings(s);

        m_dialogs.fileToSave = m_params.ProfilesDir + QStringLiteral("/beta.ini");
        child<QAction>(*form, "actSaveProfile")->trigger();
        // Two fixed entries, then alpha at position 2 and beta at 3. The profile just saved
        // becomes the current entry and is shown by its file name.
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->count(), 4);
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->currentIndex(), 3);
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->currentText(), QStringLiteral("beta"));

        const QString outside = m_home->filePath(QStringLiteral("elsewhere/gamma.ini"));
        QDir().mkpath(QFileInfo(outside).absolutePath());
        m_dialogs.fileToSave = outside;
        child<QAction>(*form, "actSaveProfile")->trigger();
        // The file is written, but it lies outside the profiles folder. So the box gets no new
        // entry and keeps beta selected.
        QVERIFY(QFile::exists(outside));
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->count(), 4);
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->currentIndex(), 3);

        m_dialogs.fileToSave = m_params.LastSessionFile;
        child<QAction>(*form, "actSaveProfile")->trigger();
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->count(), 4);
        // The last session's file stands for entry 0, so saving over it selects that entry and
        // adds none.
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->currentIndex(), 0);

        // Loading a listed profile and the defaults through the profile row.
        child<QAction>(*form, "actSetDefault")->trigger();
        QCOMPARE(form->encoderSettings().Volume, 100);
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->currentIndex(), 1);
        // Choosing an entry and loading it are two steps: the command reads the profile chosen
        // here, and the 150 saved in beta replaces the default 100.
        child<QComboBox>(*form, "cbProfile")->setCurrentIndex(3);
        child<QAction>(*form, "actLoadSelectedProfile")->trigger();
        QCOMPARE(form->encoderSettings().Volume, 150);

        m_dialogs.fileToSave = m_home->filePath(QStringLiteral("no/such/folder/x.ini"));
        child<QAction>(*form, "actSaveProfile")->trigger();
        // A save that cannot be written reports one error.
        QCOMPARE(m_dialogs.errors.size(), 1);
        QVERIFY(m_dialogs.errors.first().startsWith(QStringLiteral("Unable to write to")));
    }

    // Plays two runs of the program on one data folder. The inner block ends the first window
    // before the second is built, so the second knows only what the files hold.
    void closeWritesAndNextStartRestores()
    {
        {
            auto form = makeForm();
            TEncoderSettings s = form->encoderSettings();
            s.OutputFormat = OutputFormat::Mp3;
            s.Volume = 40;
            s.CreateThumb = false;
            form->setEncoderSettings(s);
            // Changes a copy of the current options, so the fields not named here keep their
            // values.
            TOutputOptions o = form->outputOptions();
            o.OutputExists = OutputExistsRule::Skip;
            o.OutIn = false;
            o.OutDir = QStringLiteral("/tmp/out");
            form->setOutputOptions(o);
            child<FileListView>(*form, "lv")->setColumnWidth(4, 323);
            // The header's menu hides the picture's size; the number (with the check marks) and the
            // file name are not offered.
            QMenu *columns = child<FileListView>(*form, "lv")->columnMenu();
            QStringList offered;
            // The menu is used as the user would use it: its texts are collected, and the one for
            // the picture size is triggered, which hides that column. The caller owns the menu and
            // deletes it.
            for (QAction *column : columns->actions()) {
                offered << column->text();
                if (column->text() == QLatin1String("Picture"))
                    column->trigger();
            }
            delete columns;
            QCOMPARE(offered, QStringList({"Thumbnail", "Directory", "Size", "Status", "Duration", "Picture",
                                           "Audio tracks"}));
            child<QAction>(*form, "actShowHideBottomPanel")->trigger();
            form->AddToList(file(QStringLiteral("last/z.avi")));
            form->show();
            form->close();
        }
        QVERIFY(QFile::exists(m_params.IniFile));
        QVERIFY(QFile::exists(m_params.LastSessionFile));
        IniFile ini;
        QVERIFY(ini.load(m_params.IniFile));
        QCOMPARE(ini.readString(QStringLiteral("MAIN"), QStringLiteral("Language"), QString()), QStringLiteral("EN"));
        // Adding a file set the remembered folder, although no dialog was used.
        QCOMPARE(ini.readString(QStringLiteral("MAIN"), QStringLiteral("LastDir"), QString()),
                 m_home->filePath(QStringLiteral("last")));

        auto form = makeForm();
        QCOMPARE(form->encoderSettings().OutputFormat, OutputFormat::Mp3);
        QCOMPARE(form->encoderSettings().Volume, 40);
        QVERIFY(!form->encoderSettings().CreateThumb);
        QCOMPARE(form->outputOptions().OutputExists, OutputExistsRule::Skip);
        QVERIFY(!form->outputOptions().OutIn);
        QCOMPARE(form->outputOptions().OutDir, QStringLiteral("/tmp/out"));
        QCOMPARE(child<FileListView>(*form, "lv")->columnWidth(4), 323);
        // Checks the hidden state of every column, so it also fails if a column other than the
        // picture size came back hidden.
        for (int column = 0; column < FileListModel::ColumnCount; ++column)
            QCOMPARE(child<FileListView>(*form, "lv")->isColumnHidden(column), column == FileListModel::ColPicture);
        QVERIFY(child<SettingsPanels>(*form, "pnBottom")->isHidden());
        QCOMPARE(form->lastDir(), m_home->filePath(QStringLiteral("last")));
        // The files of the first run are not brought back; only the settings and the folder are.
        QCOMPARE(form->fileList().count(), 0);
    }

    void startFileArgument()
    {
        // Every file given is listed, in order.
        const QStringList clips = {file(QStringLiteral("arg/clip.avi")), file(QStringLiteral("arg/b.mkv")),
                                   file(QStringLiteral("arg/c.mov"))};
        auto form = makeForm(clips);
        QCOMPARE(form->fileList().count(), 3);
        for (int i = 0; i < clips.size(); ++i)
            QCOMPARE(form->fileList().fullPath(i), clips.at(i));
        // Has to come before the second makeForm(), which clears the recorded warnings.
        QVERIFY(m_dialogs.warnings.isEmpty());
        const QString none = m_home->filePath(QStringLiteral("arg/none.avi"));
        // A start file that does not exist leaves the list empty and is reported in the same words
        // as a refused file added later.
        auto other = makeForm({none});
        QCOMPARE(other->fileList().count(), 0);
        QCOMPARE(m_dialogs.warnings,
                 QStringList{QStringLiteral("These files were not added to the list:\nno such file: %1").arg(none)});
    }

    // Spot checks of a window started in Polish, one or more for each source of text: actions,
    // combo boxes, the list header, buttons, row statuses and warnings.
    void polishTexts()
    {
        writeText(m_params.IniFile, "[MAIN]\r\nLanguage=PL\r\n");
        auto form = makeForm();
        QCOMPARE(child<QAction>(*form, "actConvert")->text(), QStringLiteral("&Konwertuj zaznaczone pliki"));
        // The icon text is separate from the menu text. It has its own wording and a space on
        // either side, which must survive the translation.
        QCOMPARE(child<QAction>(*form, "actConvert")->iconText(), QStringLiteral(" KONWERTUJ "));
        QCOMPARE(child<QAction>(*form, "actExploreDirectory")->text(), QStringLiteral("&Otwórz katalog"));
        QCOMPARE(child<QComboBox>(*form, "cbOutputExists")->itemText(2), QStringLiteral("Pomiń plik"));
        QCOMPARE(child<QComboBox>(*form, "cbProfile")->itemText(1), QStringLiteral("Domyślne ustawienia kodera"));
        QCOMPARE(form->fileList().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr"));
        QCOMPARE(child<QAction>(*form, "actSaveBAT")->text(), QStringLiteral("Zapisz &skrypt..."));
        QCOMPARE(child<QToolButton>(*form, "btnAbout")->text(), QStringLiteral("O programie"));
        QCOMPARE(child<QCheckBox>(*form, "chThumb")->text(),
                 QStringLiteral("Utwórz miniaturkę po zakończeniu konwersji"));
        form->AddToList(file(QStringLiteral("pl/a.avi")));
        QCOMPARE(form->fileList().row(0).Status, QStringLiteral("Oczekuje"));
        form->addFiles({file(QStringLiteral("pl/notes.txt"))});
        QCOMPARE(m_dialogs.warnings, QStringList{QStringLiteral("Tych plików nie dodano do listy:\nnieobsługiwany typ pliku: %1")
                                                     .arg(m_home->filePath(QStringLiteral("pl/notes.txt")))});
        // m_translators is shared with the tests that follow, so English is put back.
        m_translators.apply(Language::English);
    }

    void webLinksByLanguage()
    {
        auto form = makeForm();
        child<QAction>(*form, "actGoToHomePage")->trigger();
        child<QAction>(*form, "actPSP_Home")->trigger();
        QCOMPARE(m_dialogs.opened.size(), 2);
        // Only the end of the path is compared, so the test does not depend on the host.
        QVERIFY(m_dialogs.opened.at(0).path().endsWith(QStringLiteral("/products/quorvex/")));
        QCOMPARE(m_dialogs.opened.at(1).path().endsWith(QStringLiteral("/psp/")), true);
    }
};

// Makes a main() that creates the QApplication and runs the private slots as tests. The class is
// declared in a .cpp file, so the output of moc has to be included after it.
QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"
