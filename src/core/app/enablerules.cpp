#include "app/enablerules.h"

#include "app/valuelists.h"

EnableStates GetEnableStates(const TEncoderSettings &settings, const TOutputOptions &options)
{
    const int format = settings.OutputFormat;
    const bool audioOnly = format >= ValueLists::FirstAudioFormat
                           && format < ValueLists::OutputFormatCount;
    const bool video = !audioOnly;
    const bool audio = audioOnly || !settings.DoNotCopyAudio;

    EnableStates states;
    states.edSizeLimit = settings.SizeLimit;
    states.durationEdits = settings.TimeLimitDuration;
    states.startOffsetEdits = settings.TimeLimitStart;
    states.videoOptions = video;
    states.chAudioDontCopy = video;
    states.cbAudioSampling = audio;
    states.tbAudioVolume = audio;
    // WAV is uncompressed: no bitrate to choose.
    states.cbAudioBitrate = audio && format != ValueLists::WavFormat;
    states.cropEdits = video;
    states.cbResolution = video;
    states.customSize = video && settings.Resolution == ValueLists::ResolutionCustom;
    states.edOutDir = !options.OutIn;
    states.actBrowseOutDir = !options.OutIn;
    states.actExploreOutDir = states.actBrowseOutDir;
    states.thumbOptions = settings.CreateThumb;
    states.thumbSize = settings.CreateThumb && !settings.ThumbOriginalSize;
    return states;
}
