#pragma once

#include "app/appparams.h"
#include "batch/rowlistener.h"

class BatchView;

// The two ways a batch view shows its rows, chosen by the batch driver at the start of a batch:
// one row at a time in the progress window's own fields, or several at once as a list of running
// files. Both pass on what is the same in either: each file's times, each row's end, the batch's
// times.

// One row at a time: its input and output, status line, memo, progress bar and colours.
class SingleFileListener : public RowListener
{
public:
    SingleFileListener(BatchView &view, const TAppParams &params);

    void rowStarted(int fileNo, const QString &input) override;
    void rowPreparing(int fileNo, const QString &input, const QString &output, const QString &status) override;
    void rowProgress(const RowProgress &progress) override;
    void rowEnded(const RowEnding &ending) override;
    void batchTimes(int percent, const QString &text, double left) override;

private:
    BatchView &m_view;
    const TAppParams &m_params;
    // The running row's times in words, shown beside the batch's until the row ends.
    QString m_fileTimes;
};

// Several rows at once: a line per running file, and the progress bar by the rows that ended.
class RunningFilesListener : public RowListener
{
public:
    explicit RunningFilesListener(BatchView &view);

    void rowStarted(int fileNo, const QString &input) override;
    void rowPreparing(int fileNo, const QString &input, const QString &output, const QString &status) override;
    void rowProgress(const RowProgress &progress) override;
    void rowEnded(const RowEnding &ending) override;
    void batchTimes(int percent, const QString &text, double left) override;

private:
    BatchView &m_view;
    int m_ended = 0;
};
