/*
 * Runs a batch on the calling thread, row by row: a checked row is named, probed, encoded into a
 * work file, checked, moved to its name and perhaps given a thumbnail. The same loop can instead
 * collect the calls for a script, which is written after the last row. Both public entries end in
 * Batch::run(); its object lives for one batch, while limits, error log, monitor and flags sit in
 * the driver's state. Waits and encoder runs let the view handle its events, so an abort arrives
 * as a flag that the steps test between their stages.
 */
#include "engine/batchdriver.h"

#include "app/ffmpegpath.h"
#include "engine/argumentbuilder.h"
#include "engine/batchsummary.h"
#include "engine/batchview.h"
#include "engine/consolerunner.h"
#include "engine/ffmpegnotfound.h"
#include "engine/messagesink.h"
#include "engine/rowarguments.h"
#include "engine/scriptwriter.h"
#include "engine/systemactions.h"
#include "engine/workfile.h"
#include "model/filelistmodel.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

// The texts of one batch, chosen in the interface language when it starts.
struct BatchTexts
{
    // The outcome words are also compared as values, in countOutcome() and convertRow(). One set
    // per batch keeps them equal even if the interface language changes while it runs.
    QString converting = tr("Converting");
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

// "1:05" or "1:02:03" for whole seconds.
QString clockText(double seconds)
{
    // Rounds first and scales after: 64.6 becomes 65 and then 65000, so no fraction of a second
    // reaches elapsedText().
    return elapsedText(qRound64(seconds) * 1000);
}

// How far apart the asked-for and the written length of a result may be, in seconds.
constexpr double LengthTolerance = 1.0;

// The end of a thumbnail run's output that an error log entry shows.
constexpr int ThumbnailLinesKept = 200;

// How often a pause between rows lets the view handle user input, in milliseconds.
constexpr qint64 PauseSliceMs = 10;

} // namespace

ScriptWriteError::ScriptWriteError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// One run of the batch: the locals of one batch and its steps.
class BatchDriver::Batch
{
public:
    // Holds references to the driver, its state and the job, which must all outlive the batch.
    Batch(BatchDriver &driver, const BatchJob &job)
        : d(driver), s(driver.m_state), job(job), builder(job.settings, job.resolutionList, driver.m_messages,
                                                            job.decimalSeparator)
    {
    }

    BatchEnd run();

private:
    // Next goes on to the following row whatever became of this one, Stop leaves the loop but lets
    // run() close the batch, and FolderFailed makes run() return at once.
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

    RowEnd convertRow(int index);
    RowEnd scriptRow(const QString &input, QString output);
    // Ends a row that ran no encoder; a non-empty `why` makes it a logged failure.
    RowEnd finishRow(int index, const QString &input, const QString &output, const QString &outcome,
                     const QString &why = QString());
    bool outputPathFor(const QString &input, QString &output);
    ExistsRule existsRule() const;
    quint32 runConversion(const QStringList &arguments);
    // Why a run that ended without error has no usable result; empty when it has one.
    QString checkResult(const QString &workPath);
    // Moves the result to its name (another one when that was claimed meanwhile); the reason
    // when it cannot.
    QString commitResult(WorkFile &work, ExistsRule rule, QString &output, QString &outcome);
    void makeThumbnail(const QString &input, const QString &output);
    void pause() const;
    void pollAbort() const;
    void countOutcome(const QString &outcome);

    BatchDriver &d;
    BatchState &s;
    const BatchJob &job;
    ArgumentBuilder builder;
    BatchTexts texts;
    QString ffmpeg;
    // Built once in run(); each row hands them to MakeRowArguments() together with its own input
    // and output.
    ArgumentPieces pieces;
    ScriptWriter script;
    QList<ScriptRow> scriptRows;
    QElapsedTimer clock;
    BatchSummary summary;
};

