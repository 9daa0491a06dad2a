/*
 * Tests the progress window from the outside: a test calls its setters as a running batch would,
 * then finds the child widgets by object name and checks what they show. Whether a batch is
 * running or being aborted reaches the window through a `BatchState` that the test owns and
 * changes in place, while `abortRequested` is the way back. One test feeds captured encoder output
 * through a real `OutputMonitor`, and the rest pass in ready-made values. The window has two
 * faces, the encoder's output for one file and a table for several at once, and calls switch it
 * between them.
 */
#include "batch/formprogress.h"
#include "widgets/readablecolor.h"

#include "app/translators.h"
#include "batch/batchstate.h"
#include "batch/batchsummary.h"
#include "consolefeed.h"
#include "widgets/designunits.h"
#include "ffmpeg/outputmonitor.h"
#include "findchild.h"
#include "testfiles.h"
#include "testhome.h"
#include "urlcatcher.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

class TestFormProgress : public QObject
{
    Q_OBJECT

private:
    TestHome m_home;

private Q_SLOTS:
    void followsACapturedConversion()
    {
        const QByteArray bytes = engineFixture(QStringLiteral("monitor_psp_progress.txt"));
        QVERIFY(!bytes.isEmpty());
        TFormProgress window;
        OutputMonitor monitor;
        monitor.setInputs({3, 75, false, 0, false, false, 1, 1});
        QList<int> percents;
        int mismatches = 0;
        // Runs while the output is being fed and hands the monitor's state to the window. The memo
        // gets the number of unchanged lines too, so its whole text is compared each time: a wrong
        // partial update could otherwise be hidden by a later one.
        ConsoleFeed feeder(monitor, [&] {
            window.setProgress(monitor.percent());
            window.setStatusText(monitor.statusText());
            window.setMemo(monitor.memoLines(), monitor.memoUnchangedLines());
            percents << child<QProgressBar>(window, "pbFile")->value();
            // Counted here and checked at the end, because a failing QCOMPARE inside the lambda
            // would return from the lambda and not from the test.
            if (window.memoText() != monitor.memoLines().join(QLatin1Char('\n')))
                ++mismatches;
        });
        feeder.feed(bytes);
        feeder.finish();

        QCOMPARE(mismatches, 0);
        QCOMPARE(child<QProgressBar>(window, "pbFile")->value(), 100);
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(),
                 QStringLiteral("Converting file: 1 / 1  ::::  Speed: 0.0 frames/sec  ::::  Frame 75 / ~75  ::::  Complete: 100 %"));
        // The bar only moves forward through a run and passes through values in between.
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        // Without this check a bar that jumped straight from 0 to 100 would pass as sorted.
        QVERIFY(std::any_of(percents.cbegin(), percents.cend(), [](int p) { return p > 0 && p < 100; }));
        const QString memo = window.memoText();
        QVERIFY(!memo.contains(QStringLiteral("ffmpeg version")));
        QVERIFY2(memo.contains(QStringLiteral("Stream mapping:")), qPrintable(memo));
        // Progress reports replace one another in the memo instead of piling up, so a single
        // "time=" is left at the end.
        QCOMPARE(memo.count(QStringLiteral("time=")), 1);
    }

    void memoKeepsTheUnchangedLines_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<int>("unchanged");
        const QStringList abc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // The number is how many leading lines both lists share: a, b and c stay, and d and e are
        // added behind them.
        QTest::newRow("append") << abc << QStringList{"a", "b", "c", "d", "e"} << 3;
        // Lines a and b stay; the third differs in case, which is enough to make it a changed
        // line.
        QTest::newRow("replace last") << abc << QStringList{"a", "b", "C"} << 2;
        QTest::newRow("replace all") << abc << QStringList{"x"} << 0;
        QTest::newRow("shrink") << abc << QStringList{"a"} << 1;
        QTest::newRow("to empty") << abc << QStringList() << 0;
        QTest::newRow("from empty") << QStringList() << abc << 0;
        // Empty lines count as lines. Two of them join to a single line break, and "z" then comes
        // after a second one.
        QTest::newRow("empty lines kept") << QStringList{"", ""} << QStringList{"", "", "z"} << 2;
        // A caller claiming more than was shown must not leave stale text behind.
        QTest::newRow("claim beyond shown") << QStringList{"a"} << QStringList{"a", "b", "c"} << 3;
    }

    void memoKeepsTheUnchangedLines()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(int, unchanged);
        TFormProgress window;
        // A count of 0 claims nothing as already shown, so the first list is written in full.
        window.setMemo(first, 0);
        QCOMPARE(window.memoText(), first.join(QLatin1Char('\n')));
        window.setMemo(second, unchanged);
        QCOMPARE(window.memoText(), second.join(QLatin1Char('\n')));
        // A text document keeps one block even when it is empty, so the "to empty" row expects 1
        // and not 0. The count would also reveal an extra line break at the end.
        QCOMPARE(child<QPlainTextEdit>(window, "me")->document()->blockCount(), qMax<int>(1, second.size()));
    }

    void abortDuringAndAfterABatch_data()
    {
        QTest::addColumn<bool>("converting");
        QTest::addColumn<bool>("viaCloseBox");
        QTest::newRow("button during a batch") << true << false;
        QTest::newRow("close box during a batch") << true << true;
        QTest::newRow("button after a batch") << false << false;
        QTest::newRow("close box after a batch") << false << true;
    }

    void abortDuringAndAfterABatch()
    {
        QFETCH(bool, converting);
        QFETCH(bool, viaCloseBox);
        // Declared before the window, which is given its address, so it is destroyed after the
        // window.
        BatchState state;
        state.Converting = converting;
        QWidget owner;
        TFormProgress window(&owner);
        window.setBatchState(&state);
        QSignalSpy aborts(&window, &TFormProgress::abortRequested);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (viaCloseBox)
            window.close();
        else
            QTest::mouseClick(child<QPushButton>(window, "btnAbort"), Qt::LeftButton);

        // During a batch both routes must ask exactly once; asking twice would point to the button
        // and the close handling both sending the signal. After a batch there is nothing to abort.
        QCOMPARE(aborts.count(), converting ? 1 : 0);
        // The button only asks during a batch; the close box always closes.
        QCOMPARE(window.isVisible(), converting && !viaCloseBox);
    }

    void noBatchStateMeansNoBatch()
    {
        // `setBatchState` is not called here, so the window has to cope without a state and treat
        // the abort action as a plain close.
        TFormProgress window;
        QSignalSpy aborts(&window, &TFormProgress::abortRequested);
        window.show();
        child<QAction>(window, "actAbort")->trigger();
        QCOMPARE(aborts.count(), 0);
        QVERIFY(!window.isVisible());
    }

    void keysDuringAndAfterABatch_data()
    {
        QTest::addColumn<bool>("converting");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("Esc during a batch") << true << int(Qt::Key_Escape) << true;
        QTest::newRow("Enter during a batch") << true << int(Qt::Key_Return) << true;
        QTest::newRow("Esc after a batch") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter after a batch") << false << int(Qt::Key_Return) << false;
        // Qt gives the keypad's Enter a key code of its own, so handling `Key_Return` does not
        // cover it.
        QTest::newRow("keypad Enter after a batch") << false << int(Qt::Key_Enter) << false;
    }
    // During a batch neither key hides the window or aborts; afterwards Esc hides it and Enter
    // presses its default button, Close.
    void keysDuringAndAfterABatch()
    {
        QFETCH(bool, converting);
        QFETCH(int, key);
        QFETCH(bool, staysOpen);
        BatchState state;
        state.Converting = converting;
        QWidget owner;
        TFormProgress window(&owner);
        window.setBatchState(&state);
        // The caption is set by the caller and does not follow from the state, so the test keeps
        // the two in step as they are in a real batch.
        window.setAbortCaption(converting ? QStringLiteral("Abort") : QStringLiteral("Close"));
        QSignalSpy aborts(&window, &TFormProgress::abortRequested);
        // Visibility alone cannot tell whether Enter pressed the button or the window closed by
        // some other path; the number of clicks can.
        QSignalSpy clicks(child<QPushButton>(window, "btnAbort"), &QPushButton::clicked);
        window.show();
        // Active and not merely exposed: without an active window `QApplication::focusWidget()`
        // can be null, and the key would have no target.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The memo has the focus, as after a click into the encoder's output.
        child<QPlainTextEdit>(window, "me")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(window.isVisible(), staysOpen);
        QCOMPARE(aborts.count(), 0);
        // A default button answers Enter from elsewhere in the window. It must lose that role
        // during a batch, or Enter in the memo would abort the conversion.
        QCOMPARE(child<QPushButton>(window, "btnAbort")->isDefault(), !converting);
        // Esc is left out because the test does not settle whether it hides the window through the
        // button.
        if (key != Qt::Key_Escape)
            QCOMPARE(clicks.count(), converting ? 0 : 1);
    }

    void coloursAndFont()
    {
        TFormProgress window;
        const auto *me = child<QPlainTextEdit>(window, "me");
        auto *status = child<QLabel>(window, "lblStatus");
        const QPalette memo = me->palette();
        QCOMPARE(memo.color(QPalette::Active, QPalette::Base), QColor(Qt::black));
        QCOMPARE(memo.color(QPalette::Active, QPalette::Text), QColor(218, 215, 205));
        // The inactive group is checked as well: a colour set for the active group alone would
        // change when the window loses the focus.
        QCOMPARE(memo.color(QPalette::Inactive, QPalette::Text), QColor(218, 215, 205));
        QVERIFY(me->isReadOnly());
        QCOMPARE(me->font().pixelSize(), 12);
        // The desktop's fixed-width font, whatever fontconfig resolves it to (Noto Sans Mono, for one,
        // is a dual-width font that QFontInfo does not count as fixed pitch).
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QCOMPARE(me->font().family(), fixed.family());
        QCOMPARE(me->font().styleHint(), fixed.styleHint());

        QCOMPARE(window.pbColor(), TAppParams().ProgressColor);
        window.SetPbColor(0x123456);
        QCOMPARE(window.pbColor(), RgbColor(0x123456));
        // The highest byte is red: 0x123456 gives red 0x12, green 0x34 and blue 0x56. A swapped
        // order would show here, since the three values differ.
        QCOMPARE(child<QProgressBar>(window, "pbFile")->palette().color(QPalette::Highlight), QColor(0x12, 0x34, 0x56));

        // Kept from before any status colour is set, to compare with after the reset at the end.
        const QColor normal = status->palette().color(QPalette::WindowText);
        // Blue reads well on the light test theme and is kept; pure red is darkened until it does.
        window.setStatusColor(RgbColor(0x0000FF));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::blue));
        window.setStatusColor(RgbColor(0xFF0000));
        const QColor background = status->palette().color(QPalette::Window);
        QCOMPARE(status->palette().color(QPalette::WindowText), readableOn(Qt::red, background));
        // The line above shows that the window uses the helper's colour, this one that the colour
        // really reaches the required contrast. A helper that returned red unchanged would pass
        // the first and fail here.
        QVERIFY(contrastRatio(status->palette().color(QPalette::WindowText), background) >= ReadableContrast);
        // No colour means the theme's own text colour again, not the last one set.
        window.setStatusColor(std::nullopt);
        QCOMPARE(status->palette().color(QPalette::WindowText), normal);
    }

    void layout()
    {
        QWidget owner;
        TFormProgress window(&owner);
        // Designed in pixels of the 8-point design font, scaled to the font in use.
        const DesignUnits units(window.fontMetrics());
        // Compared through the same units as the design, so the test holds with whatever font the
        // machine uses.
        QCOMPARE(window.minimumSize(), units.size(600, 200));
        QCOMPARE(window.size(), units.size(763, 329));
        auto *bar = child<QProgressBar>(window, "pbFile");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        // A tool window of its owner stays above it.
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QCOMPARE(window.parentWidget(), &owner);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(child<QLabel>(window, "lblStatus")->text().isEmpty());
        QVERIFY(child<QLabel>(window, "lblInputFile")->text().isEmpty());
        QVERIFY(child<QLabel>(window, "lblOutputFile")->text().isEmpty());

        // Paths are shown as written, never as markup.
        window.setInputFile(QStringLiteral("/v/<b>bold</b>.avi"));
        QCOMPARE(child<QLabel>(window, "lblInputFile")->textFormat(), Qt::PlainText);
        // `QProgressBar` ignores a value outside its range and keeps the old one, so the window
        // has to limit 140 to 100 itself; otherwise the bar would stay where it was.
        window.setProgress(140);
        QCOMPARE(bar->value(), 100);
    }

    // The running files take the memo's place while several convert at once, in a table that
    // fits the window; a single file's output brings the memo back.
    void runningListOnlyWithSeveralFiles()
    {
        TFormProgress window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *running = child<QTreeWidget>(window, "lvRunning");
        auto *me = child<QPlainTextEdit>(window, "me");
        QVERIFY(!running->isVisible());
        QVERIFY(me->isVisible());
        QVERIFY(child<QLabel>(window, "lblInputFile")->isVisible());

        // Far wider than the window, so the name column cannot show it in full and the column
        // widths checked below are put under pressure.
        const QString longName = QStringLiteral("/v/") + QString(300, QLatin1Char('n')) + QStringLiteral(".avi");
        window.setFileProgress(1, QStringLiteral("/v/a.avi"), 40, QStringLiteral("a"));
        window.setFileProgress(2, longName, 70, QStringLiteral("Frame 228 / ~450  ::::  Complete: 70 %"));
        // File 1 is reported a second time: its row must be updated, with no third row added.
        window.setFileProgress(1, QStringLiteral("/v/a.avi"), 50, QStringLiteral("a2"));
        // Percentage, speed and seconds left for file 1. The 55 replaces the 50 just reported, 1.5
        // is shown as "1.50x" and 32 as "0:32".
        window.setFileTimes(1, 55, 1.5, 32);
        // A negative speed or time means that it is not known yet and is shown as "?"; the
        // percentage is still taken over.
        window.setFileTimes(2, 71, -1, -1);
        window.setFileTimes(7, 10, 2, 3); // not running: no row
        QVERIFY(running->isVisible());
        QVERIFY(!me->isVisible());
        QVERIFY(!child<QLabel>(window, "lblEncoderOutput")->isVisible());
        // The names are in the table; the one-file lines would stay empty.
        QVERIFY(!child<QLabel>(window, "lblInputFile")->isVisible());
        QVERIFY(!child<QLabel>(window, "lblOutputFile")->isVisible());
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(), QStringLiteral("Files converting at once: 2"));
        QCOMPARE(running->topLevelItemCount(), 2);
        const QTreeWidgetItem *first = running->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("1. a.avi"));
        QCOMPARE(first->toolTip(0), QStringLiteral("/v/a.avi"));
        QCOMPARE(first->text(1), QStringLiteral("55 %"));
        QCOMPARE(first->text(2), QStringLiteral("1.50x"));
        QCOMPARE(first->text(3), QStringLiteral("0:32"));
        // The tooltip holds the latest status text, "a2", which the later call with the times must
        // not clear.
        QCOMPARE(first->toolTip(1), QStringLiteral("a2"));
        const QTreeWidgetItem *second = running->topLevelItem(1);
        QCOMPARE(second->toolTip(0), longName);
        QCOMPARE(second->text(1), QStringLiteral("71 %"));
        QCOMPARE(second->text(2), QStringLiteral("?"));
        QCOMPARE(second->text(3), QStringLiteral("?"));

        // Every column within the window; the name column gives way, the figures are whole.
        QCoreApplication::processEvents();
        const QHeaderView *header = running->header();
        const auto *view = static_cast<const QAbstractItemView *>(running); // its size hints are public
        // The header's length is the sum of its columns, so a larger value than the viewport's
        // width would mean horizontal scrolling.
        QVERIFY2(header->length() <= running->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(running->viewport()->width())));
        for (const int column : {1, 2, 3})
            QVERIFY2(header->sectionSize(column) >= view->sizeHintForColumn(column), qPrintable(QString::number(column)));
        // The name column may shrink but must not vanish, or the rows could no longer be told
        // apart.
        QVERIFY(header->sectionSize(0) > 0);

        // Rows belong to a file's number and not to a position: once file 1 is gone, file 2 moves
        // up to row 0 and keeps its path.
        window.removeFile(1);
        QCOMPARE(running->topLevelItemCount(), 1);
        QCOMPARE(running->topLevelItem(0)->toolTip(0), longName);

        // Memo text belongs to a single file, so this call both empties the table and brings back
        // the labels that were hidden with the memo.
        window.setMemo({QStringLiteral("x")}, 0);
        QVERIFY(!running->isVisible());
        QCOMPARE(running->topLevelItemCount(), 0);
        QVERIFY(me->isVisible());
        QVERIFY(child<QLabel>(window, "lblEncoderOutput")->isVisible());
        QVERIFY(child<QLabel>(window, "lblInputFile")->isVisible());
    }

    // The file's bar reads the file's percentage and times, the batch's bar the batch's; once an
    // abort was asked for, neither estimates a time left and the batch's bar no longer moves.
    void barTexts_data()
    {
        QTest::addColumn<QString>("fileTimes");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("aborting");
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QString>("batchText");
        QTest::addColumn<int>("batchValue");
        const QString batch = QStringLiteral("0:05 elapsed, 0:12 left of the batch");
        // The test sets the file's bar to 40, so the file texts start with "40 %". The batch's bar
        // takes the 30 from this row.
        QTest::newRow("one file at a time") << QStringLiteral("0:01 elapsed, 0:02 left") << 30 << false
                                            << QStringLiteral("40 %  ::::  0:01 elapsed, 0:02 left")
                                            << QStringLiteral("30 %  ::::  ") + batch << 30;
        // 140 is limited to 100 in both value and text. Without times for the file, its text ends
        // after the percentage and has no separator.
        QTest::newRow("several, beyond the end") << QString() << 140 << false << QStringLiteral("40 %")
                                                 << QStringLiteral("100 %  ::::  ") + batch << 100;
        // The 30 of this row must be ignored: the batch's bar stays at the 20 it had before the
        // abort, and both texts lose their times.
        QTest::newRow("aborting") << QStringLiteral("0:01 elapsed, 0:02 left") << 30 << true << QStringLiteral("40 %")
                                  << QStringLiteral("20 %") << 20;
    }

    void barTexts()
    {
        QFETCH(QString, fileTimes);
        QFETCH(int, percent);
        QFETCH(bool, aborting);
        QFETCH(QString, fileText);
        QFETCH(QString, batchText);
        QFETCH(int, batchValue);
        BatchState state;
        state.Converting = true;
        TFormProgress window;
        window.setBatchState(&state);
        // Puts the batch's bar at 20 before any abort, which gives the "aborting" row a value to
        // stop at.
        window.setTimes(QString(), 20, QStringLiteral("0:04 elapsed, 0:13 left of the batch"));
        // Changed after the window was given the address, with no call to announce it, so the
        // window has to look at the state when the next values arrive.
        state.AbortRequested = aborting;
        window.setProgress(40);
        window.setTimes(fileTimes, percent, QStringLiteral("0:05 elapsed, 0:12 left of the batch"));
        const auto *fileBar = child<QProgressBar>(window, "pbFile");
        const auto *batchBar = child<QProgressBar>(window, "pbBatch");
        QVERIFY(fileBar->isTextVisible());
        QCOMPARE(fileBar->text(), fileText);
        QCOMPARE(batchBar->value(), batchValue);
        QCOMPARE(batchBar->text(), batchText);
        // The file's bar follows its percentage and keeps its times.
        window.setProgress(60);
        // With "40 %  ::::  0:01 elapsed, 0:02 left" the expected text differs in the percentage
        // alone. The file's bar goes on moving even while aborting, unlike the batch's.
        QCOMPARE(fileBar->text(), QString(fileText).replace(QStringLiteral("40 %"), QStringLiteral("60 %")));
    }

    // The ended files stay listed in the file list's order after the batch, with the folder of
    // their outputs a click away; the next batch starts with nothing of this one.
    void endedFilesAndTheNextBatch()
    {
        // Nested inside the class's own `TestHome`; when it goes, it puts back the values that the
        // outer one had set.
        TestHome home;
        BatchState state;
        state.Converting = true;
        TFormProgress window;
        window.setBatchState(&state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *ended = child<QTreeWidget>(window, "lvEnded");
        auto *open = child<QPushButton>(window, "btnOpenFolder");
        QVERIFY(!ended->isVisible());
        QVERIFY(!open->isEnabled());

        const QString out = home.filePath(QStringLiteral("out"));
        window.setFileProgress(1, QStringLiteral("/v/a.avi"), 10, QStringLiteral("a"));
        // The files end in the order 2, 1, 3, as can happen when several convert at once, yet the
        // list must read 1, 2, 3.
        window.addEndedFile(2, QStringLiteral("/v/b.avi"), out + QStringLiteral("/b.mp4"), QStringLiteral("Done"));
        window.addEndedFile(1, QStringLiteral("/v/a.avi"), out + QStringLiteral("/a.mp4"), QStringLiteral("Error (1)"));
        window.addEndedFile(3, QStringLiteral("/v/c.avi"), out + QStringLiteral("/c (1).mp4"),
                            QStringLiteral("OK - Renamed"));
        window.setTimes(QString(), 100, QStringLiteral("0:05 elapsed, 0:00 left of the batch"));
        // Cleared before `finishBatch`, so the window finds the batch already over when it shows
        // the summary.
        state.Converting = false;
        BatchSummary summary;
        summary.done = 2;
        summary.failed = 1;
        summary.elapsedMs = 5000;
        window.finishBatch(summary);

        QVERIFY(ended->isVisible());
        QCOMPARE(ended->topLevelItemCount(), 3);
        const QStringList expected[] = {{"1. a.avi", "Error (1)", "a.mp4"},
                                        {"2. b.avi", "Done", "b.mp4"},
                                        {"3. c.avi", "OK - Renamed", "c (1).mp4"}};
        for (int row = 0; row < 3; ++row) {
            const QTreeWidgetItem *item = ended->topLevelItem(row);
            QCOMPARE((QStringList{item->text(0), item->text(1), item->text(2)}), expected[row]);
        }
        QCOMPARE(ended->topLevelItem(2)->toolTip(2), out + QStringLiteral("/c (1).mp4"));
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(), summary.text());
        // The last times ended in "0:05 elapsed, 0:00 left of the batch"; once the batch is
        // finished, the percentage stands alone.
        QCOMPARE(child<QProgressBar>(window, "pbBatch")->text(), QStringLiteral("100 %"));
        QVERIFY(!child<QTreeWidget>(window, "lvRunning")->isVisible());

        QVERIFY(open->isEnabled());
        {
            // The block limits the catcher to this one click. The expected URL is the folder of
            // the outputs, not one of the files.
            UrlCatcher catcher;
            QTest::mouseClick(open, Qt::LeftButton);
            QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(out)});
        }

        const QColor normal = child<QLabel>(window, "lblStatus")->palette().color(QPalette::WindowText);
        // Fills in what the next batch must not inherit: a status colour, both paths and some
        // encoder output. Without these values the checks after `startBatch` would prove little.
        window.setStatusColor(RgbColor(0x0000FF));
        window.setInputFile(QStringLiteral("/v/c.avi"));
        window.setOutputFile(out + QStringLiteral("/c (1).mp4"));
        window.setMemo({QStringLiteral("old output")}, 0);
        window.startBatch();
        QCOMPARE(ended->topLevelItemCount(), 0);
        QVERIFY(!ended->isVisible());
        QVERIFY(!open->isEnabled());
        // With no folder remembered the button stays disabled, so it cannot open the outputs of
        // the batch before.
        QVERIFY(window.outputFolder().isEmpty());
        QVERIFY(child<QLabel>(window, "lblStatus")->text().isEmpty());
        QCOMPARE(child<QLabel>(window, "lblStatus")->palette().color(QPalette::WindowText), normal);
        QVERIFY(child<QLabel>(window, "lblInputFile")->text().isEmpty());
        QVERIFY(child<QLabel>(window, "lblOutputFile")->text().isEmpty());
        QVERIFY(window.memoText().isEmpty());
        QCOMPARE(child<QProgressBar>(window, "pbFile")->value(), 0);
        QCOMPARE(child<QProgressBar>(window, "pbFile")->text(), QStringLiteral("0 %"));
        QCOMPARE(child<QProgressBar>(window, "pbBatch")->value(), 0);
        // The file's bar starts at "0 %", while the batch's bar has no text at all until its first
        // times arrive.
        QVERIFY(child<QProgressBar>(window, "pbBatch")->text().isEmpty());
    }
    void captionsInBothLanguages()
    {
        TFormProgress window;
        const auto *button = child<QPushButton>(window, "btnAbort");
        QCOMPARE(button->text(), QStringLiteral("Abort"));
        // Set before the language changes, so the switch has a caption other than the initial one
        // to translate.
        window.setAbortCaption(QStringLiteral("Close"));
        QCOMPARE(button->text(), QStringLiteral("Close"));

        Translators translators;
        translators.apply(Language::Polish);
        // The posted language change reaches the window here; the checks below would still find
        // English texts without it.
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("Konwersja"));
        QCOMPARE(child<QLabel>(window, "lblEncoderOutput")->text(), QStringLiteral("&Wyjście kodera :"));
        QCOMPARE(child<QLabel>(window, "lblStatusDesc")->text(), QStringLiteral("Status :"));
        QCOMPARE(child<QLabel>(window, "lblInputFileDesc")->text(), QStringLiteral("Plik źródłowy :"));
        QCOMPARE(child<QLabel>(window, "lblOutputFileDesc")->text(), QStringLiteral("Plik docelowy :"));
        QCOMPARE(child<QLabel>(window, "lblProgress")->text(), QStringLiteral("Postęp :"));
        QCOMPARE(child<QLabel>(window, "lblBatch")->text(), QStringLiteral("Zadanie :"));
        const QTreeWidgetItem *header = child<QTreeWidget>(window, "lvRunning")->headerItem();
        QCOMPARE(header->text(0), QStringLiteral("Plik"));
        QCOMPARE(header->text(1), QStringLiteral("Postęp"));
        QCOMPARE(header->text(2), QStringLiteral("Szybkość"));
        QCOMPARE(header->text(3), QStringLiteral("Pozostało"));
        const QTreeWidgetItem *endedHeader = child<QTreeWidget>(window, "lvEnded")->headerItem();
        QCOMPARE(endedHeader->text(1), QStringLiteral("Wynik"));
        QCOMPARE(endedHeader->text(2), QStringLiteral("Plik docelowy"));
        QCOMPARE(child<QPushButton>(window, "btnOpenFolder")->text(), QStringLiteral("Otwórz &folder docelowy"));
        // Two files bring up the table and a status line composed after the switch, which shows
        // that new texts are Polish as well as the retranslated ones.
        window.setFileProgress(1, QStringLiteral("/v/a.avi"), 1, QString());
        window.setFileProgress(2, QStringLiteral("/v/b.avi"), 1, QString());
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(), QStringLiteral("Konwertowane jednocześnie: 2"));
        // The button keeps saying what it does, now in Polish.
        QCOMPARE(button->text(), QStringLiteral("Zamknij"));
        window.setAbortCaption(QStringLiteral("Przerwij"));
        QCOMPARE(button->text(), QStringLiteral("Przerwij"));

        translators.apply(Language::English);
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("Conversion"));
        // The caption was last set in Polish, as "Przerwij", and still turns into "Abort": the
        // window has to recognise its meaning in either language, not just swap out English text.
        QCOMPARE(button->text(), QStringLiteral("Abort"));
    }
};

// Creates the `QApplication` that widgets need before the first test function runs.
QTEST_MAIN(TestFormProgress)
#include "moc_urlcatcher.cpp"
#include "tst_formprogress.moc"
