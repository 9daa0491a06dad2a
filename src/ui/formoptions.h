#pragma once

#include "app/appparams.h"
#include "platform/shortcuts.h"

#include <QDialog>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QLabel;
class QSpinBox;
class Translators;

// Shortcut check boxes (a view of two desktop entries) and the interface language.
// Created once, shown without blocking the main window, only hidden when closed.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    TFormOptions(TAppParams &params, Translators &translators, QWidget *parent = nullptr);

    // The key that opens the window closes it while it is active (the main window's F12).
    void setCloseShortcut(const QKeySequence &key);
    // Shows and raises the window, or hides it when it is visible.
    void toggle();
    // Sets both check boxes from the files on disk.
    void InitControls();
    void SetLang();
    // Tests point the shortcuts at temporary folders; by default the environment decides.
    void setShortcutPlaces(const ShortcutPlaces &places) { m_places = places; }

    QGroupBox *gbShortcuts = nullptr;
    QCheckBox *chShortcutDesktop = nullptr;
    QCheckBox *chShortcutStartMenu = nullptr;
    QGroupBox *gbLanguage = nullptr;
    QRadioButton *rbLangEnglish = nullptr;
    QRadioButton *rbLangPolish = nullptr;
    QGroupBox *gbConversion = nullptr;
    QLabel *lblSimultaneous = nullptr;
    // Files converted at the same time; 0 shows "All cores".
    QSpinBox *udSimultaneous = nullptr;
    QPushButton *btnOK = nullptr;
    QAction *actEsc = nullptr;
    QAction *actClose = nullptr;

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

    TAppParams &m_params;
    Translators &m_translators;
    std::optional<ShortcutPlaces> m_places;
};
