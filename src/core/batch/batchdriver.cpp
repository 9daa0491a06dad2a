#include "batch/batchdriver.h"

#include "app/ffmpegpath.h"
#include "app/messagesink.h"
#include "app/translators.h"
#include "batch/batchclaims.h"
#include "batch/batchclock.h"
#include "batch/batchfinalstep.h"
#include "batch/batchobserver.h"
#include "batch/batchsummary.h"
#include "batch/batchview.h"
#include "batch/rowsteps.h"
#include "batch/systemactions.h"
#include "batch/workfile.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/ffmpegnotfound.h"
#include "ffmpeg/mediaprobetask.h"
#include "ffmpeg/rowarguments.h"
#include "model/filelistmodel.h"
#include "process/consolerunner.h"
#include "script/scriptwriter.h"
#include "util/filesystem.h"
#include "util/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <coroutine>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <exception>
#include <memory>

#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

// The texts of one batch, chosen in the interface language when it starts.
struct BatchTexts
{
    QString converting = tr("Converting");
    QString convertingPercent = tr("Converting %1 %");
    QString fileTimes = tr("%1 elapsed, %2 left");
    QString batchTimes = tr("%1 elapsed, %2 left of the batch");
    QString unknown = tr("?");
    QString done = tr("Done");
    QString renamed = tr("OK - Renamed");
    QString overwritten = tr("OK - Overwritten");
    QString skipped = tr("Skipped");
    QString error = tr("Error");
    QString aborted = tr("Aborted");
    QString pleaseWait = tr("Please wait...");
    QString abort = tr("Abort");
    QString close = tr("Close");
};

// How far apart the asked-for and the written length of a result may be, in seconds.
constexpr double LengthTolerance = 1.0;
// A file stopped by the size limit holds at least the limit; a fiftieth below it is allowed for
// what the muxer still buffered when the encoder checked.
constexpr qint64 SizeLimitSlackDivisor = 50;

// How far before the end a thumbnail's position must lie to find a frame, in seconds.
constexpr double ThumbnailEndMargin = 0.5;

// The end of a thumbnail run's output that an error log entry shows.
constexpr int ThumbnailLinesKept = 200;

// How often a pause between rows lets the view handle user input, in milliseconds.
constexpr qint64 PauseSliceMs = 10;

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

// One run of the batch: the locals of one batch and its steps.
class BatchDriver::Batch
{
public:
    Batch(BatchDriver &driver, const BatchJob &job)
        : d(driver), s(driver.m_state), job(job), builder(job.settings, job.resolutionList, driver.m_messages,
                                                            job.decimalSeparator)
    {
    }

    ~Batch()
    {
        // A probe still looking ahead ends after the batch: nothing of the batch may hear of it.
        if (aheadProbe) {
            aheadProbe->setOnEnd({});
            aheadProbe->abandon();
        }
    }

    BatchEnd run();

private:
    enum class RowEnd { Next, Stop, FolderFailed };
    enum class ExistsRule { Rename, Overwrite, Skip };

    // A row of the script, reported once the script is written.
    struct ScriptRow
    {
        int fileNo;
        QString input;
        QString output;
        QString outcome;
    };

    // What one row being converted works with. With one row at a time the monitor and the probe
    // result are those the state publishes.
    struct RowTask
    {
        int index = 0;
        int fileNo = 0;
        QElapsedTimer running;
        QString input;
        QString output;
        TMediaInfo ownInfo;
        OutputMonitor ownMonitor;
        TMediaInfo *info = &ownInfo;
        OutputMonitor *monitor = &ownMonitor;
        // How the thumbnail's name was chosen: as it was, numbered, or over an existing file.
        QString thumbOutcome;
        // The encoder runs of the row (two for a fitted video) and the one going on.
        int passes = 1;
        int pass = 0;
    };

    bool parallel() const { return jobs > 1; }
    // Encoder runs over each input: two when the whole video is fitted into the size limit.
    int passCount() const { return builder.fitsWholeVideo() ? 2 : 1; }
    // Starts rows in row order until `jobs` of them run or none is left.
    void startRows();
    void rowEnded(RowEnd end, std::exception_ptr error);
    // Stops what runs: asked for by Abort, or because a row raised an error.
    bool stopping() const { return s.AbortRequested || failing; }
    void stopRuns();

