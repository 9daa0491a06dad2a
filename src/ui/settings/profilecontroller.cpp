/*
 * Keeps a combo box of encoder settings profiles in step with the profiles folder and moves
 * settings between profile files and the panels. Entries 0 and 1 are fixed (last session and
 * defaults) and the rest mirror m_profiles, shifted by two. Loading copies the current settings
 * out of SettingsBinding, changes the copy, writes it back and emits changed(). GetProfiles() and
 * retranslate() take an updating scope from the binding, so its panels must be attached before
 * either is called.
 */
#include "settings/profilecontroller.h"

#include "widgets/dialogs.h"
#include "settings/settingsbinding.h"

#include "app/appparams.h"
#include "app/settingsmodel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Builds the row without captions or entries: retranslate() sets the label's text and
// GetProfiles() fills the list. The button clicks are not connected here; loadButton() and
// saveButton() hand the buttons out.
ProfileController::ProfileController(TAppParams &params, SettingsBinding &settings, Dialogs &dialogs,
                                     QWidget &pnMid, QGridLayout &grid, int row)
    : QObject(&pnMid)
    , m_params(params)
    , m_settings(settings)
    , m_dialogs(dialogs)
    , m_pnMid(pnMid)
{
    auto *profileRow = new QHBoxLayout();
    lblProfile = new QLabel(&pnMid);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    cbProfile = new QComboBox(&pnMid);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    cbProfile->setMinimumContentsLength(24);
    lblProfile->setBuddy(cbProfile);
    btnLoadProfile = new QPushButton(&pnMid);
    btnLoadProfile->setObjectName(QStringLiteral("btnLoadProfile"));
    btnSaveProfile = new QPushButton(&pnMid);
    btnSaveProfile->setObjectName(QStringLiteral("btnSaveProfile"));
    profileRow->addWidget(lblProfile);
    profileRow->addWidget(cbProfile, 1);
    profileRow->addWidget(btnLoadProfile);
    profileRow->addWidget(btnSaveProfile);
    grid.addLayout(profileRow, row, 0, 1, 3);
}

void ProfileController::GetProfiles()
{
    const UpdatingControlsScope updating = m_settings.updating();
    cbProfile->clear();
    cbProfile->addItem(QCoreApplication::translate("TFormMain", "The last session settings"));
    cbProfile->addItem(QCoreApplication::translate("TFormMain", "Default encoder settings"));
    // The list is read again from the folder, and its order decides the entries' positions, so
    // m_profiles and the combo box must be refilled together.
    m_profiles = ::GetProfiles(m_params.ProfilesDir, m_params.LastSessionFile);
    for (const TProfileRec &rec : std::as_const(m_profiles))
        cbProfile->addItem(rec.DisplayName);
    cbProfile->setCurrentIndex(0);
}

void ProfileController::retranslate()
{
    lblProfile->setText(QCoreApplication::translate("TFormMain", "P&rofile :"));
    const UpdatingControlsScope updating = m_settings.updating();
    // The two fixed entries exist once GetProfiles() has run; before that there is nothing to
    // reword. The profiles' own names are not translated.
    if (cbProfile->count() >= 2) {
        cbProfile->setItemText(0, QCoreApplication::translate("TFormMain", "The last session settings"));
        cbProfile->setItemText(1, QCoreApplication::translate("TFormMain", "Encoder default settings"));
    }
}

// Returns false after showing the error if the file could not be written. A file saved into the
// profiles folder also becomes the selected entry; one saved elsewhere leaves the list alone.
bool ProfileController::saveProfileTo(const QString &path)
{
    QString error;
    if (!SaveProfile(m_settings.encoderSettings(), path, &error)) {
        m_dialogs.error(m_pnMid.window(), error);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Both paths are cleaned and compared without regard to case, so "C:/Profiles/" and
    // "c:/profiles" count as the same folder.
    if (QDir::cleanPath(folder).toUpper() == QDir::cleanPath(m_params.ProfilesDir).toUpper()) {
        GetProfiles();
        const QString name = QFileInfo(path).fileName();
        // Entry 0 stays selected if the new file is not among the profiles just read.
        int select = 0;
        for (int i = 0; i < m_profiles.size(); ++i) {
            if (m_profiles.at(i).FileName.compare(name, Qt::CaseInsensitive) == 0) {
                // Skips the two fixed entries: the profile at index 2 is entry 4.
                select = i + 2;
                break;
            }
        }
        cbProfile->setCurrentIndex(select);
    }
    return true;
}

void ProfileController::actSaveProfileExecute()
{
    const QString file = m_dialogs.saveFile(
        m_pnMid.window(), m_params.ProfilesDir,
        {QCoreApplication::translate("TFormMain", "Ini files (*.INI)|*.ini"), QStringLiteral("ini")});
    if (!file.isEmpty())
        saveProfileTo(file);
}

void ProfileController::actLoadProfileExecute()
{
    const QString file = m_dialogs.openFile(
        m_pnMid.window(), m_params.ProfilesDir,
        {QCoreApplication::translate("TFormMain", "Ini files (*.INI)|*.ini"), QStringLiteral("ini")});
    if (file.isEmpty())
        return;
    TEncoderSettings s = m_settings.encoderSettings();
    LoadProfile(file, s, int(m_settings.resolutions().size()));
    m_settings.setEncoderSettings(s);
    Q_EMIT changed();
}

void ProfileController::actLoadSelectedProfileExecute()
{
    const int entry = cbProfile->currentIndex();
    QString path;
    if (entry == 0) {
        path = m_params.LastSessionFile;
    } else if (entry == 1) {
        // This writes the defaults and emits changed() itself, so returning here avoids a second
        // signal.
        actSetDefaultExecute();
        return;
    } else if (entry >= 2) {
        if (m_profiles.isEmpty())
            return;
        // The reverse of the shift in saveProfileTo(): entry 4 is the profile at index 2.
        int i = entry - 2;
        if (i >= m_profiles.size())
            i = 0;
        path = m_params.ProfilesDir + QLatin1Char('/') + m_profiles.at(i).FileName;
    } else {
        return;
    }
    TEncoderSettings s = m_settings.encoderSettings();
    // Loading works on a copy, so a failed load leaves the panels' settings as they were.
    if (LoadProfile(path, s, int(m_settings.resolutions().size())))
        m_settings.setEncoderSettings(s);
    Q_EMIT changed();
}

void ProfileController::actSetDefaultExecute()
{
    TEncoderSettings s = m_settings.encoderSettings();
    SetDefaultParams(s);
    m_settings.setEncoderSettings(s);
    // Shows the defaults entry as selected also when the command did not come from the list.
    cbProfile->setCurrentIndex(1);
    Q_EMIT changed();
}
