#include "batch/batchdriver.h"

#include "app/ffmpegpath.h"
#include "app/messagesink.h"
#include "app/translators.h"
#include "batch/batchfinalstep.h"
#include "batch/batchobserver.h"
#include "batch/batchrun.h"
#include "batch/batchview.h"
#include "batch/systemactions.h"
#include "ffmpeg/ffmpegnotfound.h"
#include "ffmpeg/rowarguments.h"
#include "model/filelistmodel.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <utility>

#include <exception>

namespace {

} // namespace

QStringList BatchDriver::rowStatusTexts(Language language)
{
    QStringList texts;
    for (const char *source : {"Converting", "Done", "OK - Renamed", "OK - Overwritten", "Skipped", "Aborted"})
        texts.append(Translators::text(language, "BatchDriver", source));
    texts.append(Translators::text(language, "BatchDriver", "Error") + QStringLiteral(" (255)"));
    return texts;
}

ScriptWriteError::ScriptWriteError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString BatchOutcome::failureText() const
{
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

// Waits in the batch's run until its rows have all ended.
class BatchDriver::Batch::RowsEnded
{
public:
    explicit RowsEnded(Batch &batch) : m_batch(batch) {}

    bool await_ready() const noexcept { return m_batch.running == 0 && !m_batch.pausing; }
    void await_suspend(std::coroutine_handle<> handle) { m_batch.rowsWaiter = handle; }
    void await_resume() const noexcept {}

private:
    Batch &m_batch;
};

// Waits in the batch's run for its final step.
class BatchDriver::Batch::FinalStepEnded
{
public:
    FinalStepEnded(Batch &batch, BatchFinalStep &step) : m_batch(batch), m_step(step) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        Batch &batch = m_batch;
        batch.finalStep = &m_step;
        const bool started = m_step.start(
            batch.d.m_view, batch.s.Errors,
            [&batch](int index, const QString &copy) {
                for (BatchObserver *observer : std::as_const(batch.d.m_observers))
                    observer->resultCopied(index, copy);
            },
            [&batch, handle] {
                batch.finalStep = nullptr;
                handle.resume();
            });
        if (!started)
            batch.finalStep = nullptr;
        return started;
    }
    void await_resume() const noexcept {}

private:
    Batch &m_batch;
    BatchFinalStep &m_step;
};

