/*
 * Gives uniform access to the integer settings by IntField, checks typed and stored values against
 * one table of ranges, and fills the value lists with their start-up selections. Typed text is
 * refused when out of range, while clampToRange pulls a number to the nearest bound; both take
 * their bounds from intRange, so a limit is changed in one place.
 */
#include "app/settingsmodel.h"

#include "app/valuelists.h"

#include <QDir>

#include <algorithm>

IntRange intRange(IntField field)
{
    switch (field) {
    case IntField::Volume:
        return {0, 300, 1};
    case IntField::ResWidth:
    case IntField::ResHeight:
        // Starting from 2 in steps of 2, the arrows stay on even sizes; a typed 321 is still
        // accepted, as the step is not checked.
        return {2, 5000, 2};
    case IntField::CropTop:
    case IntField::CropBottom:
    case IntField::CropLeft:
    case IntField::CropRight:
        return {0, 5000, 1};
    case IntField::TimeLimitDH:
    case IntField::TimeLimitSH:
        return {0, 100, 1};
    case IntField::TimeLimitDM:
    case IntField::TimeLimitDS:
    case IntField::TimeLimitSM:
    case IntField::TimeLimitSS:
        // The upper bound is inclusive, so 60 minutes or 60 seconds is a valid entry.
        return {0, 60, 1};
    case IntField::ThumbFramePos:
        return {0, 30000, 1};
    case IntField::ThumbWidth:
    case IntField::ThumbHeight:
        return {2, 5000, 1};
    }
    // The switch has no default, so a field without a case ends up here, which is undefined
    // behaviour. An IntField must not be made from an unchecked number.
    Q_UNREACHABLE();
}

namespace {

// Settings is deduced as const or non-const, so one switch serves both intFieldRef and
// intFieldValue. The deduced return type requires every field named here to have the same type,
// int.
template<typename Settings>
auto &fieldOf(Settings &s, IntField field)
{
    switch (field) {
    case IntField::Volume: return s.Volume;
    case IntField::ResWidth: return s.ResWidth;
    case IntField::ResHeight: return s.ResHeight;
    case IntField::CropTop: return s.CropTop;
    case IntField::CropBottom: return s.CropBottom;
    case IntField::CropLeft: return s.CropLeft;
    case IntField::CropRight: return s.CropRight;
    case IntField::TimeLimitDH: return s.TimeLimitDH;
    case IntField::TimeLimitDM: return s.TimeLimitDM;
    case IntField::TimeLimitDS: return s.TimeLimitDS;
    case IntField::TimeLimitSH: return s.TimeLimitSH;
    case IntField::TimeLimitSM: return s.TimeLimitSM;
    case IntField::TimeLimitSS: return s.TimeLimitSS;
    case IntField::ThumbFramePos: return s.ThumbFramePos;
    case IntField::ThumbWidth: return s.ThumbWidth;
    case IntField::ThumbHeight: return s.ThumbHeight;
    }
    Q_UNREACHABLE();
}

} // namespace

int &intFieldRef(TEncoderSettings &settings, IntField field)
{
    return fieldOf(settings, field);
}

int intFieldValue(const TEncoderSettings &settings, IntField field)
{
    return fieldOf(settings, field);
}

int clampToRange(IntField field, int value)
{
    const IntRange range = intRange(field);
    return std::clamp(value, range.min, range.max);
}

int choiceOrDefault(int index, int count, int fallback)
{
    return index >= 0 && index < count ? index : fallback;
}

bool applyTypedInteger(IntField field, const QString &typed, int &value)
{
    const QString text = typed.trimmed();
    int number = 0;
    // Empty text leaves number at 0, which must still pass the range check: Volume becomes 0, but
    // ResWidth, with a minimum of 2, keeps its previous value.
    if (!text.isEmpty()) {
        bool ok = false;
        number = text.toInt(&ok, 10);
        if (!ok)
            return false;
    }
    const IntRange range = intRange(field);
    if (number < range.min || number > range.max)
        return false;
    // The only write to value, reached after all checks, so a refusal leaves it untouched.
    value = number;
    return true;
}

QString DefaultOutDir()
{
    return QDir::homePath();
}

ControlValueLists PrepareControls(const QString &resolutionsFile, TEncoderSettings &settings,
                            TOutputOptions &options)
{
    ControlValueLists lists;
    lists.outputFormats = ValueLists::outputFormats();
    lists.videoBitrates = ValueLists::videoBitrates();
    lists.frameRates = ValueLists::frameRates();
    lists.audioBitrates = ValueLists::audioBitrates();
    lists.samplingRates = ValueLists::samplingRates();
    lists.audioTracks = ValueLists::audioTracks();
    lists.sizeLimitUnits = ValueLists::sizeLimitUnits();
    lists.thumbFormats = ValueLists::thumbFormats();
    lists.resolutions = ValueLists::LoadResolutionList(resolutionsFile);
    lists.outputExists = ValueLists::outputExistsList();
    lists.afterConversion = ValueLists::afterConversionList();

    options.OutDir = DefaultOutDir();
    settings.OutputFormat = OutputFormat::Mp4Mpeg4;
    settings.Resolution = ValueLists::ResolutionAuto;
    settings.AudioSampling = 0;
    options.AfterConversion = AfterConversionAction::Nothing;
    options.OutputExists = OutputExistsRule::Rename;
    // Bitrate and frame rate are stored as text, so the list entry itself is copied rather than
    // its position. Both lists must be filled before this, since first() and at() need an existing
    // entry.
    settings.VideoBitrate = lists.videoBitrates.first();
    settings.VideoFPS = lists.frameRates.at(ValueLists::DefaultFrameRateIndex);
    settings.AudioBitrate = 0;
    return lists;
}

void SetDefaultParams(TEncoderSettings &settings)
{
    // The record's member initialisers are the defaults.
    settings = TEncoderSettings();
}
