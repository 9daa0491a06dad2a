/*
 * Copies a batch's results to a memory stick on a worker thread and brings what happens there back
 * to the batch's thread. The observer calls gather the items by row in m_items, and start() hands
 * a copy of them to the copier. The copier's callbacks write only to SharedProgress, under its
 * mutex; a timer has showProgress() empty it into the view, the error log and the batch's
 * callback. Once the thread has ended, finish() drains what is left and either calls done() or
 * leaves that to the ejector's answer.
 */
#include "psp/pspcopystep.h"

#include "batch/batchdriver.h"
#include "batch/batchview.h"
#include "batch/errorlog.h"
#include "psp/pspejector.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PspCopyStep", text);
}

constexpr int ProgressIntervalMs = 50;

// What the copying thread reports to the batch's thread.
struct SharedProgress
{
    // Guards all the fields below: the copying thread writes them, showProgress() reads and
    // empties them.
    QMutex mutex;
    QString name;
    qint64 done = 0;
    qint64 size = 0;
    // Items whose copy ended and that were not told of yet.
    QList<PspCopyOutcome> ended;
};

} // namespace

// One copy: the copier on its thread, and what the batch gave the step.
struct PspCopyStep::Run
{
    Run(const QString &root, OutputExistsRule rule, BatchView &view, ErrorLog &errors, Copied copied,
        std::function<void()> done)
        : copier(root, rule), view(view), errors(errors), copied(std::move(copied)), done(std::move(done))
    {
    }

    // Declared before the thread, so it is destroyed after it: the thread's function holds a
    // reference to this copier.
    PspCopier copier;
    std::shared_ptr<SharedProgress> progress = std::make_shared<SharedProgress>();
    std::unique_ptr<QThread> thread;
    BatchView &view;
    ErrorLog &errors;
    Copied copied;
    std::function<void()> done;
    // Turns false with the first item report() returns false for and stays so; it decides the
    // closing status text and whether the stick is ejected.
    bool allCopied = true;
};

PspCopyStep::PspCopyStep(const PspStick &stick, PspEjector *ejector)
    : m_stick(stick)
    , m_ejector(ejector)
{
    m_progressTimer.setInterval(ProgressIntervalMs);
    // The timer is also the context object, so the connection ends with this step, which is no
    // QObject itself.
    QObject::connect(&m_progressTimer, &QTimer::timeout, &m_progressTimer, [this] { showProgress(); });
}

PspCopyStep::~PspCopyStep()
{
    // Cancelling first keeps the wait short, as the copier stops at its next block. A finish()
    // still queued is dropped when the timer, its context, is destroyed.
    if (m_run && m_run->thread) {
        m_run->copier.cancel();
        m_run->thread->wait();
    }
}

void PspCopyStep::batchStarted(const BatchJob &job, const FileListModel &)
{
    m_rule = job.options.OutputExists;
    m_thumbnails.clear();
    m_items.clear();
    m_outcomes.clear();
    m_complete = false;
    // Keyed by row like the batch's own results, so a row that is converted again replaces its
    // pending copy instead of being copied twice.
    for (auto pending = job.pendingCopies.cbegin(); pending != job.pendingCopies.cend(); ++pending)
        m_items.insert(pending.key(), PspCopyItem{pending->video, pending->thumbnail, pending.key()});
}

void PspCopyStep::thumbnailMade(int index, const QString &thumbnail)
{
    m_thumbnails.insert(index, thumbnail);
}

void PspCopyStep::rowFinished(int index, const RowOutcome &outcome, const QString &output)
{
    // Only the thumbnail this batch made for the row goes with it: a picture of the same name
    // from before the batch is not this video's.
    const QString thumbnail = m_thumbnails.take(index);
    if (outcome.result() == RowResult::Converted)
        m_items.insert(index, PspCopyItem{output, thumbnail, index});
}

