/*
 * Plays the events of a batch row into two row listeners, one that shows a single file at a time
 * and one that shows several at once, and checks what each makes the batch view do. The view is a
 * recorder: every call it notes becomes a line of text in one shared list, so a comparison covers
 * both the values and the order of the calls. A fixed script of events serves both listeners, and
 * the data functions hold the lists expected from it. The last test ends a row under English and
 * Polish translators and reads the status text that results.
 */
#include "app/appparams.h"
#include "app/translators.h"
#include "batch/rowviewlisteners.h"

#include "recordingbatchview.h"

#include <QtTest>

namespace {

// Records the calls the recording view leaves out: the times, and a running file's status line.
class TimedView : public RecordingBatchView
{
public:
    // The base call has to come first: the expected lists hold "file 1 40 a.avi" directly before
    // the matching "fileStatus 1" line.
    void fileProgress(int fileNo, const QString &input, int percent, const QString &statusText) override
    {
        RecordingBatchView::fileProgress(fileNo, input, percent, statusText);
        events << QStringLiteral("fileStatus %1 %2").arg(fileNo).arg(statusText);
    }
    // The doubles go through arg() in its default format, which drops a fraction of zero, so the
    // speed of 2.0 is recorded as "2" and the whole line reads "fileTimes 1 40 2 3 4".
    void fileTimes(int fileNo, const QString &, int percent, double speed, double elapsed, double left) override
    {
        events << QStringLiteral("fileTimes %1 %2 %3 %4 %5").arg(fileNo).arg(percent).arg(speed).arg(elapsed).arg(left);
    }
    // The brackets keep an empty text visible: once the row has ended the line reads "times [] 50
    // [batch after] 10".
    void setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes, double batchLeft) override
    {
        events << QStringLiteral("times [%1] %2 [%3] %4").arg(fileTimes).arg(batchPercent).arg(batchTimes).arg(batchLeft);
    }
};

// Percent, speed, elapsed and left all get different values, so that two of them passed in the
// wrong order would show in the recorded line. The status is built from the percent, so 40 gives
// "frame=40".
RowProgress progressOf(int fileNo, const QString &input, int percent)
{
    RowProgress progress;
    progress.fileNo = fileNo;
    progress.input = input;
    progress.percent = percent;
    progress.status = QStringLiteral("frame=%1").arg(percent);
    progress.memo = {QStringLiteral("line 1"), QStringLiteral("line 2")};
    progress.memoUnchanged = 1;
    progress.speed = 2;
    progress.elapsed = 3;
    progress.left = 4;
    progress.times = QStringLiteral("0:03 elapsed, 0:04 left");
    return progress;
}

// One row through every step, as the batch driver reports it whatever the number of rows at once.
void playRow(RowListener &listener, const RowOutcome &outcome)
{
    // The order matters: the output name and the first status text reach a listener only with
    // rowPreparing, and the batch times come once before the row's end and once after it.
    listener.rowStarted(1, QStringLiteral("a.avi"));
    listener.rowPreparing(1, QStringLiteral("a.avi"), QStringLiteral("a.mp4"), QStringLiteral("Please wait..."));
    listener.rowProgress(progressOf(1, QStringLiteral("a.avi"), 40));
    listener.batchTimes(20, QStringLiteral("batch so far"), 30);
    // The 2 is the number of rows in the batch, so this one ended row takes the bar of the
    // several-files listener to 50. The closing true marks a row that got as far as its runs; the
    // test of rows that ended earlier passes false.
    listener.rowEnded({1, 2, QStringLiteral("a.avi"), QStringLiteral("a.mp4"), outcome, true});
    listener.batchTimes(50, QStringLiteral("batch after"), 10);
}

} // namespace

class TestRowViewListeners : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot with the _data suffix first and then runs its partner once for each
    // row added there. The column names given to addColumn have to match the names in QFETCH.
    void oneRowEitherView_data();
    void oneRowEitherView();
    void rowEndedBeforeItsRuns_data();
    void rowEndedBeforeItsRuns();
    void runningFilesCountEndedRows();
    void outcomeWordedInTheViewsLanguage_data();
    void outcomeWordedInTheViewsLanguage();
};

