#pragma once

#include <QString>
#include <QStringList>

// The output formats, in the order of their list. The numbers are the ones profiles, the program
// settings file and the journal store (and the positions in the value list).
enum class OutputFormat { Mp4Mpeg4 = 0, Mp4H264 = 1, Mp3 = 2, Aac = 3, M4a = 4, Wma = 5, Wav = 6 };

// The formats after the two MP4 ones hold sound only.
bool isAudioOnly(OutputFormat format);

// The encoder settings of the bottom panel: exactly what a profile stores.
// Index fields are positions in the value lists (see valuelists.h); -1 means no entry chosen.
struct TEncoderSettings
{
    ::OutputFormat OutputFormat = ::OutputFormat::Mp4Mpeg4;
    QString VideoBitrate = QStringLiteral("500");
    QString VideoFPS = QStringLiteral("25");
    int AudioBitrate = 0;
    int AudioSampling = 0;
    bool DoNotCopyAudio = false;
    int Volume = 100;
    // 0: the track FFmpeg picks; N: the N-th audio track of the input.
    int AudioTrack = 0;
    int Resolution = 0;
    int ResWidth = 320;
    int ResHeight = 240;
    // PSP formats: the picture is fitted into the PSP screen (Auto) or into the chosen size
    // (black bars), never squeezed.
    bool FitPSPScreen = true;
    int CropTop = 0;
    int CropBottom = 0;
    int CropLeft = 0;
    int CropRight = 0;
    bool SizeLimit = false;
    QString SizeLimitValue;
    int SizeLimitUnit = 1;
    // Video formats: the whole video is fitted into the size limit (two passes at a bitrate
    // taken from the limit and the length) instead of being cut where the limit is reached.
    bool SizeLimitWholeVideo = false;
    bool TimeLimitDuration = false;
    int TimeLimitDH = 0;
    int TimeLimitDM = 0;
    int TimeLimitDS = 0;
    bool TimeLimitStart = false;
    int TimeLimitSH = 0;
    int TimeLimitSM = 0;
    int TimeLimitSS = 0;
    bool CreateThumb = true;
    int ThumbFormat = 1;
    int ThumbFramePos = 2;
    bool ThumbOriginalSize = false;
    int ThumbWidth = 160;
    int ThumbHeight = 120;
    QStringList AdditionalParams;

    bool operator==(const TEncoderSettings &) const = default;
};

// What a batch does when a row's output file exists already. The numbers are the ones the
// program settings file stores (and the positions in the value list).
enum class OutputExistsRule { Rename = 0, Overwrite = 1, Skip = 2 };
// What follows a batch that ran without failures and without abort; numbered like OutputExistsRule.
// CopyToPsp copies the results to a PSP's memory stick (also after failures of other rows).
enum class AfterConversionAction { Nothing = 0, CloseProgram = 1, PowerOff = 2, CopyToPsp = 3 };

// The stored number of a choice, and back; a number that names no choice gives the first one.
int storedChoice(OutputFormat format);
int storedChoice(OutputExistsRule rule);
int storedChoice(AfterConversionAction action);
OutputFormat outputFormat(int stored);
OutputExistsRule outputExistsRule(int stored);
AfterConversionAction afterConversionAction(int stored);

// The choices of the middle panel; stored in the program settings file, not in profiles.
struct TOutputOptions
{
    OutputExistsRule OutputExists = OutputExistsRule::Rename;
    AfterConversionAction AfterConversion = AfterConversionAction::Nothing;
    bool OutIn = true;
    QString OutDir;
    // With CopyToPsp: the stick is ejected after the last copy.
    bool EjectPsp = false;

    bool operator==(const TOutputOptions &) const = default;
};
