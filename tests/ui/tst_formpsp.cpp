// "Copy to the PSP" from the window: the stick is looked for and its room checked before the
// batch (the lengths of the rows the list has not read are probed in the background, and the batch
// starts once they are known), the results are copied after it, and the "Eject the PSP" box goes
// with that choice.

#include "batch/batchcontroller.h"
#include "fakedialogs.h"
#include "fatstick.h"
#include "findchild.h"
#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "batch/formprogress.h"
#include "lavficlips.h"
#include "recordingmessagesink.h"
#include "testfiles.h"
#include "testhome.h"
#include "windowbatchwait.h"

#include "app/settingsmodel.h"
#include "app/translators.h"
#include "batch/batchjournal.h"
#include "ffmpeg/numbercheck.h"
#include "model/filelistmodel.h"
#include "psp/pspstick.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Each test builds on the same steps: init() gives it a new home, makeForm() opens a window set to
// copy to the PSP, offer() decides which sticks that window can find, and the test then triggers
// Convert or the offer of an unfinished batch. What the user would see or answer goes through
// m_dialogs; the results are read from the output folder and from the stick.
class TestFormPsp : public QObject
{
    Q_OBJECT

private:
    // Apart from m_home, which is replaced before every test, so the clips are made only once.
    QTemporaryDir m_clips;
    QString m_short; // 1 s
    QString m_other; // 1 s
    QString m_long;  // 20 s
    std::unique_ptr<TestHome> m_home;
    // Declared, like the translators and the dialog state, before m_form, which is built on them:
    // members are destroyed in reverse order, so the window goes first.
    TAppParams m_params;
    Translators m_translators;
    // Shared with the FakeDialogs inside the window: a test puts its answers here and afterwards
    // reads the warnings and choices that were shown.
    FakeDialogs::State m_dialogs;
    std::unique_ptr<TFormMain> m_form;
    // Plain pointers to windows created with the main window as parent. They are valid only as
    // long as m_form is, and makeForm() sets them anew.
    ToolWindows m_tools;

    TFormMain &makeForm()
    {
        // Clears the answers and warnings of an earlier window, so a test must set
        // m_dialogs.answer or m_dialogs.pick after makeForm(), not before.
        m_dialogs = {};
        m_form = std::make_unique<TFormMain>(m_params, m_translators, QStringList(),
                                             std::make_unique<FakeDialogs>(m_dialogs));
        m_tools = {};
        m_tools.about = new TFormAbout(m_params, m_form.get());
        m_tools.progress = new TFormProgress(m_form.get());
        m_tools.options = new TFormOptions(m_params, m_translators, m_form.get());
        m_tools.fileInfo = new TFormFileInfo(m_form.get());
        m_tools.errors = new TFormErrors(m_form.get());
        m_tools.cmdLine = new TFormCmdLine(m_form.get());
        m_form->setToolWindows(m_tools);
        // Starts from the window's current options and changes three of them, so the others keep
        // their defaults.
        TOutputOptions o = m_form->outputOptions();
        o.OutIn = false;
        o.OutDir = outDir();
        o.AfterConversion = AfterConversionAction::CopyToPsp;
        m_form->setOutputOptions(o);
        m_form->show();
        return *m_form;
    }
    // Follows the current m_home. The folder may not exist yet; outputs() then gives an empty
    // list, which is what the tests of a refused batch expect.
    QString outDir() const { return m_home->filePath(QStringLiteral("out")); }
    QStringList outputs() const { return QDir(outDir()).entryList(QDir::Files, QDir::Name); }

    // The window looks for the PSPs only among `sticks`: other programs' sticks on this machine
    // stay out of the test.
    void offer(const QList<const FatStick *> &sticks)
    {
        QList<PspStick> found;
        // value() needs a stick that was really mounted, so the tests check for an empty path and
        // skip before they call this.
        for (const FatStick *stick : sticks)
            found << pspStickAt(stick->path()).value();
        // Captured by value, because the window calls the finder long after this function and its
        // list are gone. Needs m_form, so makeForm() comes first.
        m_form->setPspFinder([found] { return found; });
    }

