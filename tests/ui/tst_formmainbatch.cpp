/*
 * Drives the main window through whole batches and checks what a user would find afterwards: row
 * statuses, output files, tool windows, dialogs and the batch journal. The input clips are made
 * once; init then gives a test its own home folder and parameters, and makeForm builds a window
 * with fake dialogs and recording system actions on top of them. Parameters such as the encoder
 * path must therefore be changed before makeForm, and dialog answers after it, because it resets
 * them. Steps that must happen in the middle of a batch are registered with whenConverting before
 * Convert is triggered, and run from the event loop while the encoder works. The results are
 * compared once the batch has ended.
 */
#include "fakedialogs.h"
#include "fakeencoder.h"
#include "fakenotifier.h"
#include "filelistview.h"
#include "findchild.h"
#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "batch/formprogress.h"
#include "lavficlips.h"
#include "widgets/linklabel.h"
#include "recordingmessagesink.h"
#include "settings/settingspanels.h"
#include "testfiles.h"
#include "testhome.h"
#include "windowbatchwait.h"

#include "app/settingsmodel.h"
#include "app/translators.h"
#include "batch/batchdriver.h"
#include "batch/batchjournal.h"
#include "batch/systemactions.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/cmdlinepreview.h"
#include "ffmpeg/ffmpegnotfound.h"
#include "ffmpeg/numbercheck.h"
#include "model/filelistmodel.h"
#include "process/endsignals.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <functional>
#include <optional>

namespace {

// Never touches the computer: records a power-off and closes the program the window's own way,
// as the real actions do.
class TestSystemActions : public SystemActions
{
public:
    // Success is reported so that the caller goes on as after a real power-off. Nothing closes the
    // window here: the "close windows" row of afterConversionAction expects one power-off and a
    // closed window, so the closing has to come separately.
    bool powerOff() override
    {
        ++powerOffCalls;
        return true;
    }
    void closeProgram() override
    {
        ++closeProgramCalls;
        // makeForm resets this object before it builds the window, so there is a time when no form
        // is set; a call is then counted and nothing is closed.
        if (form)
            form->closeProgram();
    }

    // Not owned. makeForm points it at the window it has just built.
    TFormMain *form = nullptr;
    int powerOffCalls = 0;
    int closeProgramCalls = 0;
};

} // namespace

// Qt Test calls the private slots in the order they stand here; a slot named like a test with
// _data appended supplies its rows, and init and cleanup run around every row. The members below
// outlive a single test, so whatever a test changes in them must be set again by init, cleanup or
// makeForm.
class TestFormMainBatch : public QObject
{
    Q_OBJECT

private:
    // Holds the inputs for the whole run and is deleted with the test object. All tests share the
    // clips, so no test may write to them or into this folder.
    QTemporaryDir m_clips;
    QString m_clip1; // 1 s
    QString m_clip2; // 2 s
    QString m_clip3; // 1 s
    // The window's settings, session file, journal and outputs lie in here. It is declared before
    // m_form, so it is destroyed after it, and a window that is still open keeps its folder.
    std::unique_ptr<TestHome> m_home;
    TAppParams m_params;
    // Kept for the whole run, unlike m_params, so a language chosen in one test would carry over
    // into the next; cleanup puts English back.
    Translators m_translators;
    // Works in both directions: a test writes the answers the fake dialogs are to give (answer,
    // pick, filesToOpen, fileToSave, whileAsking) and afterwards reads what was asked or reported
    // (questions, warnings, errors, pickChoices).
    FakeDialogs::State m_dialogs;
    TestSystemActions m_system;
    std::unique_ptr<TFormMain> m_form;
    ToolWindows m_tools;

    // Builds the window the way the program would have it, with its tool windows, and shows it.
    // Dialog state and counters start from zero here, so a test sets its dialog answers after this
    // call, while m_params has to be ready before it. The reference stays good until cleanup, or
    // until the test resets m_form itself.
    TFormMain &makeForm()
    {
        m_dialogs = {};
        // Also clears the form pointer, so the recorder cannot reach an earlier window while the
        // new one is being built.
        m_system = {};
        m_form = std::make_unique<TFormMain>(m_params, m_translators, QStringList(),
                                             std::make_unique<FakeDialogs>(m_dialogs));
        m_system.form = m_form.get();
        m_form->setSystemActions(&m_system);
        m_tools = {};
        m_tools.about = new TFormAbout(m_params, m_form.get());
        m_tools.progress = new TFormProgress(m_form.get());
        m_tools.options = new TFormOptions(m_params, m_translators, m_form.get());
        m_tools.fileInfo = new TFormFileInfo(m_form.get());
        m_tools.errors = new TFormErrors(m_form.get());
        m_tools.cmdLine = new TFormCmdLine(m_form.get());
        m_form->setToolWindows(m_tools);
        // Outputs go to a folder of their own, away from the inputs.
        TOutputOptions o = m_form->outputOptions();
        // With OutIn off the results go to OutDir. Otherwise they would land beside the shared
        // clips, where outputs() does not look and where later tests would meet them as existing
        // files.
        o.OutIn = false;
        o.OutDir = outDir();
        m_form->setOutputOptions(o);
        m_form->show();
        return *m_form;
    }
    // The folder need not exist: a missing folder lists as empty, so outputs() can also prove that
    // nothing was converted.
    QString outDir() const { return m_home->filePath(QStringLiteral("out")); }
    // Sorted by name, so that the expected lists do not depend on the order of conversion. With
    // three clips the order is one, three, two, although two.avi is converted before three.avi.
    QStringList outputs() const { return QDir(outDir()).entryList(QDir::Files, QDir::Name); }

