#pragma once

#include "app/appparams.h"
#include "platform/shortcuts.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class Translators;

namespace Ui {
class TFormOptions;
}

// Shortcut check boxes (a view of two desktop entries), the interface language, and the PSPs
// connected.
// Created once, shown without blocking the main window, only hidden when closed.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    TFormOptions(TAppParams &params, Translators &translators, QWidget *parent = nullptr);
    ~TFormOptions() override;

    // The key that opens the window closes it while it is active (the main window's F12).
    void setCloseShortcut(const QKeySequence &key);
    // Shows and raises the window, or hides it when it is visible.
    void toggle();
    // Sets both check boxes from the files on disk.
    void InitControls();
    void SetLang();
    // Tests point the shortcuts at temporary folders; by default the environment decides.
    void setShortcutPlaces(const ShortcutPlaces &places) { m_places = places; }

Q_SIGNALS:
    // After the language was switched and the translators replaced.
    void languageChanged(Language language);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void chShortcutClick(QCheckBox *box, const QString &place);
    void rbLangEnglishClick();
    ShortcutPlaces places() const;
    void checkCurrentLanguage();
    // The PSPs connected now, with their free space.
    void showPspSticks();

    TAppParams &m_params;
    Translators &m_translators;
    const std::unique_ptr<Ui::TFormOptions> ui;
    QAction *m_close = nullptr;
    std::optional<ShortcutPlaces> m_places;
};
