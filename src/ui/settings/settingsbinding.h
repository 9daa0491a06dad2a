#pragma once

#include "settings/settingspanels.h"

#include "app/enablerules.h"
#include "app/encodersettings.h"
#include "app/settingsmodel.h"

#include <QObject>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Binds the window's two settings records to the controls that show them: the encoder settings
// to the bottom panels, the output options to the middle panel's lists and output folder.
class SettingsBinding : public QObject
{
    Q_OBJECT

public:
    // Puts the output controls into the middle panel's grid, rows 0 to 2.
    SettingsBinding(QWidget &pnMid, QGridLayout &grid);
    // The encoder settings' panels. They are made after the middle panel's controls, which
    // keeps Tab going from top to bottom.
    void attach(SettingsPanels &panels);

    TEncoderSettings encoderSettings() const;
    void setEncoderSettings(const TEncoderSettings &settings);
    TOutputOptions outputOptions() const;
    void setOutputOptions(const TOutputOptions &options);
    // The value lists of the encoder settings (in the current language).
    void setValueLists(const ControlValueLists &lists);
    const QStringList &resolutions() const { return m_resolutions; }

    QString outDir() const;
    void setOutDir(const QString &dir);
    void applyEnableStates(const EnableStates &states);
    void retranslate();
    // Keeps the panels' guarded handlers quiet while it lives.
    UpdatingControlsScope updating() const;

    QPushButton &browseButton() const { return *btnBrowseOutDir; }
    QPushButton &exploreButton() const { return *btnExplore; }

Q_SIGNALS:
    // The user changed a control that other controls depend on.
    void changed();

private:
    void fillOutputLists();

    SettingsPanels *m_panels = nullptr;
    QStringList m_resolutions;
    QLabel *lblIfOutputExists = nullptr;
    QComboBox *cbOutputExists = nullptr;
    QLabel *lblAfterConversion = nullptr;
    QComboBox *cbAfterConversion = nullptr;
    // With "Copy to the PSP": eject it after the last copy.
    QCheckBox *chkEjectPsp = nullptr;
    QGroupBox *gbOutputDir = nullptr;
    QRadioButton *rbOutDirIsInDir = nullptr;
    QRadioButton *rbOutDir = nullptr;
    QLineEdit *edOutDir = nullptr;
    QPushButton *btnBrowseOutDir = nullptr;
    QPushButton *btnExplore = nullptr;
};
