/*
 * Runs real FFmpeg conversions through the preview window, alone and from the main window, and
 * checks what the user sees and what stays on disk. The temporary folder is redirected to a
 * private one for the whole run, and each test ends by requiring that folder to be empty. Windows
 * delete themselves when closed, so the tests hold them in a QPointer and wait for it to become
 * null before they look. Dialogs are replaced by fakes that record what was asked or opened.
 */
#include "formmain.h"
#include "formpreview.h"
#include "widgets/pictureview.h"
#include "previewcommand.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "app/valuelists.h"
#include "fakedialogs.h"
#include "filelistview.h"
#include "findchild.h"
#include "lavficlips.h"
#include "process/endsignals.h"
#include "recordingmessagesink.h"
#include "testhome.h"
#include "thumbs/rowdetailsloader.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The preview window after a real run on a generated clip, and the main window's command that
// opens it.
namespace {

// Two minutes, as an upper limit for slow machines; the waits end as soon as their condition
// holds.
constexpr int RunTimeoutMs = 120000;

// Builds a sample job from default encoder settings. If none can be made, an empty job comes back
// instead of an error, and the trouble shows only when the preview runs it.
SampleJob defaultJob()
{
    RecordingMessageSink sink;
    const ArgumentBuilder builder(SampleSettings(TEncoderSettings()), ValueLists::LoadResolutionList(QString()),
                                  sink, QLatin1Char('.'));
    return MakeSampleJob(builder).value_or(SampleJob());
}

// Hidden and system entries are included so that a leftover with a dot name or a broken link also
// counts; dropping "." and ".." makes an empty folder give an empty list.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestFormPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. The clip lies beside the temporary folder and not in it, so it
    // doesn't count as a leftover.
    void initTestCase()
    {
        m_home = std::make_unique<TestHome>();
        m_clip = m_home->filePath(QStringLiteral("clip.avi"));
        QVERIFY(LavfiClips::make(m_clip, 12));
        m_tmp = m_home->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        // Saved before it is overwritten. Qt on Unix takes its temporary folder from TMPDIR, and
        // child processes inherit it, so both the program's and FFmpeg's temporary files land in
        // m_tmp.
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
    }

    void cleanupTestCase()
    {
        // Restored before the home is destroyed, so the variable doesn't point into a folder that
        // is gone.
        qputenv("TMPDIR", m_savedTmp);
        m_home.reset();
    }

    void showsBothPicturesAndOpensTheSample()
    {
        FakeDialogs::State dialogs;
        FakeDialogs fake(dialogs);
        // Not deleted by the test: the window deletes itself on closing, and the QPointer then
        // turns null.
        QPointer<TFormPreview> form = new TFormPreview(fake);
        // The spy is attached before start(), so even a run that ends early is counted.
        QSignalSpy finished(&form->preview(), &SamplePreview::finished);
        form->start(m_clip, defaultJob(), QStringLiteral("ffmpeg"));
        QVERIFY(form->isVisible());
        // A widget has focus only in an active window, so the focus checks below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(child<QPushButton>(*form, "btnAbort")->hasFocus());
        QVERIFY(child<QPushButton>(*form, "btnAbort")->isEnabled());
        QVERIFY(!child<QPushButton>(*form, "btnOpen")->isEnabled());
        QVERIFY(finished.wait(RunTimeoutMs));
        // QVERIFY2 puts the preview's own error text in the test log when the run fails.
        QVERIFY2(form->preview().state() == SamplePreview::State::Done, qPrintable(form->preview().error()));

        const QImage source = child<PictureView>(*form, "pvSource")->image();
        const QImage result = child<PictureView>(*form, "pvResult")->image();
        QCOMPARE(source.size(), QSize(160, 120));
        QVERIFY(!result.isNull());
        QVERIFY(!child<QLabel>(*form, "lbSize")->text().isEmpty());
        QVERIFY(child<QLabel>(*form, "lbBitrate")->text().endsWith(QStringLiteral(" kbit/s")));
        // The label is compared with the size in the result, not a fixed one: a picture of 160 by
        // 120 has to read "160x120".
        const QSize picture = form->preview().result().picture;
        QCOMPARE(child<QLabel>(*form, "lbPicture")->text(),
                 QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()));
        QVERIFY(child<QLabel>(*form, "lbWhole")->text().startsWith(QStringLiteral("about ")));
        QVERIFY(!child<QPushButton>(*form, "btnAbort")->isEnabled());

