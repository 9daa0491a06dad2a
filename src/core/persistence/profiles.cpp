/*
 * Carries encoder settings between memory and a profile's INI document, and lists the profiles
 * found in a folder. The path versions of saving and loading wrap an IniFile around the versions
 * that work on a document. Positions in value lists are described by a table of ProfileChoice
 * entries, which loading walks at its end, while saving writes those same keys directly, so a key
 * name must be changed in both places. The settings object passed to loading supplies many of the
 * defaults and also receives the result.
 */
#include "persistence/profiles.h"

#include "app/settingsmodel.h"
#include "app/valuelists.h"
#include "app/version.h"
#include "persistence/inifile.h"
#include "util/strings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString Main = QStringLiteral("MAIN");
const QString Video = QStringLiteral("VIDEO");
const QString Audio = QStringLiteral("AUDIO");
const QString Advanced = QStringLiteral("ADVANCED");

constexpr int SizeLimitUnitKB = 0;
constexpr int SizeLimitUnitMB = 1;

// Puts a blank before each line and lets Trim take off the outer ones: {"-a 1", "-b"} becomes " -a
// 1 -b" and then "-a 1 -b". An empty line in the middle leaves two blanks in a row.
QString joinAdditionalParams(const QStringList &lines)
{
    QString joined;
    for (const QString &line : lines)
        joined += u' ' + line;
    return Trim(joined);
}

// The reference serves twice: its current value is the default for readInteger, then it receives
// the clamped result. A missing or damaged number therefore keeps the current value, itself
// brought into the field's range.
void readRanged(const IniFile &ini, const QString &key, TEncoderSettings &settings, IntField field)
{
    int &value = intFieldRef(settings, field);
    value = clampToRange(field, ini.readInteger(Advanced, key, value));
}

// A choice the settings keep as the position itself.
template<int TEncoderSettings::*field>
ProfileChoice indexChoice(const QString &section, const QString &key, int count)
{
    // The member pointer is a template argument, not a capture, because a lambda with a capture
    // would not convert to the plain function pointers that ProfileChoice holds.
    return {section, key, count, [](const TEncoderSettings &s) { return s.*field; },
            [](TEncoderSettings &s, int stored) { s.*field = stored; }};
}

} // namespace

QList<ProfileChoice> profileChoices(int resolutionCount)
{
    return {
        {Video, QStringLiteral("OutputFormat"), ValueLists::OutputFormatCount,
         [](const TEncoderSettings &s) { return storedChoice(s.OutputFormat); },
         [](TEncoderSettings &s, int stored) { s.OutputFormat = outputFormat(stored); }},
        indexChoice<&TEncoderSettings::AudioBitrate>(Audio, QStringLiteral("AudioBitrate"),
                                                     int(ValueLists::audioBitrates().size())),
        indexChoice<&TEncoderSettings::AudioSampling>(Audio, QStringLiteral("AudioSampling"),
                                                      int(ValueLists::samplingRates().size())),
        indexChoice<&TEncoderSettings::Resolution>(Advanced, QStringLiteral("Resolution"), resolutionCount),
        indexChoice<&TEncoderSettings::ThumbFormat>(Advanced, QStringLiteral("ThumbFormat"),
                                                    int(ValueLists::thumbFormats().size())),
    };
}