// Waits with the view kept live, so that an Abort click in the pause ends it at once.
void BatchDriver::Batch::pause() const
{
    QElapsedTimer waited;
    waited.start();
    // What is left is measured anew in each round, so time spent handling events counts as
    // waiting. No sleep is longer than one slice, and a pause of 0 skips the loop without handling
    // events.
    for (qint64 left = d.m_pauseMs; left > 0 && !s.AbortRequested; left = d.m_pauseMs - waited.elapsed()) {
        pollAbort();
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, PauseSliceMs)));
    }
}

// Lets the view handle what is pending, an Abort among it; the runner itself stops the encoder.
void BatchDriver::Batch::pollAbort() const
{
    d.m_view.pumpEvents();
}

// Sorts an outcome by its wording, so it needs the exact strings of `texts`. Whatever matches none
// of them counts as failed, which is how "Error (1)" and "Error: ..." get there.
void BatchDriver::Batch::countOutcome(const QString &outcome)
{
    if (outcome == texts.done || outcome == texts.renamed || outcome == texts.overwritten)
        ++summary.done;
    else if (outcome == texts.skipped)
        ++summary.skipped;
    else if (outcome == texts.aborted)
        ++summary.aborted;
    else
        ++summary.failed;
}

// Prepares state and pieces, walks the rows, then writes the script or sums up. The early returns
// come before the script is written, and a script that cannot be written leaves as a
// ScriptWriteError.
BatchEnd BatchDriver::Batch::run()
{
    clock.start();
    // Refused before the state is changed or the view locked, so there is nothing to undo on this
    // way out.
    if (job.settings.SizeLimit && !builder.sizeLimitBytes()) {
        d.m_messages.warning(tr("File size limit must be a number!"));
        return BatchEnd::Refused;
    }

    // The limits are copied into the state because checkResult() and runConversion() read them
    // there for each row.
    s.LimitDuration = job.settings.TimeLimitDuration;
    s.DurationLimit = builder.GetTimeLimitD();
    s.LimitStart = job.settings.TimeLimitStart;
    s.StartOffset = builder.GetTimeLimitS();
    // Drops an abort left over from an earlier batch. Requests count again once Converting is set,
    // as requestAbort() tests that flag.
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
    script.setPieces(pieces);
    if (!job.options.OutIn)
        script.setOutputFolder(RemovePathDelimiter(job.options.OutDir));

    d.m_view.setProgress(0);
    d.m_view.setAbortCaption(texts.abort);

    s.FileCount = d.m_rows.GetCheckedCount();
    s.FileNo = 0;
    if (s.FileCount == 0)
        return BatchEnd::NoCheckedRows;
    if (!s.BatMode)
        d.m_view.showProgress();
    // Must be known before the first row: the length check, the monitor, the thumbnail and the
    // script step all depend on it.
    s.AudioOnly = builder.audioOnly();

    const int rowCount = d.m_rows.count();
    // The view handles events during the rows, so the list may change under the loop. Rows
    // appended meanwhile lie past the first bound and are not visited; the second bound keeps the
    // index valid when rows were removed.
    for (int index = 0; index < rowCount && index < d.m_rows.count(); ++index) {
        if (!d.m_rows.isChecked(index))
            continue;
        const RowEnd end = convertRow(index);
        if (end == RowEnd::FolderFailed)
            return BatchEnd::FolderFailed;
        if (end == RowEnd::Stop)
            break;
    }

    if (s.BatMode) {
        QString error;
        // A kind that was asked for wins; otherwise the file name decides. A failed write throws
        // before the loop below, so no row is reported for it.
        if (!script.write(s.BatFileName, s.BatKind.value_or(ScriptWriter::kindFor(s.BatFileName)), &error))
            throw ScriptWriteError(error);
        for (const ScriptRow &row : std::as_const(scriptRows))
            d.m_view.rowFinished(row.fileNo, s.FileCount, row.input, row.output, row.outcome);
    }
    d.m_view.setAbortCaption(texts.close);
    // A script ran nothing, so there is nothing to sum up.
    if (!s.BatMode) {
        summary.elapsedMs = clock.elapsed();
        // Skipped rows do not spoil the result: 3 done and 2 skipped still give the success
        // colour.
        const bool allWell = summary.failed == 0 && summary.aborted == 0;
        d.m_view.setStatusColor(allWell ? d.m_params.SuccessColor : d.m_params.FailureColor);
        d.m_view.batchFinished(summary);
    }

    // Asked of the state, not of the summary, as the two can differ: makeThumbnail() logs its
    // failures without touching `summary`.
    const qint32 errors = s.ErrorCount();
    if (errors > 0) {
        // After an abort the error list does not open by itself, but the caption still tells the
        // count.
        if (!s.AbortRequested)
            d.m_view.showErrors();
        d.m_view.setErrorsCaption(ErrorLog::caption(errors));
    }
    if (!s.AbortRequested && errors == 0) {
        switch (job.options.AfterConversion) {
        case 1:
            d.m_system.closeProgram();
            break;
        case 2:
            // The request goes out first, while the program is still there to make it.
            d.m_system.powerOff();
            d.m_system.closeProgram();
            break;
        default:
            break;
        }
    }
    return BatchEnd::Finished;
}

