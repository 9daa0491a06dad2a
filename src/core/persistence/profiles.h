#pragma once

#include "app/encodersettings.h"

#include <QList>
#include <QString>

class IniFile;

// One profile of the profile box beyond its two fixed entries.
struct TProfileRec
{
    QString FileName;     // name with extension, no folder; at most 250 characters
    QString DisplayName;  // at most 250 characters

    bool operator==(const TProfileRec &) const = default;
};

inline constexpr int ProfileNameMaxLength = 250;

// A profile key that stores a position in a value list.
struct ProfileChoice
{
    QString section;
    QString key;
    int count; // entries of the list
    // The setting as its stored position, and a stored position that names an entry back into the setting.
    int (*stored)(const TEncoderSettings &);
    void (*restore)(TEncoderSettings &, int);
};

// The profile's choice keys; `resolutionCount` is the size of the resolution list in force.
QList<ProfileChoice> profileChoices(int resolutionCount);

// Writes every encoder setting into the document, keeping whatever else it holds.
void SaveProfile(const TEncoderSettings &settings, IniFile &ini);
// Writes the settings into the profile file at path (other lines of an existing file stay).
// On failure returns false and sets error to "Unable to write to <path>".
bool SaveProfile(const TEncoderSettings &settings, const QString &path, QString *error = nullptr);

// Applies the profile over the settings: keys it lacks leave their setting unchanged (except the
// three size-limit keys, which fall back to off / empty / "MB"), damaged numbers keep the current
// value, values outside a range are brought to its nearest bound, and a choice that names no entry
// of its list (`resolutionCount` entries for the resolution) becomes the default choice.
void LoadProfile(const IniFile &ini, TEncoderSettings &settings, int resolutionCount);
// The same from a file; returns false (and changes nothing) when no file is at path.
bool LoadProfile(const QString &path, TEncoderSettings &settings, int resolutionCount);

// Appends one entry for the profile file at path; does nothing when the file does not exist.
void AP_AddProfile(QList<TProfileRec> &profiles, const QString &path);

// The profiles in profilesDir ("*.ini", any letter case, no subfolders), ordered by full path
// without regard to case, lastSessionFile left out. Entry i belongs at position i + 2 of the
// profile box, after "The last session settings" and "Default encoder settings".
QList<TProfileRec> GetProfiles(const QString &profilesDir, const QString &lastSessionFile);
