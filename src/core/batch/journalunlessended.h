#pragma once

#include "batch/batchobserver.h"

#include <functional>

class BatchJournal;

// Passes the batch on to the journal, except its end when the program was told to end (SIGTERM,
// SIGHUP) with rows left to do: the journal then stays so that the batch can be continued, as it
// would after a crash.
class JournalUnlessEnded : public BatchObserver
{
public:
    // `ended` tells whether the program was told to end.
    JournalUnlessEnded(BatchJournal &journal, std::function<bool()> ended);

    void batchStarted(const BatchJob &job, const FileListModel &rows) override;
    void resultNaming(int index, const QString &workPath, const QString &output) override;
    void rowFinished(int index, RowResult result, const QString &output, const QString &status) override;
    void batchEnded() override;

private:
    BatchJournal &m_journal;
    std::function<bool()> m_ended;
    int m_left = 0;
};