    RowRun<RowEnd> convertRow(int index);
    RowEnd scriptRow(const QString &input, QString output, const TMediaInfo &info);
    // Probes every checked row into probedRows, one after the other, off the window's thread.
    void probeCheckedRows();
    // False, with a message naming each file, when a file cannot be fitted into the size limit.
    bool allFit();
    // Ends a row that ran no encoder; a non-empty `why` makes it a logged failure.
    RowEnd finishRow(RowTask &task, const QString &outcome, const QString &why = QString());
    bool outputPathFor(const QString &input, QString &output);
    ExistsRule existsRule() const;
    // An output name counts as taken when anything is there or another row of this batch will
    // write it.
    bool nameTaken(const QString &output) const;
    QString uniqueName(const QString &output) const;
    // Picks the name of a row's result (or of its thumbnail) by the "If output file exists" rule
    // and claims it; a name another row of this batch writes is numbered whatever the rule.
    // False when nothing is to be written (`why` says so when it is a failure).
    bool claimName(QString &name, QString &outcome, QString &why);
    // Why a run that ended without error has no usable result; empty when it has one, nothing
    // when only the written file's own length can tell (the length it must have in `expected`).
    std::optional<QString> checkResult(RowTask &task, const QString &workPath, double &expected);
    static QString lengthProblem(double written, double expected);
    // Probes `file` off the window's thread; an abort ends the wait.
    std::unique_ptr<ProbeRun, DeleteLater> probe(const QString &file);
    void probeNextAhead();
    // Moves the result to its name (another one when that was claimed meanwhile); the reason
    // when it cannot.
    // With `replace`, a file at the name is replaced (Overwrite, or the row's own earlier result).
    QString commitResult(RowTask &task, WorkFile &work, bool replace, QString &output, QString &outcome);
    void showRunProgress(RowTask &task);
    void showTimes(const QString &fileTimes);
    // The batch's clock, in seconds.
    double seconds() const { return clock.elapsed() / 1000.0; }
    void rowTimesEnded(int fileNo);
    // The thumbnail run's arguments, or nothing when the row gets no thumbnail (a note says why
    // when a file was kept).
    std::optional<QStringList> thumbnailRun(RowTask &task, const QString &output, QString &thumb, WorkFile &work);
    void thumbnailEnded(RowTask &task, quint32 code, const QStringList &said, const QString &thumb, WorkFile &work);
    void note(RowTask &task, const QString &text);
    void pause() const;
    void pollAbort() const;
    void countOutcome(int index, const QString &output, const QString &outcome);

    BatchDriver &d;
    BatchState &s;
    const BatchJob &job;
    ArgumentBuilder builder;
    BatchTexts texts;
    QString ffmpeg;
    ArgumentPieces pieces;
    ScriptWriter script;
    QList<ScriptRow> scriptRows;
    QElapsedTimer clock;
    BatchSummary summary;

    int jobs = 1;
    int rowCount = 0;
    int nextIndex = 0;
    int running = 0;
    int ended = 0;
    bool noMoreRows = false;
    bool startingRows = false;
    bool folderFailed = false;
    bool failing = false;
    std::exception_ptr error;
    QEventLoop *waiting = nullptr;
    // The encoder runs going on, and the files of this batch: what it reads, what it writes.
    QSet<ConsoleProcess *> runs;
    QSet<ProbeRun *> probes;
    BatchClaims claims;
    // The checked rows not started yet are probed one after the other, so that the batch's
    // estimate weighs them all: the list index and file number to look at next.
    std::unique_ptr<ProbeRun, DeleteLater> aheadProbe;
    int aheadIndex = 0;
    int aheadFileNo = 0;
    QHash<int, TMediaInfo> probedRows;
    BatchClock times;
};

// Waits with the view kept live, so that an Abort click in the pause ends it at once.
void BatchDriver::Batch::pause() const
{
    QElapsedTimer waited;
    waited.start();
    for (qint64 left = d.m_pauseMs; left > 0 && !stopping(); left = d.m_pauseMs - waited.elapsed()) {
        pollAbort();
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, PauseSliceMs)));
    }
}

// Lets the view handle what is pending, an Abort among it; the runner itself stops the encoder.
void BatchDriver::Batch::pollAbort() const
{
    d.m_view.pumpEvents();
}

void BatchDriver::Batch::countOutcome(int index, const QString &output, const QString &outcome)
{
    RowResult result = RowResult::Failed;
    if (outcome == texts.done || outcome == texts.renamed || outcome == texts.overwritten) {
        ++summary.done;
        result = RowResult::Converted;
    } else if (outcome == texts.skipped) {
        ++summary.skipped;
        result = RowResult::Skipped;
    } else if (outcome == texts.aborted) {
        ++summary.aborted;
        result = RowResult::Aborted;
    } else {
        ++summary.failed;
    }
    for (BatchObserver *observer : std::as_const(d.m_observers))
        observer->rowFinished(index, result, output, outcome);
}