RowRun<BatchEnd> BatchDriver::Batch::run()
{
    clock.start();
    if (job.settings.SizeLimit && !builder.sizeLimitBytes()) {
        d.m_messages.fieldWarning(SettingField::SizeLimitValue, tr("File size limit must be a number!"));
        co_return BatchEnd::Refused;
    }

    s.LimitDuration = job.settings.TimeLimitDuration;
    s.DurationLimit = builder.GetTimeLimitD();
    s.LimitStart = job.settings.TimeLimitStart;
    s.StartOffset = builder.GetTimeLimitS();
    s.AbortRequested = false;
    s.Converting = true;
    s.AudioOnly = false;
    s.Errors.ResetErrorLog();
    d.m_view.setErrorsCaption(ErrorLog::caption());
    d.m_view.setLocked(true);

    // Every way out from here, an exception included, unlocks the window.
    struct CleanUp
    {
        BatchDriver &d;
        ~CleanUp()
        {
            d.m_state.Converting = false;
            d.m_view.setLocked(false);
        }
    } cleanUp{d};

    QObject::connect(&ticker, &QTimer::timeout, &events, [this] {
        if (stopping())
            stopRuns();
    });
    ticker.start(ConsoleIdleIntervalMs);
    rowPause.setSingleShot(true);
    QObject::connect(&rowPause, &QTimer::timeout, &events, [this] { pauseEnded(); });

    ffmpeg = GetFFmpegPath(d.m_params);
    if (ffmpeg.isEmpty() || !FileExists(ffmpeg)) {
        d.m_messages.warning(FFmpegNotFoundText(d.m_params.language));
        co_return BatchEnd::Refused;
    }
    probes.setEncoder(ffmpeg);

    const std::optional<ArgumentPieces> built = builder.buildPieces();
    if (!built)
        co_return BatchEnd::Refused;
    pieces = *built;
    for (const QString &notice : builder.notices())
        d.m_messages.warning(notice);
    script.begin(ffmpeg, pieces);

    d.m_view.setProgress(0);
    d.m_view.setAbortCaption(texts.abort);

    rows.begin();
    s.FileCount = rows.fileCount();
    s.FileNo = 0;
    // A continued batch may have nothing left but copies to the PSP.
    if (s.FileCount == 0 && (job.pendingCopies.isEmpty() || !d.m_finalStep))
        co_return BatchEnd::NoCheckedRows;
    // A script decides per file as a conversion does, and a fitted batch refuses before it starts
    // a file that cannot be fitted: both need every file's probe first.
    // Their probes are known by list index: meanwhile files can be added to the list, but not
    // moved or taken off it.
    if (s.ScriptMode || builder.fitsWholeVideo()) {
        rows.hold(true);
        for (int index = 0; index < d.m_rows.count() && !stopping(); ++index) {
            if (!d.m_rows.isChecked(index))
                continue;
            const auto probed = probes.probe(d.m_rows.fullPath(index));
            const TMediaInfo info = co_await ProbeEnded{*probed};
            probes.release(probed.get());
            probes.addProbed(index, info);
        }
        rows.hold(false);
        if (builder.fitsWholeVideo() && !s.ScriptMode && !allFit())
            co_return BatchEnd::Refused;
    }
    if (!s.ScriptMode)
        d.m_view.showProgress();
    struct ObservedScope
    {
        const QList<BatchObserver *> observers;
        ~ObservedScope()
        {
            for (BatchObserver *observer : observers)
                observer->batchEnded();
        }
    } observed{s.ScriptMode ? QList<BatchObserver *>() : d.m_observers};
    for (BatchObserver *observer : observed.observers)
        observer->batchStarted(job, d.m_rows);
    observing = !s.ScriptMode;
    s.AudioOnly = builder.audioOnly();

    jobs = s.ScriptMode ? 1 : job.jobs > 0 ? job.jobs : qMax(1, QThread::idealThreadCount());
    // The rows are shown in the progress window's own fields one at a time, as a list of running
    // files several at once; they go through the same steps either way.
    listener = jobs > 1 ? static_cast<RowListener *>(&runningFiles) : &singleFile;
    rowCount = d.m_rows.count();
    // A script writes nothing now: only a conversion keeps other programs off the names it writes.
    if (!s.ScriptMode)
        names.claims().shareClaims();
    // Every file on the list is a source, the unchecked ones too: a continued batch lists its
    // finished rows unchecked.
    for (int index = 0; index < rowCount; ++index)
        names.claims().addInput(d.m_rows.fullPath(index));
    for (const QString &result : job.earlierResults)
        names.claims().claim(result);
    startRows();
    if (running > 0 && !s.ScriptMode) {
        probes.lookAhead({&d.m_rows, rowCount, &times, passCount(), [this] { return s.FileNo; },
                          [this] { return stopping(); }});
    }
    co_await RowsEnded(*this);
    if (error)
        std::rethrow_exception(error);
    if (folderFailed)
        co_return BatchEnd::FolderFailed;

    if (!s.ScriptMode && d.m_finalStep && !s.AbortRequested)
        co_await FinalStepEnded(*this, *d.m_finalStep);
    ticker.stop();

    endBatch();
    co_return BatchEnd::Finished;
}

void BatchDriver::Batch::endBatch()
{
    if (s.ScriptMode) {
        QString error;
        if (!script.writer().write(s.ScriptFileName, s.ScriptKind.value_or(ScriptWriter::kindFor(s.ScriptFileName)), &error))
            throw ScriptWriteError(error);
        for (const ScriptRows::Row &row : script.rows())
            d.m_view.rowFinished(row.fileNo, s.FileCount, row.input, row.output, row.outcome);
    }
    d.m_view.setAbortCaption(texts.close);
    // A script ran nothing, so there is nothing to sum up.
    if (!s.ScriptMode) {
        summary.elapsedMs = clock.elapsed();
        summary.notStarted = s.FileCount - summary.done - summary.failed - summary.skipped - summary.aborted;
        const bool allWell = summary.failed == 0 && summary.aborted == 0;
        d.m_view.setStatusColor(allWell ? d.m_params.SuccessColor : d.m_params.FailureColor);
        d.m_view.batchFinished(summary);
    }

    const qint32 errors = s.ErrorCount();
    if (errors > 0) {
        if (!s.AbortRequested)
            d.m_view.showErrors();
        d.m_view.setErrorsCaption(ErrorLog::caption(errors));
    }
    if (!s.AbortRequested && errors == 0) {
        switch (job.options.AfterConversion) {
        case AfterConversionAction::CloseProgram:
            d.m_system.closeProgram();
            break;
        case AfterConversionAction::PowerOff:
            d.m_system.powerOff();
            d.m_system.closeProgram();
            break;
        case AfterConversionAction::Nothing:
        case AfterConversionAction::CopyToPsp: // done by the final step
            break;
        }
    }
}

void BatchDriver::Batch::startRows()
{
    // A row's first steps (its output name among them) run to their end before the next row
    // starts, whatever ends meanwhile, so that names are given out in row order.
    if (startingRows || pausing)
        return;
    startingRows = true;
    // Rows added meanwhile come last; a row taken stays locked in the list until the batch ends.
    while (!noMoreRows && running < jobs) {
        // An abort in the pause leaves the next row and the rest as they were.
        if (stopping()) {
            noMoreRows = true;
            break;
        }
        // Every row starts after a pause of its own.
        if (d.m_pauseMs > 0 && !pausedBefore && rows.fileCount() > s.FileNo) {
            pausing = true;
            rowPause.start(d.m_pauseMs);
            break;
        }
        pausedBefore = false;
        const int position = rows.takeNext();
        if (position < 0)
            break;
        ++running;
        convertRow(position).start([this](RowEnd end, std::exception_ptr thrown) { rowEnded(end, thrown); });
    }
    startingRows = false;
    wakeWhenRowsEnded();
}