// Builds the name the result should have from the folder, the input's file name and the result's
// extension: /a/clip.avi with the folder /b/ and an mp4 result gives /b/clip.mp4. Whether that
// name is taken is settled by the caller. False means there is no usable folder, and run() then
// ends the whole batch.
bool BatchDriver::Batch::outputPathFor(const QString &input, QString &output)
{
    if (job.options.OutIn) {
        output = input;
    } else {
        const QString folder = job.options.OutDir;
        // A script only names the folder; whoever runs it makes it.
        if (!s.BatMode && !DirExists(folder) && !folder.isEmpty())
            QDir().mkpath(folder);
        // An empty folder name is refused for a script too; a missing folder matters only to a
        // conversion, which has just tried to make it.
        if (folder.isEmpty() || (!s.BatMode && !DirExists(folder))) {
            d.m_messages.warning(tr("Couldn't create directory \"%1\" !").arg(folder));
            return false;
        }
        output = RemovePathDelimiter(folder) + QLatin1Char('/') + QFileInfo(input).fileName();
    }
    // An mp4 file converted to mp4 in its own folder names itself at this point; the loop below
    // turns clip.mp4 into clip_NEW.mp4.
    output = ChangeFileExt(output, builder.GetExt(true));
    // However the folder was spelled, the input itself is never an output.
    while (SameFile(output, input))
        output = InsertBeforeExt(output, QStringLiteral("_NEW"));
    return true;
}

// Values other than 1 and 2 mean Rename, so an unexpected setting falls to a rule that does not
// ask for an existing file to be replaced.
BatchDriver::Batch::ExistsRule BatchDriver::Batch::existsRule() const
{
    switch (job.options.OutputExists) {
    case 1:
        return ExistsRule::Overwrite;
    case 2:
        return ExistsRule::Skip;
    default:
        return ExistsRule::Rename;
    }
}