BatchEnd BatchDriver::Batch::run()
{
    clock.start();
    if (job.settings.SizeLimit && !builder.sizeLimitBytes()) {
        d.m_messages.fieldWarning(SettingField::SizeLimitValue, tr("File size limit must be a number!"));
        return BatchEnd::Refused;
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

    ffmpeg = GetFFmpegPath(d.m_params);
    if (ffmpeg.isEmpty() || !FileExists(ffmpeg)) {
        d.m_messages.warning(FFmpegNotFoundText(d.m_params.language));
        return BatchEnd::Refused;
    }
    script.setEncoder(ffmpeg);

    const std::optional<ArgumentPieces> built = builder.buildPieces();
    if (!built)
        return BatchEnd::Refused;
    pieces = *built;
    for (const QString &notice : builder.notices())
        d.m_messages.warning(notice);
    // The script's variables hold the pieces of an input that does not tell its field order, the
    // most common kind; rows whose pieces differ (no deinterlacer, padding) write theirs out.
    script.setPieces(MakeRowArguments(pieces, builder.rowRules(), TMediaInfo(), QString(), QString()).pieces);
    if (!job.options.OutIn)
        script.setOutputFolder(RemovePathDelimiter(job.options.OutDir));

    d.m_view.setProgress(0);
    d.m_view.setAbortCaption(texts.abort);

    s.FileCount = d.m_rows.GetCheckedCount();
    s.FileNo = 0;
    if (s.FileCount == 0)
        return BatchEnd::NoCheckedRows;
    // A script decides per file as a conversion does, and a fitted batch refuses before it starts
    // a file that cannot be fitted: both need every file's probe first.
    if (s.BatMode || builder.fitsWholeVideo()) {
        probeCheckedRows();
        if (builder.fitsWholeVideo() && !s.BatMode && !allFit())
            return BatchEnd::Refused;
    }
    if (!s.BatMode)
        d.m_view.showProgress();
    struct ObservedScope
    {
        const QList<BatchObserver *> observers;
        ~ObservedScope()
        {
            for (BatchObserver *observer : observers)
                observer->batchEnded();
        }
    } observed{s.BatMode ? QList<BatchObserver *>() : d.m_observers};
    for (BatchObserver *observer : observed.observers)
        observer->batchStarted(job, d.m_rows);
    s.AudioOnly = builder.audioOnly();

    jobs = s.BatMode ? 1 : job.jobs > 0 ? job.jobs : qMax(1, QThread::idealThreadCount());
    rowCount = d.m_rows.count();
    // Every file on the list is a source, the unchecked ones too: a continued batch lists its
    // finished rows unchecked.
    for (int index = 0; index < rowCount; ++index)
        claims.addInput(d.m_rows.fullPath(index));
    for (const QString &result : job.earlierResults)
        claims.claim(result);
    startRows();
    if (running > 0 && !s.BatMode)
        probeNextAhead();
    if (running > 0) {
        // Keeps the view live and passes an abort on to every run, also while the encoders
        // write nothing.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            pollAbort();
            if (stopping())
                stopRuns();
        });
        ticker.start(ConsoleIdleIntervalMs);
        QEventLoop loop;
        waiting = &loop;
        loop.exec();
        waiting = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
    if (folderFailed)
        return BatchEnd::FolderFailed;

    if (!s.BatMode && d.m_finalStep && !s.AbortRequested) {
        d.m_finalStep->run(d.m_view, s.Errors, [this] {
            pollAbort();
            return s.AbortRequested;
        });
    }

    if (s.BatMode) {
        QString error;
        if (!script.write(s.BatFileName, s.BatKind.value_or(ScriptWriter::kindFor(s.BatFileName)), &error))
            throw ScriptWriteError(error);
        for (const ScriptRow &row : std::as_const(scriptRows))
            d.m_view.rowFinished(row.fileNo, s.FileCount, row.input, row.output, row.outcome);
    }
    d.m_view.setAbortCaption(texts.close);
    // A script ran nothing, so there is nothing to sum up.
    if (!s.BatMode) {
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
    return BatchEnd::Finished;
}

void BatchDriver::Batch::startRows()
{
    // A row's first steps (its output name among them) run to their end before the next row
    // starts, whatever ends meanwhile, so that names are given out in row order.
    if (startingRows)
        return;
    startingRows = true;
    while (!noMoreRows && running < jobs) {
        while (nextIndex < rowCount && nextIndex < d.m_rows.count() && !d.m_rows.isChecked(nextIndex))
            ++nextIndex;
        if (nextIndex >= rowCount || nextIndex >= d.m_rows.count()) {
            noMoreRows = true;
            break;
        }
        ++running;
        convertRow(nextIndex++).start([this](RowEnd end, std::exception_ptr thrown) { rowEnded(end, thrown); });
    }
    startingRows = false;
    if (running == 0 && waiting)
        waiting->quit();
}

void BatchDriver::Batch::rowEnded(RowEnd end, std::exception_ptr thrown)
{
    --running;
    ++ended;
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
    if (parallel() && s.FileCount > 0)
        d.m_view.setProgress(ended * 100 / s.FileCount);
    startRows();
}

void BatchDriver::Batch::stopRuns()
{
    for (ConsoleProcess *process : std::as_const(runs))
        process->stop();
    for (ProbeRun *run : std::as_const(probes))
        run->abandon();
    if (aheadProbe)
        aheadProbe->abandon();
}

std::unique_ptr<ProbeRun, DeleteLater> BatchDriver::Batch::probe(const QString &file)
{
    std::unique_ptr<ProbeRun, DeleteLater> run(new ProbeRun);
    run->start(file, ffmpeg);
    probes.insert(run.get());
    return run;
}

bool BatchDriver::Batch::nameTaken(const QString &output) const
{
    // An input of the batch is there, so PathTaken covers it.
    return PathTaken(output) || claims.isClaimed(output);
}

QString BatchDriver::Batch::uniqueName(const QString &output) const
{
    // GetUniqueFileName's names, past those this batch gave out as well.
    if (!nameTaken(output))
        return output;
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate
            = InsertBeforeExt(output, QStringLiteral("_") + PadLeft(QString::number(n), 3, QLatin1Char('0')));
        if (!nameTaken(candidate))
            return candidate;
    }
    return {};
}

