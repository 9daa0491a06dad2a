/*
 * Runs whole batches through a driver and checks what the progress window, the errors window and
 * the file rows show while they run and afterwards. Desk joins the parts for one test: the driver
 * reports to the view, the view fills the two windows, and the progress window's abort request
 * goes back to the driver. convert() returns only when the batch has ended, so whatever a test
 * wants to see or do in the middle must be set up before that call, with a timer or a model
 * signal. The source clip is made once and copied for each file a test converts.
 */
#include "batch/windowbatchview.h"

#include "app/valuelists.h"
#include "batch/batchdriver.h"
#include "batchwait.h"
#include "fakesystemactions.h"
#include "findchild.h"
#include "batch/formerrors.h"
#include "batch/formprogress.h"
#include "lavficlips.h"
#include "model/filelistmodel.h"
#include "widgets/readablecolor.h"
#include "recordingmessagesink.h"
#include "testhome.h"
#include "urlcatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The desktop program's arrangement: the two windows, the view over them and a driver using it.
struct Desk
{
    // The driver takes the view and the view needs the driver's state, so the view is built
    // without it and attached here, before a batch can start.
    Desk()
        : driver(params, rows, view, messages, system, 0)
    {
        view.attach(driver.state());
        QObject::connect(&progress, &TFormProgress::abortRequested, &progress, [this] { driver.requestAbort(); });
        QObject::connect(&view, &WindowBatchView::lockChanged, &view, [this](bool on) { locks << on; });
    }

    // Blocks until the batch has ended, handling events meanwhile; timers and clicks set up
    // beforehand therefore take effect inside this call. The default of one job converts the files
    // one after another.
    BatchEnd convert(int jobs = 1)
    {
        BatchJob job;
        job.jobs = jobs;
        job.resolutionList = ValueLists::LoadResolutionList(QString());
        job.decimalSeparator = QLatin1Char('.');
        job.settings.CreateThumb = false;
        return convertAll(driver, job);
    }

    // Each ended file as "name | outcome | output name".
    QStringList endedFiles() const
    {
        QStringList lines;
        const auto *list = child<QTreeWidget>(progress, "lvEnded");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            lines << item->text(0) + QStringLiteral(" | ") + item->text(1) + QStringLiteral(" | ") + item->text(2);
        }
        return lines;
    }

    // This is the colour set in the label's palette, so it has to be compared with shownAs() and
    // not with the bare settings colour.
    QColor statusColor() const { return child<QLabel>(progress, "lblStatus")->palette().color(QPalette::WindowText); }
    // A settings colour as the status line shows it: made readable on the theme's background.
    QColor shownAs(RgbColor color) const
    {
        return readableOn(QColor::fromRgb(color), child<QLabel>(progress, "lblStatus")->palette().color(QPalette::Window));
    }

    TAppParams params;
    FileListModel rows;
    // Declared before the two windows that take it, so it is destroyed after them. A Qt parent
    // that went first would delete its children, which here are plain members and not heap
    // objects.
    QWidget owner;
    TFormProgress progress{&owner};
    TFormErrors errors{&owner};
    // Each lock change in order; a whole batch should leave exactly one true followed by one
    // false.
    QList<bool> locks;
    WindowBatchView view{progress, errors};
    RecordingMessageSink messages;
    FakeSystemActions system;
    // Declared last, so all that its constructor receives already exists, and it is destroyed
    // before any of it.
    BatchDriver driver;
};

// `text` is `counts` followed by the batch's wall time.
bool isSummary(const QString &text, const char *counts)
{
    // For the counts "Summary: 1 done", the text "Summary: 1 done in 0:03" leaves "0:03" after the
    // prefix, which matches; "0:3" would not, as the seconds need two digits. The prefix is tested
    // first, so the rest is cut off only where it fits.
    const QString prefix = QString::fromUtf8(counts) + QStringLiteral(" in ");
    static const QRegularExpression time(QStringLiteral("^[0-9]+:[0-9]{2}$"));
    return text.startsWith(prefix) && time.match(text.mid(prefix.size())).hasMatch();
}

} // namespace

