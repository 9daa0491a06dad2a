#pragma once

#include "batch/batchfinalstep.h"
#include "batch/batchobserver.h"
#include "psp/pspcopier.h"
#include "psp/pspstick.h"

#include <QDateTime>
#include <QList>
#include <QString>

class PspEjector;

// "Copy to the PSP": follows a conversion batch, takes note of each row that ended with a result
// (and its thumbnail), and as the batch's final step copies them to the stick on a thread of its
// own while the batch's thread shows the progress and passes an abort on. Each file that did not
// make it is logged as a failure; a note names each one that did. The stick is ejected after the
// last copy when an ejector is given and every file made it.
class PspCopyStep : public BatchObserver, public BatchFinalStep
{
public:
    // `ejector`: nullptr to leave the stick mounted.
    PspCopyStep(const PspStick &stick, PspEjector *ejector);

    void batchStarted(const BatchJob &job, const FileListModel &rows) override;
    void rowFinished(int index, RowResult result, const QString &output, const QString &status) override;
    void batchEnded() override {}

    void run(BatchView &view, ErrorLog &errors, const std::function<bool()> &stopRequested) override;

    // What became of each file of the last run.
    const QList<PspCopyOutcome> &outcomes() const { return m_outcomes; }

    // The text for an outcome that a log or the command line shows.
    static QString outcomeText(const PspCopyOutcome &outcome);

private:
    PspStick m_stick;
    PspEjector *m_ejector;
    OutputExistsRule m_rule = OutputExistsRule::Rename;
    QString m_thumbExt;
    QDateTime m_started;
    QList<PspCopyItem> m_items;
    QList<PspCopyOutcome> m_outcomes;
};
