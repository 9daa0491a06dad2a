/*
 * Works out which setting controls are enabled from the encoder settings and the output options
 * alone. Three values derived first (audio only, video, audio) feed most flags, and the rest copy
 * or combine single settings.
 */
#include "app/enablerules.h"

#include "app/valuelists.h"

EnableStates GetEnableStates(const TEncoderSettings &settings, const TOutputOptions &options)
{
    const bool audioOnly = isAudioOnly(settings.OutputFormat);
    const bool video = !audioOnly;
    // A sound-only format overrides DoNotCopyAudio: with Mp3 chosen and the box still checked from
    // an earlier video format, audio is true and the volume and sampling controls stay enabled.
    const bool audio = audioOnly || !settings.DoNotCopyAudio;

    EnableStates states;
    states.edSizeLimit = settings.SizeLimit;
    states.chSizeLimitWholeVideo = settings.SizeLimit && !audioOnly;
    states.durationEdits = settings.TimeLimitDuration;
    states.startOffsetEdits = settings.TimeLimitStart;
    states.videoOptions = video;
    states.chAudioDontCopy = video;
    states.cbAudioSampling = audio;
    states.tbAudioVolume = audio;
    // WAV is uncompressed: no bitrate to choose.
    states.cbAudioBitrate = audio && settings.OutputFormat != OutputFormat::Wav;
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