// Takes one row from its input to a named result. Whatever ends it before the encoder goes through
// finishRow(); after a run the row is closed here, where exit code, result check and abort are
// weighed together. A failed row returns Next, so the batch goes on with the others.
BatchDriver::Batch::RowEnd BatchDriver::Batch::convertRow(int index)
{
    pause();
    // An abort in the pause leaves this row and the rest as they were.
    if (s.AbortRequested)
        return RowEnd::Stop;
    // Counted after the abort test, so that the number covers only rows that were really visited.
    ++s.FileNo;

    const QString input = d.m_rows.fullPath(index);
    d.m_view.setInputFile(input);
    d.m_view.setStatusColor(std::nullopt);

    QString output;
    if (!outputPathFor(input, output))
        return RowEnd::FolderFailed;
    // A script row leaves here, before its input is examined or its list status changes: the
    // script is made from names and settings alone.
    if (s.BatMode)
        return scriptRow(input, output);

    d.m_rows.setStatus(index, texts.converting);
    QString outcome = texts.done;
    // The rule is applied twice: below to a name that is taken already, and in commitResult() to
    // one that was taken while the encoder ran.
    const ExistsRule rule = existsRule();

    // Tested ahead of the probe, since opening a pipe can block until something writes to it.
    if (!IsRegularFile(input)) {
        const QString why = PathTaken(input)
            ? tr("%1 is not a regular file (a folder, a pipe or a device); it was not read.").arg(input)
            : tr("%1 does not exist.").arg(input);
        return finishRow(index, input, output, texts.error, why);
    }

    if (PathTaken(output)) {
        switch (rule) {
        case ExistsRule::Rename:
            output = GetUniqueFileName(output, QStringLiteral("_"), 3);
            outcome = texts.renamed;
            // Every numbered name is taken: leave the files alone rather than overwrite one.
            if (output.isEmpty())
                return finishRow(index, input, output, texts.skipped);
            break;
        case ExistsRule::Skip:
            return finishRow(index, input, output, texts.skipped);
        case ExistsRule::Overwrite:
            // A file cannot replace a folder; finding that out now spares a whole encoder run.
            if (DirExists(output))
                return finishRow(index, input, output, texts.error,
                                 tr("%1 is a folder; it cannot be overwritten.").arg(output));
            outcome = texts.overwritten;
            break;
        }
    }

    d.m_view.setProgress(0);
    d.m_view.setOutputFile(output);
    d.m_view.setProgressColor(d.m_params.ProgressColor);

    s.Monitor.clear();
    d.m_view.setMemo(QStringList(), 0);
    d.m_view.setStatusText(texts.pleaseWait);
    // Gives the view a chance to show the cleared fields and the waiting text before the probe
    // begins.
    d.m_view.pumpEvents();

    // The probe gets the same two callbacks as an encoder run, to keep the view live and to ask
    // for an abort. Its result stays in the state, where runConversion(), checkResult() and
    // makeThumbnail() read it.
    s.CurrentMediaInfo = GetMediaInfo(input, ffmpeg, [this] { pollAbort(); }, [this] { return s.AbortRequested; });
    pause();
    // finishRow() returns Next here as well. The batch still stops, because the next checked row
    // finds the abort flag set before it is counted.
    if (s.AbortRequested)
        return finishRow(index, input, output, texts.aborted);

    // What this input needs, or why it cannot be converted.
    const RowRules rules = builder.rowRules();
    // Made with the final name and used to learn whether the input is refused; the arguments that
    // are run are built further down with the work file's path.
    const RowArguments plan = MakeRowArguments(pieces, rules, s.CurrentMediaInfo, input, output);
    if (plan.refused())
        return finishRow(index, input, output, texts.error + QStringLiteral(": ") + plan.refusal,
                         input + QStringLiteral("\r\n") + plan.refusal);

    WorkFile work;
    QString error;
    if (!work.create(output, &error))
        return finishRow(index, input, output, texts.error,
                         tr("Cannot write a file in the folder of %1: %2").arg(output, error));

    // The encoder writes to the work file, so an existing file under the final name stays
    // untouched until commitResult(), even when the run fails or is aborted.
    const quint32 code
        = runConversion(MakeRowArguments(pieces, rules, s.CurrentMediaInfo, input, work.path()).arguments);
    QString problem;
    if (code != 0) {
        outcome = texts.error + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
        s.Errors.addFailure(ErrorLog::failureText(code, s.Monitor.memoText()));
    } else if (!s.AbortRequested) {
        // Checked under its work name first, so that a result found unusable is not moved over an
        // existing file. commitResult() may change both `output` and `outcome`.
        problem = checkResult(work.path());
        if (problem.isEmpty())
            problem = commitResult(work, rule, output, outcome);
    }
    if (!problem.isEmpty()) {
        outcome = texts.error;
        s.Errors.addFailure(problem + QStringLiteral("\r\n") + s.Monitor.memoText());
    }
    // Derived from the code and the problem instead of `outcome`, since a row that was renamed or
    // skipped at the commit has not failed.
    const bool failed = code != 0 || !problem.isEmpty();
    if (s.AbortRequested)
        outcome = texts.aborted;
    else
        d.m_view.setProgress(100);

    d.m_view.setStatusText(outcome);
    d.m_view.setStatusColor(!failed && !s.AbortRequested ? d.m_params.SuccessColor : d.m_params.FailureColor);
    d.m_rows.setStatus(index, outcome);
    countOutcome(outcome);
    d.m_view.rowFinished(s.FileNo, s.FileCount, input, output, outcome);

    if (s.AbortRequested)
        return RowEnd::Stop;
    // A row skipped at the commit has no result to go with a picture. The row is already reported
    // here, so a failing thumbnail reaches the log but leaves the row's outcome as it is.
    if (!failed && outcome != texts.skipped)
        makeThumbnail(input, output);
    return RowEnd::Next;
}

