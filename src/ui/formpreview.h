#pragma once

#include "ffmpeg/samplepreview.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPreview;
}

class Dialogs;

// Shows what the settings make of one file: a stretch of it converted, a frame of the source
// beside the same frame of the result, and the result's figures. The window runs one preview;
// it deletes itself when closed, which ends a running conversion and removes the temporary files.
class TFormPreview : public QDialog
{
    Q_OBJECT

public:
    TFormPreview(Dialogs &dialogs, QWidget *parent = nullptr);
    ~TFormPreview() override;

    // Starts the preview of `input` and shows the window.
    void start(const QString &input, const SampleJob &job, const QString &ffmpegPath);
    const SamplePreview &preview() const { return *m_preview; }

    void SetLang();

public Q_SLOTS:
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showState();
    void showResult();
    void openInPlayer();

    const std::unique_ptr<Ui::TFormPreview> ui;
    Dialogs &m_dialogs;
    SamplePreview *m_preview;
    QString m_input;
};
