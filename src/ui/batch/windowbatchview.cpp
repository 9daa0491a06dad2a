/*
 * Forwards the driver's batch events to the progress and errors windows and turns those that the
 * rest of the program follows into signals. The errors window has no event of its own for a new
 * error: it catches up with the attached state's log at several of these calls, such as a new
 * input file or a finished row. Until attach() there is no state, so the log is not read and the
 * errors caption is taken as it comes.
 */
#include "batch/windowbatchview.h"

#include "batch/batchstate.h"
#include "batch/formerrors.h"
#include "batch/formprogress.h"

WindowBatchView::WindowBatchView(TFormProgress &progress, TFormErrors &errors)
    : m_progress(progress)
    , m_errors(errors)
{
}

void WindowBatchView::attach(const BatchState &state)
{
    m_state = &state;
    m_progress.setBatchState(&state);
}

void WindowBatchView::syncErrors()
{
    // Does nothing before attach(), so the other methods may call this without checking for a
    // state.
    if (m_state)
        m_errors.syncLog(m_state->Errors);
}

void WindowBatchView::setLocked(bool locked)
{
    // Locking starts a batch, whose log has just been reset; unlocking ends it, possibly early.
    if (locked)
        m_errors.ResetErrorLog();
    // Comes before the signal, so that whoever reacts to lockChanged finds the errors window up to
    // date; on unlocking it also picks up what was logged after the last row.
    syncErrors();
    Q_EMIT lockChanged(locked);
}

void WindowBatchView::showProgress()
{
    // Cleared before it is shown, so that the window does not come up with the previous batch's
    // outcomes.
    m_progress.startBatch();
    m_progress.show();
    m_progress.raise();
}

void WindowBatchView::setInputFile(const QString &path)
{
    syncErrors();
    m_progress.setInputFile(path);
}

void WindowBatchView::setOutputFile(const QString &path)
{
    m_progress.setOutputFile(path);
}

void WindowBatchView::setStatusText(const QString &text)
{
    m_progress.setStatusText(text);
}

void WindowBatchView::setStatusColor(std::optional<RgbColor> color)
{
    m_progress.setStatusColor(color);
}

void WindowBatchView::setProgress(int percent)
{
    m_progress.setProgress(percent);
}

void WindowBatchView::setProgressColor(RgbColor color)
{
    m_progress.SetPbColor(color);
}

void WindowBatchView::setMemo(const QStringList &lines, int unchangedLines)
{
    m_progress.setMemo(lines, unchangedLines);
}

void WindowBatchView::setAbortCaption(const QString &caption)
{
    m_progress.setAbortCaption(caption);
}

void WindowBatchView::setErrorsCaption(const QString &caption)
{
    syncErrors();
    // The driver words the caption from the log's count; the window words it again on a language change.
    if (m_state)
        m_errors.setErrorCount(m_state->ErrorCount());
    else
        m_errors.setWindowTitle(caption);
}

void WindowBatchView::showErrors()
{
    syncErrors();
    m_errors.show();
    m_errors.raise();
}

void WindowBatchView::rowFinished(int fileNo, int, const QString &input, const QString &output,
                                  const RowOutcome &outcome)
{
    syncErrors();
    // A script's rows were only written down; the window was not shown for them.
    if (!m_state || !m_state->ScriptMode)
        m_progress.addEndedFile(fileNo, input, output, outcome.text());
}

void WindowBatchView::rowNote(int fileNo, const QString &input, const QString &note)
{
    syncErrors();
    m_progress.addNote(fileNo, input, note);
}

void WindowBatchView::fileProgress(int fileNo, const QString &input, int percent, const QString &statusText)
{
    m_progress.setFileProgress(fileNo, input, percent, statusText);
}

void WindowBatchView::fileEnded(int fileNo)
{
    // The running line goes here; the file's outcome joins the ended files through rowFinished().
    m_progress.removeFile(fileNo);
    syncErrors();
}

// The input name and the elapsed time are not passed on, as the file's line is found by its number
// and shows only the time left.
void WindowBatchView::fileTimes(int fileNo, const QString &, int percent, double speed, double, double left)
{
    m_progress.setFileTimes(fileNo, percent, speed, left);
}

void WindowBatchView::setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes, double)
{
    m_progress.setTimes(fileTimes, batchPercent, batchTimes);
    Q_EMIT batchProgress(batchPercent, batchTimes);
}

void WindowBatchView::batchFinished(const BatchSummary &summary)
{
    m_progress.finishBatch(summary);
    Q_EMIT batchEnded(summary.text());
}

