/*
 * Looks for a batch left unfinished in the journal and asks whether to continue it. The caller
 * gets the record only on a yes; a damaged journal is reported and discarded, and a running batch
 * is left untouched.
 */
#include "unfinishedbatchoffer.h"

#include "dialogs.h"

#include "process/endsignals.h"

std::optional<BatchRecord> UnfinishedBatchOffer::ask(const QString &journalPath)
{
    const UnfinishedBatch found = findUnfinishedBatch(journalPath);
    switch (found.kind) {
    case UnfinishedBatch::Kind::None:
    case UnfinishedBatch::Kind::Running:
        return std::nullopt;
    case UnfinishedBatch::Kind::Damaged:
        m_dialogs.warning(m_parent, tr("The journal of an unfinished batch is damaged (%1); it is ignored.").arg(found.problem));
        discardUnfinishedBatch(journalPath);
        return std::nullopt;
    case UnfinishedBatch::Kind::Found:
        break;
    }
    const QString question = tr("Continue the unfinished batch? %1 of %2 done")
                                 .arg(found.record.finishedCount())
                                 .arg(found.record.checkedCount());
    // On a yes the journal is not discarded here; the record is handed over with it still in
    // place.
    if (m_dialogs.askYesNo(m_parent, question))
        return found.record;
    // Left unanswered because the program was told to end: the batch waits for the next start.
    if (!EndSignals::received())
        discardUnfinishedBatch(journalPath);
    return std::nullopt;
}
