#pragma once

#include "engine/mediaprobe.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;

namespace Ui {
class TFormFileInfo;
}

// The probe result of the file selected in the main window. Created once, only hidden when closed;
// it keeps showing the last file until UpdateList is called again.
class TFormFileInfo : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFileInfo(QWidget *parent = nullptr);
    ~TFormFileInfo() override;

    void UpdateList(const TMediaInfo &info);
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

protected:
    void changeEvent(QEvent *event) override;

private:
    void lblFileNameClick();
    void lblDirectoryClick();
    void addRow(const QString &key, const QString &value);
    void addStreamRow(const QString &text);

    const std::unique_ptr<Ui::TFormFileInfo> ui;
    QAction *m_save = nullptr;
    QAction *m_close = nullptr;
    // What UpdateList showed last: a language switch words its rows again.
    std::optional<TMediaInfo> m_shown;
};