// Does for these rows what the tail of convertRow() does after a run: status text, list entry,
// count and report. Log and colour depend on `why`, not on `outcome`, so a skip or an abort passed
// without a reason leaves both alone. `output` is empty when no numbered name was free.
BatchDriver::Batch::RowEnd BatchDriver::Batch::finishRow(int index, const QString &input, const QString &output,
                                                         const QString &outcome, const QString &why)
{
    const bool failed = !why.isEmpty();
    if (failed)
        s.Errors.addFailure(why + QStringLiteral("\r\n"));
    d.m_view.setOutputFile(output);
    d.m_view.setStatusText(outcome);
    if (failed)
        d.m_view.setStatusColor(d.m_params.FailureColor);
    d.m_rows.setStatus(index, outcome);
    countOutcome(outcome);
    d.m_view.rowFinished(s.FileNo, s.FileCount, input, output, outcome);
    return RowEnd::Next;
}

// Settles a taken name by the same rule as convertRow(), but records the call instead of running
// it. Outcomes go to scriptRows and bypass countOutcome(), as run() gives no summary for a script.
BatchDriver::Batch::RowEnd BatchDriver::Batch::scriptRow(const QString &input, QString output)
{
    QString outcome = texts.done;
    if (PathTaken(output)) {
        switch (existsRule()) {
        case ExistsRule::Rename:
            output = GetUniqueFileName(output, QStringLiteral("_"), 3);
            outcome = texts.renamed;
            if (!output.isEmpty())
                break;
            // No numbered name was free: the row is recorded as skipped, with an empty output.
            [[fallthrough]];
        case ExistsRule::Skip:
            d.m_view.setStatusText(texts.skipped);
            scriptRows.append({s.FileNo, input, output, texts.skipped});
            return RowEnd::Next;
        case ExistsRule::Overwrite:
            outcome = texts.overwritten;
            break;
        }
    }
    script.addConversion(input, output,
                         MakeRowArguments(pieces, builder.rowRules(), TMediaInfo(), input, output).rowOptions);
    if (job.settings.CreateThumb && !s.AudioOnly)
        script.addThumbnail(input, builder.GetThumbParamsStr(), thumbnailPath(output, builder.GetThumbExt(true)));
    d.m_view.setStatusText(outcome);
    scriptRows.append({s.FileNo, input, output, outcome});
    return RowEnd::Next;
}

