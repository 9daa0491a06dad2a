/*
 * Runs whole batches through a BatchDriver whose view is the progress and errors windows, then
 * checks what the two windows show. Each test builds its own Desk, adds files to its rows and
 * calls convert(), which returns once the batch is over. From there the tests compare labels,
 * colours, button texts and log lines with the row statuses and with the driver's own state. The
 * sample clip is made once, before the tests, and copied under a new name for each use, so a batch
 * works on a copy and the source stays as it was.
 */
#include "windowbatchview.h"

#include "app/valuelists.h"
#include "engine/batchdriver.h"
#include "fakesystemactions.h"
#include "findchild.h"
#include "formerrors.h"
#include "formprogress.h"
#include "lavficlips.h"
#include "model/filelistmodel.h"
#include "readablecolor.h"
#include "recordingmessagesink.h"
#include "testhome.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// The desktop program's arrangement: the two windows, the view over them and a driver using it.
struct Desk
{
    Desk()
        : driver(params, rows, view, messages, system, 0)
    {
        // The driver takes the view in its constructor and the view shows the driver's state, so
        // this second half of the link has to wait until both exist.
        view.attach(driver.state());
        // The progress window merely signals that the user wants to abort. Without this connection
        // neither its button nor its close box would reach the driver.
        QObject::connect(&progress, &TFormProgress::abortRequested, &progress, [this] { driver.requestAbort(); });
        QObject::connect(&view, &WindowBatchView::lockChanged, &view, [this](bool on) { locks << on; });
    }

    // Blocks until the batch ends but handles events on the way, which is what lets a timer in the
    // abort test press a button meanwhile.
    BatchEnd convert()
    {
        BatchJob job;
        job.resolutionList = ValueLists::LoadResolutionList(QString());
        job.decimalSeparator = QLatin1Char('.');
        job.settings.CreateThumb = false;
        return driver.actConvertExecute(job);
    }

    QColor statusColor() const { return child<QLabel>(progress, "lblStatus")->palette().color(QPalette::WindowText); }
    // A settings colour as the status line shows it: made readable on the theme's background.
    QColor shownAs(RgbColor color) const
    {
        // The background comes from the same label that statusColor() reads, so the comparison
        // holds under a light theme as well as a dark one.
        return readableOn(QColor::fromRgb(color), child<QLabel>(progress, "lblStatus")->palette().color(QPalette::Window));
    }

    TAppParams params;
    FileListModel rows;
    // Parent of both windows, declared before them so that they are destroyed first and leave its
    // child list. Otherwise it would try to delete objects that were never allocated on the heap.
    QWidget owner;
    TFormProgress progress{&owner};
    TFormErrors errors{&owner};
    // The lockChanged values in the order they came. One batch should add true, then false.
    QList<bool> locks;
    WindowBatchView view{progress, errors};
    RecordingMessageSink messages;
    FakeSystemActions system;
    // Members are built in the order of declaration, so the driver stands last: its constructor
    // takes params, rows, view, messages and system.
    BatchDriver driver;
};

// `text` is `counts` followed by the batch's wall time.
bool isSummary(const QString &text, const char *counts)
{
    const QString prefix = QString::fromUtf8(counts) + QStringLiteral(" in ");
    // The time differs from run to run, so its form is checked and not its value: "0:07" and
    // "12:30" match, "0:7" does not.
    static const QRegularExpression time(QStringLiteral("^[0-9]+:[0-9]{2}$"));
    return text.startsWith(prefix) && time.match(text.mid(prefix.size())).hasMatch();
}

} // namespace