bool BatchDriver::Batch::outputPathFor(const QString &input, QString &output)
{
    if (job.options.OutIn) {
        output = input;
    } else {
        const QString folder = job.options.OutDir;
        // A script only names the folder; whoever runs it makes it.
        if (!s.BatMode && !DirExists(folder) && !folder.isEmpty())
            QDir().mkpath(folder);
        if (folder.isEmpty() || (!s.BatMode && !DirExists(folder))) {
            d.m_messages.warning(tr("Couldn't create directory \"%1\" !").arg(folder));
            return false;
        }
        output = RemovePathDelimiter(folder) + QLatin1Char('/') + QFileInfo(input).fileName();
    }
    output = ChangeFileExt(output, builder.GetExt(true));
    // However the folder was spelled, no input of the batch, this row's own or another's, is
    // ever an output.
    while (claims.isInput(output))
        output = InsertBeforeExt(output, QStringLiteral("_NEW"));
    return true;
}

bool BatchDriver::Batch::claimName(QString &name, QString &outcome, QString &why)
{
    if (claims.isClaimed(name) || claims.isInput(name)) {
        name = uniqueName(name);
        outcome = texts.renamed;
    } else if (PathTaken(name)) {
        switch (existsRule()) {
        case ExistsRule::Rename:
            name = uniqueName(name);
            outcome = texts.renamed;
            break;
        case ExistsRule::Skip:
            outcome = texts.skipped;
            return false;
        case ExistsRule::Overwrite:
            if (DirExists(name)) {
                why = tr("%1 is a folder; it cannot be overwritten.").arg(name);
                return false;
            }
            outcome = texts.overwritten;
            break;
        }
    }
    // Every numbered name is taken: leave the files alone rather than overwrite one.
    if (name.isEmpty()) {
        outcome = texts.skipped;
        return false;
    }
    // A name the file system cannot take fails the row before anything is encoded.
    why = WorkFile::nameProblem(name);
    if (!why.isEmpty())
        return false;
    claims.claim(name);
    return true;
}

BatchDriver::Batch::ExistsRule BatchDriver::Batch::existsRule() const
{
    switch (job.options.OutputExists) {
    case OutputExistsRule::Overwrite:
        return ExistsRule::Overwrite;
    case OutputExistsRule::Skip:
        return ExistsRule::Skip;
    case OutputExistsRule::Rename:
        break;
    }
    return ExistsRule::Rename;
}

