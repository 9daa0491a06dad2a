#pragma once

#include "app/appparams.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormAbout;
}

// Name, version, links and the FFmpeg the program finds. Created once, only hidden when closed.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(const TAppParams &params, QWidget *parent = nullptr);
    ~TFormAbout() override;

    // The key that opens the window closes it while it is active (the main window's Ctrl+Shift+F1).
    void setCloseShortcut(const QKeySequence &key);
    // Shows and raises the window, or hides it when it is visible.
    void toggle();
    void SetLang();

    // The version and build lines of `ffmpegPath -version`; empty texts when it cannot be run.
    struct EncoderVersion
    {
        QString version; // "FFmpeg 5.1.6-0+deb12u1"
        QString build;   // "built with gcc 12 (Debian 12.2.0-14)"
    };
    static EncoderVersion QueryEncoderVersion(const QString &ffmpegPath);
    // Whether the encoder lines were filled in (they are at the first showing).
    bool encoderQueried() const { return m_encoderQueried; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void GO(const QString &address);
    void showEncoder();

    const std::unique_ptr<Ui::TFormAbout> ui;
    QAction *m_close = nullptr;
    const TAppParams &m_params;
    bool m_encoderQueried = false;
    bool m_encoderMissing = false;
};