// The expected result travels as an int and is cast back to RowResult in the test. The event lists
// are put together from a start that the outcomes share and an ending of their own.
void TestRowViewListeners::oneRowEitherView_data()
{
    QTest::addColumn<bool>("several");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("events");
    const TAppParams params;
    // Colours are written as six hexadecimal digits with leading zeros, so 0xff would read "color
    // 0000ff". The text has to match what the recording view writes, or no row with a colour can
    // pass.
    const QString success = QStringLiteral("color %1").arg(params.SuccessColor, 6, 16, QLatin1Char('0'));
    const QString failure = QStringLiteral("color %1").arg(params.FailureColor, 6, 16, QLatin1Char('0'));
    const QStringList singleStart = {
        QStringLiteral("input a.avi"),
        QStringLiteral("color default"),
        QStringLiteral("progress 0"),
        QStringLiteral("output a.mp4"),
        QStringLiteral("status Please wait..."),
        QStringLiteral("fileTimes 1 40 2 3 4"),
        QStringLiteral("progress 40"),
        QStringLiteral("status frame=40"),
        // The running file's times stand beside the batch's until it ends.
        QStringLiteral("times [0:03 elapsed, 0:04 left] 20 [batch so far] 30"),
    };
    QTest::newRow("one at a time, done")
        << false << int(RowResult::Converted)
        << singleStart
               + QStringList{QStringLiteral("progress 100"), QStringLiteral("status Done"), success,
                             QStringLiteral("row 1/2 a.avi -> a.mp4: Done"), QStringLiteral("times [] 50 [batch after] 10")};
    QTest::newRow("one at a time, failed")
        << false << int(RowResult::Failed)
        << singleStart
               + QStringList{QStringLiteral("progress 100"), QStringLiteral("status Error (1)"), failure,
                             QStringLiteral("row 1/2 a.avi -> a.mp4: Error (1)"),
                             QStringLiteral("times [] 50 [batch after] 10")};
    // A stopped row's bar stays where its encoder left it.
    QTest::newRow("one at a time, aborted")
        << false << int(RowResult::Aborted)
        << singleStart
               + QStringList{QStringLiteral("status Aborted"), failure, QStringLiteral("row 1/2 a.avi -> a.mp4: Aborted"),
                             QStringLiteral("times [] 50 [batch after] 10")};
    // With several files the row's own times are joined to its status text, and the times call
    // gets an empty file part. The entry "fileEnded 1" belongs to the shared start because it
    // comes before the bar moves, whatever the outcome.
    const QStringList runningStart = {
        QStringLiteral("file 1 0 a.avi"),
        QStringLiteral("fileStatus 1 Please wait..."),
        QStringLiteral("fileTimes 1 40 2 3 4"),
        QStringLiteral("file 1 40 a.avi"),
        QStringLiteral("fileStatus 1 frame=40  ::::  0:03 elapsed, 0:04 left"),
        QStringLiteral("times [] 20 [batch so far] 30"),
        QStringLiteral("fileEnded 1"),
    };
    // The three rows differ in nothing but the outcome's text. No colour entry is expected in any
    // of them, unlike with the single-file listener, where a failed or aborted row turns the bar
    // to the failure colour.
    for (const auto &[name, result, outcome] :
         {std::tuple{"several at once, done", RowResult::Converted, "Done"},
          std::tuple{"several at once, failed", RowResult::Failed, "Error (1)"},
          std::tuple{"several at once, aborted", RowResult::Aborted, "Aborted"}}) {
        // The bar counts the rows that ended, whatever their outcome.
        QTest::newRow(name) << true << int(result)
                            << runningStart
                                   + QStringList{QStringLiteral("progress 50"),
                                                 QStringLiteral("row 1/2 a.avi -> a.mp4: ") + QLatin1String(outcome),
                                                 QStringLiteral("times [] 50 [batch after] 10")};
    }
}