    // Leaves the journal of a batch of two files that copies to the PSP at `mountPoint` and was
    // stopped after its first row: that row's result is in the output folder, not on the stick.
    void leaveUnfinishedBatch(const QString &mountPoint)
    {
        TEncoderSettings settings;
        TOutputOptions options;
        BatchJob job;
        job.resolutionList = PrepareControls(m_params.ResolutionsFile, settings, options).resolutions;
        SetDefaultParams(settings);
        // Without thumbnails the output folder and the stick hold nothing but the .mp4 files, and
        // the continued batch can be compared with exact lists.
        settings.CreateThumb = false;
        options.OutIn = false;
        options.OutDir = outDir();
        options.AfterConversion = AfterConversionAction::CopyToPsp;
        job.settings = settings;
        job.options = options;
        job.decimalSeparator = systemDecimalSeparator();
        // Ties the job to one stick; continuing it depends on that stick being found again.
        job.pspMountPoint = mountPoint;
        FileListModel rows;
        // The order gives the row numbers: "one" is row 0, reported as finished below, and "two"
        // is row 1, still to be converted.
        rows.AddToList(m_short);
        rows.AddToList(m_other);
        const QString output = QDir(outDir()).filePath(QStringLiteral("one.mp4"));
        // Writing a file does not create its folder, and no batch has run yet that could have done
        // so.
        QDir().mkpath(outDir());
        // Not a video on purpose: if these bytes turn up on the stick, row 0 was copied as it
        // stood and not converted again.
        writeFileBytes(output, "the first result");
        RecordingMessageSink messages;
        // Uses the journal path from m_params, the same parameters the window gets, so a window
        // made afterwards finds this batch.
        BatchJournal journal(m_params.BatchJournalFile, m_params.FFmpegExe, messages);
        journal.batchStarted(job, rows);
        // Only row 0 is reported and the end of the batch never is, which is how a stopped batch
        // looks.
        journal.rowFinished(0, RowOutcome::Kind::Done, output);
    }
    // Runs `act` (Convert, or the offer of an unfinished batch) and waits until the batch it
    // starts has ended or a warning said why it does not start.
    bool waitForBatch(const std::function<void()> &act)
    {
        QSignalSpy finished(m_form->findChild<BatchController *>(), &BatchController::finished);
        act();
        return QTest::qWaitFor([&] { return finished.count() > 0 || !m_dialogs.warnings.isEmpty(); }, 120000);
    }
    bool convert()
    {
        return waitForBatch([this] { child<QAction>(*m_form, "actConvert")->trigger(); });
    }
    // The notes of the progress window's list of ended files.
    QStringList notes() const
    {
        QStringList texts;
        const auto *list = child<QTreeWidget>(*m_tools.progress, "lvEnded");
        // Column 1, the second one, holds the note of each ended file.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(1);
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The base names matter: "one.avi" becomes the "one.mp4" that the tests look for.
        m_short = m_clips.filePath(QStringLiteral("one.avi"));
        m_other = m_clips.filePath(QStringLiteral("two.avi"));
        m_long = m_clips.filePath(QStringLiteral("long.avi"));
        // A failure in initTestCase() makes Qt Test skip all the test functions, so none of them
        // runs without its clips.
        QVERIFY(LavfiClips::make(m_short, 1));
        QVERIFY(LavfiClips::make(m_other, 1));
        QVERIFY(LavfiClips::make(m_long, 20));
    }
    void init()
    {
        // Runs before every test function and every data row, so no journal, setting or output
        // carries over from one to the next.
        m_home = std::make_unique<TestHome>();
        m_params = TAppParams::forDataDir(m_home->path());
    }
    void cleanup()
    {
        // The window goes before the home, so it is never left working with files in a folder that
        // has been removed. This also runs after a failed or skipped test.
        m_form.reset();
        m_home.reset();
    }