QStringList PspCopyStep::outcomeTexts(const PspCopyOutcome &outcome)
{
    const QString video = outcome.item.video;
    switch (outcome.kind) {
    case PspCopyOutcome::Kind::Copied:
    case PspCopyOutcome::Kind::Renamed:
    case PspCopyOutcome::Kind::Overwritten:
        break;
    case PspCopyOutcome::Kind::Skipped:
        return {tr("Not copied to the PSP, the name is taken there: %1").arg(video)};
    case PspCopyOutcome::Kind::Aborted:
        return {tr("Not copied to the PSP, the copy was stopped: %1").arg(video)};
    case PspCopyOutcome::Kind::Failed:
        return {tr("Not copied to the PSP: %1 (%2)").arg(video, outcome.error)};
    }
    // The video is on the stick from here on, so its line comes first and a second one follows
    // only if the item has a thumbnail.
    QStringList texts;
    if (outcome.kind == PspCopyOutcome::Kind::Renamed)
        texts << tr("Copied to the PSP under a new name: %1 -> %2").arg(video, outcome.target);
    else if (outcome.kind == PspCopyOutcome::Kind::Overwritten)
        texts << tr("Copied to the PSP over the file there: %1 -> %2").arg(video, outcome.target);
    else
        texts << tr("Copied to the PSP: %1 -> %2").arg(video, outcome.target);
    const QString thumbnail = outcome.item.thumbnail;
    if (thumbnail.isEmpty())
        return texts;
    // For a copied video the error can only concern its thumbnail.
    if (outcome.thumbnailTarget.isEmpty())
        texts << tr("Thumbnail not copied to the PSP: %1 (%2)").arg(thumbnail, outcome.error);
    else
        texts << tr("Thumbnail copied to the PSP: %1 -> %2").arg(thumbnail, outcome.thumbnailTarget);
    return texts;
}