void TestRowViewListeners::oneRowEitherView()
{
    QFETCH(bool, several);
    QFETCH(int, result);
    QFETCH(QStringList, events);
    const TAppParams params;
    TimedView view;
    SingleFileListener single(view, params);
    RunningFilesListener running(view);
    const RowResult ended = RowResult(result);
    // A failed row is built from exit code 1, which is where the "(1)" in the expected "Error (1)"
    // comes from.
    const RowOutcome outcome = ended == RowResult::Converted ? RowOutcome(RowOutcome::Kind::Done)
        : ended == RowResult::Failed                         ? RowOutcome::exited(1)
                                                             : RowOutcome(RowOutcome::Kind::Aborted);

    // The cast gives both branches the common type RowListener. The two listener classes do not
    // convert to each other, so the conditional would not compile without it.
    playRow(several ? static_cast<RowListener &>(running) : single, outcome);
    QCOMPARE(view.events, events);
    // The memo lines and the bar's running colour are kept by the view as plain values and have no
    // entry in the event list, so they are compared separately.
    if (!several) {
        QCOMPARE(view.memo, (QStringList{QStringLiteral("line 1"), QStringLiteral("line 2")}));
        QCOMPARE(view.progressColor, params.ProgressColor);
    }
}

// The line that starts with "row" must stay the last entry of each list, because the test takes it
// with last() as the expected ending for the other listener too.
void TestRowViewListeners::rowEndedBeforeItsRuns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("events");
    const TAppParams params;
    const QString failure = QStringLiteral("color %1").arg(params.FailureColor, 6, 16, QLatin1Char('0'));
    // The output name is shown only now; the colour stays neutral unless the row failed.
    QTest::newRow("skipped") << int(RowOutcome::Kind::Skipped)
                             << QStringList{QStringLiteral("output a.mp4"), QStringLiteral("status Skipped"),
                                            QStringLiteral("row 1/1 a.avi -> a.mp4: Skipped")};
    QTest::newRow("aborted after its probe")
        << int(RowOutcome::Kind::Aborted)
        << QStringList{QStringLiteral("output a.mp4"), QStringLiteral("status Aborted"),
                       QStringLiteral("row 1/1 a.avi -> a.mp4: Aborted")};
    QTest::newRow("failed") << int(RowOutcome::Kind::Failed)
                             << QStringList{QStringLiteral("output a.mp4"), QStringLiteral("status Error"), failure,
                                            QStringLiteral("row 1/1 a.avi -> a.mp4: Error")};
}

void TestRowViewListeners::rowEndedBeforeItsRuns()
{
    QFETCH(int, kind);
    QFETCH(QStringList, events);
    const TAppParams params;
    TimedView single;
    SingleFileListener singleListener(single, params);
    TimedView running;
    RunningFilesListener runningListener(running);
    const RowEnding ending{1, 1, QStringLiteral("a.avi"), QStringLiteral("a.mp4"), RowOutcome::Kind(kind), false};

    singleListener.rowEnded(ending);
    QCOMPARE(single.events, events);
    runningListener.rowEnded(ending);
    // The file is taken off the view even though it was never announced as started, and the bar
    // still counts it: one ended row of one is 100.
    QCOMPARE(running.events, (QStringList{QStringLiteral("fileEnded 1"), QStringLiteral("progress 100"), events.last()}));
}

