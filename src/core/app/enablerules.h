#pragma once

#include "app/encodersettings.h"

// Which setting controls are enabled for the current settings. Each flag covers the control it is
// named after and the companions listed beside it; the main window applies them after every change.
struct EnableStates
{
    bool edSizeLimit = true;        // with cbSizeLimitUnit
    bool chSizeLimitWholeVideo = true;
    bool durationEdits = true;      // edTimeLimitDH/DM/DS with udTimeLimitDH/DM/DS
    bool startOffsetEdits = true;   // edTimeLimitSH/SM/SS with udTimeLimitSH/SM/SS
    bool videoOptions = true;       // cbAviVideoBitrate, cbAviVideoFPS, lblAviVideoBitrate,
                                    // lblAviVideoKbps, lblAviVideoFPS
    bool chAudioDontCopy = true;    // its check mark stays when disabled
    bool cbAudioBitrate = true;     // with lblAudioBitrate, lblAudioKbps
    bool cbAudioSampling = true;    // with lblAudioSampling, lblAudioHz
    bool tbAudioVolume = true;      // with lblAudioVolumeInfo, lblAudioVolume
    bool cropEdits = true;          // edCropTop/Bottom/Left/Right with their arrows
    bool cbResolution = true;
    bool customSize = true;         // edResWidth, udResWidth, edResHeight, udResHeight, lblResX
    bool edOutDir = true;
    bool actBrowseOutDir = true;
    bool actExploreOutDir = true;
    bool thumbOptions = true;       // lblThumbFormat, cbThumbFormat, chThumbOriginalSize,
                                    // edThumbFramePos, udThumbFramePos, lblThumbFrameSec
    bool thumbSize = true;          // edThumbWidth, udThumbWidth, edThumbHeight, udThumbHeight,
                                    // lblThumbX

    bool operator==(const EnableStates &) const = default;
};

// A pure function of the two records. An output format outside the list (no entry chosen) counts
// as a video format; a resolution outside the list enables neither the custom size nor scaling.
// chThumb, the limit check boxes and the output format list are always enabled.
EnableStates GetEnableStates(const TEncoderSettings &settings, const TOutputOptions &options);