RowRun<BatchDriver::Batch::RowEnd> BatchDriver::Batch::convertRow(int index)
{
    pause();
    // An abort in the pause leaves this row and the rest as they were.
    if (stopping())
        co_return RowEnd::Stop;
    RowTask task;
    task.index = index;
    task.fileNo = ++s.FileNo;
    times.rowStarted(task.fileNo, seconds());
    if (!parallel()) {
        task.info = &s.CurrentMediaInfo;
        task.monitor = &s.Monitor;
    }

    const QString input = d.m_rows.fullPath(index);
    task.input = input;
    if (!parallel()) {
        d.m_view.setInputFile(input);
        d.m_view.setStatusColor(std::nullopt);
    }

    QString &output = task.output;
    if (!outputPathFor(input, output))
        co_return RowEnd::FolderFailed;
    if (s.BatMode)
        co_return scriptRow(input, output, probedRows.value(index));

    d.m_rows.setStatus(index, texts.converting);
    QString outcome = texts.done;
    const ExistsRule rule = existsRule();

    if (!IsRegularFile(input)) {
        const QString why = PathTaken(input)
            ? tr("%1 is not a regular file (a folder, a pipe or a device); it was not read.").arg(input)
            : tr("%1 does not exist.").arg(input);
        co_return finishRow(task, texts.error, why);
    }

    // A row of a continued batch that was stopped after its result took its name makes that
    // result again, in its place; the rest claim their names now.
    const QString ownResult = job.ownResults.value(index);
    if (!ownResult.isEmpty()) {
        output = ownResult;
        claims.claim(output);
    } else {
        QString why;
        if (!claimName(output, outcome, why))
            co_return why.isEmpty() ? finishRow(task, outcome) : finishRow(task, texts.error, why);
    }

    OutputMonitor &monitor = *task.monitor;
    monitor.clear();
    if (!parallel()) {
        d.m_view.setProgress(0);
        d.m_view.setOutputFile(output);
        d.m_view.setProgressColor(d.m_params.ProgressColor);
        d.m_view.setMemo(QStringList(), 0);
        d.m_view.setStatusText(texts.pleaseWait);
    } else {
        d.m_view.fileProgress(task.fileNo, input, 0, texts.pleaseWait);
    }
    d.m_view.pumpEvents();

    // A fitted batch probed every row before it started.
    if (const auto known = probedRows.constFind(index); known != probedRows.cend()) {
        *task.info = *known;
    } else {
        const auto probed = probe(input);
        *task.info = co_await ProbeEnded{*probed};
        probes.remove(probed.get());
    }
    times.setDuration(task.fileNo, task.info->DurationExact * passCount());
    pause();
    if (stopping())
        co_return finishRow(task, texts.aborted);

    // What this input needs, or why it cannot be converted.
    const RowRules rules = builder.rowRules();
    const RowArguments plan = MakeRowArguments(pieces, rules, *task.info, input, output);
    if (plan.refused())
        co_return finishRow(task, texts.error + QStringLiteral(": ") + plan.refusal,
                            input + QStringLiteral("\r\n") + plan.refusal);

    WorkFile work;
    QString error;
    if (!work.create(output, &error))
        co_return finishRow(task, texts.error, tr("Cannot write a file in the folder of %1: %2").arg(output, error));

    // A fitted video runs twice: the first pass only writes the log the second one reads.
    std::optional<PassLog> passLog;
    if (!plan.firstPass.isEmpty()) {
        passLog.emplace(QFileInfo(work.path()).absolutePath());
        if (passLog->prefix().isEmpty())
            co_return finishRow(task, texts.error, tr("Cannot write a file in the folder of %1: %2")
                                                       .arg(output, QString::fromLocal8Bit(strerror(errno))));
    }
    const RowArguments runPlan = MakeRowArguments(pieces, rules, *task.info, input, work.path(),
                                                  passLog ? passLog->prefix() : QString());
    QList<QStringList> passes;
    if (!runPlan.firstPass.isEmpty())
        passes << runPlan.firstPass;
    passes << runPlan.arguments;
    task.passes = int(passes.size());
    task.running.start();
    quint32 code = 0;
    for (task.pass = 0; task.pass < task.passes && code == 0 && !stopping(); ++task.pass) {
        monitor.clear();
        monitor.setInputs({static_cast<quint32>(qMax(0, task.info->Duration)), task.info->EstFrames,
                           s.LimitDuration, s.DurationLimit, s.LimitStart, s.AudioOnly, task.fileNo, s.FileCount});
        const std::unique_ptr<ConsoleProcess, DeleteLater> process(new ConsoleProcess);
        process->setOutput(&monitor.EncoderOutput());
        QObject::connect(process.get(), &ConsoleProcess::lineRead, process.get(),
                         [this, &task](qint64, const QString &) {
                             pollAbort();
                             showRunProgress(task);
                         });
        QObject::connect(process.get(), &ConsoleProcess::readDone, process.get(), [this, &process] {
            if (stopping())
                process->stop();
        });
        process->start(ffmpeg, passes.at(task.pass));
        runs.insert(process.get());
        times.encoderStarted(task.fileNo, seconds());
        code = co_await RunEnded{*process};
        times.encoderEnded(task.fileNo, seconds());
        runs.remove(process.get());
    }

    QString problem;
    if (code != 0) {
        outcome = texts.error + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
        s.Errors.addFailure(ErrorLog::failureText(code, monitor.memoText()));
    } else if (!stopping()) {
        double expected = 0;
        std::optional<QString> checked = checkResult(task, work.path(), expected);
        if (!checked) {
            // The encoder's own count is missing or off: the file itself decides.
            const auto probed = probe(work.path());
            const TMediaInfo written = co_await ProbeEnded{*probed};
            probes.remove(probed.get());
            checked = lengthProblem(written.DurationExact, expected);
        }
        problem = *checked;
        if (problem.isEmpty() && !stopping())
            problem = commitResult(task, work, rule == ExistsRule::Overwrite || !ownResult.isEmpty(), output, outcome);
    }
    if (!problem.isEmpty()) {
        outcome = texts.error;
        s.Errors.addFailure(problem + QStringLiteral("\r\n") + monitor.memoText());
    }
    const bool failed = code != 0 || !problem.isEmpty();
    if (stopping())
        outcome = texts.aborted;

    // The row counts as finished, for a later run of the batch too, once its thumbnail is made.
    if (!failed && !stopping() && outcome != texts.skipped) {
        QString thumb;
        WorkFile thumbWork;
        if (const std::optional<QStringList> arguments = thumbnailRun(task, output, thumb, thumbWork)) {
            const std::unique_ptr<ConsoleProcess, DeleteLater> thumbRun(new ConsoleProcess);
            // The run's own output, of which the end is kept, goes to the log when it fails.
            QStringList said;
            thumbRun->setOutput(&said);
            QObject::connect(thumbRun.get(), &ConsoleProcess::lineRead, thumbRun.get(),
                             [this, &said](qint64, const QString &) {
                                 if (said.size() > 2 * ThumbnailLinesKept)
                                     said.erase(said.begin(), said.end() - ThumbnailLinesKept);
                                 pollAbort();
                             });
            thumbRun->start(ffmpeg, *arguments);
            runs.insert(thumbRun.get());
            const quint32 thumbCode = co_await RunEnded{*thumbRun};
            runs.remove(thumbRun.get());
            thumbnailEnded(task, thumbCode, said, thumb, thumbWork);
        }
    }
    if (!parallel() && !stopping())
        d.m_view.setProgress(100);

    if (!parallel()) {
        d.m_view.setStatusText(outcome);
        d.m_view.setStatusColor(!failed && !stopping() ? d.m_params.SuccessColor : d.m_params.FailureColor);
    }
    d.m_rows.setStatus(index, outcome);
    countOutcome(index, output, outcome);
    rowTimesEnded(task.fileNo);
    if (parallel())
        d.m_view.fileEnded(task.fileNo);
    d.m_view.rowFinished(task.fileNo, s.FileCount, input, output, outcome);

    co_return stopping() ? RowEnd::Stop : RowEnd::Next;
}

