#include "batch/unfinishedbatchoffer.h"

#include "widgets/dialogs.h"

#include "process/endsignals.h"

std::optional<BatchRecord> UnfinishedBatchOffer::ask(const QString &journalPath)
{
    UnfinishedBatch found = findUnfinishedBatch(journalPath);
    for (;;) {
        switch (found.kind) {
        case UnfinishedBatch::Kind::None:
        case UnfinishedBatch::Kind::Running:
            return std::nullopt;
        case UnfinishedBatch::Kind::Damaged:
            m_dialogs.warning(m_parent,
                              tr("The journal of an unfinished batch is damaged (%1); it is ignored.").arg(found.problem));
            discardUnfinishedBatch(journalPath);
            return std::nullopt;
        case UnfinishedBatch::Kind::Refused:
            m_dialogs.warning(m_parent, tr("The unfinished batch cannot be continued: %1. It is ignored.").arg(found.problem));
            discardUnfinishedBatch(journalPath);
            return std::nullopt;
        case UnfinishedBatch::Kind::Found:
            break;
        }
        // Stopped after its last row, before it could say so.
        if (found.record.nothingLeft()) {
            discardUnfinishedBatch(journalPath);
            return std::nullopt;
        }
        const QString question = tr("Continue the unfinished batch? %1 of %2 done")
                                     .arg(found.record.finishedCount())
                                     .arg(found.record.checkedCount());
        const bool yes = m_dialogs.askYesNo(m_parent, question);
        // While the question waited, another run may have finished the batch, gone on with it, or
        // left a batch of its own: the answer is about the batch as it is now.
        const UnfinishedBatch now = findUnfinishedBatch(journalPath);
        const bool same = now.kind == UnfinishedBatch::Kind::Found && sameBatch(now.record, found.record);
        if (!yes) {
            // Left unanswered because the program was told to end: the batch waits for the next start.
            if (same && !EndSignals::received())
                discardUnfinishedBatch(journalPath);
            return std::nullopt;
        }
        if (same && !now.record.nothingLeft())
            return now.record;
        if (same)
            discardUnfinishedBatch(journalPath);
        if (same || now.kind == UnfinishedBatch::Kind::None) {
            m_dialogs.warning(m_parent, tr("The unfinished batch was finished by another run meanwhile."));
            return std::nullopt;
        }
        if (now.kind == UnfinishedBatch::Kind::Running) {
            m_dialogs.warning(m_parent, tr("The unfinished batch is being continued by another run."));
            return std::nullopt;
        }
        // Another batch, or a journal that became unreadable: offered as it is now.
        found = now;
    }
}
