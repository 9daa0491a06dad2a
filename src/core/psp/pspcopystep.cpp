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

constexpr unsigned long PollIntervalMs = 50;

// What the copying thread reports to the batch's thread.
struct SharedProgress
{
    QMutex mutex;
    QString name;
    qint64 done = 0;
    qint64 size = 0;
    // Items whose copy ended and that were not told of yet.
    QList<PspCopyOutcome> ended;
};

} // namespace

PspCopyStep::PspCopyStep(const PspStick &stick, PspEjector *ejector)
    : m_stick(stick)
    , m_ejector(ejector)
{
}

void PspCopyStep::batchStarted(const BatchJob &job, const FileListModel &)
{
    m_rule = job.options.OutputExists;
    m_thumbnails.clear();
    m_items.clear();
    m_outcomes.clear();
    m_complete = false;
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
    if (outcome.thumbnailTarget.isEmpty())
        texts << tr("Thumbnail not copied to the PSP: %1 (%2)").arg(thumbnail, outcome.error);
    else
        texts << tr("Thumbnail copied to the PSP: %1 -> %2").arg(thumbnail, outcome.thumbnailTarget);
    return texts;
}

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
    if (copied && outcome.item.row >= 0)
        copied(outcome.item.row, outcome.target);
    // A video without its thumbnail still plays, but the user learns that the picture is missing.
    if (!outcome.item.thumbnail.isEmpty() && outcome.thumbnailTarget.isEmpty()) {
        errors.addFailure(texts.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

void PspCopyStep::run(BatchView &view, ErrorLog &errors, const std::function<bool()> &stopRequested,
                      const Copied &copied)
{
    m_outcomes.clear();
    m_complete = m_items.isEmpty();
    if (m_complete)
        return;
    PspCopier copier(m_stick.mountPoint, m_rule);
    auto progress = std::make_shared<SharedProgress>();
    copier.setProgress([progress](const QString &name, qint64 done, qint64 size) {
        QMutexLocker locked(&progress->mutex);
        progress->name = name;
        progress->done = done;
        progress->size = size;
    });
    copier.setItemDone([progress](const PspCopyOutcome &outcome) {
        QMutexLocker locked(&progress->mutex);
        progress->ended << outcome;
    });
    const QList<PspCopyItem> items = m_items.values();
    std::unique_ptr<QThread> thread(QThread::create([&copier, &items] { copier.copy(items); }));
    bool allCopied = true;
    // Each copy is told of (and journalled) as soon as it ended, so that a batch killed during
    // the copy does not copy it again.
    const auto reportEnded = [&] {
        QList<PspCopyOutcome> ended;
        {
            QMutexLocker locked(&progress->mutex);
            ended.swap(progress->ended);
        }
        for (const PspCopyOutcome &outcome : std::as_const(ended))
            allCopied = report(outcome, view, errors, copied) && allCopied;
    };
    thread->start();
    view.setStatusText(tr("Copying to the PSP..."));
    while (!thread->wait(PollIntervalMs)) {
        if (stopRequested())
            copier.cancel();
        reportEnded();
        QMutexLocker locked(&progress->mutex);
        if (!progress->name.isEmpty()) {
            const int percent = progress->size > 0 ? int(progress->done * 100 / progress->size) : 100;
            view.setStatusText(tr("Copying to the PSP: %1 (%2 %)").arg(progress->name).arg(percent));
        }
    }
    reportEnded();
    m_complete = std::none_of(m_outcomes.cbegin(), m_outcomes.cend(), [](const PspCopyOutcome &outcome) {
        return outcome.kind == PspCopyOutcome::Kind::Aborted;
    });

    view.setStatusText(allCopied ? tr("Copied to the PSP.") : tr("Some files were not copied to the PSP."));
    if (!m_ejector || !allCopied)
        return;
    QString why;
    const QString note = m_ejector->eject(m_stick, &why) ? tr("The PSP was ejected; it can be unplugged.")
                                                         : tr("The PSP was not ejected: %1").arg(why);
    view.rowNote(0, m_stick.mountPoint, note);
    view.setStatusText(note);
}