// A new key lands after the last line of its section, so the order of these calls sets the order
// of keys in a fresh file. Keys already there are changed in place.
void SaveProfile(const TEncoderSettings &s, IniFile &ini)
{
    ini.writeString(Main, QStringLiteral("AppName"), QStringLiteral("Quorvex"));
    ini.writeString(Main, QStringLiteral("AppVer"), QStringLiteral(QUORVEX_VERSION_STRING));
    // Emptied on each save, so AP_AddProfile lists the profile under its file name without the
    // extension.
    ini.writeString(Main, QStringLiteral("DisplayName"), QString());

    ini.writeInteger(Video, QStringLiteral("OutputFormat"), storedChoice(s.OutputFormat));
    ini.writeString(Video, QStringLiteral("VideoBitrate"), s.VideoBitrate);
    ini.writeString(Video, QStringLiteral("VideoFPS"), s.VideoFPS);

    ini.writeInteger(Audio, QStringLiteral("AudioBitrate"), s.AudioBitrate);
    ini.writeInteger(Audio, QStringLiteral("AudioSampling"), s.AudioSampling);
    ini.writeBool(Audio, QStringLiteral("DoNotCopyAudio"), s.DoNotCopyAudio);
    ini.writeInteger(Audio, QStringLiteral("Volume"), s.Volume);
    ini.writeInteger(Audio, QStringLiteral("AudioTrack"), s.AudioTrack);

    ini.writeInteger(Advanced, QStringLiteral("Resolution"), s.Resolution);
    ini.writeInteger(Advanced, QStringLiteral("ResWidth"), s.ResWidth);
    ini.writeInteger(Advanced, QStringLiteral("ResHeight"), s.ResHeight);
    ini.writeBool(Advanced, QStringLiteral("FitPSPScreen"), s.FitPSPScreen);
    ini.writeInteger(Advanced, QStringLiteral("CropTop"), s.CropTop);
    ini.writeInteger(Advanced, QStringLiteral("CropBottom"), s.CropBottom);
    ini.writeInteger(Advanced, QStringLiteral("CropLeft"), s.CropLeft);
    ini.writeInteger(Advanced, QStringLiteral("CropRight"), s.CropRight);
    ini.writeBool(Advanced, QStringLiteral("SizeLimit"), s.SizeLimit);
    ini.writeString(Advanced, QStringLiteral("SizeLimitValue"), s.SizeLimitValue);
    // The unit goes into the file as a word, not as the number held in memory; a value other than
    // SizeLimitUnitKB is written as "MB".
    ini.writeString(Advanced, QStringLiteral("SizeLimitUnit"),
                    s.SizeLimitUnit == SizeLimitUnitKB ? QStringLiteral("KB") : QStringLiteral("MB"));
    ini.writeBool(Advanced, QStringLiteral("SizeLimitWholeVideo"), s.SizeLimitWholeVideo);
    ini.writeBool(Advanced, QStringLiteral("TimeLimitDuration"), s.TimeLimitDuration);
    ini.writeInteger(Advanced, QStringLiteral("TimeLimitDH"), s.TimeLimitDH);
    ini.writeInteger(Advanced, QStringLiteral("TimeLimitDM"), s.TimeLimitDM);
    ini.writeInteger(Advanced, QStringLiteral("TimeLimitDS"), s.TimeLimitDS);
    ini.writeBool(Advanced, QStringLiteral("TimeLimitStart"), s.TimeLimitStart);
    ini.writeInteger(Advanced, QStringLiteral("TimeLimitSH"), s.TimeLimitSH);
    ini.writeInteger(Advanced, QStringLiteral("TimeLimitSM"), s.TimeLimitSM);
    ini.writeInteger(Advanced, QStringLiteral("TimeLimitSS"), s.TimeLimitSS);
    ini.writeBool(Advanced, QStringLiteral("CreateThumb"), s.CreateThumb);
    ini.writeInteger(Advanced, QStringLiteral("ThumbFormat"), s.ThumbFormat);
    ini.writeInteger(Advanced, QStringLiteral("ThumbFramePos"), s.ThumbFramePos);
    ini.writeBool(Advanced, QStringLiteral("ThumbOriginalSize"), s.ThumbOriginalSize);
    ini.writeInteger(Advanced, QStringLiteral("ThumbWidth"), s.ThumbWidth);
    ini.writeInteger(Advanced, QStringLiteral("ThumbHeight"), s.ThumbHeight);
    // The lines are joined because an INI value holds no line break. Loading therefore brings
    // several lines back as one list entry.
    ini.writeString(Advanced, QStringLiteral("AdditionalParams"), joinAdditionalParams(s.AdditionalParams));
}

bool SaveProfile(const TEncoderSettings &settings, const QString &path, QString *error)
{
    // The old content has to be loaded first, or save() would replace the file with the settings
    // alone. A path without a file loads as an empty document and passes this check, which is how
    // a new profile gets written.
    IniFile ini;
    if (!ini.load(path)) {
        // Saving over an unreadable file would drop whatever it holds besides the settings.
        if (error)
            *error = IniFile::unableToWriteText(path);
        return false;
    }
    SaveProfile(settings, ini);
    return ini.save(path, error);
}

