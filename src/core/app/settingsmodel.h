#pragma once

#include "app/encodersettings.h"

#include <QString>
#include <QStringList>

#include <array>

// The integer fields of TEncoderSettings that the user types or steps with arrows.
enum class IntField {
    Volume,
    ResWidth,
    ResHeight,
    CropTop,
    CropBottom,
    CropLeft,
    CropRight,
    TimeLimitDH,
    TimeLimitDM,
    TimeLimitDS,
    TimeLimitSH,
    TimeLimitSM,
    TimeLimitSS,
    ThumbFramePos,
    ThumbWidth,
    ThumbHeight,
};

inline constexpr std::array<IntField, 16> AllIntFields = {
    IntField::Volume,      IntField::ResWidth,    IntField::ResHeight,     IntField::CropTop,
    IntField::CropBottom,  IntField::CropLeft,    IntField::CropRight,     IntField::TimeLimitDH,
    IntField::TimeLimitDM, IntField::TimeLimitDS, IntField::TimeLimitSH,   IntField::TimeLimitSM,
    IntField::TimeLimitSS, IntField::ThumbFramePos, IntField::ThumbWidth,  IntField::ThumbHeight,
};

// Bounds of the arrows (and of typed values) and the arrows' increment.
struct IntRange
{
    int min;
    int max;
    int step;
};

IntRange intRange(IntField field);
int &intFieldRef(TEncoderSettings &settings, IntField field);
int intFieldValue(const TEncoderSettings &settings, IntField field);

// The nearest bound when the value lies outside the field's range (used for values read from files).
int clampToRange(IntField field, int value);

// `index` when it names one of the `count` entries of its list, otherwise `fallback` (a stored
// position that names no entry, e.g. from a damaged file, gives the list's default).
int choiceOrDefault(int index, int count, int fallback);

// A value typed into the field's box: taken when it is a whole number within the range, even one
// the increment would not reach; otherwise the previous value stays. An empty box counts as 0.
// Returns whether the value was taken.
bool applyTypedInteger(IntField field, const QString &typed, int &value);

// Everything the setting lists offer, in the current language.
struct ControlValueLists
{
    QStringList outputFormats;
    QStringList videoBitrates;
    QStringList frameRates;
    QStringList audioBitrates;
    QStringList samplingRates;
    QStringList audioTracks;
    QStringList sizeLimitUnits;
    QStringList thumbFormats;
    QStringList resolutions;
    QStringList outputExists;
    QStringList afterConversion;
};

// The output folder chosen before the user picks one: the home folder.
QString DefaultOutDir();

// The start-up filling of the lists: reads the user's resolution list file once, points OutDir at
// the default folder and selects the first entry of each list (the frame rate "25").
ControlValueLists PrepareControls(const QString &resolutionsFile, TEncoderSettings &settings,
                            TOutputOptions &options);

// Every encoder setting back to its default; the output options are left alone.
void SetDefaultParams(TEncoderSettings &settings);