// All tests share one home directory, and outputs land beside the inputs, so what one test writes
// is still there for the next. The tests use different file names for that reason to hold no
// surprises; a new test needs names of its own.
class TestWindowBatchView : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;
    QString m_clip;

    // QFile::copy does not overwrite, so an earlier copy is removed first; the abort test runs
    // twice with the same names. A failed copy gives a null string instead of a path.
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
        // When this fails, Qt Test runs none of the test functions, so they can rely on the clip
        // being there.
        QVERIFY(LavfiClips::make(m_clip, 2));
    }

    void convertsAClip()
    {
        Desk desk;
        const QString input = copyClip(QStringLiteral("clip.avi"));
        QVERIFY(desk.rows.AddToList(input));
        // Planted so that the empty log expected after the batch shows that old text was cleared,
        // and not merely that nothing was added.
        child<QPlainTextEdit>(desk.errors, "me")->setPlainText(QStringLiteral("left over"));

        QCOMPARE(desk.convert(), BatchEnd::Finished);

        const QString output = m_home.filePath(QStringLiteral("clip.mp4"));
        QCOMPARE(desk.rows.row(0).Status, QStringLiteral("Done"));
        QVERIFY(QFile(output).size() > 0);
        QCOMPARE(desk.locks, (QList<bool>{true, false}));
        QVERIFY(desk.progress.isVisible());
        QCOMPARE(child<QProgressBar>(desk.progress, "pbFile")->value(), 100);
        QCOMPARE(child<QPushButton>(desk.progress, "btnAbort")->text(), QStringLiteral("Close"));
        // isSummary() only says yes or no, so the actual text is passed along as the failure
        // message.
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 1 done, 0 failed, 0 skipped, 0 aborted"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
        QCOMPARE(desk.statusColor(), desk.shownAs(desk.params.SuccessColor));
        QCOMPARE(child<QLabel>(desk.progress, "lblInputFile")->text(), input);
        QCOMPARE(child<QLabel>(desk.progress, "lblOutputFile")->text(), output);
        QCOMPARE(desk.progress.pbColor(), desk.params.ProgressColor);
        const QString memo = desk.progress.memoText();
        QVERIFY2(memo.contains(QStringLiteral("Output #0")), qPrintable(memo));
        // The window's memo must hold the same lines as the driver's monitor, neither losing nor
        // repeating any.
        QCOMPARE(memo, desk.driver.state().Monitor.memoLines().join(QLatin1Char('\n')));

        // A batch without failures: empty log, hidden window, plain caption.
        QVERIFY(!desk.errors.isVisible());
        QVERIFY(desk.errors.lines().isEmpty());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors"));

        // The list of ended files stays, and its outputs' folder is a click away.
        QCOMPARE(desk.endedFiles(), QStringList{QStringLiteral("1. clip.avi | Done | clip.mp4")});
        {
            UrlCatcher catcher;
            QTest::mouseClick(child<QPushButton>(desk.progress, "btnOpenFolder"), Qt::LeftButton);
            // The expected address is the output's folder, without the file name, as a local file
            // URL.
            QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(output).absolutePath())});
        }
        QVERIFY(!child<QProgressBar>(desk.progress, "pbBatch")->text().contains(QStringLiteral("left")));

        // After the batch the button closes the window.
        QTest::mouseClick(child<QPushButton>(desk.progress, "btnAbort"), Qt::LeftButton);
        // The click went to the same button that requests an abort while a batch runs; by now its
        // text is "Close".
        QVERIFY(!desk.progress.isVisible());
    }

    void failureOpensTheErrorsWindow()
    {
        Desk desk;
        const QString broken = m_home.filePath(QStringLiteral("broken.avi"));
        {
            // The inner block closes the file at its end, so the text is on disk before the batch
            // reads it.
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a video");
        }
        QVERIFY(desk.rows.AddToList(broken));
        QVERIFY(desk.rows.AddToList(copyClip(QStringLiteral("good.avi"))));

        // A file that fails does not end the batch: the result is still Finished, and the good
        // file behind it is converted.
        QCOMPARE(desk.convert(), BatchEnd::Finished);

        QVERIFY(desk.rows.row(0).Status.startsWith(QStringLiteral("Error (")));
        QCOMPARE(desk.rows.row(1).Status, QStringLiteral("Done"));
        // The batch's outcome, not the last row's.
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 1 done, 1 failed, 0 skipped, 0 aborted"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
        // One failure is enough for the failure colour, although the last file went well.
        QCOMPARE(desk.statusColor(), desk.shownAs(desk.params.FailureColor));
        QVERIFY(desk.errors.isVisible());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors (1)"));
        QCOMPARE(desk.errors.lines(), desk.driver.state().Errors.lines());
        QCOMPARE(desk.errors.lines().first(), QStringLiteral("Error # 1"));
        // Each line of an entry has a fixed place: index 0 is the numbered heading and index 3 the
        // exit code.
        QVERIFY(desk.errors.lines().at(3).startsWith(QStringLiteral("ExitCode: ")));

        QCOMPARE(desk.endedFiles().size(), 2);
        QVERIFY(desk.endedFiles().at(0).startsWith(QStringLiteral("1. broken.avi | Error (")));
        QCOMPARE(desk.endedFiles().at(1), QStringLiteral("2. good.avi | Done | good.mp4"));

        // The next batch starts a new log and a clean window.
        desk.errors.hide();
        // With the broken file unchecked the second batch has only good.avi, whose number in the
        // list of ended files starts again at 1.
        desk.rows.setChecked(0, false);
        QStringList shownAtStart;
        // Fires at the first event handling inside the coming convert(), when the new batch has
        // begun but has not ended. It catches what the window shows before new results can cover
        // old ones.
        QTimer::singleShot(0, &desk.progress, [&] {
            shownAtStart = desk.endedFiles();
            shownAtStart << child<QLabel>(desk.progress, "lblStatus")->text()
                         << child<QProgressBar>(desk.progress, "pbBatch")->text();
        });
        QCOMPARE(desk.convert(), BatchEnd::Finished);
        // No ended files plus the two texts make 2. A file left from the first batch would make it
        // more, and a timer that never ran would leave 0.
        QCOMPARE(shownAtStart.size(), 2);
        QVERIFY2(!shownAtStart.join(u' ').contains(QStringLiteral("Summary")), qPrintable(shownAtStart.join(u'\n')));
        QVERIFY2(!shownAtStart.join(u' ').contains(QStringLiteral("elapsed")), qPrintable(shownAtStart.join(u'\n')));
        QCOMPARE(desk.endedFiles().size(), 1);
        // Only number and name are checked here, because good.mp4 already exists from the first
        // batch and the outcome is left open.
        QVERIFY(desk.endedFiles().at(0).startsWith(QStringLiteral("1. good.avi | ")));
        QVERIFY(desk.errors.lines().isEmpty());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors"));
        QVERIFY(!desk.errors.isVisible());
    }

    // Several files at once: a row per running file with its figures, in columns that fit, and
    // in the end every file with its outcome.
    void severalAtOnce()
    {
        Desk desk;
        for (const char *name : {"one.avi", "two.avi", "three.avi"})
            QVERIFY(desk.rows.AddToList(copyClip(QString::fromLatin1(name))));
        auto *running = child<QTreeWidget>(desk.progress, "lvRunning");
        int mostRows = 0;
        bool figures = false;
        bool fits = true;
        // Every change of the table is seen; its layout only between events.
        const auto look = [&] {
            // Keeps the highest number seen, since rows come and go while the batch runs.
            mostRows = qMax(mostRows, running->topLevelItemCount());
            for (int i = 0; i < running->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *item = running->topLevelItem(i);
                // All three figures must stand in the same row at the same time: "45 %", "3.1x"
                // and "0:02" count, while a row that lacks one of them does not. Once seen, the
                // flag stays set.
                if (item->text(1).endsWith(QStringLiteral(" %")) && item->text(2).endsWith(u'x')
                    && item->text(3).contains(u':'))
                    figures = true;
            }
        };
        // Insertions are enough for the highest row count, as a removal can only lower it; the
        // figures arrive as data changes.
        QObject::connect(running->model(), &QAbstractItemModel::rowsInserted, &desk.progress, look);
        QObject::connect(running->model(), &QAbstractItemModel::dataChanged, &desk.progress, look);
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &desk.progress, [&] {
            if (running->isVisible()) {
                const QHeaderView *header = running->header();
                const auto *view = static_cast<const QAbstractItemView *>(running); // its size hints are public
                // The flag is only ever narrowed, so a single bad sample fails the test. The
                // columns together must not be wider than the visible area, and each column of
                // figures must be as wide as its contents ask for.
                fits = fits && header->length() <= running->viewport()->width();
                for (const int column : {1, 2, 3})
                    fits = fits && header->sectionSize(column) >= view->sizeHintForColumn(column);
            }
        });
        // The timer can fire only when the batch lets events through, which is when the layout has
        // settled.
        sampler.start(5);

        QCOMPARE(desk.convert(2), BatchEnd::Finished);

        // Three files with two jobs: 3 would mean that the limit was ignored, and 1 that the files
        // ran one by one.
        QCOMPARE(mostRows, 2);
        QVERIFY(figures);
        QVERIFY(fits);
        QCOMPARE(desk.endedFiles(), (QStringList{QStringLiteral("1. one.avi | Done | one.mp4"),
                                                 QStringLiteral("2. two.avi | Done | two.mp4"),
                                                 QStringLiteral("3. three.avi | Done | three.mp4")}));
        QVERIFY(child<QTreeWidget>(desk.progress, "lvEnded")->isVisible());
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 3 done, 0 failed, 0 skipped, 0 aborted"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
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
        // Kept to show later that the second file was never touched.
        const QString secondBefore = desk.rows.row(1).Status;
        // Handled at the first pause for events of the batch, as a click would be.
        QTimer::singleShot(0, &desk.progress, [&] {
            if (viaCloseBox)
                desk.progress.close();
            else
                QTest::mouseClick(child<QPushButton>(desk.progress, "btnAbort"), Qt::LeftButton);
        });

        // An aborted batch also ends as Finished; the abort itself shows in the driver's state,
        // the rows and the summary.
        QCOMPARE(desk.convert(), BatchEnd::Finished);

        QCOMPARE(desk.rows.row(0).Status, QStringLiteral("Aborted"));
        QCOMPARE(desk.rows.row(1).Status, secondBefore);
        QVERIFY(desk.driver.state().AbortRequested);
        // The button stops the batch and leaves the window open for its results, whereas the close
        // box does both at once.
        QCOMPARE(desk.progress.isVisible(), !viaCloseBox);
        QCOMPARE(child<QPushButton>(desk.progress, "btnAbort")->text(), QStringLiteral("Close"));
        // The two files are split into 1 aborted and 1 not started. The second does not count as
        // skipped, and it is missing from the ended files below.
        QVERIFY2(isSummary(child<QLabel>(desk.progress, "lblStatus")->text(), "Summary: 0 done, 0 failed, 0 skipped, 1 aborted, 1 not started"),
                 qPrintable(child<QLabel>(desk.progress, "lblStatus")->text()));
        QCOMPARE(desk.statusColor(), desk.shownAs(desk.params.FailureColor));
        QVERIFY(child<QProgressBar>(desk.progress, "pbFile")->value() < 100);
        // Nothing is left of an aborted batch to wait for.
        for (const char *bar : {"pbFile", "pbBatch"})
            QVERIFY2(!child<QProgressBar>(desk.progress, bar)->text().contains(QStringLiteral("left")),
                     qPrintable(child<QProgressBar>(desk.progress, bar)->text()));
        QCOMPARE(desk.endedFiles(), QStringList{QStringLiteral("1. first.avi | Aborted | first.mp4")});
        // The abort came before the encoder started: nothing was killed, nothing is logged.
        QCOMPARE(desk.driver.state().ErrorCount(), 0);
        QVERIFY(!desk.errors.isVisible());
        QCOMPARE(desk.errors.windowTitle(), QStringLiteral("Errors"));
        QVERIFY(desk.errors.lines().isEmpty());
        // The lock must be released after an abort just as after a normal end.
        QCOMPARE(desk.locks, (QList<bool>{true, false}));
    }
};

QTEST_MAIN(TestWindowBatchView)
#include "moc_urlcatcher.cpp"
#include "tst_windowbatchview.moc"
