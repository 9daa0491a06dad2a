#pragma once

#include "app/encodersettings.h"
#include "app/language.h"

#include <QList>
#include <QRect>
#include <QString>

#include <array>

class IniFile;

// The most files converted at the same time that the settings accept.
inline constexpr int MaxSimultaneousConversions = 64;

// Everything the program settings file keeps between runs. The main window fills it from its
// widgets before saving and applies it to them after loading.
struct ProgramSettings
{
    Language language = Language::English;
    QString FFmpegExe = QStringLiteral("ffmpeg");
    // Files converted at the same time; 0: as many as the machine has cores.
    int SimultaneousConversions = 1;
    bool Maximized = false;
    QRect WindowBounds;  // outer frame in the normal (not maximised) state
    ::OutputFormat OutputFormat = ::OutputFormat::Mp4Mpeg4;
    bool BottomPanelVisible = true;
    TOutputOptions Output;
    // Widths of the columns "No", "Video File", "Directory", "Size", "Status", "Thumbnail", "Duration",
    // "Picture", "Audio tracks".
    std::array<int, 9> ListColumns{42, 260, 285, 65, 90, 80, 60, 130, 50};
    // The list's columns the user hid, by their index in ListColumns.
    QList<int> HiddenListColumns;
    bool GridLines = true;
    // Starting folder of the video-file open dialog.
    QString LastDir;

    bool operator==(const ProgramSettings &) const = default;
};

// Reads the section "MAIN" over the settings. Each key defaults to the value currently in
// force, except "Language" ("EN"), "BottomPanelVisible" (on) and "LastDir" (which is taken only
// when it names an existing folder). screen is the primary screen's rectangle: a left edge
// beyond its width either way, or a top edge above 0 or below its height, becomes 0. An output
// format, output-exists or after-conversion index that names no entry becomes the first entry.
// A number of simultaneous conversions outside 0 to MaxSimultaneousConversions becomes 1.
void LoadSettingsFromIni(const IniFile &ini, ProgramSettings &settings, const QRect &screen);
// The same from the file; returns false and changes nothing when the file does not exist.
bool LoadSettingsFromIni(const QString &path, ProgramSettings &settings, const QRect &screen);

// Writes every key in its order; the window placement only when not maximised, so the file
// keeps the last normal placement.
void SaveSettingsToIni(const ProgramSettings &settings, IniFile &ini);
// The same into the file, keeping its other lines. On failure returns false and sets error to
// "Unable to write to <path>" (the window ignores it at close).
bool SaveSettingsToIni(const ProgramSettings &settings, const QString &path, QString *error = nullptr);
