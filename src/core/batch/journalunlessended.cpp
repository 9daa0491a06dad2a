#include "batch/journalunlessended.h"

#include "batch/batchjournal.h"
#include "model/filelistmodel.h"

JournalUnlessEnded::JournalUnlessEnded(BatchJournal &journal, std::function<bool()> ended)
    : m_journal(journal)
    , m_ended(std::move(ended))
{
}

void JournalUnlessEnded::batchStarted(const BatchJob &job, const FileListModel &rows)
{
    m_left = rows.GetCheckedCount();
    m_journal.batchStarted(job, rows);
}

void JournalUnlessEnded::resultNaming(int index, const QString &workPath, const QString &output)
{
    m_journal.resultNaming(index, workPath, output);
}

void JournalUnlessEnded::rowFinished(int index, RowResult result, const QString &output, const QString &status)
{
    if (result != RowResult::Aborted)
        --m_left;
    m_journal.rowFinished(index, result, output, status);
}

void JournalUnlessEnded::batchEnded()
{
    if (!m_ended() || m_left <= 0)
        m_journal.batchEnded();
}
