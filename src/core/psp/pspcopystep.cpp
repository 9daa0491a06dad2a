#include "psp/pspcopystep.h"

#include "batch/batchdriver.h"
#include "batch/batchview.h"
#include "batch/errorlog.h"
#include "ffmpeg/argumentbuilder.h"
#include "psp/pspejector.h"
#include "psp/silentsink.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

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
};

} // namespace

PspCopyStep::PspCopyStep(const PspStick &stick, PspEjector *ejector)
    : m_stick(stick)
    , m_ejector(ejector)
{
}

void PspCopyStep::batchStarted(const BatchJob &job, const FileListModel &)
{
    SilentSink silent;
    m_rule = job.options.OutputExists;
    m_thumbExt = ArgumentBuilder(job.settings, job.resolutionList, silent, job.decimalSeparator).GetThumbExt(true);
    m_started = QDateTime::currentDateTimeUtc();
    m_items.clear();
    m_outcomes.clear();
}

void PspCopyStep::rowFinished(int, RowResult result, const QString &output, const QString &)
{
    if (result != RowResult::Converted)
        return;
    PspCopyItem item{output, QString()};
    // A picture of that name from before the batch is not this video's: the batch kept it and gave
    // its own thumbnail another name (or none). FAT keeps times to two seconds.
    const QFileInfo thumbnail(ChangeFileExt(output, m_thumbExt));
    if (!m_thumbExt.isEmpty() && IsRegularFile(thumbnail.filePath())
        && thumbnail.lastModified().toUTC() >= m_started.addSecs(-2))
        item.thumbnail = thumbnail.filePath();
    m_items << item;
}

QString PspCopyStep::outcomeText(const PspCopyOutcome &outcome)
{
    const QString video = outcome.item.video;
    switch (outcome.kind) {
    case PspCopyOutcome::Kind::Copied:
        return tr("Copied to the PSP: %1 -> %2").arg(video, outcome.target);
    case PspCopyOutcome::Kind::Renamed:
        return tr("Copied to the PSP under a new name: %1 -> %2").arg(video, outcome.target);
    case PspCopyOutcome::Kind::Overwritten:
        return tr("Copied to the PSP over the file there: %1 -> %2").arg(video, outcome.target);
    case PspCopyOutcome::Kind::Skipped:
        return tr("Not copied to the PSP, the name is taken there: %1").arg(video);
    case PspCopyOutcome::Kind::Aborted:
        return tr("Not copied to the PSP, the copy was stopped: %1").arg(video);
    case PspCopyOutcome::Kind::Failed:
        break;
    }
    return tr("Not copied to the PSP: %1 (%2)").arg(video, outcome.error);
}

void PspCopyStep::run(BatchView &view, ErrorLog &errors, const std::function<bool()> &stopRequested)
{
    m_outcomes.clear();
    if (m_items.isEmpty())
        return;
    PspCopier copier(m_stick.mountPoint, m_rule);
    auto progress = std::make_shared<SharedProgress>();
    copier.setProgress([progress](const QString &name, qint64 done, qint64 size) {
        QMutexLocker locked(&progress->mutex);
        progress->name = name;
        progress->done = done;
        progress->size = size;
    });
    const QList<PspCopyItem> items = m_items;
    QList<PspCopyOutcome> outcomes;
    std::unique_ptr<QThread> thread(QThread::create([&copier, &items, &outcomes] { outcomes = copier.copy(items); }));
    thread->start();
    view.setStatusText(tr("Copying to the PSP..."));
    while (!thread->wait(PollIntervalMs)) {
        if (stopRequested())
            copier.cancel();
        QMutexLocker locked(&progress->mutex);
        if (!progress->name.isEmpty()) {
            const int percent = progress->size > 0 ? int(progress->done * 100 / progress->size) : 100;
            view.setStatusText(tr("Copying to the PSP: %1 (%2 %)").arg(progress->name).arg(percent));
        }
    }
    m_outcomes = outcomes;

    bool allCopied = true;
    for (const PspCopyOutcome &outcome : std::as_const(m_outcomes)) {
        const QString text = outcomeText(outcome);
        view.rowNote(0, outcome.item.video, text);
        switch (outcome.kind) {
        case PspCopyOutcome::Kind::Failed:
        case PspCopyOutcome::Kind::Aborted:
            allCopied = false;
            errors.addFailure(text);
            break;
        case PspCopyOutcome::Kind::Copied:
        case PspCopyOutcome::Kind::Renamed:
        case PspCopyOutcome::Kind::Overwritten:
            // A thumbnail that could not follow its video.
            if (!outcome.error.isEmpty())
                errors.AddToErrorLog(text + QLatin1Char('\n') + outcome.error, 0);
            break;
        case PspCopyOutcome::Kind::Skipped:
            errors.AddToErrorLog(text, 0);
            break;
        }
    }
    view.setStatusText(allCopied ? tr("Copied to the PSP.") : tr("Some files were not copied to the PSP."));
    if (!m_ejector || !allCopied)
        return;
    QString why;
    const QString note = m_ejector->eject(m_stick, &why) ? tr("The PSP was ejected; it can be unplugged.")
                                                         : tr("The PSP was not ejected: %1").arg(why);
    view.rowNote(0, m_stick.mountPoint, note);
    view.setStatusText(note);
}
