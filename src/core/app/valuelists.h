#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The value lists of the encoder settings and output options, in the order whose positions the
// index fields of TEncoderSettings and TOutputOptions store. Lists whose entries differ in Polish
// are built in the current language, so call them again after the language changes.
namespace ValueLists {

// Entries of the output format list, one per OutputFormat.
constexpr int OutputFormatCount = 7;

constexpr int ResolutionAuto = 0;
constexpr int ResolutionCustom = 1;
constexpr int BuiltInResolutionCount = 18;

// The audio track choice: 0 leaves it to FFmpeg, 1..AudioTrackMax name a track of the input.
constexpr int AudioTrackMax = 20;
// Entry 0 "FFmpeg's choice" (translated), then "1" .. AudioTrackMax.
QStringList audioTracks();

// Positions of the entries selected by default in the editable lists.
constexpr int DefaultVideoBitrateIndex = 9;  // "500"
constexpr int DefaultFrameRateIndex = 4;     // "25"

QStringList outputFormats();
// "50", "100", ... "1500" (kbit/s).
QStringList videoBitrates();
QStringList frameRates();
// "Auto", then kbit/s.
QStringList audioBitrates();
// "Auto", then Hz.
QStringList samplingRates();
QStringList sizeLimitUnits();
QStringList thumbFormats();
// The 18 entries used when the user has no resolution list file.
QStringList builtInResolutions();
QString autoResolutionText();
// Entry 1 of the resolution list; translated.
QString customResolutionText();
// Translated.
QStringList outputExistsList();
// Translated.
QStringList afterConversionList();

// The whole resolution list: "Auto", "Custom", then the entries of the user's file, or the
// built-in entries when the file does not exist or cannot be read. A file line becomes an entry
// once blanks and control characters are stripped from both ends; empty lines and lines starting
// with "//" are skipped.
QStringList LoadResolutionList(const QString &file);

// The entries a resolution list file with this content adds after "Auto" and "Custom".
QStringList ParseResolutionList(const QByteArray &bytes);

} // namespace ValueLists