// Judges a run that returned 0: the work file must hold something, and a video result must also be
// about as long as input and limits let expect. When the input's length is unknown, the size alone
// decides.
QString BatchDriver::Batch::checkResult(const QString &workPath)
{
    if (FileSizeOf(workPath) == 0)
        return tr("The encoder ended without error but wrote nothing.");

    // Sound alone may rightly end before the picture, so only a video result must have the
    // length of its input.
    const double inputLength = s.CurrentMediaInfo.DurationExact;
    if (s.AudioOnly || inputLength <= 0)
        return {};
    // The offset comes off before the limit is applied. An input of 100 s with an offset of 30
    // leaves 70; a limit of 20 then gives 20, while a limit of 90 changes nothing. The other order
    // would turn that 90 into 60.
    double expected = inputLength;
    if (s.LimitStart && s.StartOffset > 0)
        expected -= double(s.StartOffset);
    if (s.LimitDuration && s.DurationLimit >= 0)
        expected = qMin(expected, double(s.DurationLimit));
    if (expected <= 0)
        return tr("The start offset lies past the end of the input (%1).").arg(clockText(inputLength));

    // The monitor's count is at hand already, so a match, such as 69 to 71 for 70 expected, spares
    // a second probe.
    if (s.Monitor.time() >= 0 && qAbs(double(s.Monitor.time()) - expected) <= LengthTolerance)
        return {};
    // The encoder's own count is missing or off: the file itself decides.
    const double written
        = GetMediaInfo(workPath, ffmpeg, [this] { pollAbort(); }, [this] { return s.AbortRequested; }).DurationExact;
    if (qAbs(written - expected) <= LengthTolerance)
        return {};
    return tr("The output is %1 long, expected %2.").arg(clockText(written), clockText(expected));
}

// Loops because a name found free may be taken again before the commit gets to it. An empty return
// says only that nothing went wrong: the row may still have been skipped, which the caller sees
// from `outcome`, and `output` is empty when the numbered names ran out.
QString BatchDriver::Batch::commitResult(WorkFile &work, ExistsRule rule, QString &output, QString &outcome)
{
    for (;;) {
        QString error;
        switch (work.commit(output, rule == ExistsRule::Overwrite, &error)) {
        case WorkFile::Commit::Done:
            return {};
        case WorkFile::Commit::Failed:
            return tr("Cannot name the result %1: %2").arg(output, error);
        case WorkFile::Commit::Taken:
            // Another program claimed the name while this one was converting.
            if (rule == ExistsRule::Skip) {
                outcome = texts.skipped;
                return {};
            }
            output = GetUniqueFileName(output, QStringLiteral("_"), 3);
            outcome = texts.renamed;
            if (output.isEmpty()) {
                outcome = texts.skipped;
                return {};
            }
            break;
        }
    }
}

// Returns once the encoder has ended; the callbacks keep the view live until then. The output goes
// straight into the monitor's own list, which is why the line callback ignores its arguments.
quint32 BatchDriver::Batch::runConversion(const QStringList &arguments)
{
    OutputMonitor &monitor = s.Monitor;
    monitor.clear();
    // Raised to at least 0 before the cast, as -1 would become 4294967295 in the unsigned type.
    monitor.setInputs({static_cast<quint32>(qMax(0, s.CurrentMediaInfo.Duration)), s.CurrentMediaInfo.EstFrames,
                       s.LimitDuration, s.DurationLimit, s.LimitStart, s.AudioOnly, s.FileNo, s.FileCount});
    BatchView &view = d.m_view;
    // The abort is polled on each line, even when the monitor has nothing new to show and the view
    // is left as it is.
    const auto onLine = [&](qint64, const QString &) {
        pollAbort();
        if (!monitor.update())
            return;
        view.setProgress(monitor.percent());
        view.setStatusText(monitor.statusText());
        view.setMemo(monitor.memoLines(), monitor.memoUnchangedLines());
    };
    const auto onIdle = [this] { pollAbort(); };
    const auto stop = [this] { return s.AbortRequested; };
    return RunConsoleApp(ffmpeg, arguments, &monitor.EncoderOutput(), onLine, onIdle, stop);
}

