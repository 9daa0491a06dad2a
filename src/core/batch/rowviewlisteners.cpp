/*
 * Translates the events of a batch's rows into calls on a BatchView, in two styles. One listener
 * drives a single set of fields for input, output, status, memo and bar; the other addresses a
 * line per running file by its number and moves the bar by the rows that ended. The single-row
 * style keeps the row's time text between calls, because the batch's times arrive in a separate
 * call after the report they belong to.
 */
#include "batch/rowviewlisteners.h"

#include "batch/batchview.h"

SingleFileListener::SingleFileListener(BatchView &view, const TAppParams &params)
    : m_view(view)
    , m_params(params)
{
}

void SingleFileListener::rowStarted(int, const QString &input)
{
    m_view.setInputFile(input);
    // Takes back the colour that the previous row's end left, so that a row in preparation looks
    // neutral.
    m_view.setStatusColor(std::nullopt);
}

void SingleFileListener::rowPreparing(int, const QString &, const QString &output, const QString &status)
{
    m_view.setProgress(0);
    m_view.setOutputFile(output);
    m_view.setProgressColor(m_params.ProgressColor);
    m_view.setMemo(QStringList(), 0);
    m_view.setStatusText(status);
}

void SingleFileListener::rowProgress(const RowProgress &progress)
{
    m_view.fileTimes(progress.fileNo, progress.input, progress.percent, progress.speed, progress.elapsed,
                     progress.left);
    m_view.setProgress(progress.percent);
    m_view.setStatusText(progress.status);
    m_view.setMemo(progress.memo, progress.memoUnchanged);
    // Kept for the batchTimes() call that follows this report.
    m_fileTimes = progress.times;
}

void SingleFileListener::rowEnded(const RowEnding &ending)
{
    const RowResult result = ending.outcome.result();
    const bool failed = result == RowResult::Failed || result == RowResult::Aborted;
    if (!ending.ran) {
        // Ended while it was prepared: its output name is only shown now, and the colour stays
        // neutral unless the row failed.
        m_view.setOutputFile(ending.output);
        m_view.setStatusText(ending.outcome.text());
        if (result == RowResult::Failed)
            m_view.setStatusColor(m_params.FailureColor);
    } else {
        // An aborted row leaves the bar where it stopped; a failed one fills it like a converted
        // one.
        if (result != RowResult::Aborted)
            m_view.setProgress(100);
        m_view.setStatusText(ending.outcome.text());
        m_view.setStatusColor(failed ? m_params.FailureColor : m_params.SuccessColor);
    }
    // Cleared now, so that the batchTimes() call after this end does not show the times of a row
    // that is over.
    m_fileTimes.clear();
    m_view.rowFinished(ending.fileNo, ending.fileCount, ending.input, ending.output, ending.outcome);
}

void SingleFileListener::batchTimes(int percent, const QString &text, double left)
{
    m_view.setTimes(m_fileTimes, percent, text, left);
}

RunningFilesListener::RunningFilesListener(BatchView &view)
    : m_view(view)
{
}

void RunningFilesListener::rowStarted(int, const QString &)
{
    // A file gets its line once its output is known.
}

void RunningFilesListener::rowPreparing(int fileNo, const QString &input, const QString &, const QString &status)
{
    m_view.fileProgress(fileNo, input, 0, status);
}

void RunningFilesListener::rowProgress(const RowProgress &progress)
{
    m_view.fileTimes(progress.fileNo, progress.input, progress.percent, progress.speed, progress.elapsed,
                     progress.left);
    m_view.fileProgress(progress.fileNo, progress.input, progress.percent,
                        progress.status + QStringLiteral("  ::::  ") + progress.times);
}

void RunningFilesListener::rowEnded(const RowEnding &ending)
{
    m_view.fileEnded(ending.fileNo);
    // Ends are counted instead of using the file number, since rows may end out of order: after 2
    // of 3 the bar stands at 2 * 100 / 3 = 66.
    ++m_ended;
    // A count of 0 would divide by zero.
    if (ending.fileCount > 0)
        m_view.setProgress(m_ended * 100 / ending.fileCount);
    m_view.rowFinished(ending.fileNo, ending.fileCount, ending.input, ending.output, ending.outcome);
}

void RunningFilesListener::batchTimes(int percent, const QString &text, double left)
{
    // Each running file shows its own times on its line.
    m_view.setTimes(QString(), percent, text, left);
}