// Failed and aborted items return false, and so does a video that lost its thumbnail. A skipped
// item returns true, because the rule in force chose that, so it does not keep the stick from
// being ejected.
bool PspCopyStep::report(const PspCopyOutcome &outcome, BatchView &view, ErrorLog &errors, const Copied &copied)
{
    m_outcomes << outcome;
    const QStringList texts = outcomeTexts(outcome);
    for (const QString &text : texts)
        view.rowNote(0, outcome.item.video, text);
    switch (outcome.kind) {
    case PspCopyOutcome::Kind::Failed:
    case PspCopyOutcome::Kind::Aborted:
        errors.addFailure(texts.join(QLatin1Char('\n')));
        return false;
    case PspCopyOutcome::Kind::Skipped:
        errors.AddToErrorLog(texts.join(QLatin1Char('\n')), 0);
        return true;
    case PspCopyOutcome::Kind::Copied:
    case PspCopyOutcome::Kind::Renamed:
    case PspCopyOutcome::Kind::Overwritten:
        break;
    }
    // Told before the thumbnail is looked at: the video counts as copied for its row even when the
    // picture is missing. Items without a row (-1) have nothing to tell.
    if (copied && outcome.item.row >= 0)
        copied(outcome.item.row, outcome.target);
    // A video without its thumbnail still plays, but the user learns that the picture is missing.
    if (!outcome.item.thumbnail.isEmpty() && outcome.thumbnailTarget.isEmpty()) {
        errors.addFailure(texts.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

// False means that no copy was started and `done` will not be called, as when there are no items,
// which counts as complete.
bool PspCopyStep::start(BatchView &view, ErrorLog &errors, const Copied &copied, std::function<void()> done)
{
    m_outcomes.clear();
    m_complete = m_items.isEmpty();
    if (m_complete || m_run)
        return false;
    m_run = std::make_unique<Run>(m_stick.mountPoint, m_rule, view, errors, copied, std::move(done));
    Run &run = *m_run;
    // The callbacks hold the shared state themselves and touch neither this step nor the view from
    // the copying thread.
    const std::shared_ptr<SharedProgress> progress = run.progress;
    run.copier.setProgress([progress](const QString &name, qint64 written, qint64 size) {
        QMutexLocker locked(&progress->mutex);
        progress->name = name;
        progress->done = written;
        progress->size = size;
    });
    run.copier.setItemDone([progress](const PspCopyOutcome &outcome) {
        QMutexLocker locked(&progress->mutex);
        progress->ended << outcome;
    });
    // values() gives the items in ascending row order, as a copy the thread owns. The list copy()
    // returns is not needed, since each outcome already arrives through setItemDone.
    run.thread.reset(QThread::create([&copier = run.copier, items = m_items.values()] { copier.copy(items); }));
    // Queued to this thread: the copy ends here, after the last progress it reported.
    QObject::connect(run.thread.get(), &QThread::finished, &m_progressTimer, [this] { finish(); },
                     Qt::QueuedConnection);
    view.setStatusText(tr("Copying to the PSP..."));
    run.thread->start();
    m_progressTimer.start();
    return true;
}

// Only asks for the end: the thread still finishes in its own time, and finish() then reports the
// aborted items and calls done().
void PspCopyStep::stop()
{
    if (m_run)
        m_run->copier.cancel();
}

void PspCopyStep::showProgress()
{
    Run &run = *m_run;
    // Each copy is told of (and journalled) as soon as it ended, so that a batch killed during
    // the copy does not copy it again.
    QList<PspCopyOutcome> ended;
    QString name;
    int percent = 0;
    {
        // Held just long enough to take the values out; the reporting below runs unlocked, so that
        // a slow view or log does not hold up the copy.
        QMutexLocker locked(&run.progress->mutex);
        ended.swap(run.progress->ended);
        name = run.progress->name;
        // 3,000,000 of 12,000,000 bytes give 25. An empty file, or no file yet, has size 0 and
        // counts as 100, which avoids a division by zero.
        percent = run.progress->size > 0 ? int(run.progress->done * 100 / run.progress->size) : 100;
    }
    // report() stands left of the && so that it runs for every outcome, even after allCopied has
    // turned false.
    for (const PspCopyOutcome &outcome : std::as_const(ended))
        run.allCopied = report(outcome, run.view, run.errors, run.copied) && run.allCopied;
    if (!name.isEmpty())
        run.view.setStatusText(tr("Copying to the PSP: %1 (%2 %)").arg(name).arg(percent));
}

void PspCopyStep::finish()
{
    // Stopped before m_run is emptied, because showProgress() dereferences it. The direct call
    // after this fetches the outcomes that came in since the last tick.
    m_progressTimer.stop();
    showProgress();
    // Frees the slot before done() is called, so that a start() from there is not refused; the Run
    // itself lives on in the local pointer.
    std::unique_ptr<Run> run = std::move(m_run);
    // The finished signal is emitted shortly before the thread really ends, and a QThread must not
    // be destroyed while it runs.
    run->thread->wait();
    // Failed and skipped items were tried, so they leave the copy complete: one copied and one
    // failed item give complete() true although allCopied is false.
    m_complete = std::none_of(m_outcomes.cbegin(), m_outcomes.cend(), [](const PspCopyOutcome &outcome) {
        return outcome.kind == PspCopyOutcome::Kind::Aborted;
    });

    BatchView &view = run->view;
    view.setStatusText(run->allCopied ? tr("Copied to the PSP.") : tr("Some files were not copied to the PSP."));
    // Made shared because the ejector's callback is a std::function, which needs a copyable
    // lambda; the callback then keeps the Run alive until the answer.
    if (m_ejector && run->allCopied)
        eject(std::shared_ptr<Run>(run.release()));
    else
        run->done();
}

void PspCopyStep::eject(std::shared_ptr<Run> run)
{
    run->view.setStatusText(tr("Ejecting the PSP..."));
    m_ejector->eject(m_stick, [this, run, alive = std::weak_ptr<int>(m_alive)](PspEjector::Result result,
                                                                                 const QString &error) {
        // Checked before any member is used. When the step is gone, done() is not called either.
        if (alive.expired())
            return;
        QString note;
        switch (result) {
        case PspEjector::Result::Ejected:
            note = tr("The PSP was ejected; it can be unplugged.");
            break;
        case PspEjector::Result::Unmounted:
            note = error.isEmpty() ? tr("The PSP was unmounted; it can be unplugged.") : error;
            break;
        case PspEjector::Result::Failed:
            note = tr("The PSP was not ejected: %1").arg(error);
            break;
        }
        // Covers a failed ejection and a stick that was unmounted with its drive left on; a plain
        // success goes only to the view.
        if (!error.isEmpty())
            run->errors.AddToErrorLog(note, 0);
        run->view.rowNote(0, m_stick.mountPoint, note);
        run->view.setStatusText(note);
        run->done();
    });
}