void BatchDriver::Batch::pauseEnded()
{
    pausing = false;
    pausedBefore = true;
    startRows();
}

void BatchDriver::Batch::wakeWhenRowsEnded()
{
    if (running > 0 || pausing || !rowsWaiter)
        return;
    // Not from inside the row that ended last: the batch goes on once that row is gone.
    QTimer::singleShot(0, &events, [handle = std::exchange(rowsWaiter, {})] { handle.resume(); });
}

void BatchDriver::Batch::rowEnded(RowEnd end, std::exception_ptr thrown)
{
    --running;
    if (thrown && !error) {
        // The rows still running end as aborted; the error then leaves the batch.
        error = thrown;
        failing = true;
        stopRuns();
    }
    if (thrown || end != RowEnd::Next)
        noMoreRows = true;
    if (end == RowEnd::FolderFailed)
        folderFailed = true;
    startRows();
}

void BatchDriver::Batch::rowsChanged(int position, int index, bool joined)
{
    s.FileCount = rows.fileCount();
    // What changed before they started is in the list they started with.
    if (!observing)
        return;
    for (BatchObserver *observer : std::as_const(d.m_observers)) {
        if (joined)
            observer->rowJoined(position, d.m_rows.fullPath(index));
        else
            observer->rowLeft(position, index < 0);
    }
}

void BatchDriver::Batch::setRowStatus(int position, const QString &status)
{
    d.m_rows.setStatus(rows.indexOf(position), status);
}

void BatchDriver::Batch::stopRuns()
{
    for (ConsoleProcess *process : std::as_const(runs))
        process->stop();
    probes.abandon();
    if (rowPause.isActive())
        rowPause.start(0);
    for (QTimer *pause : std::as_const(pauses))
        pause->start(0);
    if (finalStep)
        finalStep->stop();
}

bool BatchDriver::Batch::allFit()
{
    const RowRules rules = builder.rowRules();
    QStringList problems;
    for (auto it = probes.probedRows().cbegin(); it != probes.probedRows().cend(); ++it) {
        const QString problem = FitProblem(rules, it.value());
        if (!problem.isEmpty())
            problems << d.m_rows.fullPath(it.key()) + QStringLiteral(": ") + problem;
    }
    if (problems.isEmpty())
        return true;
    problems.sort();
    d.m_messages.fieldWarning(SettingField::SizeLimitValue,
                              tr("These files cannot be fitted whole into the file size limit:") + QStringLiteral("\r\n")
                                  + problems.join(QStringLiteral("\r\n")));
    return false;
}

BatchDriver::BatchDriver(const TAppParams &params, FileListModel &rows, BatchView &view, MessageSink &messages,
                         SystemActions &system, int pauseMs)
    : m_params(params)
    , m_rows(rows)
    , m_view(view)
    , m_messages(messages)
    , m_system(system)
    , m_pauseMs(pauseMs)
{
}

// A batch still running keeps its coroutines waiting on this driver: the owner lets it end first.
BatchDriver::~BatchDriver() = default;

void BatchDriver::requestAbort()
{
    if (!m_state.Converting)
        return;
    m_state.AbortRequested = true;
    // Out of whatever asked, as the batch's ticker would.
    QTimer::singleShot(0, this, [this] {
        if (m_batch)
            m_batch->stopRuns();
    });
}

bool BatchDriver::start(const BatchJob &job)
{
    if (m_batch)
        return false;
    m_batch = std::make_unique<Batch>(*this, job);
    m_batch->run().start([this](BatchEnd end, std::exception_ptr failure) {
        // The batch's frame is gone; what ended it has returned before the batch is let go.
        QTimer::singleShot(0, this, [this, end, failure] { batchEnded(end, failure); });
    });
    return true;
}

bool BatchDriver::startScript(const BatchJob &job, const QString &fileName, std::optional<ScriptWriter::Kind> kind)
{
    if (m_batch)
        return false;
    m_state.ScriptFileName = fileName;
    m_state.ScriptKind = kind;
    m_state.ScriptMode = true;
    return start(job);
}

void BatchDriver::batchEnded(BatchEnd end, std::exception_ptr failure)
{
    BatchOutcome outcome;
    outcome.end = end;
    outcome.summary = m_batch->batchSummary();
    outcome.failure = failure;
    m_batch.reset();
    m_state.ScriptMode = false;
    m_state.ScriptKind.reset();
    Q_EMIT ended(outcome);
}
