/*
 * Builds the progress window on its own, with no real batch behind it, and reads its widgets back
 * after each call. One test plays captured engine output through an OutputMonitor and hands the
 * monitor's percentage, status and log lines to the window at every callback, as a running batch
 * would. The abort tests give the window a BatchState by pointer, and its Converting flag decides
 * whether the abort button asks or simply closes. The remaining tests set values directly and
 * check log updates, colours, sizes and the switch of captions between languages.
 */
#include "formprogress.h"

#include "app/translators.h"
#include "engine/batchstate.h"
#include "engine/outputmonitor.h"
#include "consolefeed.h"
#include "testfiles.h"
#include "testhome.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestFormProgress : public QObject
{
    Q_OBJECT

private:
    // A member, so it exists before the first test function runs, and the same home serves them
    // all.
    TestHome m_home;

private Q_SLOTS:
    void followsACapturedConversion()
    {
        const QByteArray bytes = engineFixture(QStringLiteral("monitor_psp_progress.txt"));
        QVERIFY(!bytes.isEmpty());
        TFormProgress window;
        OutputMonitor monitor;
        // The 75 matches the frame total of the final status line, "Frame 75 / ~75".
        monitor.setInputs({3, 75, false, 0, false, false, 1, 1});
        QList<int> percents;
        int mismatches = 0;
        // The lambda captures by reference, so the window, the list and the counter are declared
        // before the feeder and outlive it.
        ConsoleFeed feeder(monitor, [&] {
            window.setProgress(monitor.percent());
            window.setStatusText(monitor.statusText());
            window.setMemo(monitor.memoLines(), monitor.memoUnchangedLines());
            percents << window.pbFile->value();
            // Compared after every update, because a wrong count of unchanged lines could spoil
            // the text for a moment and be overwritten later. Mismatches are counted since a
            // failing QCOMPARE in here would return from the lambda only, not from the test.
            if (window.memoText() != monitor.memoLines().join(QLatin1Char('\n')))
                ++mismatches;
        });
        feeder.feed(bytes);
        feeder.finish();

        QCOMPARE(mismatches, 0);
        QCOMPARE(window.pbFile->value(), 100);
        QCOMPARE(window.lblStatus->text(),
                 QStringLiteral("Converting file: 1 / 1  ::::  Speed: 0.0 frames/sec  ::::  Frame 75 / ~75  ::::  Complete: 100 %"));
        // The bar only moves forward through a run and passes through values in between.
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        // is_sorted also accepts an empty list or one that jumps from 0 to 100; this check is what
        // demands a value such as 40 on the way.
        QVERIFY(std::any_of(percents.cbegin(), percents.cend(), [](int p) { return p > 0 && p < 100; }));
        const QString memo = window.memoText();
        QVERIFY(!memo.contains(QStringLiteral("ffmpeg version")));
        QVERIFY2(memo.contains(QStringLiteral("Stream mapping:")), qPrintable(memo));
        // A newer progress line has to replace the older one in the memo; if they were appended,
        // "time=" would be counted more than once.
        QCOMPARE(memo.count(QStringLiteral("time=")), 1);
    }

    void memoKeepsTheUnchangedLines_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // The number of leading lines that both lists share: from a, b, c to a, b, C it is 2, so
        // only the third line has to be rewritten.
        QTest::addColumn<int>("unchanged");
        const QStringList abc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("append") << abc << QStringList{"a", "b", "c", "d", "e"} << 3;
        QTest::newRow("replace last") << abc << QStringList{"a", "b", "C"} << 2;
        QTest::newRow("replace all") << abc << QStringList{"x"} << 0;
        QTest::newRow("shrink") << abc << QStringList{"a"} << 1;
        QTest::newRow("to empty") << abc << QStringList() << 0;
        QTest::newRow("from empty") << QStringList() << abc << 0;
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
        window.setMemo(first, 0);
        QCOMPARE(window.memoText(), first.join(QLatin1Char('\n')));
        window.setMemo(second, unchanged);
        QCOMPARE(window.memoText(), second.join(QLatin1Char('\n')));
        // A QTextDocument has one block even when it is empty, so "to empty" expects 1 and not 0.
        // The count also shows a stray blank line left at either end.
        QCOMPARE(window.me->document()->blockCount(), qMax<int>(1, second.size()));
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
        BatchState state;
        state.Converting = converting;
        // Declared before the window, so the window is destroyed first and detaches itself; the
        // other way round the owner would delete a child that lives on the stack.
        QWidget owner;
        TFormProgress window(&owner);
        window.setBatchState(&state);
        QSignalSpy aborts(&window, &TFormProgress::abortRequested);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // close() sends the same close event as the box in the title bar, so the test needs no
        // window manager to click on.
        if (viaCloseBox)
            window.close();
        else
            QTest::mouseClick(window.btnAbort, Qt::LeftButton);

        QCOMPARE(aborts.count(), converting ? 1 : 0);
        // The button only asks during a batch; the close box always closes.
        QCOMPARE(window.isVisible(), converting && !viaCloseBox);
    }

    void noBatchStateMeansNoBatch()
    {
        // setBatchState() is never called here, so the window has no state to look at and must act
        // as after a batch: close without asking.
        TFormProgress window;
        QSignalSpy aborts(&window, &TFormProgress::abortRequested);
        window.show();
        window.actAbort->trigger();
        QCOMPARE(aborts.count(), 0);
        QVERIFY(!window.isVisible());
    }

    void escapeDoesNotClose()
    {
        BatchState state;
        state.Converting = true;
        TFormProgress window;
        window.setBatchState(&state);
        QSignalSpy aborts(&window, &TFormProgress::abortRequested);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Tried while a batch is marked as running, where a stray Escape would do the most harm:
        // it must neither hide the window nor ask for an abort.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QCOMPARE(aborts.count(), 0);
    }

    void coloursAndFont()
    {
        TFormProgress window;
        const QPalette memo = window.me->palette();
        QCOMPARE(memo.color(QPalette::Active, QPalette::Base), QColor(Qt::black));
        QCOMPARE(memo.color(QPalette::Active, QPalette::Text), QColor(218, 215, 205));
        // A palette keeps separate colours for each group, so the inactive one is checked too;
        // otherwise the text could change colour when the window loses the focus.
        QCOMPARE(memo.color(QPalette::Inactive, QPalette::Text), QColor(218, 215, 205));
        QVERIFY(window.me->isReadOnly());
        // pixelSize() is -1 for a font sized in points, so this also proves that the size was set
        // in pixels.
        QCOMPARE(window.me->font().pixelSize(), 12);
        // The desktop's fixed-width font, whatever fontconfig resolves it to (Noto Sans Mono, for one,
        // is a dual-width font that QFontInfo does not count as fixed pitch).
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QCOMPARE(window.me->font().family(), fixed.family());
        QCOMPARE(window.me->font().styleHint(), fixed.styleHint());

        QCOMPARE(window.pbColor(), TAppParams().ProgressColor);
        window.SetPbColor(0x123456);
        QCOMPARE(window.pbColor(), RgbColor(0x123456));
        // The number reads as red, green, blue from the high byte down: 0x123456 gives 0x12, 0x34
        // and 0x56. Three different bytes reveal a swapped order.
        QCOMPARE(window.pbFile->palette().color(QPalette::Highlight), QColor(0x12, 0x34, 0x56));

        const QColor normal = window.lblStatus->palette().color(QPalette::WindowText);
        window.setStatusColor(RgbColor(0xFF0000));
        QCOMPARE(window.lblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
        // An empty optional means no colour of its own, and the label must return to the colour it
        // had before the red.
        window.setStatusColor(std::nullopt);
        QCOMPARE(window.lblStatus->palette().color(QPalette::WindowText), normal);
    }

    void layout()
    {
        QWidget owner;
        TFormProgress window(&owner);
        QCOMPARE(window.minimumSize(), QSize(600, 200));
        QCOMPARE(window.size(), QSize(763, 329));
        QCOMPARE(window.pbFile->minimum(), 0);
        QCOMPARE(window.pbFile->maximum(), 100);
        // A tool window of its owner stays above it.
        QVERIFY(window.windowFlags().testFlag(Qt::Tool));
        QCOMPARE(window.parentWidget(), &owner);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.lblStatus->text().isEmpty());
        QVERIFY(window.lblInputFile->text().isEmpty());
        QVERIFY(window.lblOutputFile->text().isEmpty());

        // Paths are shown as written, never as markup.
        window.setInputFile(QStringLiteral("/v/<b>bold</b>.avi"));
        // A QLabel starts with Qt::AutoText, which would take the <b> in this path for a tag and
        // hide it.
        QCOMPARE(window.lblInputFile->textFormat(), Qt::PlainText);
        // QProgressBar ignores a value outside its range and would stay where it was, so the
        // window has to limit 140 to 100 itself.
        window.setProgress(140);
        QCOMPARE(window.pbFile->value(), 100);
    }

    void captionsInBothLanguages()
    {
        TFormProgress window;
        QCOMPARE(window.btnAbort->text(), QStringLiteral("Abort"));
        window.setAbortCaption(QStringLiteral("Close"));
        QCOMPARE(window.btnAbort->text(), QStringLiteral("Close"));

        Translators translators;
        translators.apply(Language::Polish);
        // The language change reaches the widgets as events, so the queue is run before the
        // captions are read.
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("Konwersja"));
        QCOMPARE(window.lblEncoderOutput->text(), QStringLiteral("Wyjście kodera :"));
        QCOMPARE(window.lblStatusDesc->text(), QStringLiteral("Status :"));
        QCOMPARE(window.lblInputFileDesc->text(), QStringLiteral("Plik źródłowy :"));
        QCOMPARE(window.lblOutputFileDesc->text(), QStringLiteral("Plik docelowy :"));
        QCOMPARE(window.lblProgress->text(), QStringLiteral("Postęp :"));
        // The button keeps saying what it does, now in Polish.
        QCOMPARE(window.btnAbort->text(), QStringLiteral("Zamknij"));
        // The caption is handed over in Polish this time, yet the switch to English below must
        // turn it into "Abort": the window has to remember which caption it shows, not just its
        // text.
        window.setAbortCaption(QStringLiteral("Przerwij"));
        QCOMPARE(window.btnAbort->text(), QStringLiteral("Przerwij"));

        translators.apply(Language::English);
        QCoreApplication::processEvents();
        QCOMPARE(window.windowTitle(), QStringLiteral("Conversion"));
        QCOMPARE(window.btnAbort->text(), QStringLiteral("Abort"));
    }
};

// Widgets need a QApplication, which this macro creates; the moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFormProgress)
#include "tst_formprogress.moc"