// The incoming values of s stand in for many missing keys, so an incomplete profile can give
// different results over different settings.
void LoadProfile(const IniFile &ini, TEncoderSettings &s, int resolutionCount)
{
    s.VideoBitrate = ini.readString(Video, QStringLiteral("VideoBitrate"), s.VideoBitrate);
    s.VideoFPS = ini.readString(Video, QStringLiteral("VideoFPS"), s.VideoFPS);

    s.DoNotCopyAudio = ini.readBool(Audio, QStringLiteral("DoNotCopyAudio"), s.DoNotCopyAudio);
    s.Volume = clampToRange(IntField::Volume, ini.readInteger(Audio, QStringLiteral("Volume"), s.Volume));
    // Profiles written before the track choice existed leave it to FFmpeg.
    s.AudioTrack = std::clamp(ini.readInteger(Audio, QStringLiteral("AudioTrack"), 0), 0, ValueLists::AudioTrackMax);

    readRanged(ini, QStringLiteral("ResWidth"), s, IntField::ResWidth);
    readRanged(ini, QStringLiteral("ResHeight"), s, IntField::ResHeight);
    // Profiles written before the setting existed get the fitting too.
    s.FitPSPScreen = ini.readBool(Advanced, QStringLiteral("FitPSPScreen"), true);
    readRanged(ini, QStringLiteral("CropTop"), s, IntField::CropTop);
    readRanged(ini, QStringLiteral("CropBottom"), s, IntField::CropBottom);
    readRanged(ini, QStringLiteral("CropLeft"), s, IntField::CropLeft);
    readRanged(ini, QStringLiteral("CropRight"), s, IntField::CropRight);

    // These defaults are fixed, not taken from s, so a profile without the size keys switches off
    // a limit left over from earlier settings.
    s.SizeLimit = ini.readBool(Advanced, QStringLiteral("SizeLimit"), false);
    s.SizeLimitValue = ini.readString(Advanced, QStringLiteral("SizeLimitValue"), QString());
    // Upper-casing lets "kb" count as KB; other text, such as "GB", falls to MB.
    s.SizeLimitUnit = ini.readString(Advanced, QStringLiteral("SizeLimitUnit"), QStringLiteral("MB")).toUpper()
                              == QLatin1String("KB")
                          ? SizeLimitUnitKB
                          : SizeLimitUnitMB;
    s.SizeLimitWholeVideo = ini.readBool(Advanced, QStringLiteral("SizeLimitWholeVideo"), false);

    s.TimeLimitDuration = ini.readBool(Advanced, QStringLiteral("TimeLimitDuration"), s.TimeLimitDuration);
    readRanged(ini, QStringLiteral("TimeLimitDH"), s, IntField::TimeLimitDH);
    readRanged(ini, QStringLiteral("TimeLimitDM"), s, IntField::TimeLimitDM);
    readRanged(ini, QStringLiteral("TimeLimitDS"), s, IntField::TimeLimitDS);
    s.TimeLimitStart = ini.readBool(Advanced, QStringLiteral("TimeLimitStart"), s.TimeLimitStart);
    readRanged(ini, QStringLiteral("TimeLimitSH"), s, IntField::TimeLimitSH);
    readRanged(ini, QStringLiteral("TimeLimitSM"), s, IntField::TimeLimitSM);
    readRanged(ini, QStringLiteral("TimeLimitSS"), s, IntField::TimeLimitSS);

    s.CreateThumb = ini.readBool(Advanced, QStringLiteral("CreateThumb"), s.CreateThumb);
    readRanged(ini, QStringLiteral("ThumbFramePos"), s, IntField::ThumbFramePos);
    s.ThumbOriginalSize = ini.readBool(Advanced, QStringLiteral("ThumbOriginalSize"), s.ThumbOriginalSize);
    readRanged(ini, QStringLiteral("ThumbWidth"), s, IntField::ThumbWidth);
    readRanged(ini, QStringLiteral("ThumbHeight"), s, IntField::ThumbHeight);

    // The memo shows the stored line as its whole text.
    if (ini.hasKey(Advanced, QStringLiteral("AdditionalParams"))) {
        // A key present with no value clears the parameters; a missing key skips this block and
        // leaves them.
        const QString params = ini.readString(Advanced, QStringLiteral("AdditionalParams"), QString());
        s.AdditionalParams = params.isEmpty() ? QStringList() : QStringList{params};
    }

    // A stored list position that names no entry gives the default's.
    const TEncoderSettings defaults;
    // The current position stands in for a missing or damaged number and is checked like a stored
    // one. In a list of 5 entries a stored 7 names none and gives the position from defaults; a
    // current resolution too high for resolutionCount is replaced the same way, even when the
    // profile lacks the key.
    for (const ProfileChoice &choice : profileChoices(resolutionCount)) {
        const int stored = ini.readInteger(choice.section, choice.key, choice.stored(s));
        choice.restore(s, choiceOrDefault(stored, choice.count, choice.stored(defaults)));
    }
}

bool LoadProfile(const QString &path, TEncoderSettings &settings, int resolutionCount)
{
    // Needed because IniFile::load accepts a missing file as an empty document. Applying that
    // would still change settings whose defaults are fixed, such as the size limit, AudioTrack and
    // FitPSPScreen.
    if (!QFileInfo(path).isFile())
        return false;
    IniFile ini;
    ini.load(path);
    LoadProfile(ini, settings, resolutionCount);
    return true;
}

void AP_AddProfile(QList<TProfileRec> &profiles, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    IniFile ini;
    ini.load(path);
    QString displayName = ini.readString(Main, QStringLiteral("DisplayName"), QString());
    // completeBaseName cuts at the last dot, so "my.fast.ini" shows as "my.fast".
    if (displayName.isEmpty())
        displayName = info.completeBaseName();
    profiles.append({info.fileName().left(ProfileNameMaxLength), displayName.left(ProfileNameMaxLength)});
}

QList<TProfileRec> GetProfiles(const QString &profilesDir, const QString &lastSessionFile)
{
    const QDir dir(profilesDir);
    QStringList paths;
    const QStringList names = dir.entryList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    // Full paths are compared, but all share one folder, so the file names decide. Names that
    // differ just in case compare equal, and the stable sort leaves them in entryList's order.
    std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });

    QList<TProfileRec> profiles;
    for (const QString &path : std::as_const(paths)) {
        // A plain, case-sensitive string comparison: lastSessionFile must be spelled as
        // dir.filePath builds it, from profilesDir with the name appended. The same file under
        // another spelling would be listed.
        if (path != lastSessionFile)
            AP_AddProfile(profiles, path);
    }
    return profiles;
}
