#pragma once

#include "app/appparams.h"
#include "batch/batchsummary.h"
#include "batch/rowoutcome.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the batch driver shows while it works. The main program implements it with the progress
// window, the errors window and the main window's lock; the command-line program prints; tests
// record. All calls come from the thread that runs the batch.
class BatchView
{
public:
    virtual ~BatchView() = default;

    // DisableAll (true) before a batch, EnableAll (false) in its clean-up, which also runs when
    // the batch ends early or by an exception.
    virtual void setLocked(bool locked) = 0;

    // The progress window appears (not in script mode).
    virtual void showProgress() = 0;
    virtual void setInputFile(const QString &path) = 0;
    virtual void setOutputFile(const QString &path) = 0;
    virtual void setStatusText(const QString &text) = 0;
    // std::nullopt: the system's window-text colour.
    virtual void setStatusColor(std::optional<RgbColor> color) = 0;
    virtual void setProgress(int percent) = 0;
    virtual void setProgressColor(RgbColor color) = 0;
    // The output memo: `lines` in full; the first `unchangedLines` of them are the same as in the
    // previous call, so a window only has to replace the rest.
    virtual void setMemo(const QStringList &lines, int unchangedLines) = 0;
    // "Abort" during a batch, "Close" after it.
    virtual void setAbortCaption(const QString &caption) = 0;

    virtual void setErrorsCaption(const QString &caption) = 0;
    virtual void showErrors() = 0;

    // A visited row got its outcome (also a skip). `fileNo` of `fileCount` as in the state.
    virtual void rowFinished(int fileNo, int fileCount, const QString &input, const QString &output,
                             const RowOutcome &outcome)
    {
        Q_UNUSED(fileNo) Q_UNUSED(fileCount) Q_UNUSED(input) Q_UNUSED(output) Q_UNUSED(outcome)
    }

    // Something the user should know about a visited row beyond its outcome (a thumbnail kept
    // or renamed); it is in the error log as well.
    virtual void rowNote(int fileNo, const QString &input, const QString &note)
    {
        Q_UNUSED(fileNo) Q_UNUSED(input) Q_UNUSED(note)
    }

    // Only when several rows are converted at once, in place of the calls above that show one
    // file: the file `fileNo` (of the row ordinals) is at `percent`, its encoder's status line
    // `statusText`; fileEnded() when its row got its outcome.
    virtual void fileProgress(int fileNo, const QString &input, int percent, const QString &statusText)
    {
        Q_UNUSED(fileNo) Q_UNUSED(input) Q_UNUSED(percent) Q_UNUSED(statusText)
    }
    virtual void fileEnded(int fileNo) { Q_UNUSED(fileNo) }

    // Every running file, one at a time or several at once, as its encoder reports: its
    // `percent`, the encoder's `speed` factor (-1 unknown), `elapsed` and `left` seconds (-1
    // unknown), until rowFinished() for it.
    virtual void fileTimes(int fileNo, const QString &input, int percent, double speed, double elapsed, double left)
    {
        Q_UNUSED(fileNo) Q_UNUSED(input) Q_UNUSED(percent) Q_UNUSED(speed) Q_UNUSED(elapsed) Q_UNUSED(left)
    }

    // How long the current file (one at a time; empty otherwise) and the batch still need:
    // `batchPercent` of the checked rows' media time is done, `batchLeft` seconds are left of the
    // batch (-1 while not known).
    virtual void setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes, double batchLeft)
    {
        Q_UNUSED(fileTimes) Q_UNUSED(batchPercent) Q_UNUSED(batchTimes) Q_UNUSED(batchLeft)
    }

    // A conversion batch (not a script) went through its rows; `summary` counts their outcomes.
    virtual void batchFinished(const BatchSummary &summary) { Q_UNUSED(summary) }
};
