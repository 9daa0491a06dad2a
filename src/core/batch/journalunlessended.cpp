/*
 * Keeps a count of the rows still to do while forwarding each event to the journal; batchEnded()
 * uses that count to decide whether the end is forwarded too.
 */
#include "batch/journalunlessended.h"

#include "batch/batchjournal.h"
#include "model/filelistmodel.h"

JournalUnlessEnded::JournalUnlessEnded(BatchJournal &journal, std::function<bool()> ended,
                                       std::function<bool()> copiesLeft)
    : m_journal(journal)
    , m_ended(std::move(ended))
    , m_copiesLeft(std::move(copiesLeft))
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

void JournalUnlessEnded::thumbnailMade(int index, const QString &thumbnail)
{
    m_journal.thumbnailMade(index, thumbnail);
}

void JournalUnlessEnded::rowFinished(int index, const RowOutcome &outcome, const QString &output)
{
    // An aborted row still has to be done, so it stays counted: of 3 rows, 2 converted and 1
    // aborted leave m_left at 1.
    if (outcome.result() != RowResult::Aborted)
        --m_left;
    m_journal.rowFinished(index, outcome, output);
}

void JournalUnlessEnded::resultCopied(int index, const QString &copy)
{
    m_journal.resultCopied(index, copy);
}

void JournalUnlessEnded::rowJoined(int index, const QString &input)
{
    ++m_left;
    m_journal.rowJoined(index, input);
}

void JournalUnlessEnded::rowLeft(int index, bool removed)
{
    --m_left;
    m_journal.rowLeft(index, removed);
}

void JournalUnlessEnded::batchEnded()
{
    // With m_ended() true, no row may be left, and only then are the copies asked about. The test
    // of m_copiesLeft is needed because calling an empty std::function throws.
    if (!m_ended() || (m_left <= 0 && !(m_copiesLeft && m_copiesLeft())))
        m_journal.batchEnded();
}
