#pragma once

#include "persistence/profiles.h"

#include <QList>
#include <QObject>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class SettingsBinding;
class Dialogs;
struct TAppParams;

// Encoder settings profiles: the profile list of the middle panel, loading, saving and the
// defaults.
class ProfileController : public QObject
{
    Q_OBJECT

public:
    // Puts the profile row into the middle panel's grid at row.
    ProfileController(TAppParams &params, SettingsBinding &settings, Dialogs &dialogs, QWidget &pnMid,
                      QGridLayout &grid, int row);

    // Fills the list: the last session, the defaults, then the profiles folder's files.
    void GetProfiles();
    bool saveProfileTo(const QString &path);
    void retranslate();

    QPushButton &loadButton() const { return *btnLoadProfile; }
    QPushButton &saveButton() const { return *btnSaveProfile; }

    void actLoadProfileExecute();
    void actSaveProfileExecute();
    void actLoadSelectedProfileExecute();
    void actSetDefaultExecute();

Q_SIGNALS:
    // The encoder settings were replaced.
    void changed();

private:
    TAppParams &m_params;
    SettingsBinding &m_settings;
    Dialogs &m_dialogs;
    QWidget &m_pnMid;
    QList<TProfileRec> m_profiles;
    QLabel *lblProfile = nullptr;
    QComboBox *cbProfile = nullptr;
    QPushButton *btnLoadProfile = nullptr;
    QPushButton *btnSaveProfile = nullptr;
};
