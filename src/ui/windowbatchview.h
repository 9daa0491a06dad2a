#pragma once

#include "engine/batchview.h"

#include <functional>

struct BatchState;
class QSystemTrayIcon;
class TFormErrors;
class TFormProgress;

// What a batch shows in the desktop program: the progress window, the errors window, and the
// main window's lock through `setLocked`.
//
// The driver takes the view in its constructor, so the view gets the driver's state afterwards
// with attach(); the progress window then reads Converting from it and the errors window follows
// its ErrorLog. The owner still connects TFormProgress::abortRequested to
// BatchDriver::requestAbort.
class WindowBatchView : public BatchView
{
public:
    // `finished` gets the summary of every conversion batch that went through its rows.
    WindowBatchView(TFormProgress &progress, TFormErrors &errors, std::function<void(bool)> setLocked,
                    std::function<void(const QString &)> finished = {});

    void attach(const BatchState &state);
    // The tray icon's tooltip follows the batch: its share done and times while it runs, its
    // summary once it ended. nullptr: no tray.
    void setTray(QSystemTrayIcon *tray) { m_tray = tray; }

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
                     const QString &outcome) override;
    void fileProgress(int fileNo, const QString &input, int percent, const QString &statusText) override;
    void fileEnded(int fileNo) override;
    void setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes, double batchLeft) override;
    void batchFinished(const BatchSummary &summary) override;
    void pumpEvents() override;

private:
    void syncErrors();

    TFormProgress &m_progress;
    TFormErrors &m_errors;
    std::function<void(bool)> m_setLocked;
    std::function<void(const QString &)> m_finished;
    const BatchState *m_state = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};