class TestWindowBatchView : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class, so files stay from one test to the next. That is why the
    // tests use different file names.
    TestHome m_home;
    QString m_clip;

    // QFile::copy() refuses to overwrite, and the abort test runs twice with the same names, so an
    // earlier copy is removed first. An empty result means that the copy failed.
    QString copyClip(const QString &name)
    {
        const QString target = m_home.filePath(name);
        QFile::remove(target);
        return QFile::copy(m_clip, target) ? target : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_clip = m_home.filePath(QStringLiteral("source.avi"));
        QVERIFY(LavfiClips::make(m_clip, 2));
    }

    void convertsAClip()
    {
        Desk desk;
        const QString input = copyClip(QStringLiteral("clip.avi"));
        QVERIFY(desk.rows.AddToList(input));
        // Text from before the batch, there to prove that a new batch clears the log even when it
        // has no failures of its own.
        child<QPlainTextEdit>(desk.errors, "me")->setPlainText(QStringLiteral("left over"));

        QCOMPARE(desk.convert(), BatchEnd::Finished);

        const QString output = m_home.filePath(QStringLiteral("clip.mp4"));
        QCOMPARE(desk.rows.row(0).Status, QStringLiteral("Done"));
        QVERIFY(QFile(output).size() > 0);
        QCOMPARE(desk.locks, (QList<bool>{true, false}));
        QVERIFY(desk.progress.isVisible());
        QCOMPARE(child<QProgressBar>(desk.progress, "pbFile")->value(), 100);
        QCOMPARE(child<QPushButton>(desk.progress, "btnAbort")->text(), QStringLiteral("Close"));
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 1 done, 0 failed, 0 skipped, 0 aborted"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
        QCOMPARE(desk.statusColor(), desk.shownAs(desk.params.SuccessColor));
        QCOMPARE(child<QLabel>(desk.progress, "lblInputFile")->text(), input);
        QCOMPARE(child<QLabel>(desk.progress, "lblOutputFile")->text(), output);
        QCOMPARE(desk.progress.pbColor(), desk.params.ProgressColor);
        const QString memo = desk.progress.memoText();
        QVERIFY2(memo.contains(QStringLiteral("Output #0")), qPrintable(memo));
        // The window must show the monitor's lines complete and in order, not just some of them.
        QCOMPARE(memo, desk.driver.state().Monitor.memoLines().join(QLatin1Char('\n')));

        // A batch without failures: empty log, hidden window, plain caption.
        QVERIFY(!desk.errors.isVisible());
        QVERIFY(desk.errors.lines().isEmpty());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors"));

        // After the batch the button closes the window.
        QTest::mouseClick(child<QPushButton>(desk.progress, "btnAbort"), Qt::LeftButton);
        QVERIFY(!desk.progress.isVisible());
    }

    void failureOpensTheErrorsWindow()
    {
        Desk desk;
        const QString broken = m_home.filePath(QStringLiteral("broken.avi"));
        {
            // The inner block closes the file, so its bytes are on disk before the batch reads it.
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a video");
        }
        QVERIFY(desk.rows.AddToList(broken));
        // The good clip comes second on purpose: it shows that the batch goes on after a failure,
        // and that a later success does not hide the failure in the summary or its colour.
        QVERIFY(desk.rows.AddToList(copyClip(QStringLiteral("good.avi"))));

        QCOMPARE(desk.convert(), BatchEnd::Finished);

        QVERIFY(desk.rows.row(0).Status.startsWith(QStringLiteral("Error (")));
        QCOMPARE(desk.rows.row(1).Status, QStringLiteral("Done"));
        // The batch's outcome, not the last row's.
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 1 done, 1 failed, 0 skipped, 0 aborted"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
        QCOMPARE(desk.statusColor(), desk.shownAs(desk.params.FailureColor));
        QVERIFY(desk.errors.isVisible());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors (1)"));
        QCOMPARE(desk.errors.lines(), desk.driver.state().Errors.lines());
        QCOMPARE(desk.errors.lines().first(), QStringLiteral("Error # 1"));
        QVERIFY(desk.errors.lines().at(3).startsWith(QStringLiteral("ExitCode: ")));

        // The next batch starts a new log.
        desk.errors.hide();
        // With the broken row unchecked the second batch has nothing that fails. The errors window
        // was hidden just before, so finding it hidden afterwards shows that the batch did not
        // open it again.
        desk.rows.setChecked(0, false);
        QCOMPARE(desk.convert(), BatchEnd::Finished);
        QVERIFY(desk.errors.lines().isEmpty());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors"));
        QVERIFY(!desk.errors.isVisible());
    }

    void abortFromTheProgressWindow_data()
    {
        QTest::addColumn<bool>("viaCloseBox");
        QTest::newRow("Abort button") << false;
        QTest::newRow("close box") << true;
    }

    void abortFromTheProgressWindow()
    {
        QFETCH(bool, viaCloseBox);
        Desk desk;
        QVERIFY(desk.rows.AddToList(copyClip(QStringLiteral("first.avi"))));
        QVERIFY(desk.rows.AddToList(copyClip(QStringLiteral("second.avi"))));
        // Kept for comparison: a row the batch never reached must still have the status it had
        // before the start.
        const QString secondBefore = desk.rows.row(1).Status;
        // Handled at the first pause for events of the batch, as a click would be.
        QTimer::singleShot(0, &desk.progress, [&] {
            if (viaCloseBox)
                desk.progress.close();
            else
                QTest::mouseClick(child<QPushButton>(desk.progress, "btnAbort"), Qt::LeftButton);
        });

        // An aborted batch also returns Finished. The abort shows in AbortRequested and in the row
        // statuses instead.
        QCOMPARE(desk.convert(), BatchEnd::Finished);

        QCOMPARE(desk.rows.row(0).Status, QStringLiteral("Aborted"));
        QCOMPARE(desk.rows.row(1).Status, secondBefore);
        QVERIFY(desk.driver.state().AbortRequested);
        // The button leaves the window open to show the outcome, while the close box hides it and
        // the end of the batch must not bring it back.
        QCOMPARE(desk.progress.isVisible(), !viaCloseBox);
        QCOMPARE(child<QPushButton>(desk.progress, "btnAbort")->text(), QStringLiteral("Close"));
        // The count of rows not started appears here, though not in the summaries of complete
        // batches. The two rows are accounted for as one aborted and one not started.
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 0 done, 0 failed, 0 skipped, 1 aborted, 1 not started"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
        QCOMPARE(desk.statusColor(), desk.shownAs(desk.params.FailureColor));
        QVERIFY(child<QProgressBar>(desk.progress, "pbFile")->value() < 100);
        // The abort came before the encoder started: nothing was killed, nothing is logged.
        QCOMPARE(desk.driver.state().ErrorCount(), 0);
        QVERIFY(!desk.errors.isVisible());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors"));
        QVERIFY(desk.errors.lines().isEmpty());
        QCOMPARE(desk.locks, (QList<bool>{true, false}));
    }
};

QTEST_MAIN(TestWindowBatchView)
#include "tst_windowbatchview.moc"
