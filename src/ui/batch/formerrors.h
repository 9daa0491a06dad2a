#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class ErrorLog;
class QAction;

namespace Ui {
class TFormErrors;
}

// The log of failed encoder runs. The memo shows the entries of the batch's ErrorLog and can be
// edited; "Clear log" and "Save log..." work on what the memo holds. Created once and only
// hidden when closed.
class TFormErrors : public QDialog
{
    Q_OBJECT

public:
    // Asks where to save; `dir` is the starting folder, `proposed` the file name offered. Empty
    // when the user cancels.
    using SavePrompt = std::function<QString(QWidget *parent, const QString &dir, const QString &proposed)>;
    using ErrorReport = std::function<void(QWidget *parent, const QString &text)>;

    explicit TFormErrors(QWidget *parent = nullptr);
    ~TFormErrors() override;

    // Tests answer the save dialog and catch the error report here; both default to Qt's.
    void setSavePrompt(SavePrompt prompt) { m_prompt = std::move(prompt); }
    void setErrorReport(ErrorReport report) { m_report = std::move(report); }
    // Starting folder of the save dialog; the data folder when not set.
    void setSaveDir(const QString &dir) { m_saveDir = dir; }

    // A new batch: the memo is emptied.
    void ResetErrorLog();
    // Appends to the memo the entries `log` got since the last call. A log that was reset
    // (fewer lines or a lower count than before) is shown afresh.
    void syncLog(const ErrorLog &log);

    // The caption: "Errors", or "Errors (N)" for N above 0; kept across language changes.
    void setErrorCount(int count);

    QStringList lines() const;
    // Writes the memo's lines to `path`, each ended by CR LF, replacing the file. On failure
    // returns false with the reason in `error`.
    bool saveTo(const QString &path, QString *error = nullptr) const;

    static QString proposedFileName() { return QStringLiteral("Tarnell_Errors.log"); }

    void SetLang();

public Q_SLOTS:
    void actClearLogExecute();
    void actSaveLogExecute();

protected:
    void changeEvent(QEvent *event) override;

private:
    QAction *addCommand(const char *name);

    const std::unique_ptr<Ui::TFormErrors> ui;
    QAction *m_clearLog = nullptr;
    QAction *m_saveLog = nullptr;
    QAction *m_close = nullptr;
    SavePrompt m_prompt;
    ErrorReport m_report;
    QString m_saveDir;
    int m_errorCount = 0;
    qsizetype m_syncedLines = 0;
    int m_syncedCount = 0;
};