    void ejectGoesWithTheCopy()
    {
        TFormMain &form = makeForm();
        auto *action = child<QComboBox>(form, "cbAfterConversion");
        auto *eject = child<QCheckBox>(form, "chkEjectPsp");
        QCOMPARE(action->currentText(), QStringLiteral("Copy to the PSP"));
        // Visibility and positions mean something only once the window is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(eject->isEnabled());
        QVERIFY(eject->isVisible());
        // Shown where the user sees it: nothing else of the window lies over its middle.
        const QPoint middle = eject->mapTo(&form, eject->rect().center());
        // childAt() returns the deepest child at that point, or null if there is none, hence the
        // "nothing" in the message. A covering widget would be returned instead of the box and
        // named there.
        QWidget *top = form.childAt(middle);
        QVERIFY2(top == eject || eject->isAncestorOf(top),
                 qPrintable(top ? top->objectName() : QStringLiteral("nothing")));
        eject->setChecked(true);
        QVERIFY(form.outputOptions().EjectPsp);
        // Any choice other than the copy has to take the box away; the first entry is one.
        action->setCurrentIndex(0);
        QVERIFY(!eject->isEnabled());
        QVERIFY(!eject->isVisible());
    }

    void noPspRefusedBeforeAnything()
    {
        TFormMain &form = makeForm();
        // An empty list stands for a computer with no PSP connected, whatever is really plugged
        // in.
        offer({});
        QVERIFY(form.AddToList(m_short));
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.warnings.size(), 1);
        QVERIFY2(m_dialogs.warnings.at(0).startsWith(QStringLiteral("No PSP found.")),
                 qPrintable(m_dialogs.warnings.at(0)));
        QCOMPARE(outputs(), QStringList());
    }

    void tooSmallRefusedBeforeAnything()
    {
        // Created with 1, against 8 in the tests that do copy, and paired with the 20 s clip so
        // that the result cannot fit.
        FatStick stick(m_home->path(), 1);
        if (stick.path().isEmpty())
            QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
        TFormMain &form = makeForm();
        offer({&stick});
        QVERIFY(form.AddToList(m_long));
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.warnings.size(), 1);
        QVERIFY2(m_dialogs.warnings.at(0).contains(QStringLiteral("the memory stick has 0 MB free")),
                 qPrintable(m_dialogs.warnings.at(0)));
        QCOMPARE(outputs(), QStringList());
        // The refusal comes before anything is written, so not even the target folder may appear
        // on the stick.
        QVERIFY(!QDir(stick.path() + QStringLiteral("/VIDEO")).exists());
    }

    void copiesAfterTheBatch()
    {
        FatStick stick(m_home->path(), 8);
        if (stick.path().isEmpty())
            QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
        TFormMain &form = makeForm();
        offer({&stick});
        QVERIFY(form.AddToList(m_short));
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.warnings, QStringList());
        // Filtered, because this batch keeps the default settings and may leave more than the
        // video in the folder.
        QCOMPARE(outputs().filter(QStringLiteral(".mp4")), QStringList{QStringLiteral("one.mp4")});
        QVERIFY(stick.cycle());
        const QStringList copied = QDir(stick.path() + QStringLiteral("/VIDEO")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied.at(0), QStringLiteral("one.mp4"));
        // The second file belongs to the same video, so only its base name is compared and its
        // extension is left open.
        QCOMPARE(QFileInfo(copied.at(1)).completeBaseName(), QStringLiteral("one"));
    }

    // A continued batch copies every result to the stick it copied to, the one converted before
    // the stop too, and the progress window names each copy.
    void continuedBatchCopiesEveryResult()
    {
        FatStick stick(m_home->path(), 8);
        if (stick.path().isEmpty())
            QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
        // Taken from the PspStick and not from the path, so the journal holds the mount point in
        // the very form the finder reports later.
        const QString mountPoint = pspStickAt(stick.path()).value().mountPoint;
        leaveUnfinishedBatch(mountPoint);
        makeForm();
        offer({&stick});
        // Accepts the offer to continue the batch.
        m_dialogs.answer = true;
        m_form->offerUnfinishedBatch();
        QVERIFY(batchEnds(*m_form));

        QCOMPARE(m_dialogs.warnings, QStringList());
        QCOMPARE(outputs(), QStringList({QStringLiteral("one.mp4"), QStringLiteral("two.mp4")}));
        // Once the batch has come to its end there is nothing left to continue, so the journal
        // must be gone.
        QVERIFY(!QFile::exists(m_params.BatchJournalFile));
        QVERIFY(stick.cycle());
        const QString video = mountPoint + QStringLiteral("/VIDEO");
        QCOMPARE(QDir(video).entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("one.mp4"), QStringLiteral("two.mp4")}));
        QCOMPARE(readFileBytes(video + QStringLiteral("/one.mp4")), QByteArray("the first result"));
        for (const QString &name : {QStringLiteral("one.mp4"), QStringLiteral("two.mp4")}) {
            // The three-argument arg() fills all places in one pass, so a "%2" inside a path would
            // not be replaced by mistake. For row 0 the note reads "<out>/one.mp4 ->
            // <stick>/VIDEO/one.mp4".
            const QString copied = QStringLiteral("Copied to the PSP: %1 -> %2/%3")
                                       .arg(QDir(outDir()).filePath(name), video, name);
            QVERIFY2(notes().contains(copied), qPrintable(notes().join(QLatin1Char('\n'))));
        }
    }

    // Without the stick it copied to, a continued batch is not restored; its journal waits.
    void continuedBatchWaitsForItsStick()
    {
        // A path that is never created; the finder below reports no stick at all.
        const QString gone = m_home->filePath(QStringLiteral("gone"));
        leaveUnfinishedBatch(gone);
        makeForm();
        offer({});
        m_dialogs.answer = true;
        m_form->offerUnfinishedBatch();
        QVERIFY(batchEnds(*m_form));

        QCOMPARE(m_dialogs.warnings.size(), 1);
        QVERIFY2(m_dialogs.warnings.at(0).contains(gone), qPrintable(m_dialogs.warnings.at(0)));
        // The rows must not reach the list either, and the only output is the one left by
        // leaveUnfinishedBatch(). The journal stays, so the batch can be offered again when the
        // stick is back.
        QCOMPARE(m_form->fileList().count(), 0);
        QCOMPARE(outputs(), QStringList{QStringLiteral("one.mp4")});
        QVERIFY(QFile::exists(m_params.BatchJournalFile));
    }

    void picksAmongSeveral_data()
    {
        QTest::addColumn<int>("pick");
        // Choices count from 0, so 1 is the second stick; -1 is the answer of a cancelled dialog.
        QTest::newRow("the second") << 1;
        QTest::newRow("cancelled") << -1;
    }
    void picksAmongSeveral()
    {
        QFETCH(int, pick);
        // Both live in the same home, so each gets a name of its own.
        FatStick first(m_home->path(), 8, QStringLiteral("first"));
        FatStick second(m_home->path(), 8, QStringLiteral("second"));
        if (first.path().isEmpty() || second.path().isEmpty())
            QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
        TFormMain &form = makeForm();
        offer({&first, &second});
        m_dialogs.pick = pick;
        QVERIFY(form.AddToList(m_short));
        child<QAction>(form, "actConvert")->trigger();
        QVERIFY(batchEnds(form));

        QCOMPARE(m_dialogs.pickChoices.size(), 1);
        // Asked once, with one choice for each stick and in the order in which they were offered;
        // only then does the index 1 mean the second.
        QCOMPARE(m_dialogs.pickChoices.at(0).size(), 2);
        QVERIFY(m_dialogs.pickChoices.at(0).at(0).contains(first.path()));
        QVERIFY(m_dialogs.pickChoices.at(0).at(1).contains(second.path()));
        // Cancelling the choice calls off the whole batch, not just the copy, so nothing is
        // converted.
        const QStringList converted = pick < 0 ? QStringList() : QStringList{QStringLiteral("one.mp4")};
        QCOMPARE(outputs().filter(QStringLiteral(".mp4")), converted);
        // The first stick is not picked in either row and must stay untouched.
        QVERIFY(!QDir(first.path() + QStringLiteral("/VIDEO")).exists());
        QCOMPARE(QFile::exists(second.path() + QStringLiteral("/VIDEO/one.mp4")), pick == 1);
    }
};

QTEST_MAIN(TestFormPsp)
#include "tst_formpsp.moc"
