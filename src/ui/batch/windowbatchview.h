#pragma once

#include "batch/batchview.h"

#include <QObject>

struct BatchState;
class TFormErrors;
class TFormProgress;

// What a batch shows in the desktop program: the progress window and the errors window. What the
// rest of the program follows (the main window's lock, the tray, the notice of the end) it
// announces with signals.
//
// The driver takes the view in its constructor, so the view gets the driver's state afterwards
// with attach(); the progress window then reads Converting from it and the errors window follows
// its ErrorLog. The owner still connects TFormProgress::abortRequested to
// BatchDriver::requestAbort.
class WindowBatchView : public QObject, public BatchView
{
    Q_OBJECT

public:
    WindowBatchView(TFormProgress &progress, TFormErrors &errors);

    void attach(const BatchState &state);

    void setLocked(bool locked) override;
    void showProgress() override;
    void setInputFile(const QString &path) override;
    void setOutputFile(const QString &path) override;
    void setStatusText(const QString &text) override;
    void setStatusColor(std::optional<RgbColor> color) override;
    void setProgress(int percent) override;
    void setProgressColor(RgbColor color) override;
    void setMemo(const QStringList &lines, int unchangedLines) override;
    void setAbortCaption(const QString &caption) override;
    void setErrorsCaption(const QString &caption) override;
    void showErrors() override;
    void rowFinished(int fileNo, int fileCount, const QString &input, const QString &output,
                     const RowOutcome &outcome) override;
    void rowNote(int fileNo, const QString &input, const QString &note) override;
    void fileProgress(int fileNo, const QString &input, int percent, const QString &statusText) override;
    void fileEnded(int fileNo) override;
    void fileTimes(int fileNo, const QString &input, int percent, double speed, double elapsed, double left) override;
    void setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes, double batchLeft) override;
    void batchFinished(const BatchSummary &summary) override;

Q_SIGNALS:
    // A batch starts (true) or has ended (false), also when it ended early.
    void lockChanged(bool locked);
    // The batch has `percent` of its media time done; `times` words its elapsed and remaining time.
    void batchProgress(int percent, const QString &times);
    // A conversion batch went through its rows; `summary` counts their outcomes.
    void batchEnded(const QString &summary);

private:
    void syncErrors();

    TFormProgress &m_progress;
    TFormErrors &m_errors;
    const BatchState *m_state = nullptr;
};
