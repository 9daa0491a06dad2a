#pragma once

#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/mediaprobetask.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QPushButton;

namespace Ui {
class TFormFileInfo;
}

// The probe result of the file selected in the main window. Created once, only hidden when closed;
// it keeps showing the last file until UpdateList or showFile is called again.
class TFormFileInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFileInfo(QWidget *parent = nullptr);
    ~TFormFileInfo() override;

    void UpdateList(const TMediaInfo &info);
    // Shows the file's name, folder and size at once and probes it in the background; the rest
    // follows when the probe ends. Hiding the window stops the probe.
    void showFile(const QString &path, const QString &ffmpegPath);
    bool isProbing() const { return m_probe->isRunning(); }
    void ClearAll();
    void SetLang();

    // The name the save dialog proposes: the video's path followed by "_info.txt".
    QString proposedSaveName() const;
    // Writes the shown information to path (CR LF lines, replacing the file); false on failure.
    bool saveTo(const QString &path) const;
    // The path of the shown file and its folder, as the links open them.
    QString shownFilePath() const;

public Q_SLOTS:
    void actSaveExecute();

Q_SIGNALS:
    // The probe broke off with an error; the message is the system's.
    void probeFailed(const QString &message);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void lblFileNameClick();
    void lblDirectoryClick();
    void addRow(const QString &key, const QString &value);
    void addStreamRow(const QString &text);
    // The streams of the shown file: one readable line each, or with Details the library's own lines.
    void fillStreamRows();

    const std::unique_ptr<Ui::TFormFileInfo> ui;
    QAction *m_save = nullptr;
    QAction *m_close = nullptr;
    QPushButton *m_details = nullptr;
    MediaProbeTask *m_probe = nullptr;
    // What UpdateList showed last: a language switch words its rows again.
    std::optional<TMediaInfo> m_shown;
};
