#pragma once

#include "app/enablerules.h"
#include "app/encodersettings.h"
#include "app/messagesink.h"
#include "app/settingsmodel.h"

#include <QMap>
#include <QWidget>

#include <memory>
#include <utility>

class QComboBox;
class QGroupBox;
class QGridLayout;
class QLabel;
class QSpinBox;

namespace Ui {
class SettingsPanels;
}

// The bottom panel: three columns of encoder settings bound to TEncoderSettings.
// The spin boxes stand for the edit-with-arrows pairs (edXxx with udXxx).
class SettingsPanels : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPanels(QWidget *parent = nullptr);
    ~SettingsPanels() override;

    // Fills the value lists (in the current language), keeping the chosen positions.
    void setValueLists(const ControlValueLists &lists);
    // Writes the record into the controls with UpdatingControls raised.
    void setSettings(const TEncoderSettings &settings);
    // Reads the controls back into a record.
    TEncoderSettings settings() const;
    void applyEnableStates(const EnableStates &states);
    void retranslate();
    // Frames the field red and gives it the focus with its text selected; the frame goes when
    // the text is edited.
    void showInvalidField(SettingField field);
    static bool isMarkedInvalid(const QWidget *field);
    // The height at which every column shows all of its controls.
    int neededHeight() const;
    // The size at which the three columns stand side by side and nothing needs to scroll.
    QSize fullSizeHint() const;
    // Narrower than that, the advanced groups stand one below the other; narrower still, the
    // advanced column stands below the other two.
    QSize minimumSizeHint() const override;

    // Keeps the user's hands off the three columns (while a batch runs).
    void setLocked(bool locked);

    // Raised while the program changes the controls in bulk; the guarded handlers then stay quiet.
    bool UpdatingControls = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

Q_SIGNALS:
    // A setting changed in a way that can alter an enable rule; the window refreshes.
    void refreshRequested();
    // The "INFO" button.
    void infoRequested();

private:
    QWidget *fieldWidget(SettingField field) const;
    void guardedRefresh();
    static void setList(QComboBox *combo, const QStringList &items);
    void setInvalidMark(QWidget *field, bool invalid);
    void updateHeight();
    void fitColumns();
    int advancedWidth(int columns) const;
    int rightWidth(int columns) const;
    int sideBySideWidth(int advancedColumns) const;
    int columnsHeight(bool stacked) const;
    void arrangeColumns(int width);
    void arrangeAdvancedGroups(int columns);

    const std::unique_ptr<Ui::SettingsPanels> ui;
    QGridLayout *m_grid = nullptr;
    bool m_stacked = false;
    int m_advancedColumns = 0;
    QMap<IntField, QSpinBox *> m_spins;
    QMap<QSpinBox *, QLabel *> m_editLabels;
    QMap<QGroupBox *, QWidget *> m_groupFields;
};

// Raises UpdatingControls for its lifetime and then puts back what was there.
class UpdatingControlsScope
{
public:
    explicit UpdatingControlsScope(SettingsPanels &panels)
        : m_panels(panels)
        , m_previous(std::exchange(panels.UpdatingControls, true))
    {
    }
    ~UpdatingControlsScope() { m_panels.UpdatingControls = m_previous; }
    UpdatingControlsScope(const UpdatingControlsScope &) = delete;
    UpdatingControlsScope &operator=(const UpdatingControlsScope &) = delete;

private:
    SettingsPanels &m_panels;
    bool m_previous;
};