void BatchDriver::Batch::showRunProgress(RowTask &task)
{
    OutputMonitor &monitor = *task.monitor;
    if (!monitor.update())
        return;
    // The passes of a fitted video count as one run over the input per pass.
    const double length = task.info->DurationExact;
    const double position = task.pass * length + qMax<qint64>(0, monitor.time());
    times.setPosition(task.fileNo, position);
    const QStringList &said = monitor.EncoderOutput();
    const double speed = said.isEmpty() ? -1 : BatchClock::encoderSpeed(said.constLast());
    const double left = BatchClock::fileRemaining(length * task.passes, position, speed);
    const double elapsed = task.running.elapsed() / 1000.0;
    const QString fileTimes = texts.fileTimes.arg(clockText(elapsed), left < 0 ? texts.unknown : clockText(left));
    const int percent = (task.pass * 100 + monitor.percent()) / qMax(1, task.passes);
    d.m_rows.setStatus(task.index, texts.convertingPercent.arg(percent));
    d.m_view.fileTimes(task.fileNo, task.input, percent, speed, elapsed, left);
    if (parallel()) {
        d.m_view.fileProgress(task.fileNo, task.input, percent,
                              monitor.statusText() + QStringLiteral("  ::::  ") + fileTimes);
        showTimes(QString());
        return;
    }
    d.m_view.setProgress(percent);
    d.m_view.setStatusText(monitor.statusText());
    d.m_view.setMemo(monitor.memoLines(), monitor.memoUnchangedLines());
    showTimes(fileTimes);
}

void BatchDriver::Batch::showTimes(const QString &fileTimes)
{
    const double elapsed = seconds();
    const double left = times.remaining(elapsed, jobs);
    d.m_view.setTimes(fileTimes, times.percent(),
                      texts.batchTimes.arg(clockText(elapsed), left < 0 ? texts.unknown : clockText(left)), left);
}

void BatchDriver::Batch::rowTimesEnded(int fileNo)
{
    times.rowEnded(fileNo, seconds());
    showTimes(QString());
}

void BatchDriver::Batch::probeNextAhead()
{
    for (; aheadIndex < rowCount && aheadIndex < d.m_rows.count() && !stopping(); ++aheadIndex) {
        if (!d.m_rows.isChecked(aheadIndex))
            continue;
        const int fileNo = ++aheadFileNo;
        // Rows that started meanwhile probe themselves.
        if (fileNo <= s.FileNo || times.hasDuration(fileNo))
            continue;
        if (const auto known = probedRows.constFind(aheadIndex); known != probedRows.cend()) {
            times.setDuration(fileNo, known->DurationExact * passCount());
            continue;
        }
        aheadProbe.reset(new ProbeRun);
        aheadProbe->setOnEnd([this, fileNo] {
            if (!stopping() && !times.hasDuration(fileNo))
                times.setDuration(fileNo, aheadProbe->info().DurationExact * passCount());
            ++aheadIndex;
            probeNextAhead();
        });
        const QString file = d.m_rows.fullPath(aheadIndex);
        aheadProbe->start(file, ffmpeg);
        return;
    }
}

