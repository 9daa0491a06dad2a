#pragma once

#include "app/enablerules.h"
#include "app/encodersettings.h"
#include "app/settingsmodel.h"
#include "engine/messagesink.h"

#include <QMap>
#include <QWidget>

#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;

// The bottom panel: three columns of encoder settings bound to TEncoderSettings.
// The spin boxes stand for the edit-with-arrows pairs (edXxx with udXxx).
class SettingsPanels : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPanels(QWidget *parent = nullptr);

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
    QWidget *fieldWidget(SettingField field) const;
    static bool isMarkedInvalid(const QWidget *field);
    // The height at which every column shows all of its controls.
    int neededHeight() const;
    // The size at which nothing needs to scroll.
    QSize fullSizeHint() const;

    // Raised while the program changes the controls in bulk; the guarded handlers then stay quiet.
    bool UpdatingControls = false;

    QWidget *pnLeft = nullptr;
    QWidget *pnAudio = nullptr;
    QWidget *pnRight = nullptr;
    QScrollArea *scrollRight = nullptr;

    QLabel *lblOutputFormat = nullptr;
    QGroupBox *gbOutputFormat = nullptr;
    QComboBox *cbOutFormat = nullptr;
    QGroupBox *gbAviVideoOptions = nullptr;
    QLabel *lblAviVideoBitrate = nullptr;
    QComboBox *cbAviVideoBitrate = nullptr;
    QLabel *lblAviVideoKbps = nullptr;
    QLabel *lblAviVideoFPS = nullptr;
    QComboBox *cbAviVideoFPS = nullptr;

    QLabel *lblAudioSettings = nullptr;
    QGroupBox *gbAudioOptions = nullptr;
    QLabel *lblAudioBitrate = nullptr;
    QComboBox *cbAudioBitrate = nullptr;
    QLabel *lblAudioKbps = nullptr;
    QLabel *lblAudioSampling = nullptr;
    QComboBox *cbAudioSampling = nullptr;
    QLabel *lblAudioHz = nullptr;
    QLabel *lblAudioVolumeInfo = nullptr;
    QSlider *tbAudioVolume = nullptr;
    QLabel *lblAudioVolume = nullptr;
    QCheckBox *chAudioDontCopy = nullptr;
    QLabel *lblAudioTrack = nullptr;
    QComboBox *cbAudioTrack = nullptr;

    QLabel *lblAdvancedSettings = nullptr;
    QGroupBox *gbResolution = nullptr;
    QComboBox *cbResolution = nullptr;
    QSpinBox *edResWidth = nullptr;
    QSpinBox *edResHeight = nullptr;
    QLabel *lblResX = nullptr;
    QCheckBox *chFitPSPScreen = nullptr;
    QGroupBox *gbCropping = nullptr;
    QSpinBox *edCropTop = nullptr;
    QSpinBox *edCropBottom = nullptr;
    QSpinBox *edCropLeft = nullptr;
    QSpinBox *edCropRight = nullptr;
    QGroupBox *gbSizeLimit = nullptr;
    QCheckBox *chSizeLimit = nullptr;
    QLineEdit *edSizeLimit = nullptr;
    QComboBox *cbSizeLimitUnit = nullptr;
    QGroupBox *gbThumbs = nullptr;
    QCheckBox *chThumb = nullptr;
    QLabel *lblThumbFormat = nullptr;
    QComboBox *cbThumbFormat = nullptr;
    QSpinBox *edThumbFramePos = nullptr;
    QLabel *lblThumbFrameSec = nullptr;
    QSpinBox *edThumbWidth = nullptr;
    QSpinBox *edThumbHeight = nullptr;
    QLabel *lblThumbX = nullptr;
    QCheckBox *chThumbOriginalSize = nullptr;
    QGroupBox *gbTimeLimits = nullptr;
    QCheckBox *chTimeLimitDuration = nullptr;
    QSpinBox *edTimeLimitDH = nullptr;
    QSpinBox *edTimeLimitDM = nullptr;
    QSpinBox *edTimeLimitDS = nullptr;
    QCheckBox *chTimeLimitStart = nullptr;
    QSpinBox *edTimeLimitSH = nullptr;
    QSpinBox *edTimeLimitSM = nullptr;
    QSpinBox *edTimeLimitSS = nullptr;
    QGroupBox *gbParams = nullptr;
    QPlainTextEdit *meParams = nullptr;
    QToolButton *SpeedButton2 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

Q_SIGNALS:
    // A setting changed in a way that can alter an enable rule; the window refreshes.
    void refreshRequested();
    // The "INFO" button.
    void infoRequested();

private:
    QSpinBox *makeSpin(IntField field, const char *name);
    QLabel *editLabel(QSpinBox *spin);
    void guardedRefresh();
    static void setList(QComboBox *combo, const QStringList &items);
    void setInvalidMark(QWidget *field, bool invalid);
    void updateHeight();

    QMap<IntField, QSpinBox *> m_spins;
    QMap<QSpinBox *, QLabel *> m_editLabels;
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
