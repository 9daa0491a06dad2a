#pragma once

#include "batch/batchclock.h"
#include "batch/batchdriver.h"
#include "batch/batchfinalstep.h"
#include "batch/batchprobes.h"
#include "batch/batchrows.h"
#include "batch/batchsummary.h"
#include "batch/batchtexts.h"
#include "batch/outputnames.h"
#include "batch/resultcheck.h"
#include "batch/rowsteps.h"
#include "batch/rowviewlisteners.h"
#include "batch/scriptrows.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/outputmonitor.h"
#include "process/consolerunner.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

// The batch driver's own: one run of a batch, the locals of one batch and its steps. The run of
// the batch, its rows started in row order and its end, is in batchdriver.cpp; the steps of one
// row, the same however many rows run at once, in rowflow.cpp. The row listener chosen at the
// start shows the rows.
class BatchDriver::Batch
{
public:
    Batch(BatchDriver &driver, const BatchJob &given)
        : d(driver), s(driver.m_state), job(given),
          builder(job.settings, job.resolutionList, driver.m_messages, job.decimalSeparator),
          names(job.options), script(job, builder), singleFile(driver.m_view, driver.m_params),
          runningFiles(driver.m_view),
          results(driver.m_state, job.settings.SizeLimit && !builder.fitsWholeVideo() ? builder.sizeLimitBytes()
                                                                                      : std::nullopt),
          rows(driver.m_rows, [this](int position, int index, bool joined) { rowsChanged(position, index, joined); },
               [this](const QString &input) { names.claims().addInput(input); })
    {
    }

    // The batch as a coroutine: it runs until it waits (for probes, its rows, a pause, the final
    // step) and goes on when that ended.
    RowRun<BatchEnd> run();
    const BatchSummary &batchSummary() const { return summary; }
    // Stops what runs: asked for by Abort, or because a row raised an error.
    void stopRuns();

private:
    enum class RowEnd { Next, Stop, FolderFailed };
    class Paused;
    class RowsEnded;
    class FinalStepEnded;

    // What one row being converted works with. With one row at a time the monitor and the probe
    // result are those the state publishes.
    struct RowTask
    {
        // The row's position in the batch (see BatchRows).
        int position = 0;
        int fileNo = 0;
        QElapsedTimer running;
        QString input;
        QString output;
        TMediaInfo ownInfo;
        OutputMonitor ownMonitor;
        TMediaInfo *info = &ownInfo;
        OutputMonitor *monitor = &ownMonitor;
        // The encoder runs of the row (two for a fitted video) and the one going on.
        int passes = 1;
        int pass = 0;
    };

    // The batch (batchdriver.cpp).
    // False, with a message naming each file, when a file cannot be fitted into the size limit.
    bool allFit();
    // Starts rows in row order until `jobs` of them run or none is left.
    void startRows();
    void rowEnded(RowEnd end, std::exception_ptr error);
    // A row joined the batch or left it before it started: the count and the observers follow.
    void rowsChanged(int position, int index, bool joined);
    // The status of the row at `position`, wherever the list has it now.
    void setRowStatus(int position, const QString &status);
    // Stops what runs: asked for by Abort, or because a row raised an error.
    bool stopping() const { return s.AbortRequested || failing; }
    // The pause before the next row has passed: that row starts, if the batch goes on.
    void pauseEnded();
    // Tells the batch's run that its rows have all ended, once it waits for that.
    void wakeWhenRowsEnded();
    // Reports the end of a batch that went through its rows, and does what was asked for after it.
    void endBatch();

    // One row (rowflow.cpp).
    RowRun<RowEnd> convertRow(int position);
    class ThumbnailMade;
    // Encoder runs over each input: two when the whole video is fitted into the size limit.
    int passCount() const { return builder.fitsWholeVideo() ? 2 : 1; }
    void showRunProgress(RowTask &task);
    void showTimes();
    // The batch's clock, in seconds.
    double seconds() const { return clock.elapsed() / 1000.0; }
    void note(RowTask &task, const QString &text);
    // Ends a row that ran no encoder; a non-empty `why` makes it a logged failure.
    RowEnd finishRow(RowTask &task, const RowOutcome &outcome, const QString &why = QString());
    // Gives the row its outcome and reports its end; `ran` as in RowEnding.
    RowEnd endRow(RowTask &task, const RowOutcome &outcome, bool ran);
    void countOutcome(int position, const QString &output, const RowOutcome &outcome);

    BatchDriver &d;
    BatchState &s;
    const BatchJob job;
    ArgumentBuilder builder;
    BatchTexts texts;
    QString ffmpeg;
    ArgumentPieces pieces;
    OutputNames names;
    ScriptRows script;
    // The two views of the rows; run() picks the one that listens to this batch.
    SingleFileListener singleFile;
    RunningFilesListener runningFiles;
    RowListener *listener = &singleFile;
    ResultCheck results;
    QElapsedTimer clock;
    BatchSummary summary;

    BatchRows rows;
    int jobs = 1;
    int rowCount = 0;
    int running = 0;
    bool noMoreRows = false;
    // The observers know of the batch: rows joining or leaving are theirs to hear of.
    bool observing = false;
    bool startingRows = false;
    // The pause before the next row runs; the row after it has it behind it.
    bool pausing = false;
    bool pausedBefore = false;
    bool folderFailed = false;
    bool failing = false;
    std::exception_ptr error;
    // The batch's run waiting for its rows to end.
    std::coroutine_handle<> rowsWaiter;
    // Passes an abort on to every run, also while the encoders write nothing; times the pause
    // before a row; the context of what the batch does later on its own thread.
    QTimer ticker;
    QTimer rowPause;
    QObject events;
    // The pauses in rows going on; an abort cuts them short.
    QSet<QTimer *> pauses;
    // The final step, while it runs.
    BatchFinalStep *finalStep = nullptr;
    // The encoder runs going on.
    QSet<ConsoleProcess *> runs;
    BatchClock times;
    // Declared last, so that a probe looking ahead is abandoned before what it reports to is gone.
    BatchProbes probes;
};

// Waits in a row's coroutine for the pause; an abort cuts it short.
class BatchDriver::Batch::Paused
{
public:
    explicit Paused(Batch &batch) : m_batch(batch) {}

    bool await_ready() const noexcept { return m_batch.d.m_pauseMs <= 0 || m_batch.stopping(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_timer.reset(new QTimer);
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [handle] { handle.resume(); });
        m_batch.pauses.insert(m_timer.get());
        m_timer->start(m_batch.d.m_pauseMs);
    }
    void await_resume()
    {
        if (m_timer)
            m_batch.pauses.remove(m_timer.get());
    }

private:
    Batch &m_batch;
    std::unique_ptr<QTimer, DeleteLater> m_timer;
};