    // Runs `action` (once) when the given row's status becomes "Converting", from inside the batch.
    void whenConverting(int row, std::function<void()> action)
    {
        // The connection keeps its own copy of the lambda after this function has returned, so the
        // flag lives on the heap and is shared. Without it each further change of the model during
        // the conversion would run the action again.
        auto done = std::make_shared<bool>(false);
        FileListModel *model = &m_form->fileList();
        // The status must be exactly "Converting"; a text with a percentage, such as "Converting
        // 40 %", does not match. If the row never gets that far the action silently does not run,
        // so callers check a value that only the action sets. The window is the context object, so
        // the connection ends with it.
        connect(model, &QAbstractItemModel::dataChanged, m_form.get(), [this, done, model, row, action] {
            if (*done || model->row(row).Status != QLatin1String("Converting"))
                return;
            *done = true;
            // Handled at the batch's next look at the event queue, as user input would be.
            QTimer::singleShot(0, m_form.get(), action);
        });
    }
    // Triggers Convert and waits for the batch to end.
    void convert()
    {
        child<QAction>(*m_form, "actConvert")->trigger();
        // The macro keeps the event loop running while it waits, up to a minute. A timeout leaves
        // this helper but not the test that called it, whose next comparisons then also fail.
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->converting(), 60000);
    }
    // The files of the rows, top to bottom.
    QStringList listedNames() const
    {
        QStringList names;
        for (int row = 0; row < m_form->fileList().count(); ++row)
            names << m_form->fileList().row(row).FileName;
        return names;
    }
    QString summary() const { return child<QLabel>(*m_tools.progress, "lblStatus")->text(); }
    // The files of the running batch's journal, a "-" before the unchecked ones.
    QStringList journalled() const
    {
        QString problem;
        // Reads the file on disk and not the window's state, so the tests see what a restarted
        // program would find at that moment.
        const std::optional<BatchRecord> record = parseJournal(readFileBytes(m_params.BatchJournalFile), &problem);
        // The parser's message takes the place of the file names, so a failed comparison prints
        // why the journal could not be read.
        if (!record)
            return {problem};
        QStringList files;
        for (const JournalRow &row : record->rows)
            files << (row.checked ? QString() : QStringLiteral("-")) + QFileInfo(row.input).fileName();
        return files;
    }
    void setAfterConversion(int action)
    {
        TOutputOptions o = m_form->outputOptions();
        // The numbers are those of the afterConversionAction rows: 0 does nothing, 1 closes the
        // program, 2 powers off and closes it.
        o.AfterConversion = static_cast<AfterConversionAction>(action);
        m_form->setOutputOptions(o);
    }

    // Leaves the journal of a two-row batch that died after its first row: that row's result is
    // `firstResult` in the output folder. The batch's own settings make no thumbnails.
    QString leaveUnfinishedBatch(const QByteArray &firstResult)
    {
        TEncoderSettings settings;
        TOutputOptions options;
        BatchJob job;
        // Builds the job without a window: the resolutions come from the same file the parameters
        // name, and the settings then get their defaults.
        job.resolutionList = PrepareControls(m_params.ResolutionsFile, settings, options).resolutions;
        SetDefaultParams(settings);
        // Comes after SetDefaultParams, so that the defaults cannot replace it. It differs from a
        // new window's setting on purpose: unfinishedBatchContinued can tell by it that the
        // journal's settings were taken over.
        settings.CreateThumb = false;
        options.OutIn = false;
        options.OutDir = outDir();
        job.settings = settings;
        job.options = options;
        job.decimalSeparator = QLatin1Char('.');
        FileListModel rows;
        rows.AddToList(m_clip1);
        rows.AddToList(m_clip2);
        const QString output = QDir(outDir()).filePath(QStringLiteral("one.mp4"));
        QDir().mkpath(outDir());
        writeFileBytes(output, firstResult);
        RecordingMessageSink messages;
        // The journal is written by the class that the program uses, so its format cannot drift
        // from what the window reads. No batchEnded call follows rowFinished, and this is what
        // makes the batch look like one that died.
        BatchJournal journal(m_params.BatchJournalFile, m_params.FFmpegExe, messages);
        journal.batchStarted(job, rows);
        // Row 0 gets its outcome and row 1 gets none, which later reads as "1 of 2 done".
        journal.rowFinished(0, RowOutcome::Kind::Done, output);
        return output;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs no test function when initTestCase fails, so a machine that cannot make the
        // clips reports that once instead of failing in every test.
        QVERIFY(m_clips.isValid());
        m_clip1 = m_clips.filePath(QStringLiteral("one.avi"));
        m_clip2 = m_clips.filePath(QStringLiteral("two.avi"));
        QVERIFY(LavfiClips::make(m_clip1, 1));
        // Twice as long as the other two, so that its duration tells it apart in the file
        // properties window.
        QVERIFY(LavfiClips::make(m_clip2, 2));
        m_clip3 = m_clips.filePath(QStringLiteral("three.avi"));
        QVERIFY(LavfiClips::make(m_clip3, 1));
    }
    void init()
    {
        // Runs before every test and every data row. A new folder means no settings, journal or
        // outputs are left from the row before.
        m_home = std::make_unique<TestHome>();
        // Replaces all parameters, which also undoes a test's own encoder path or number of
        // simultaneous conversions.
        m_params = TAppParams::forDataDir(m_home->path());
    }
    void cleanup()
    {
        // The window goes first, while the folder with its files still exists. Qt Test calls
        // cleanup after a failed test too, so a test need not tidy up before it returns early. The
        // reset does nothing where a test has already destroyed the window.
        m_form.reset();
        m_home.reset();
        // The language test switches back itself, but may fail before it gets there; the later
        // tests compare English texts.
        if (m_translators.current() != Language::English)
            m_translators.apply(Language::English);
    }

    void convertActionConvertsCheckedRow()
    {
        TFormMain &form = makeForm();
        QVERIFY(form.AddToList(m_clip1));
        // No test step checks the row: a file that has just been added counts as checked, which is
        // enough to enable Convert.
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Done"));
        // The default format with its thumbnail.
        QCOMPARE(outputs(), QStringList({QStringLiteral("one.mp4"), QStringLiteral("one.thm")}));
        QVERIFY(QFileInfo(QDir(outDir()).filePath(QStringLiteral("one.mp4"))).size() > 0);
        // The progress window stays open after the batch, so that its summary can be read, and its
        // Abort button turns into Close.
        QVERIFY(m_tools.progress->isVisible());
        QCOMPARE(child<QAction>(*m_tools.progress, "actAbort")->text(), QStringLiteral("Close"));
        // The batch's summary replaces the row's outcome.
        QVERIFY2(child<QLabel>(*m_tools.progress, "lblStatus")->text().startsWith(
                     QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted in ")),
                 qPrintable(child<QLabel>(*m_tools.progress, "lblStatus")->text()));
        QVERIFY(!m_tools.errors->isVisible());
        // The lock has to be gone altogether: the batch flag, the window's lock, the command and
        // the list are looked at separately, since one could be released without the others.
        QVERIFY(!form.converting());
        QVERIFY(!form.isLocked());
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
        QVERIFY(child<FileListView>(form, "lv")->isEnabled());
        QVERIFY(m_dialogs.errors.isEmpty() && m_dialogs.warnings.isEmpty());
    }

    void refusedValueTakesUserToItsField_data()
    {
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<QString>("fps");
        // An empty text means that the limit is switched off; see where SizeLimit is set in the
        // test.
        QTest::addColumn<QString>("sizeLimit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // Values a profile written by hand or by an older version can bring in.
        QTest::newRow("video bitrate") << "500k" << "25" << QString() << "cbAviVideoBitrate"
                                       << "Video bitrate: 500k\r\nBitrate must be an integer value!";
        QTest::newRow("frame rate") << "500" << "25 fps" << QString() << "cbAviVideoFPS"
                                    << "Video FPS: 25 fps\r\nFPS must be a float value!";
        QTest::newRow("size limit") << "500" << "25" << "ten" << "edSizeLimit" << "File size limit must be a number!";
    }
    void refusedValueTakesUserToItsField()
    {
        QFETCH(QString, bitrate);
        QFETCH(QString, fps);
        QFETCH(QString, sizeLimit);
        QFETCH(QString, field);
        QFETCH(QString, message);
        TFormMain &form = makeForm();
        // Qt has a focus widget only while one of the program's windows is active, and the checks
        // below depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.AddToList(m_clip1));
        TEncoderSettings s = form.encoderSettings();
        s.VideoBitrate = bitrate;
        s.VideoFPS = fps;
        // Switched on only for the row that gives a value. In the other rows an empty limit would
        // be a second reason to refuse the settings, and the expected warning would not be the
        // only one.
        s.SizeLimit = !sizeLimit.isEmpty();
        s.SizeLimitValue = sizeLimit;
        form.setEncoderSettings(s);
        form.InitControls();
        // Starts with the focus away from the settings, so that finding it in the field afterwards
        // is the work of the refusal.
        child<FileListView>(form, "lv")->setFocus();
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        // One warning that names the value, and no more: the whole list is compared. The refusal
        // comes before any output is made.
        QCOMPARE(m_dialogs.warnings, QStringList{message});
        QVERIFY(outputs().isEmpty());
        auto *target = child<SettingsPanels>(form, "pnBottom")->findChild<QWidget *>(field);
        QVERIFY(target);
        QVERIFY(target->isEnabled());
        // The focus may be in a child of the field, such as the line edit inside a combo box, so
        // an ancestor of the focus widget is accepted as well.
        QVERIFY2(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        QVERIFY(SettingsPanels::isMarkedInvalid(target));
        // Typing a new value takes the mark away.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QVERIFY(!SettingsPanels::isMarkedInvalid(target));
    }

    void failingInputOpensErrorsWindow()
    {
        TFormMain &form = makeForm();
        const QString bad = m_home->filePath(QStringLiteral("bad.avi"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a video at all");
        // Closed before the batch starts, so that the text is on disk when the encoder opens the
        // file.
        f.close();
        QVERIFY(form.AddToList(bad));
        // Asks for the program to close after the batch, so that the check on closeProgramCalls
        // further down can show that a failure prevents it.
        setAfterConversion(1);
        // Without a thumbnail, whose run would fail and count as well.
        TEncoderSettings s = form.encoderSettings();
        s.CreateThumb = false;
        form.setEncoderSettings(s);
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        // Only the beginning is compared, because the rest comes from the encoder's result.
        QVERIFY2(form.fileList().row(0).Status.startsWith(QStringLiteral("Error (")),
                 qPrintable(form.fileList().row(0).Status));
        QVERIFY(m_tools.errors->isVisible());
        QCOMPARE(m_tools.errors->windowTitle(), QStringLiteral("Errors (1)"));
        QVERIFY(m_tools.errors->lines().join(u'\n').contains(QStringLiteral("ExitCode: ")));
        // A failed batch does not close the program.
        QCOMPARE(m_system.closeProgramCalls, 0);
        QVERIFY(form.isVisible());
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
    }

    void toolWindowsTakeTheFocus_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("window");
        // Marks the rows whose command is triggered a second time to bring an open window forward.
        // File properties has no such row, as its command hides the window when it is open, which
        // fileInfoFollowsSelection checks.
        QTest::addColumn<bool>("again");
        QTest::newRow("file properties") << QByteArray("actShowHideFileInfo") << QByteArray("FormFileInfo") << false;
        QTest::newRow("errors") << QByteArray("actShowHideFormErrors") << QByteArray("FormErrors") << false;
        QTest::newRow("command line") << QByteArray("actShowCmdLine") << QByteArray("FormCmdLine") << false;
        QTest::newRow("progress") << QByteArray("actShowProgressWindow") << QByteArray("FormProgress") << false;
        QTest::newRow("command line behind the main window")
            << QByteArray("actShowCmdLine") << QByteArray("FormCmdLine") << true;
        QTest::newRow("progress behind the main window")
            << QByteArray("actShowProgressWindow") << QByteArray("FormProgress") << true;
    }
    // A tool window that opens, or that its command brings up again from behind the main window,
    // is the active one, so that its keys (Esc) are its own and do not reach the main window.
    // (The test platform activates every window it shows; that the desktop's window manager does
    // so too comes from the explicit request these commands make.)
    void toolWindowsTakeTheFocus()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, window);
        QFETCH(bool, again);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        // File properties needs a row to show. The actions are then refreshed for this selection,
        // because trigger() does nothing on a disabled action.
        child<FileListView>(form, "lv")->selectRow(0);
        form.InitControls();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        child<QAction>(form, command.constData())->trigger();
        QWidget *tool = nullptr;
        // Looked up by object name among the visible top-level windows, so that one piece of code
        // serves all four commands.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(window) && w->isVisible())
                tool = w;
        }
        QVERIFY2(tool, window.constData());
        QTRY_COMPARE(QApplication::activeWindow(), tool);
        if (again) {
            // A click into the main window; the tool window stays open behind it.
            form.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &form);
            // The wait above passes at the first moment the main window is active. The pause and
            // the second comparison make sure that the tool window does not take the activation
            // back a little later.
            QTest::qWait(50);
            QCOMPARE(QApplication::activeWindow(), &form);
            QVERIFY(tool->isVisible());
            child<QAction>(form, command.constData())->trigger();
            QTRY_COMPARE(QApplication::activeWindow(), tool);
        }
        // The key goes where a real one would, to the focus widget, or to the window itself when
        // nothing in it has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tool, Qt::Key_Escape);
        QVERIFY(!tool->isVisible());
        QCOMPARE(m_dialogs.questions, 0);
    }

    void abortFromProgressWindow()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        // As in the failing batch, this shows that an aborted one does not close the program
        // either.
        setAfterConversion(1);
        // The click arrives while row 0 is converting and row 1 has not started. So the first
        // becomes "Aborted", while the second keeps "Ready" and leaves no two.mp4.
        whenConverting(0, [this] { child<QPushButton>(*m_tools.progress, "btnAbort")->click(); });
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Aborted"));
        QCOMPARE(form.fileList().row(1).Status, QStringLiteral("Ready"));
        QVERIFY(form.batchDriver()->state().AbortRequested);
        QCOMPARE(child<QAction>(*m_tools.progress, "actAbort")->text(), QStringLiteral("Close"));
        QVERIFY(!m_tools.errors->isVisible());
        QCOMPARE(m_system.closeProgramCalls, 0);
        QVERIFY(form.isVisible());
        QVERIFY(!outputs().contains(QStringLiteral("two.mp4")));
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
    }

    // Two rows at once: each shows its percentage in its row and its line in the progress window,
    // whose lines go as their rows end; the setting is the program's.
    void simultaneousConversions()
    {
        // Set before the window is built, like every parameter in these tests.
        m_params.SimultaneousConversions = 2;
        TFormMain &form = makeForm();
        form.AddToList(m_clip2);
        form.AddToList(m_clip1);
        QSet<int> runningLines;
        QStringList rowTexts;
        QStringList trayTips;
        // Samples the window every 5 ms, since the running lines and percentages are gone when the
        // batch ends. The timer is declared after the containers it fills, so it is destroyed
        // before them.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // A set of the line counts seen, for example 0, 1 and 2. Only the 2 matters: it proves
            // that both rows were running at the same moment.
            runningLines << child<QTreeWidget>(*m_tools.progress, "lvRunning")->topLevelItemCount();
            for (int row = 0; row < 2; ++row)
                rowTexts << form.fileList().row(row).Status;
            trayTips << child<QSystemTrayIcon>(form, "ti")->toolTip();
        });
        watch.start(5);
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Done"));
        QCOMPARE(form.fileList().row(1).Status, QStringLiteral("Done"));
        QCOMPARE(outputs(), (QStringList{QStringLiteral("one.mp4"), QStringLiteral("one.thm"), QStringLiteral("two.mp4"),
                                         QStringLiteral("two.thm")}));
        QVERIFY2(runningLines.contains(2), qPrintable(QString::number(runningLines.size())));
        QCOMPARE(child<QTreeWidget>(*m_tools.progress, "lvRunning")->topLevelItemCount(), 0);
        // Every row's media time is done.
        QCOMPARE(child<QProgressBar>(*m_tools.progress, "pbBatch")->value(), 100);
        // At least one sample must carry a percentage, such as "Converting 40 %"; the bare
        // "Converting" does not match the pattern.
        QVERIFY(!rowTexts.filter(QRegularExpression(QStringLiteral("^Converting \\d+ %$"))).isEmpty());
        // The tray follows the batch, then sums it up.
        QVERIFY(!trayTips.filter(QRegularExpression(QStringLiteral("^Quorvex: converting \\d+ %\n.+ left of the batch$")))
                     .isEmpty());
        const QString tip = child<QSystemTrayIcon>(form, "ti")->toolTip();
        QVERIFY2(tip.startsWith(QStringLiteral("Quorvex\nSummary: 2 done")), qPrintable(tip));
        QVERIFY2(child<QLabel>(*m_tools.progress, "lblStatus")->text().startsWith(QStringLiteral("Summary: 2 done, 0 failed")),
                 qPrintable(child<QLabel>(*m_tools.progress, "lblStatus")->text()));
        QVERIFY(!form.isLocked());
    }

    void windowLockedDuringBatch()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        QStringList enabledMidBatch;
        bool listEnabled = true;
        // Starts as false and is set by the action alone, so the check after the batch also proves
        // that the action ran. The list's flag could not show that, because it starts with the
        // value that is expected.
        bool converting = false;
        whenConverting(0, [&] {
            converting = form.converting();
            // A refresh in the middle of the batch (a drop, the tray menu) keeps the lock.
            form.InitControls();
            for (QAction *a : form.Actions()) {
                if (a->isEnabled())
                    enabledMidBatch << a->objectName();
            }
            listEnabled = child<FileListView>(form, "lv")->isEnabled();
            // Esc is ignored while converting.
            form.actEscExecute();
        });
        // The action above holds references to this function's variables, which is fine because
        // the test waits here until the batch is over.
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QVERIFY(converting);
        // Quitting, which asks first, and the list's own commands: files may join the batch.
        enabledMidBatch.sort();
        QCOMPARE(enabledMidBatch,
                 (QStringList{QStringLiteral("actAddFiles"), QStringLiteral("actCheckAll"), QStringLiteral("actExit"),
                              QStringLiteral("actInvertSelection"), QStringLiteral("actLoadFileList"),
                              QStringLiteral("actRemoveChecked"), QStringLiteral("actSaveFileList")}));
        QVERIFY(listEnabled);
        QCOMPARE(m_dialogs.questions, 0);
        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Done"));
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
        QVERIFY(child<QAction>(form, "actSaveBAT")->isEnabled());
        QVERIFY(child<FileListView>(form, "lv")->isEnabled());
    }

    // Files that come onto the list during a batch join it: they are converted after the rows
    // that were there.
    void filesAddedJoinTheBatch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Add files") << "dialog";
        QTest::newRow("dropped") << "drop";
        QTest::newRow("file list") << "list";
    }
    void filesAddedJoinTheBatch()
    {
        QFETCH(QString, how);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        const QString list = m_home->filePath(QStringLiteral("more.lst"));
        // A file list is plain UTF-8 text with one path on a line. It is written for every row of
        // data, but only the "list" way opens it.
        writeFileBytes(list, m_clip3.toUtf8() + "\n");
        bool listEnabled = false;
        QStringList journal;
        whenConverting(0, [&] {
            listEnabled = child<FileListView>(form, "lv")->isEnabled();
            if (how == QLatin1String("dialog")) {
                m_dialogs.filesToOpen = {m_clip3};
                child<QAction>(form, "actAddFiles")->trigger();
            } else if (how == QLatin1String("drop")) {
                form.WMDropFiles({QUrl::fromLocalFile(m_clip3)});
            } else {
                m_dialogs.filesToOpen = {list};
                child<QAction>(form, "actLoadFileList")->trigger();
            }
            // Read in the same event as the adding, while one.avi is still converting. The new
            // file must be in the journal at once and not only when its turn comes, or a batch
            // that died in between would lose it.
            journal = journalled();
        });
        convert();

        QVERIFY(listEnabled);
        QCOMPARE(journal, (QStringList{QStringLiteral("one.avi"), QStringLiteral("two.avi"), QStringLiteral("three.avi")}));
        QCOMPARE(listedNames(), (QStringList{QStringLiteral("one.avi"), QStringLiteral("two.avi"),
                                             QStringLiteral("three.avi")}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(form.fileList().row(row).Status, QStringLiteral("Done"));
        QCOMPARE(outputs(), (QStringList{QStringLiteral("one.mp4"), QStringLiteral("one.thm"),
                                         QStringLiteral("three.mp4"), QStringLiteral("three.thm"),
                                         QStringLiteral("two.mp4"), QStringLiteral("two.thm")}));
        // The batch started with two files, so both numbers must have followed the list to 3.
        QCOMPARE(form.batchDriver()->state().FileNo, 3);
        QCOMPARE(form.batchDriver()->state().FileCount, 3);
        QVERIFY2(summary().startsWith(QStringLiteral("Summary: 3 done, 0 failed, 0 skipped, 0 aborted in ")),
                 qPrintable(summary()));
        QVERIFY(m_dialogs.errors.isEmpty() && m_dialogs.warnings.isEmpty());
    }

    // Rows not started yet can leave the batch: unchecked or removed, they are not converted and
    // not counted; the others are.
    void rowsLeaveTheBatchBeforeTheyStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("listed");
        // Empty where two.avi leaves the list: row 1 is then three.avi, and there is no status of
        // two.avi to compare.
        QTest::addColumn<QString>("twoStatus");
        // A later run of the batch leaves two.avi out too.
        QTest::addColumn<QStringList>("journal");
        // Serves both as the rows on the list and as the rows in the journal, because a removed
        // row leaves both. An unchecked one stays in both, with a "-" in the journal.
        const QStringList removed{"one.avi", "three.avi"};
        QTest::newRow("unchecked") << "uncheck" << QStringList{"one.avi", "two.avi", "three.avi"} << "Ready"
                                   << QStringList{"one.avi", "-two.avi", "three.avi"};
        QTest::newRow("selected and removed") << "removeSelected" << removed << QString() << removed;
        QTest::newRow("checked rows removed") << "removeChecked" << removed << QString() << removed;
    }
    void rowsLeaveTheBatchBeforeTheyStart()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, listed);
        QFETCH(QString, twoStatus);
        QFETCH(QStringList, journal);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        form.AddToList(m_clip3);
        FileListModel &rows = form.fileList();
        auto *lv = child<FileListView>(form, "lv");
        QStringList midBatch;
        whenConverting(0, [&] {
            if (how == QLatin1String("uncheck")) {
                rows.setData(rows.index(1, FileListModel::ColNumber), Qt::Unchecked, Qt::CheckStateRole);
            } else if (how == QLatin1String("removeSelected")) {
                lv->selectRow(1);
                // As the click's release does.
                Q_EMIT lv->touched();
                child<QAction>(form, "actRemoveSelected")->trigger();
            } else {
                // The running row stays, three.avi is left out for a moment.
                rows.setData(rows.index(2, FileListModel::ColNumber), Qt::Unchecked, Qt::CheckStateRole);
                // With three.avi unchecked and one.avi running, two.avi alone can be removed. This
                // moves three.avi from row 2 to row 1, which is why the next line checks row 1 to
                // put it back into the batch.
                child<QAction>(form, "actRemoveChecked")->trigger();
                rows.setData(rows.index(1, FileListModel::ColNumber), Qt::Checked, Qt::CheckStateRole);
            }
            midBatch = journalled();
        });
        convert();

        QCOMPARE(midBatch, journal);
        QCOMPARE(listedNames(), listed);
        QCOMPARE(rows.row(0).Status, QStringLiteral("Done"));
        // three.avi is last in every case: row 2 of three when two.avi was unchecked, row 1 of two
        // when it was removed.
        QCOMPARE(rows.row(listed.size() - 1).Status, QStringLiteral("Done"));
        if (!twoStatus.isEmpty())
            QCOMPARE(rows.row(1).Status, twoStatus);
        QCOMPARE(outputs(), (QStringList{QStringLiteral("one.mp4"), QStringLiteral("one.thm"),
                                         QStringLiteral("three.mp4"), QStringLiteral("three.thm")}));
        // Three rows started out and one left before its turn, so the total must have dropped to
        // 2.
        QCOMPARE(form.batchDriver()->state().FileCount, 2);
        // Nothing is counted as not started.
        QVERIFY2(summary().startsWith(QStringLiteral("Summary: 2 done, 0 failed, 0 skipped, 0 aborted in ")),
                 qPrintable(summary()));
    }

    // The row that runs and the row that ended stay on the list, checked, in their places.
    void startedRowsStayPut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("unchecked") << "uncheck";
        QTest::newRow("selected and removed") << "removeSelected";
        QTest::newRow("checked rows removed") << "removeChecked";
        QTest::newRow("dragged onto each other") << "exchange";
        QTest::newRow("checks inverted") << "invert";
    }
    void startedRowsStayPut()
    {
        QFETCH(QString, how);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        FileListModel &rows = form.fileList();
        auto *lv = child<FileListView>(form, "lv");
        QString endedMeanwhile;
        // Waiting for row 1 gives both kinds of started row at once: row 0 has ended and row 1 is
        // running. The status saved first in the action confirms this.
        whenConverting(1, [&] {
            endedMeanwhile = rows.row(0).Status;
            if (how == QLatin1String("uncheck")) {
                for (int row = 0; row < 2; ++row)
                    rows.setData(rows.index(row, FileListModel::ColNumber), Qt::Unchecked, Qt::CheckStateRole);
            } else if (how == QLatin1String("removeSelected")) {
                lv->selectAll();
                Q_EMIT lv->touched();
                child<QAction>(form, "actRemoveSelected")->trigger();
            } else if (how == QLatin1String("removeChecked")) {
                child<QAction>(form, "actRemoveChecked")->trigger();
            } else if (how == QLatin1String("exchange")) {
                // Exchanges the two rows directly in the model, as the test's stand for dragging
                // one onto the other; the model has to refuse, since both have started.
                rows.ReplaceLvItems(0, 1);
            } else {
                child<QAction>(form, "actInvertSelection")->trigger();
            }
        });
        convert();

        QCOMPARE(endedMeanwhile, QStringLiteral("Done"));
        QCOMPARE(listedNames(), (QStringList{QStringLiteral("one.avi"), QStringLiteral("two.avi")}));
        for (int row = 0; row < 2; ++row) {
            // Both stay checked even after "uncheck" and "invert", as a started row no longer
            // takes a change of its check.
            QVERIFY(rows.isChecked(row));
            QCOMPARE(rows.row(row).Status, QStringLiteral("Done"));
        }
        QCOMPARE(outputs(), (QStringList{QStringLiteral("one.mp4"), QStringLiteral("one.thm"),
                                         QStringLiteral("two.mp4"), QStringLiteral("two.thm")}));
        // After the batch the rows are the user's again.
        rows.setData(rows.index(0, FileListModel::ColNumber), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(!rows.isChecked(0));
    }

    // Sorting during a batch orders the rows not started; the batch takes them in their new order.
    void batchFollowsSortedRows()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip3);
        form.AddToList(m_clip2);
        FileListModel &rows = form.fileList();
        QStringList started;
        // Collects the files in the order they start, by name and not by row number, because the
        // rows move during the batch. The signal comes many times for one row, hence the test for
        // names already noted.
        connect(&rows, &QAbstractItemModel::dataChanged, this, [&] {
            for (int row = 0; row < rows.count(); ++row) {
                const QString name = rows.row(row).FileName;
                if (rows.row(row).Status == QLatin1String("Converting") && !started.contains(name))
                    started << name;
            }
        });
        whenConverting(0, [&] {
            auto *header = child<FileListView>(form, "lv")->horizontalHeader();
            // The indicator is set before the click signal, as a header does for a real click. The
            // order is descending: of the waiting rows "two" comes before "three". one.avi would
            // belong last, but it is running and keeps row 0.
            header->setSortIndicator(FileListModel::ColFileName, Qt::DescendingOrder);
            Q_EMIT header->sectionClicked(FileListModel::ColFileName);
        });
        convert();

        QCOMPARE(listedNames(), (QStringList{QStringLiteral("one.avi"), QStringLiteral("two.avi"),
                                             QStringLiteral("three.avi")}));
        QCOMPARE(started, (QStringList{QStringLiteral("one.avi"), QStringLiteral("two.avi"),
                                       QStringLiteral("three.avi")}));
        QCOMPARE(outputs(), (QStringList{QStringLiteral("one.mp4"), QStringLiteral("one.thm"),
                                         QStringLiteral("three.mp4"), QStringLiteral("three.thm"),
                                         QStringLiteral("two.mp4"), QStringLiteral("two.thm")}));
    }

    // Convert again with rows that a batch converted still checked: the user says whether they
    // are converted again or left out.
    void convertAgainAsks_data()
    {
        // The index of the chosen answer: 0 is "Convert them again", 1 is "Only the rest", and -1
        // means the question was cancelled.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<bool>("oneChecked");
        // The first result is kept: the second conversion of one.avi gets the free name
        // one_001.mp4. With "only the rest" the row is unchecked instead, and cancelling leaves
        // both the files and the checks as they were.
        QTest::newRow("again") << 0 << QStringList{"one.mp4", "one_001.mp4", "two.mp4"} << true;
        QTest::newRow("only the rest") << 1 << QStringList{"one.mp4", "two.mp4"} << false;
        QTest::newRow("cancelled") << -1 << QStringList{"one.mp4"} << true;
    }
    void convertAgainAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, made);
        QFETCH(bool, oneChecked);
        TFormMain &form = makeForm();
        TEncoderSettings settings = form.encoderSettings();
        settings.CreateThumb = false;
        form.setEncoderSettings(settings);
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        FileListModel &rows = form.fileList();
        // Keeps two.avi out of the first batch, so that the second one meets a converted row and a
        // new row together.
        rows.setChecked(1, false);
        convert();
        QCOMPARE(outputs(), QStringList{QStringLiteral("one.mp4")});
        // Nothing converted is checked: no question.
        QVERIFY(m_dialogs.pickChoices.isEmpty());

        rows.setChecked(1, true);
        m_dialogs.pick = answer;
        convert();

        // The outer list has one entry for each time the user was asked, so this also proves that
        // the question came exactly once.
        QCOMPARE(m_dialogs.pickChoices,
                 (QList<QStringList>{{QStringLiteral("Convert them again"), QStringLiteral("Only the rest")}}));
        QCOMPARE(outputs(), made);
        QCOMPARE(rows.isChecked(0), oneChecked);
        // After a cancelled question two.avi has not been touched; with either of the other
        // answers it is converted.
        QCOMPARE(rows.row(1).Status, QString::fromLatin1(answer < 0 ? "Ready" : "Done"));
    }

    void closeDuringBatchAsks_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("yes: stops, waits, closes") << true << false;
        QTest::newRow("no: keeps converting") << false << false;
        QTest::newRow("Ctrl+Q, yes") << true << true;
        QTest::newRow("Ctrl+Q, no") << false << true;
    }
    // Closing the window and Ctrl+Q ask the same question during a batch.
    void closeDuringBatchAsks()
    {
        QFETCH(bool, stop);
        QFETCH(bool, byKey);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        TEncoderSettings s = form.encoderSettings();
        s.CreateThumb = false;
        form.setEncoderSettings(s);
        m_dialogs.answer = stop;
        QSignalSpy closed(&form, &TFormMain::closed);
        // Starts as true, so that the check after the batch fails not only if the window closed
        // too early, but also if the action never ran.
        bool closedInside = true;
        QVERIFY(QTest::qWaitForWindowActive(&form));
        whenConverting(0, [&] {
            if (byKey) {
                // A shortcut works only in the active window, and the progress window that opened
                // with the batch may have become that.
                QApplication::setActiveWindow(&form);
                QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
            } else {
                form.close();
            }
            // The close waits for the batch.
            closedInside = closed.count() > 0 || !form.isVisible();
        });
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.questions, 1);
        QCOMPARE(m_dialogs.questionTexts.constFirst(), QStringLiteral("A conversion is running. Stop it and quit?"));
        QVERIFY(!closedInside);
        if (stop) {
            QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Aborted"));
            QCOMPARE(form.fileList().row(1).Status, QStringLiteral("Ready"));
            QCOMPARE(closed.count(), 1);
            QVERIFY(!form.isVisible());
            // Closing saves the settings and the session. Without a close there is no settings
            // file, even though a whole batch has run, as the other branch checks.
            QVERIFY(QFile::exists(m_params.IniFile));
            QVERIFY(QFile::exists(m_params.LastSessionFile));
        } else {
            QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Done"));
            QCOMPARE(form.fileList().row(1).Status, QStringLiteral("Done"));
            QCOMPARE(closed.count(), 0);
            QVERIFY(form.isVisible());
            QVERIFY(!QFile::exists(m_params.IniFile));
        }
    }

    void afterConversionAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("powerOffs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("do nothing") << 0 << 0 << false;
        QTest::newRow("close application") << 1 << 0 << true;
        // A power-off includes closing the program, so that the settings are saved first; hence
        // one power-off and a closed window are both expected.
        QTest::newRow("close windows") << 2 << 1 << true;
    }
    void afterConversionAction()
    {
        QFETCH(int, action);
        QFETCH(int, powerOffs);
        QFETCH(bool, closes);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        setAfterConversion(action);
        QSignalSpy closed(&form, &TFormMain::closed);
        // A script export follows the action too, without running the encoder.
        m_dialogs.fileToSave = m_home->filePath(QStringLiteral("job.bat"));
        child<QAction>(form, "actSaveBAT")->trigger();
        QVERIFY(batchEnds(form));

        QVERIFY(QFile::exists(m_dialogs.fileToSave));
        QCOMPARE(m_system.powerOffCalls, powerOffs);
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(form.isVisible(), !closes);
        // The settings file is evidence that the window went through its normal closing and was
        // not just hidden.
        QCOMPARE(QFile::exists(m_params.IniFile), closes);
    }

    void saveBatWritesScript_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("batch file") << QStringLiteral("job.bat") << QByteArray("@echo off\r\n");
        // The batch file's row includes the line ending, which must be CR LF there. For the shell
        // script only the interpreter line's beginning is given.
        QTest::newRow("shell script") << QStringLiteral("job.sh") << QByteArray("#!/bin/sh");
    }
    void saveBatWritesScript()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, firstLine);
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        // Leaves two.avi on the list but unchecked, so the script must name the first clip and not
        // the second.
        form.fileList().setChecked(1, false);
        m_dialogs.fileToSave = m_home->filePath(name);
        child<QAction>(form, "actSaveBAT")->trigger();
        QVERIFY(batchEnds(form));

        // The shell script comes first on Linux.
        QVERIFY(m_dialogs.saveFilter.startsWith(QStringLiteral("Shell scripts (*.sh)|*.sh|")));
        QVERIFY(m_dialogs.saveFilter.contains(QStringLiteral("Batch files (*.BAT)|*.bat")));
        QCOMPARE(m_dialogs.saveSuffix, QStringLiteral("sh"));
        QCOMPARE(m_dialogs.saveDir, form.lastDir());
        const QByteArray script = readFileBytes(m_dialogs.fileToSave);
        QVERIFY2(script.startsWith(firstLine), script.constData());
        QVERIFY(script.contains(m_clip1.toUtf8()));
        QVERIFY(!script.contains(m_clip2.toUtf8()));
        // Nothing ran: no output, no status, no progress window.
        QVERIFY(outputs().isEmpty());
        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Ready"));
        QVERIFY(!m_tools.progress->isVisible());
        // Script mode has to be off again, or the next Convert would write a script instead of
        // running the encoder.
        QVERIFY(!form.batchDriver()->state().ScriptMode);
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
    }

    void saveBatCancelledWritesNothing()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        m_dialogs.fileToSave.clear();
        child<QAction>(form, "actSaveBAT")->trigger();
        QVERIFY(batchEnds(form));
        // The filter is filled in when the save dialog is asked for, so this tells a cancelled
        // dialog from one that never opened.
        QVERIFY(!m_dialogs.saveFilter.isEmpty());
        QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("*.bat"), QStringLiteral("*.sh")}, QDir::Files),
                 QStringList());
        QVERIFY(m_dialogs.errors.isEmpty());
    }

    void unwritableScriptReportsAndUnlocks()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        // The parent folders do not exist, so the script cannot be created, whatever rights the
        // user running the tests has.
        m_dialogs.fileToSave = m_home->filePath(QStringLiteral("missing/folder/job.bat"));
        child<QAction>(form, "actSaveBAT")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.errors.size(), 1);
        QVERIFY(!m_dialogs.errors.first().isEmpty());
        QVERIFY(!QFile::exists(m_dialogs.fileToSave));
        QVERIFY(!form.converting());
        // A failed export must leave the same state behind as a successful one: no batch, no
        // script mode and a usable window.
        QVERIFY(!form.batchDriver()->state().ScriptMode);
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
        QVERIFY(child<FileListView>(form, "lv")->isEnabled());
    }

    void missingEncoderEndsBatch()
    {
        m_params.FFmpegExe = m_home->filePath(QStringLiteral("no-ffmpeg"));
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        // An encoder that is not found is a matter for the whole batch: one warning, no progress
        // window, and the row stays "Ready" instead of failing. Compare the next test, where the
        // program is found but will not start.
        QCOMPARE(m_dialogs.warnings, QStringList({FFmpegNotFoundText(Language::English)}));
        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Ready"));
        QVERIFY(!m_tools.progress->isVisible());
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
    }

    void encoderThatCannotStartFailsTheRow()
    {
        // An executable whose interpreter is missing: found, but it cannot be started.
        const QString broken = m_home->filePath(QStringLiteral("broken-ffmpeg"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/nonexistent/interpreter\n");
        f.close();
        // Without the execute permission the file would not count as a program at all, and the
        // test would end up in the case of the missing encoder.
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        m_params.FFmpegExe = broken;
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        QSignalSpy closed(&form, &TFormMain::closed);
        setAfterConversion(1);
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        // The row failed, and the errors window says why; the batch ended as any other.
        QVERIFY(m_dialogs.errors.isEmpty());
        // Without a number in brackets, unlike the failed conversion of a bad file: no process
        // ran, so there is no exit code to show.
        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Error"));
        QVERIFY(m_tools.errors->isVisible());
        const QString logged = m_tools.errors->lines().join(u'\n');
        // The log names the input, then on the next line the program that would not start, so both
        // paths can be seen in one entry.
        QVERIFY2(logged.contains(m_clip1 + QStringLiteral("\nCannot start ") + broken), qPrintable(logged));
        QCOMPARE(child<QAction>(*m_tools.progress, "actAbort")->text(), QStringLiteral("Close"));
        QVERIFY(!form.converting());
        QVERIFY(child<QAction>(form, "actConvert")->isEnabled());
        QVERIFY(child<FileListView>(form, "lv")->isEnabled());
        // A failed batch does not close the program.
        QCOMPARE(m_system.closeProgramCalls, 0);
        QCOMPARE(closed.count(), 0);
    }

    void commandLinePreview()
    {
        TFormMain &form = makeForm();
        child<QAction>(form, "actShowCmdLine")->trigger();
        QVERIFY(m_tools.cmdLine->isVisible());
        const QString text = m_tools.cmdLine->text();
        // The list is empty here, so the preview has to work without a file and shows placeholders
        // for input and output.
        QVERIFY2(text.startsWith(QStringLiteral("-y -i <input_file> ")), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral(" <output_file>")));
        QVERIFY(text.contains(QStringLiteral("500")));
        QCOMPARE(m_tools.cmdLine->windowTitle(), QStringLiteral("FFmpeg command-line parameters"));
        QVERIFY(m_dialogs.warnings.isEmpty());

        // A bad value is reported once, in a warning box, and left out of the preview.
        TEncoderSettings s = form.encoderSettings();
        s.VideoBitrate = QStringLiteral("fast");
        form.setEncoderSettings(s);
        // Triggered while the window is still open: the command builds the text anew and does not
        // hide the window.
        child<QAction>(form, "actShowCmdLine")->trigger();
        QCOMPARE(m_dialogs.warnings.size(), 1);
        QVERIFY(m_dialogs.warnings.first().contains(QStringLiteral("fast")));
        QVERIFY(!m_tools.cmdLine->text().contains(QStringLiteral("ERROR")));
    }

    void fileInfoFollowsSelection()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        QItemSelectionModel *selection = child<FileListView>(form, "lv")->selectionModel();
        // Selects a whole row in place of the old selection through the selection model, so the
        // window under test hears of it by the model's signals, as it does when a user clicks.
        const auto select = [&](int row) {
            selection->select(form.fileList().index(row, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        select(0);
        form.InitControls();
        child<QAction>(form, "actShowHideFileInfo")->trigger();
        QVERIFY(m_tools.fileInfo->isVisible());
        QCOMPARE(child<QLabel>(*m_tools.fileInfo, "lblFileName")->text(), QStringLiteral("one.avi"));
        // The probe's result follows from its own thread.
        QTRY_VERIFY(child<QTableWidget>(*m_tools.fileInfo, "val")->rowCount() >= 2);

        select(1);
        QCOMPARE(child<QLabel>(*m_tools.fileInfo, "lblFileName")->text(), QStringLiteral("two.avi"));
        // Only the second clip lasts 2 s, so this duration cannot be left over from the first
        // file's probe.
        QTRY_VERIFY(child<QLabel>(*m_tools.fileInfo, "lblDuration")->text().contains(QStringLiteral("00:00:02")));
        QCOMPARE(child<QAction>(form, "actExploreDirectory")->text(),
                 QStringLiteral("&Open directory \"%1\"").arg(m_clips.path()));

        // Hidden, the window no longer follows.
        child<QAction>(form, "actShowHideFileInfo")->trigger();
        QVERIFY(!m_tools.fileInfo->isVisible());
        // The selection moves back to one.avi, but the label must keep two.avi, the last file
        // shown before the window was hidden.
        select(0);
        QCOMPARE(child<QLabel>(*m_tools.fileInfo, "lblFileName")->text(), QStringLiteral("two.avi"));
    }

    void fileInfoWithoutEncoder()
    {
        m_params.FFmpegExe = m_home->filePath(QStringLiteral("no-ffmpeg"));
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        child<FileListView>(form, "lv")->selectRow(0);
        // Calls the handler itself and not the action, so the result does not depend on whether
        // the action is enabled.
        form.actShowHideFileInfoExecute();
        QCOMPARE(m_dialogs.warnings, QStringList({FFmpegNotFoundText(Language::English)}));
        QVERIFY(!m_tools.fileInfo->isVisible());
    }

    void optionsAndAboutFromTheirActions()
    {
        TFormMain &form = makeForm();
        child<QAction>(form, "actShowOptions")->trigger();
        QVERIFY(m_tools.options->isVisible());
        // The options command works as a switch and a second trigger hides the window, whereas
        // About stays open when it is asked for again.
        child<QAction>(form, "actShowOptions")->trigger();
        QVERIFY(!m_tools.options->isVisible());
        child<QAction>(form, "actAbout")->trigger();
        QVERIFY(m_tools.about->isVisible());
        child<QAction>(form, "actAbout")->trigger();
        QVERIFY(m_tools.about->isVisible());
    }

    void languageSwitchRewritesMainWindow()
    {
        TFormMain &form = makeForm();
        form.AddToList(m_clip1);
        // Both boxes get a choice other than the first. Translating a combo box replaces its
        // texts, and if the choice were lost the index would fall back and show it here.
        child<QComboBox>(form, "cbOutputExists")->setCurrentIndex(2);
        child<QComboBox>(form, "cbAfterConversion")->setCurrentIndex(1);
        child<QAction>(form, "actShowOptions")->trigger();
        child<QRadioButton>(*m_tools.options, "rbLangPolish")->click();
        // A change of language reaches the widgets as events, so they must be processed before the
        // texts are compared.
        QCoreApplication::processEvents();

        QCOMPARE(m_params.language, Language::Polish);
        // Looks the text up in the translation installed at the time of the call, so it gives
        // Polish only after the switch above.
        const auto pl = [](const char *text) { return QCoreApplication::translate("TFormMain", text); };
        // Guards the comparisons that follow: if the Polish translation were not loaded, pl()
        // would return the English source text and the others could pass without anything being
        // translated.
        QVERIFY(pl("&Convert checked files") != QLatin1String("&Convert checked files"));
        QCOMPARE(child<QAction>(form, "actConvert")->text(), pl("&Convert checked files"));
        QCOMPARE(child<QAction>(form, "actConvert")->iconText(), pl("CONVERT"));
        QCOMPARE(child<QLabel>(form, "lblProfile")->text(), pl("P&rofile :"));
        QCOMPARE(child<QComboBox>(form, "cbProfile")->itemText(0), pl("The last session settings"));
        QCOMPARE(child<QComboBox>(form, "cbOutputExists")->currentIndex(), 2);
        QCOMPARE(child<QComboBox>(form, "cbAfterConversion")->currentIndex(), 1);
        QCOMPARE(form.fileList().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr"));
        QCOMPARE(form.fileList().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Plik wideo"));
        QCOMPARE(child<QAction>(form, "actShowHideMainWindow")->text(), pl("&Minimize to tray"));
        QCOMPARE(child<QSystemTrayIcon>(form, "ti")->toolTip(), QStringLiteral("Quorvex"));

        child<QRadioButton>(*m_tools.options, "rbLangEnglish")->click();
        QCoreApplication::processEvents();
        QCOMPARE(child<QAction>(form, "actConvert")->text(), QStringLiteral("&Convert checked files"));
        QCOMPARE(form.fileList().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Video File"));
        QCOMPARE(child<QComboBox>(form, "cbOutputExists")->currentIndex(), 2);
    }

    // Yes continues the batch with its own settings and converts only the row still to do.
    void unfinishedBatchContinued()
    {
        leaveUnfinishedBatch("the first result");
        TFormMain &form = makeForm();
        // Makes sure that the window starts with another setting than the journal; otherwise the
        // opposite check at the end would prove nothing.
        QVERIFY(form.encoderSettings().CreateThumb);
        m_dialogs.answer = true;
        form.offerUnfinishedBatch();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.questionTexts, QStringList{QStringLiteral("Continue the unfinished batch? 1 of 2 done")});
        QCOMPARE(form.fileList().count(), 2);
        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Done"));
        // The finished row is listed for the user to see but unchecked, so the continued batch
        // passes over it.
        QVERIFY(!form.fileList().isChecked(0));
        QCOMPARE(form.fileList().row(1).Status, QStringLiteral("Done"));
        QCOMPARE(outputs(), QStringList({QStringLiteral("one.mp4"), QStringLiteral("two.mp4")}));
        // The first result was a made-up text, not a video. Finding it unchanged proves that
        // one.avi was not converted a second time.
        QCOMPARE(readFileBytes(QDir(outDir()).filePath(QStringLiteral("one.mp4"))), QByteArray("the first result"));
        QVERIFY(!form.encoderSettings().CreateThumb);
        QVERIFY(!QFile::exists(m_params.BatchJournalFile));
        QVERIFY(!form.isLocked());
        QVERIFY(m_dialogs.errors.isEmpty() && m_dialogs.warnings.isEmpty());
    }

    // No forgets the batch; nothing is converted and the question does not come again.
    void unfinishedBatchDeclined()
    {
        leaveUnfinishedBatch("the first result");
        TFormMain &form = makeForm();
        m_dialogs.answer = false;
        form.offerUnfinishedBatch();
        QVERIFY(batchEnds(form));
        QCOMPARE(m_dialogs.questions, 1);
        QCOMPARE(form.fileList().count(), 0);
        QCOMPARE(outputs(), QStringList{QStringLiteral("one.mp4")});
        QVERIFY(!QFile::exists(m_params.BatchJournalFile));
        // The journal went with the first answer, so a second offer finds nothing and the number
        // of questions stays at 1.
        form.offerUnfinishedBatch();
        QVERIFY(batchEnds(form));
        QCOMPARE(m_dialogs.questions, 1);
    }

    void staleAnswerToContinue_data()
    {
        QTest::addColumn<bool>("ended");
        // In the first case the other run also ends its batch; in the second it stops just before
        // that, and leaves a journal in which no row is still to do. The window must treat both
        // alike.
        QTest::newRow("finished by another run") << true;
        QTest::newRow("another run was stopped after the last row") << false;
    }
    // While the question waits, another run of the batch converts its last row: a yes then
    // converts nothing again.
    void staleAnswerToContinue()
    {
        QFETCH(bool, ended);
        leaveUnfinishedBatch("the first result");
        TFormMain &form = makeForm();
        const QString second = QDir(outDir()).filePath(QStringLiteral("two.mp4"));
        m_dialogs.answer = true;
        // Runs while the question is open, that is, after the window has read the journal and
        // before it acts on the answer. The values it needs are copied into it.
        m_dialogs.whileAsking = [this, ended, second] {
            writeFileBytes(second, "the second result");
            const UnfinishedBatch found = findUnfinishedBatch(m_params.BatchJournalFile);
            FileListModel rows;
            loadUnfinishedRows(found.record, rows);
            RecordingMessageSink messages;
            BatchJournal journal(m_params.BatchJournalFile, m_params.FFmpegExe, messages);
            // Comes before batchStarted, so that the journal goes on from the record found, in
            // which row 0 is already done. rowFinished then adds row 1, and both rows are
            // finished.
            journal.continueWith(found.record);
            journal.batchStarted(found.record.job, rows);
            journal.rowFinished(1, RowOutcome::Kind::Done, second);
            if (ended)
                journal.batchEnded();
        };
        form.offerUnfinishedBatch();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.questions, 1);
        QCOMPARE(outputs(), QStringList({QStringLiteral("one.mp4"), QStringLiteral("two.mp4")}));
        // The text written by the other run is still there, so the yes did not start a conversion
        // over it.
        QCOMPARE(readFileBytes(second), QByteArray("the second result"));
        QCOMPARE(m_dialogs.warnings.size(), 1);
        QVERIFY2(m_dialogs.warnings.at(0).contains(QStringLiteral("finished by another run")),
                 qPrintable(m_dialogs.warnings.at(0)));
        // The rows of the stale batch must not stay on the list either, where they would invite
        // the user to convert them again.
        QCOMPARE(form.fileList().count(), 0);
        QVERIFY(!QFile::exists(m_params.BatchJournalFile));
    }

    // A damaged journal is named in a warning and removed, without a question.
    void unfinishedBatchDamaged()
    {
        // JSON that breaks off in the middle, as a write cut short would leave it.
        writeFileBytes(m_params.BatchJournalFile, "{\"version\": 1, \"rows\": [");
        TFormMain &form = makeForm();
        form.offerUnfinishedBatch();
        QVERIFY(batchEnds(form));
        QCOMPARE(m_dialogs.questions, 0);
        QCOMPARE(m_dialogs.warnings.size(), 1);
        QVERIFY(m_dialogs.warnings.first().contains(QStringLiteral("unfinished batch")));
        QVERIFY(!QFile::exists(m_params.BatchJournalFile));
    }

    // The summary reaches the desktop only when the user is looking elsewhere.
    void batchEndNotifiesWhenInactive_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("window active") << true;
        QTest::newRow("window not active") << false;
    }
    void batchEndNotifiesWhenInactive()
    {
        QFETCH(bool, active);
        TFormMain &form = makeForm();
        FakeNotifier notifier;
        form.setNotifier(&notifier);
        QVERIFY(form.AddToList(m_clip1));
        // Set during the batch and not before it, because the progress window that opens at the
        // start would change which window is active. A null window means that the user is in
        // another program.
        whenConverting(0, [this, active] { QApplication::setActiveWindow(active ? m_form.get() : nullptr); });
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));
        // Confirms that the activation chosen in the middle of the batch still held at its end,
        // when the decision to notify is made.
        QCOMPARE(QApplication::activeWindow() != nullptr, active);
        if (active) {
            QVERIFY(notifier.sent.isEmpty());
        } else {
            QCOMPARE(notifier.sent.size(), 1);
            QCOMPARE(notifier.sent.first().at(0), QStringLiteral("Quorvex"));
            QCOMPARE(notifier.sent.first().at(1), child<QLabel>(*m_tools.progress, "lblStatus")->text());
            QVERIFY(notifier.sent.first().at(1).startsWith(QStringLiteral("Summary: 1 done")));
        }
        // The window lives on until cleanup, but the notifier is a local of this test, so it is
        // taken away before it is destroyed.
        form.setNotifier(nullptr);
    }

    void endedBySignalKeepsTheBatch_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM, a shutdown") << int(SIGTERM);
        QTest::newRow("SIGHUP, the session closed") << int(SIGHUP);
    }
    // Told to end during a batch, the window stops the encoder and closes without a question; the
    // journal stays, so that the batch can be continued.
    void endedBySignalKeepsTheBatch()
    {
        QFETCH(int, sig);
        const QString pidFile = m_home->filePath(QStringLiteral("encoder.pid"));
        // The first row's conversion runs until it is stopped; everything else is ffmpeg.
        m_params.FFmpegExe = writeFakeEncoder(
            m_home->filePath(QStringLiteral("slow-ffmpeg")),
            QStringLiteral("if [ \"$1\" = -y ]; then\n"
                           "  case \" $* \" in *one.avi*) echo $$ > '%1'; exec sleep 120;; esac\n"
                           "fi\n"
                           "exec ffmpeg \"$@\"\n")
                .arg(pidFile));
        TFormMain &form = makeForm();
        // Has to exist before the signal is sent, since the default action of SIGTERM and SIGHUP
        // would end the test program itself.
        EndSignals ends;
        connect(&ends, &EndSignals::endRequested, &form, &TFormMain::endProgram);
        form.AddToList(m_clip1);
        form.AddToList(m_clip2);
        QSignalSpy closed(&form, &TFormMain::closed);
        QTimer told;
        // Waits for the process number to appear, so the signal comes when the encoder is
        // certainly running. The timer is stopped before the signal is sent, so that it is sent
        // once.
        connect(&told, &QTimer::timeout, this, [&] {
            if (readPidFile(pidFile) > 0 && told.isActive()) {
                told.stop();
                ::kill(::getpid(), sig);
            }
        });
        told.start(10);
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(ends.received(), sig);
        QCOMPARE(form.fileList().row(0).Status, QStringLiteral("Aborted"));
        QCOMPARE(form.fileList().row(1).Status, QStringLiteral("Ready"));
        // The encoder may need a moment to disappear after the window has closed, so this is a
        // wait with a limit of 10 s and not a single look.
        QVERIFY(QTest::qWaitFor([&] { return !processRunning(readPidFile(pidFile)); }, 10000));
        QCOMPARE(m_dialogs.questions, 0);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!form.isVisible());
        QVERIFY(QFile::exists(m_params.IniFile));
        QVERIFY(outputs().isEmpty());
        // As the program ends once the window closed.
        m_form.reset();
        const UnfinishedBatch found = findUnfinishedBatch(m_params.BatchJournalFile);
        QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
        // The interrupted conversion does not count as finished: both rows are still checked and
        // to do, so continuing would start again with one.avi.
        QCOMPARE(found.record.finishedCount(), 0);
        QCOMPARE(found.record.checkedCount(), 2);
    }

    // A batch that ends in the window leaves no journal behind.
    void finishedBatchLeavesNoJournal()
    {
        TFormMain &form = makeForm();
        QVERIFY(form.AddToList(m_clip1));
        bool journalled = false;
        whenConverting(0, [&] { journalled = QFile::exists(m_params.BatchJournalFile); });
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));
        // Shows that the journal did exist during the batch; otherwise its absence afterwards
        // would also be true of a program that never writes one.
        QVERIFY(journalled);
        QVERIFY(!QFile::exists(m_params.BatchJournalFile));
        form.offerUnfinishedBatch();
        QVERIFY(batchEnds(form));
        QCOMPARE(m_dialogs.questions, 0);
    }
};

// Supplies main() with the application object that the widgets need. The test class is declared in
// a source file and not in a header, so the output of moc has to be included after it.
QTEST_MAIN(TestFormMainBatch)
#include "tst_formmainbatch.moc"
