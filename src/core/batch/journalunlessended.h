#pragma once

#include "batch/batchobserver.h"

#include <functional>

class BatchJournal;

// Passes the batch on to the journal, except its end when the program was told to end (SIGTERM,
// SIGHUP) with rows or copies to the PSP left to do: the journal then stays so that the batch can
// be continued, as it would after a crash.
class JournalUnlessEnded : public BatchObserver
{
public:
    // `ended` tells whether the program was told to end; `copiesLeft`, when given, whether the
    // batch's copy to the PSP has files left to copy.
    JournalUnlessEnded(BatchJournal &journal, std::function<bool()> ended, std::function<bool()> copiesLeft = {});

    void batchStarted(const BatchJob &job, const FileListModel &rows) override;
    void resultNaming(int index, const QString &workPath, const QString &output) override;
    void thumbnailMade(int index, const QString &thumbnail) override;
    void rowFinished(int index, const RowOutcome &outcome, const QString &output) override;
    void resultCopied(int index, const QString &copy) override;
    void rowJoined(int index, const QString &input) override;
    void rowLeft(int index, bool removed) override;
    void batchEnded() override;

private:
    BatchJournal &m_journal;
    std::function<bool()> m_ended;
    std::function<bool()> m_copiesLeft;
    int m_left = 0;
};