// Runs the encoder once more, for a picture that belongs to the finished result. Nothing is
// returned, as the row is already reported; what goes wrong is logged.
void BatchDriver::Batch::makeThumbnail(const QString &input, const QString &output)
{
    // Nothing to take a picture of: a sound file, or a sound result.
    if (!job.settings.CreateThumb || s.AudioOnly || s.CurrentMediaInfo.VideoStreams == 0)
        return;
    // A position past the end would give an empty picture; the middle of a short clip will do.
    TEncoderSettings settings = job.settings;
    const double length = s.CurrentMediaInfo.DurationExact;
    // Position 60 in a clip of 9 s becomes int(9 / 2) = 4. A length of 0 is not known, so the
    // position stays as set.
    if (length > 0 && settings.ThumbFramePos >= length)
        settings.ThumbFramePos = int(length / 2);
    // A builder of its own carries the adjusted position; the batch's settings stay as they are
    // for the rows to come.
    const ArgumentBuilder thumbBuilder(settings, job.resolutionList, d.m_messages, job.decimalSeparator);
    const QString thumb = thumbnailPath(output, builder.GetThumbExt(true));
    // The commit below replaces an existing file, so a picture that would land on the input itself
    // is given up here.
    if (SameFile(thumb, input))
        return;

    WorkFile work;
    QString error;
    if (!work.create(thumb, &error)) {
        s.Errors.addFailure(tr("Cannot write a file in the folder of %1: %2").arg(thumb, error) + QStringLiteral("\r\n"));
        return;
    }
    // The window keeps showing the conversion run while the picture is taken; the run's own
    // output, of which the end is kept, goes to the log when it fails.
    QStringList lines;
    // Trims in bulk instead of on each line: at 401 lines the first 201 go and 200 stay, so a log
    // entry gets up to 400.
    const auto keepTail = [&lines](qint64, const QString &) {
        if (lines.size() > 2 * ThumbnailLinesKept)
            lines.erase(lines.begin(), lines.end() - ThumbnailLinesKept);
    };
    const quint32 code = RunConsoleApp(ffmpeg, thumbnailArgumentVector(input, thumbBuilder.GetThumbParamsStr(), work.path()),
                                       &lines, keepTail, [this] { pollAbort(); }, [this] { return s.AbortRequested; });
    const QString said = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (code != 0) {
        s.Errors.addFailure(ErrorLog::failureText(code, said));
    } else if (FileSizeOf(work.path()) == 0) {
        s.Errors.addFailure(tr("The thumbnail %1 came out empty.").arg(thumb) + QStringLiteral("\r\n") + said);
    } else if (work.commit(thumb, true, &error) != WorkFile::Commit::Done) {
        s.Errors.addFailure(tr("Cannot name the result %1: %2").arg(thumb, error) + QStringLiteral("\r\n"));
    }
}

// Everything but the pause is kept by reference and must outlive the driver.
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

// Sets a flag and returns at once; the running batch notices it at its next test. Without a batch
// under way the request is dropped.
void BatchDriver::requestAbort()
{
    if (m_state.Converting)
        m_state.AbortRequested = true;
}

// A new Batch for each call, so summary, script and clock start afresh.
BatchEnd BatchDriver::actConvertExecute(const BatchJob &job)
{
    Batch batch(*this, job);
    return batch.run();
}

BatchEnd BatchDriver::actSaveBATExecute(const BatchJob &job, const QString &fileName,
                                        std::optional<ScriptWriter::Kind> kind)
{
    // Ends script mode on a normal return and when ScriptWriteError passes through; otherwise the
    // next conversion would write a script instead of converting.
    struct BatModeScope
    {
        BatchState &s;
        ~BatModeScope()
        {
            s.BatMode = false;
            s.BatKind.reset();
        }
    } scope{m_state};
    // Set before the call below, which has no parameter for them: run() and its steps read script
    // mode, name and kind from the state.
    m_state.BatFileName = fileName;
    m_state.BatKind = kind;
    m_state.BatMode = true;
    return actConvertExecute(job);
}
