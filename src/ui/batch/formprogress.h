#pragma once

#include "app/appparams.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

struct BatchState;
struct BatchSummary;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class TFormProgress;
}

// The conversion window: the encoder's filtered output (or, with several files at once, a table
// of the running files), the status line, the file names, the file's and the batch's progress
// and, as rows end, the list of their outcomes. Created once and only hidden when closed; it
// keeps the last batch's state until the next batch starts.
//
// During a batch (the state's Converting) the Abort button and closing the window emit
// abortRequested(); the owner passes that on to BatchDriver::requestAbort(). Otherwise the
// button closes the window.
class TFormProgress : public QDialog
{
    Q_OBJECT

public:
    explicit TFormProgress(QWidget *parent = nullptr);
    ~TFormProgress() override;

    // Where Converting is read; nullptr (the default) counts as no batch running.
    void setBatchState(const BatchState *state) { m_state = state; }
    bool converting() const;

    // The bar's colour (0xRRGGBB).
    void SetPbColor(RgbColor color);
    RgbColor pbColor() const;

    void setInputFile(const QString &path);
    void setOutputFile(const QString &path);
    void setStatusText(const QString &text);
    // std::nullopt: the system's window-text colour.
    void setStatusColor(std::optional<RgbColor> color);
    void setProgress(int percent);
    // "Abort" during a batch, "Close" after it, as the batch driver words them.
    void setAbortCaption(const QString &caption);

    // The output memo shows `lines`; its first `unchangedLines` lines are already shown and are
    // kept, only the rest is replaced.
    void setMemo(const QStringList &lines, int unchangedLines);
    // With several files converted at once: one line per running file, by its number.
    void setFileProgress(int fileNo, const QString &input, int percent, const QString &statusText);
    // A running file's line gets its percent, speed factor and seconds left (-1: unknown).
    void setFileTimes(int fileNo, int percent, double speed, double left);
    void removeFile(int fileNo);
    // The file's times go on the file's bar, the batch's share done and times on the batch's bar.
    // Once an abort was asked for, neither shows a time left and the batch's bar stays.
    void setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes);
    QString memoText() const;

    // A new batch starts with nothing of the previous one.
    void startBatch();
    // A visited row's outcome joins the list of ended files.
    void addEndedFile(int fileNo, const QString &input, const QString &output, const QString &outcome);
    // A note about file `fileNo` (0: a note of the batch's end, such as a copy to the PSP) follows
    // the ended files.
    void addNote(int fileNo, const QString &input, const QString &note);
    // The status line sums the batch up; the batch's bar shows how long it took.
    void finishBatch(const BatchSummary &summary);
    // The folder "Open output folder" opens; empty before any row got an output name.
    QString outputFolder() const { return m_outputFolder; }

    void SetLang();

Q_SIGNALS:
    void abortRequested();

public Q_SLOTS:
    void actAbortExecute();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyStatusColor();
    void showFileBarText();
    void showSeveral(bool several);
    void showRunningCount();
    QTreeWidgetItem *runningItem(int fileNo) const;
    bool aborting() const;

    const std::unique_ptr<Ui::TFormProgress> ui;
    std::optional<RgbColor> m_statusColor;
    QAction *m_abort = nullptr;
    const BatchState *m_state = nullptr;
    int m_memoLines = 0;
    bool m_closeCaption = false;
    QString m_fileTimes;
    QString m_outputFolder;
};