BatchDriver::Batch::RowEnd BatchDriver::Batch::finishRow(RowTask &task, const QString &outcome, const QString &why)
{
    const bool failed = !why.isEmpty();
    if (failed)
        s.Errors.addFailure(why + QStringLiteral("\r\n"));
    if (!parallel()) {
        d.m_view.setOutputFile(task.output);
        d.m_view.setStatusText(outcome);
        if (failed)
            d.m_view.setStatusColor(d.m_params.FailureColor);
    } else {
        d.m_view.fileEnded(task.fileNo);
    }
    d.m_rows.setStatus(task.index, outcome);
    countOutcome(task.index, task.output, outcome);
    rowTimesEnded(task.fileNo);
    d.m_view.rowFinished(task.fileNo, s.FileCount, task.input, task.output, outcome);
    return RowEnd::Next;
}

void BatchDriver::Batch::probeCheckedRows()
{
    for (int index = 0; index < d.m_rows.count() && !stopping(); ++index) {
        if (!d.m_rows.isChecked(index))
            continue;
        const auto probed = probe(d.m_rows.fullPath(index));
        if (!probed->ended()) {
            QEventLoop loop;
            probed->setOnEnd([&loop] { loop.quit(); });
            loop.exec();
        }
        probes.remove(probed.get());
        probedRows.insert(index, probed->info());
    }
}

