#include "batch/batchrun.h"

#include "batch/batchobserver.h"
#include "batch/batchview.h"
#include "batch/errorlog.h"
#include "batch/passlog.h"
#include "batch/rowlistener.h"
#include "batch/rowthumbnail.h"
#include "ffmpeg/rowarguments.h"
#include "model/filelistmodel.h"
#include "util/filesystem.h"
#include "util/strings.h"
#include "util/workfile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <coroutine>
#include <cstring>
#include <memory>

// The steps of one row of a conversion batch (or of its script), the same however many rows run
// at once: the row listener the batch chose shows them.

namespace {

// The end of a thumbnail run's output that an error log entry shows.
constexpr int ThumbnailLinesKept = 200;

// Starts `process`; why it could not, or empty. A run that cannot start (arguments the system
// finds too long, an encoder removed meanwhile) fails its own row, and the batch goes on.
QString startFailure(ConsoleProcess &process, const QString &program, const QStringList &arguments)
{
    try {
        process.start(program, arguments);
    } catch (const ProcessStartError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// Makes the thumbnail of a row's result, when the row gets one, and waits in the row's coroutine
// for its run. Gives false when the batch's stop ended the run: the row is then unfinished, and
// the cut run leaves no file and no entry in the error log.
class BatchDriver::Batch::ThumbnailMade
{
public:
    ThumbnailMade(Batch &batch, RowTask &task)
        : m_batch(batch)
        , m_position(task.position)
        , m_thumbnail(batch.job, batch.builder, batch.d.m_messages, batch.names, batch.s.Errors,
                      [&batch, &task](const QString &text) { batch.note(task, text); })
    {
        const std::optional<QStringList> arguments
            = m_thumbnail.prepare(task.input, *task.info, task.output, batch.s.AudioOnly);
        if (!arguments)
            return;
        m_run.reset(new ConsoleProcess);
        // The run's own output, of which the end is kept, goes to the log when it fails.
        m_run->setOutput(&m_said);
        QObject::connect(m_run.get(), &ConsoleProcess::lineRead, m_run.get(), [this](qint64, const QString &) {
            if (m_said.size() > 2 * ThumbnailLinesKept)
                m_said.erase(m_said.begin(), m_said.end() - ThumbnailLinesKept);
        });
        if (const QString why = startFailure(*m_run, batch.ffmpeg, *arguments); !why.isEmpty()) {
            m_thumbnail.notStarted(why);
            m_run.reset();
            return;
        }
        batch.runs.insert(m_run.get());
    }
    ThumbnailMade(const ThumbnailMade &) = delete;
    ThumbnailMade &operator=(const ThumbnailMade &) = delete;

    bool await_ready() const noexcept { return !m_run; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            m_run.get(), &ConsoleProcess::finished, m_run.get(),
            [this, handle](quint32 code) {
                m_code = code;
                handle.resume();
            },
            Qt::SingleShotConnection);
    }
    bool await_resume()
    {
        if (m_run) {
            m_batch.runs.remove(m_run.get());
            if (m_code != 0 && m_batch.stopping())
                return false;
            m_thumbnail.ended(m_code, m_said);
        }
        if (!m_thumbnail.made().isEmpty()) {
            for (BatchObserver *observer : std::as_const(m_batch.d.m_observers))
                observer->thumbnailMade(m_position, m_thumbnail.made());
        }
        return true;
    }

private:
    Batch &m_batch;
    int m_position;
    RowThumbnail m_thumbnail;
    std::unique_ptr<ConsoleProcess, DeleteLater> m_run;
    QStringList m_said;
    quint32 m_code = 0;
};

RowRun<BatchDriver::Batch::RowEnd> BatchDriver::Batch::convertRow(int position)
{
    RowTask task;
    task.position = position;
    task.fileNo = ++s.FileNo;
    times.rowStarted(task.fileNo, seconds());
    // The one row at a time publishes its probe and its encoder's output in the state.
    if (jobs == 1) {
        task.info = &s.CurrentMediaInfo;
        task.monitor = &s.Monitor;
    }

    // The row is locked in the list: it is there, wherever sorting put it.
    const QString input = d.m_rows.fullPath(rows.indexOf(position));
    task.input = input;
    listener->rowStarted(task.fileNo, input);

    QString &output = task.output;
    if (!names.outputPathFor(input, builder.GetExt(true), s.ScriptMode, output)) {
        d.m_messages.warning(tr("Couldn't create directory \"%1\" !").arg(job.options.OutDir));
        co_return RowEnd::FolderFailed;
    }
    if (s.ScriptMode) {
        d.m_view.setStatusText(
            script.add(s.FileNo, input, output, probes.probedRows().value(position), s.AudioOnly, names, s.Errors)
                .text());
        co_return RowEnd::Next;
    }

    setRowStatus(position, texts.converting);

    if (!IsRegularFile(input)) {
        const QString why = PathTaken(input)
            ? tr("%1 is not a regular file (a folder, a pipe or a device); it was not read.").arg(input)
            : tr("%1 does not exist.").arg(input);
        co_return finishRow(task, RowOutcome::Kind::Failed, why);
    }

    // A row of a continued batch that was stopped after its result took its name keeps that
    // result; the rest claim their names now.
    const QString ownResult = job.ownResults.value(position);
    // Numbers count on from the name asked for.
    const QString wanted = output;
    OutputNames::Decision decision = OutputNames::Decision::AsAsked;
    if (!ownResult.isEmpty()) {
        output = ownResult;
        names.claims().claim(output);
    } else {
        QString why;
        decision = names.claimName(output, why);
        if (decision == OutputNames::Decision::Skipped || decision == OutputNames::Decision::Failed)
            co_return finishRow(task, outcomeOf(decision), why);
    }

    OutputMonitor &monitor = *task.monitor;
    monitor.clear();
    listener->rowPreparing(task.fileNo, input, output, texts.pleaseWait);

    // A fitted batch probed every row before it started.
    if (const auto known = probes.probedRows().constFind(position); known != probes.probedRows().cend()) {
        *task.info = *known;
    } else {
        const auto probed = probes.probe(input);
        *task.info = co_await ProbeEnded{*probed};
        probes.release(probed.get());
    }
    times.setDuration(task.fileNo, task.info->DurationExact * passCount());
    co_await Paused(*this);
    if (stopping())
        co_return finishRow(task, RowOutcome::Kind::Aborted);

    // The result checked out and took its name before the stop: only its thumbnail is missing, and
    // the result stays as it is.
    if (!ownResult.isEmpty()) {
        endRow(task, co_await ThumbnailMade(*this, task) ? RowOutcome::Kind::Done : RowOutcome::Kind::Aborted, true);
        co_return stopping() ? RowEnd::Stop : RowEnd::Next;
    }

    // What this input needs, or why it cannot be converted.
    const RowRules rules = builder.rowRules();
    const RowArguments plan = MakeRowArguments(pieces, rules, *task.info, input, output);
    if (plan.refused())
        co_return finishRow(task, RowOutcome::refused(plan.refusal), input + QStringLiteral("\r\n") + plan.refusal);

    WorkFile work;
    QString error;
    if (!work.create(output, &error))
        co_return finishRow(task, RowOutcome::Kind::Failed,
                            tr("Cannot write a file in the folder of %1: %2").arg(output, error));

    // A fitted video runs twice: the first pass only writes the log the second one reads.
    std::optional<PassLog> passLog;
    if (!plan.firstPass.isEmpty()) {
        passLog.emplace(QFileInfo(work.path()).absolutePath());
        if (passLog->prefix().isEmpty())
            co_return finishRow(task, RowOutcome::Kind::Failed,
                                tr("Cannot write a file in the folder of %1: %2")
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
    QString notStarted;
    for (task.pass = 0; task.pass < task.passes && code == 0 && notStarted.isEmpty() && !stopping(); ++task.pass) {
        monitor.clear();
        monitor.setInputs({static_cast<quint32>(qMax(0, task.info->Duration)), task.info->EstFrames,
                           s.LimitDuration, s.DurationLimit, s.LimitStart, s.AudioOnly, task.fileNo, s.FileCount});
        const std::unique_ptr<ConsoleProcess, DeleteLater> process(new ConsoleProcess);
        process->setOutput(&monitor.EncoderOutput());
        QObject::connect(process.get(), &ConsoleProcess::lineRead, process.get(),
                         [this, &task](qint64, const QString &) { showRunProgress(task); });
        QObject::connect(process.get(), &ConsoleProcess::readDone, process.get(), [this, &process] {
            if (stopping())
                process->stop();
        });
        notStarted = startFailure(*process, ffmpeg, passes.at(task.pass));
        if (!notStarted.isEmpty())
            break;
        runs.insert(process.get());
        times.encoderStarted(task.fileNo, seconds());
        code = co_await RunEnded{*process};
        times.encoderEnded(task.fileNo, seconds());
        runs.remove(process.get());
    }

    RowOutcome outcome = outcomeOf(decision);
    QString problem;
    if (!notStarted.isEmpty()) {
        problem = input + QStringLiteral("\r\n") + notStarted;
    } else if (code != 0) {
        outcome = RowOutcome::exited(code);
        s.Errors.addFailure(ErrorLog::failureText(code, monitor.memoText()));
    } else if (!stopping()) {
        double expected = 0;
        QString cut;
        std::optional<QString> checked
            = results.problem(work.path(), task.info->DurationExact, monitor.time(), expected, cut);
        if (!cut.isEmpty())
            note(task, cut);
        if (!checked) {
            // The encoder's own count is missing or off: the file itself decides.
            const auto probed = probes.probe(work.path());
            const TMediaInfo written = co_await ProbeEnded{*probed};
            probes.release(probed.get());
            checked = ResultCheck::lengthProblem(written.DurationExact, expected);
        }
        problem = *checked;
        if (problem.isEmpty() && !stopping()) {
            const bool replace = names.existsRule() == OutputExistsRule::Overwrite;
            problem = names.commitResult(work, replace, wanted, output, decision,
                                         [this, &task](const QString &workPath, const QString &name) {
                                             for (BatchObserver *observer : std::as_const(d.m_observers))
                                                 observer->resultNaming(task.position, workPath, name);
                                         });
            outcome = outcomeOf(decision);
        }
    }
    if (!problem.isEmpty()) {
        outcome = RowOutcome::Kind::Failed;
        s.Errors.addFailure(problem + QStringLiteral("\r\n") + monitor.memoText());
    }
    const bool failed = code != 0 || !problem.isEmpty();
    if (stopping())
        outcome = RowOutcome::Kind::Aborted;

    // The row counts as finished, for a later run of the batch too, once its thumbnail is made.
    if (!failed && !stopping() && outcome.kind != RowOutcome::Kind::Skipped) {
        if (!co_await ThumbnailMade(*this, task))
            outcome = RowOutcome::Kind::Aborted;
    }
    endRow(task, outcome, true);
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
    RowProgress progress;
    progress.fileNo = task.fileNo;
    progress.input = task.input;
    const QStringList &said = monitor.EncoderOutput();
    progress.speed = said.isEmpty() ? -1 : BatchClock::encoderSpeed(said.constLast());
    progress.left = BatchClock::fileRemaining(length * task.passes, position, progress.speed);
    progress.elapsed = task.running.elapsed() / 1000.0;
    progress.times = texts.fileTimes.arg(clockText(progress.elapsed),
                                         progress.left < 0 ? texts.unknown : clockText(progress.left));
    progress.percent = (task.pass * 100 + monitor.percent()) / qMax(1, task.passes);
    progress.status = monitor.statusText();
    progress.memo = monitor.memoLines();
    progress.memoUnchanged = monitor.memoUnchangedLines();
    setRowStatus(task.position, texts.convertingPercent.arg(progress.percent));
    listener->rowProgress(progress);
    showTimes();
}

void BatchDriver::Batch::showTimes()
{
    const double elapsed = seconds();
    const double left = times.remaining(elapsed, jobs);
    listener->batchTimes(times.percent(),
                         texts.batchTimes.arg(clockText(elapsed), left < 0 ? texts.unknown : clockText(left)), left);
}

BatchDriver::Batch::RowEnd BatchDriver::Batch::endRow(RowTask &task, const RowOutcome &outcome, bool ran)
{
    setRowStatus(task.position, outcome.text());
    countOutcome(task.position, task.output, outcome);
    d.m_rows.setConverted(rows.indexOf(task.position), outcome.result() == RowResult::Converted);
    times.rowEnded(task.fileNo, seconds());
    listener->rowEnded({task.fileNo, s.FileCount, task.input, task.output, outcome, ran});
    showTimes();
    return RowEnd::Next;
}

BatchDriver::Batch::RowEnd BatchDriver::Batch::finishRow(RowTask &task, const RowOutcome &outcome, const QString &why)
{
    if (!why.isEmpty())
        s.Errors.addFailure(why + QStringLiteral("\r\n"));
    return endRow(task, outcome, false);
}

void BatchDriver::Batch::countOutcome(int position, const QString &output, const RowOutcome &outcome)
{
    summary.add(outcome);
    for (BatchObserver *observer : std::as_const(d.m_observers))
        observer->rowFinished(position, outcome, output);
}

void BatchDriver::Batch::note(RowTask &task, const QString &text)
{
    s.Errors.AddToErrorLog(task.input + QStringLiteral("\r\n") + text, 0);
    d.m_view.rowNote(task.fileNo, task.input, text);
}