// The bar follows how many rows have ended and not their numbers: row 2 ends first and gives 33.
// The share is rounded down, so two rows of three give 66 and not 67.
void TestRowViewListeners::runningFilesCountEndedRows()
{
    TimedView view;
    RunningFilesListener listener(view);
    const QStringList inputs = {QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")};
    // Rows end out of their order; each end moves the bar by a row.
    for (const int fileNo : {2, 1, 3}) {
        listener.rowEnded({fileNo, 3, inputs.at(fileNo - 1), QStringLiteral("x.mp4"),
                           RowOutcome::Kind::Done, true});
    }
    // The blank after the group keeps the match to whole entry names. The "row" lines are filtered
    // out here and counted through view.rows below.
    QCOMPARE(view.events.filter(QRegularExpression(QStringLiteral("^(progress|fileEnded) "))),
             (QStringList{QStringLiteral("fileEnded 2"), QStringLiteral("progress 33"), QStringLiteral("fileEnded 1"),
                          QStringLiteral("progress 66"), QStringLiteral("fileEnded 3"), QStringLiteral("progress 100")}));
    QCOMPARE(view.rows.size(), 3);
}

void TestRowViewListeners::outcomeWordedInTheViewsLanguage_data()
{
    QTest::addColumn<bool>("polish");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("exitCode"); // -1: no run failed
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("text");
    struct Row
    {
        const char *name;
        RowOutcome::Kind kind;
        int exitCode;
        const char *refusal;
        const char *english;
        const char *polish;
    };
    // Each entry is used twice, once per language. A refusal's reason is shown as it came and only
    // the word before it is translated: "Error: no video" becomes "Błąd: no video".
    const Row rows[] = {
        {"done", RowOutcome::Kind::Done, -1, "", "Done", "Zrobiono"},
        {"renamed", RowOutcome::Kind::Renamed, -1, "", "OK - Renamed", "OK - Zmieniono nazwę"},
        {"overwritten", RowOutcome::Kind::Overwritten, -1, "", "OK - Overwritten", "OK - Nadpisano"},
        {"skipped", RowOutcome::Kind::Skipped, -1, "", "Skipped", "Pominięto"},
        {"aborted", RowOutcome::Kind::Aborted, -1, "", "Aborted", "Przerwano"},
        {"failed", RowOutcome::Kind::Failed, -1, "", "Error", "Błąd"},
        {"encoder failed", RowOutcome::Kind::Failed, 255, "", "Error (255)", "Błąd (255)"},
        {"refused", RowOutcome::Kind::Failed, -1, "no video", "Error: no video", "Błąd: no video"},
    };
    for (const Row &row : rows) {
        // The texts are UTF-8, so they need fromUtf8: read as Latin-1, the Polish letters would
        // turn into other characters.
        QTest::addRow("English, %s", row.name) << false << int(row.kind) << row.exitCode
                                               << QString::fromUtf8(row.refusal) << QString::fromUtf8(row.english);
        QTest::addRow("Polish, %s", row.name) << true << int(row.kind) << row.exitCode
                                              << QString::fromUtf8(row.refusal) << QString::fromUtf8(row.polish);
    }
}

// The progress window's status line words a row's outcome in the language it shows.
void TestRowViewListeners::outcomeWordedInTheViewsLanguage()
{
    QFETCH(bool, polish);
    QFETCH(int, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, refusal);
    QFETCH(QString, text);
    // A refusal wins over an exit code, and an exit code over the bare kind. The sign has to be
    // tested before the cast, since -1 as a quint32 would be 4294967295 and pass for a real exit
    // code.
    RowOutcome outcome = !refusal.isEmpty() ? RowOutcome::refused(refusal)
        : exitCode >= 0                     ? RowOutcome::exited(quint32(exitCode))
                                            : RowOutcome(RowOutcome::Kind(kind));
    // For a refusal or an exit code the kind is set by the factory function and not by this test,
    // so it is checked against the table.
    QCOMPARE(outcome.kind, RowOutcome::Kind(kind));
    Translators translators;
    // The language is switched after the outcome was made, so the outcome cannot carry finished
    // words: they have to be chosen when the listener shows it.
    translators.apply(polish ? Language::Polish : Language::English);
    const TAppParams params;
    TimedView view;
    SingleFileListener listener(view, params);
    listener.rowEnded({1, 1, QStringLiteral("a.avi"), QStringLiteral("a.mp4"), outcome, true});
    // QCOMPARE returns from the function when it fails, so English is restored before it. The view
    // already holds the finished text by then.
    translators.apply(Language::English);
    QCOMPARE(view.statusText, text);
}

QTEST_GUILESS_MAIN(TestRowViewListeners)
#include "tst_rowviewlisteners.moc"