bool BatchDriver::Batch::allFit()
{
    const RowRules rules = builder.rowRules();
    QStringList problems;
    for (auto it = probedRows.cbegin(); it != probedRows.cend(); ++it) {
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

BatchDriver::Batch::RowEnd BatchDriver::Batch::scriptRow(const QString &input, QString output, const TMediaInfo &info)
{
    QString outcome = texts.done;
    QString why;
    if (!claimName(output, outcome, why)) {
        const QString ended = why.isEmpty() ? outcome : texts.error;
        d.m_view.setStatusText(ended);
        scriptRows.append({s.FileNo, input, output, ended});
        return RowEnd::Next;
    }
    // A file the conversion would refuse gets no call; the log says why, as it would for a conversion.
    const RowArguments row = MakeRowArguments(pieces, builder.rowRules(), info, input, output);
    if (row.refused()) {
        s.Errors.addFailure(input + QStringLiteral("\r\n") + row.refusal + QStringLiteral("\r\n"));
        const QString ended = texts.error + QStringLiteral(": ") + row.refusal;
        d.m_view.setStatusText(ended);
        scriptRows.append({s.FileNo, input, output, ended});
        return RowEnd::Next;
    }
    script.addConversion(input, output, row.rowOptions,
                         row.fittedKbits > 0
                             ? FFmpegDialect::fittedVideoBitrate(job.settings.OutputFormat, row.fittedKbits)
                             : QStringList(),
                         row.pieces);
    if (job.settings.CreateThumb && !s.AudioOnly) {
        script.addThumbnail(input,
                            FFmpegDialect::withFilter(builder.GetThumbParamsStr(), FFmpegDialect::VideoFilterOption,
                                                      DeinterlaceFilter(info)),
                            thumbnailPath(output, builder.GetThumbExt(true)));
    }
    d.m_view.setStatusText(outcome);
    scriptRows.append({s.FileNo, input, output, outcome});
    return RowEnd::Next;
}

std::optional<QString> BatchDriver::Batch::checkResult(RowTask &task, const QString &workPath, double &expected)
{
    if (FileSizeOf(workPath) == 0)
        return tr("The encoder ended without error but wrote nothing.");

    // Sound alone may rightly end before the picture, so only a video result must have the
    // length of its input.
    const double inputLength = task.info->DurationExact;
    if (s.AudioOnly || inputLength <= 0)
        return QString();
    expected = inputLength;
    if (s.LimitStart && s.StartOffset > 0)
        expected -= double(s.StartOffset);
    if (s.LimitDuration && s.DurationLimit >= 0)
        expected = qMin(expected, double(s.DurationLimit));
    if (expected <= 0)
        return tr("The start offset lies past the end of the input (%1).").arg(clockText(inputLength));

    const qint64 written = task.monitor->time();
    if (written >= 0 && qAbs(double(written) - expected) <= LengthTolerance)
        return QString();
    // The encoder stops writing once the file reaches the size limit, so a short file of about
    // that size is the cut that was asked for, not a failure.
    const std::optional<qint64> limit =
        job.settings.SizeLimit && !builder.fitsWholeVideo() ? builder.sizeLimitBytes() : std::nullopt;
    if (written >= 0 && limit && qint64(FileSizeOf(workPath)) >= *limit - *limit / SizeLimitSlackDivisor) {
        note(task, tr("cut at the size limit at %1 of %2").arg(clockText(double(written)), clockText(expected)));
        return QString();
    }
    return std::nullopt;
}

QString BatchDriver::Batch::lengthProblem(double written, double expected)
{
    if (qAbs(written - expected) <= LengthTolerance)
        return {};
    return tr("The output is %1 long, expected %2.").arg(clockText(written), clockText(expected));
}

QString BatchDriver::Batch::commitResult(RowTask &task, WorkFile &work, bool replace, QString &output,
                                         QString &outcome)
{
    for (;;) {
        QString error;
        // Told first, so that a run stopped right after the rename knows the result as its own.
        for (BatchObserver *observer : std::as_const(d.m_observers))
            observer->resultNaming(task.index, work.path(), output);
        switch (work.commit(output, replace, &error)) {
        case WorkFile::Commit::Done:
            return {};
        case WorkFile::Commit::Failed:
            return tr("Cannot name the result %1: %2").arg(output, error);
        case WorkFile::Commit::Taken:
            // Another program claimed the name while this one was converting.
            if (existsRule() == ExistsRule::Skip) {
                outcome = texts.skipped;
                return {};
            }
            output = uniqueName(output);
            outcome = texts.renamed;
            if (output.isEmpty()) {
                outcome = texts.skipped;
                return {};
            }
            if (const QString problem = WorkFile::nameProblem(output); !problem.isEmpty())
                return problem;
            claims.claim(output);
            break;
        }
    }
}

std::optional<QStringList> BatchDriver::Batch::thumbnailRun(RowTask &task, const QString &output, QString &thumb,
                                                           WorkFile &work)
{
    // Nothing to take a picture of: a sound file, or a sound result.
    if (!job.settings.CreateThumb || s.AudioOnly || task.info->VideoStreams == 0)
        return std::nullopt;
    // A position past the end, or within its last moment, would give an empty picture (the last
    // frame starts before the end); the middle of a short clip will do.
    TEncoderSettings settings = job.settings;
    const double length = task.info->DurationExact;
    if (length > 0 && settings.ThumbFramePos >= length - ThumbnailEndMargin)
        settings.ThumbFramePos = int(length / 2);
    const ArgumentBuilder thumbBuilder(settings, job.resolutionList, d.m_messages, job.decimalSeparator);

    thumb = thumbnailPath(output, builder.GetThumbExt(true));
    const QString wanted = thumb;
    QString outcome;
    QString why;
    if (!claimName(thumb, outcome, why)) {
        if (!why.isEmpty())
            s.Errors.addFailure(why + QStringLiteral("\r\n"));
        else
            note(task, tr("The thumbnail %1 exists and was kept.").arg(wanted));
        return std::nullopt;
    }
    QString error;
    if (!work.create(thumb, &error)) {
        s.Errors.addFailure(tr("Cannot write a file in the folder of %1: %2").arg(thumb, error) + QStringLiteral("\r\n"));
        return std::nullopt;
    }
    task.thumbOutcome = outcome;
    // The picture is taken as clean as the conversion's: deinterlaced where that needs it.
    const QString params = FFmpegDialect::withFilter(thumbBuilder.GetThumbParamsStr(), FFmpegDialect::VideoFilterOption,
                                                     DeinterlaceFilter(*task.info));
    return thumbnailArgumentVector(task.input, params, work.path());
}

void BatchDriver::Batch::thumbnailEnded(RowTask &task, quint32 code, const QStringList &said, const QString &thumb,
                                        WorkFile &work)
{
    const QString text = said.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QString error;
    if (code != 0) {
        s.Errors.addFailure(ErrorLog::failureText(code, text));
    } else if (FileSizeOf(work.path()) == 0) {
        s.Errors.addFailure(tr("The thumbnail %1 came out empty.").arg(thumb) + QStringLiteral("\r\n") + text);
    } else {
        const bool replace = task.thumbOutcome == texts.overwritten;
        switch (work.commit(thumb, replace, &error)) {
        case WorkFile::Commit::Done:
            if (task.thumbOutcome == texts.renamed)
                note(task, tr("The thumbnail is %1, as its name was taken.").arg(thumb));
            break;
        case WorkFile::Commit::Taken:
            // Another program took the name meanwhile; what it wrote is kept.
            note(task, tr("The thumbnail %1 exists and was kept.").arg(thumb));
            break;
        case WorkFile::Commit::Failed:
            s.Errors.addFailure(tr("Cannot name the result %1: %2").arg(thumb, error) + QStringLiteral("\r\n"));
            break;
        }
    }
}

void BatchDriver::Batch::note(RowTask &task, const QString &text)
{
    s.Errors.AddToErrorLog(task.input + QStringLiteral("\r\n") + text, 0);
    d.m_view.rowNote(task.fileNo, task.input, text);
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

void BatchDriver::requestAbort()
{
    if (m_state.Converting)
        m_state.AbortRequested = true;
}

BatchEnd BatchDriver::actConvertExecute(const BatchJob &job)
{
    Batch batch(*this, job);
    return batch.run();
}

BatchEnd BatchDriver::actSaveBATExecute(const BatchJob &job, const QString &fileName,
                                        std::optional<ScriptWriter::Kind> kind)
{
    struct BatModeScope
    {
        BatchState &s;
        ~BatModeScope()
        {
            s.BatMode = false;
            s.BatKind.reset();
        }
    } scope{m_state};
    m_state.BatFileName = fileName;
    m_state.BatKind = kind;
    m_state.BatMode = true;
    return actConvertExecute(job);
}