        auto *open = child<QPushButton>(*form, "btnOpen");
        QVERIFY(open->isEnabled());
        // Focus has moved from Abort, now disabled, to Open, so the keyboard acts on the next
        // useful button.
        QVERIFY(open->hasFocus());
        QTest::mouseClick(open, Qt::LeftButton);
        const QString sample = form->preview().result().sampleFile;
        // The fake records the address instead of starting a player; comparing the whole list also
        // proves it was opened exactly once.
        QCOMPARE(dialogs.opened, QList<QUrl>{QUrl::fromLocalFile(sample)});
        // Opening must leave the file in place, as a player may still be reading it; it goes only
        // with the window.
        QVERIFY(QFile::exists(sample));

        // Esc closes the window, and the sample goes with it.
        QTest::keyClick(form, Qt::Key_Escape);
        // The window is deleted through the event loop, so the pointer turns null a little later
        // than the key press.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(entriesIn(m_tmp), QStringList());
    }

    // A failed conversion says why, with FFmpeg's words below, and offers nothing to open.
    void showsWhyItFailed()
    {
        FakeDialogs::State dialogs;
        FakeDialogs fake(dialogs);
        QPointer<TFormPreview> form = new TFormPreview(fake);
        QSignalSpy finished(&form->preview(), &SamplePreview::finished);
        SampleJob job = defaultJob();
        // FFmpeg rejects an unknown option and names it in its message, which is the text looked
        // for in the output box below.
        job.pieces.AddParams = QStringLiteral("-no-such-option");
        form->start(m_clip, job, QStringLiteral("ffmpeg"));
        QVERIFY(finished.wait(RunTimeoutMs));
        QCOMPARE(form->preview().state(), SamplePreview::State::Failed);
        QCOMPARE(child<QLabel>(*form, "lbStatus")->text(), form->preview().error());
        auto *output = child<QPlainTextEdit>(*form, "meOutput");
        QVERIFY(output->isVisible());
        QVERIFY(output->isReadOnly());
        QVERIFY(output->toPlainText().contains(QStringLiteral("no-such-option")));
        QVERIFY(!child<QPushButton>(*form, "btnOpen")->isEnabled());
        // No picture may suggest a result after a failure.
        QVERIFY(child<PictureView>(*form, "pvResult")->image().isNull());
        form->close();
        QTRY_VERIFY(form.isNull());
        QCOMPARE(entriesIn(m_tmp), QStringList());
    }

    void closingWhileConvertingEndsIt()
    {
        FakeDialogs::State dialogs;
        FakeDialogs fake(dialogs);
        QPointer<TFormPreview> form = new TFormPreview(fake);
        form->start(m_clip, defaultJob(), QStringLiteral("ffmpeg"));
        // Leaving the probing state means the run has gone past looking at the source, so closing
        // now meets the later stages, where a sample folder may exist.
        QTRY_VERIFY_WITH_TIMEOUT(form->preview().state() != SamplePreview::State::Probing, RunTimeoutMs);
        child<QPushButton>(*form, "btnClose")->click();
        QTRY_VERIFY(form.isNull());
        // Compared without waiting: once the window is gone, the folder must be gone already.
        QCOMPARE(entriesIn(m_tmp), QStringList());
    }

    // The command of the main window: there for the selected row, not during a batch.
    void mainWindowCommand()
    {
        const TAppParams params = TAppParams::forDataDir(m_home->filePath(QStringLiteral("data")));
        TAppParams used = params;
        Translators translators;
        FakeDialogs::State dialogs;
        // The main window owns this fake, but the fake writes into dialogs. That is declared
        // earlier, so it outlives the window.
        TFormMain main(used, translators, {m_clip}, std::make_unique<FakeDialogs>(dialogs));
        QAction *preview = child<QAction>(main, "actPreview");
        QCOMPARE(preview->shortcut(), QKeySequence(Qt::Key_F5));
        // InitControls() works out again which commands are available; with no row selected, the
        // preview is not.
        main.InitControls();
        QVERIFY(!preview->isEnabled());
        child<FileListView>(main, "lv")->selectRow(0);
        main.InitControls();
        QVERIFY(preview->isEnabled());
        QVERIFY(child<QMenu>(main, "popLv")->actions().contains(preview));

        preview->trigger();
        // The command object is found by type among the main window's children, as it is not
        // reachable through a named widget.
        auto *command = main.findChild<PreviewCommand *>();
        QVERIFY(command);
        QPointer<TFormPreview> form = command->window();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Preview: clip.avi"));

        // DisableAll() and EnableAll() stand in for the start and end of a batch. The row stays
        // selected in between, so the command comes back.
        main.DisableAll();
        QVERIFY(!preview->isEnabled());
        main.EnableAll();
        QVERIFY(preview->isEnabled());

        // A second preview replaces the first window.
        preview->trigger();
        // form still points to the first window, while the command's own pointer must already lead
        // to the new one.
        QTRY_VERIFY(form.isNull());
        QVERIFY(command->window());
        command->closeWindow();
        QTRY_VERIFY(!command->window());
        // The list makes its pictures in the same temporary folder meanwhile; they leave nothing either.
        auto *loader = main.findChild<RowDetailsLoader *>();
        QVERIFY(loader);
        QTRY_COMPARE_WITH_TIMEOUT(loader->pendingCount(), 0, RunTimeoutMs);
        QTRY_COMPARE(entriesIn(m_tmp), QStringList());
    }

    // Supplies the rows for the test of the same name, which runs once for each signal. The column
    // is declared int, so the constants are cast to match.
    void endedBySignalRemovesTheSample_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM, a shutdown") << int(SIGTERM);
        QTest::newRow("SIGHUP, the session closed") << int(SIGHUP);
    }
    // Told to end while a preview converts, the main window closes as the program ends; the
    // encoder is stopped and the sample's folder goes with the window.
    void endedBySignalRemovesTheSample()
    {
        QFETCH(int, sig);
        const TAppParams params = TAppParams::forDataDir(m_home->filePath(QStringLiteral("data")));
        TAppParams used = params;
        Translators translators;
        FakeDialogs::State dialogs;
        // Held by pointer so that it can be destroyed in mid-test, before the folder is checked.
        auto main = std::make_unique<TFormMain>(used, translators, QStringList{m_clip},
                                                std::make_unique<FakeDialogs>(dialogs));
        // Must exist before the signal is sent: by default SIGTERM and SIGHUP end the process, and
        // the test run with it.
        EndSignals ends;
        connect(&ends, &EndSignals::endRequested, main.get(), &TFormMain::endProgram);
        QSignalSpy closed(main.get(), &TFormMain::closed);
        main->show();
        auto *loader = main->findChild<RowDetailsLoader *>();
        QVERIFY(loader);
        // The list's own pictures use the same temporary folder. Letting them finish first makes
        // the count of 1 below mean the sample's folder alone.
        QTRY_COMPARE_WITH_TIMEOUT(loader->pendingCount(), 0, RunTimeoutMs);
        child<FileListView>(*main, "lv")->selectRow(0);
        main->InitControls();
        child<QAction>(*main, "actPreview")->trigger();
        QPointer<TFormPreview> form = main->findChild<PreviewCommand *>()->window();
        QVERIFY(form);
        // The signal has to arrive in the middle of a run, or the test would prove nothing about
        // stopping the encoder.
        QVERIFY(form->preview().isRunning());
        QCOMPARE(entriesIn(m_tmp).size(), 1);

        ::kill(::getpid(), sig);
        // The signal reaches the window through the event loop, so the close is waited for; its
        // count must be exactly 1.
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!main->isVisible());
        // Nobody may be there to answer during a shutdown, so closing must not ask anything, even
        // with a preview running.
        QCOMPARE(dialogs.questions, 0);
        main.reset();
        // Checked at once after the destructor: the encoder is stopped and the folder removed
        // before it returns, since an ending program has no event loop left to do it later.
        QCOMPARE(entriesIn(m_tmp), QStringList());
    }

private:
    std::unique_ptr<TestHome> m_home;
    QString m_clip;
    // The redirected temporary folder, empty between tests; a leftover from one test would also
    // fail the checks of those after it.
    QString m_tmp;
    QByteArray m_savedTmp;
};

QTEST_MAIN(TestFormPreview)
#include "tst_formpreview.moc"
