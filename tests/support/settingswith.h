#pragma once

#include "app/encodersettings.h"

#include <functional>

using SettingsChange = std::function<void(TEncoderSettings &)>;

// The default settings with `change` applied.
inline TEncoderSettings settingsWith(const SettingsChange &change)
{
    TEncoderSettings settings;
    change(settings);
    return settings;
}

// The same without "Fit to the PSP screen": with it off, the arguments are those the program
// built before fitting existed, which is what most argument tables spell out.
inline TEncoderSettings unfittedSettingsWith(const SettingsChange &change)
{
    return settingsWith([&change](TEncoderSettings &settings) {
        settings.FitPSPScreen = false;
        change(settings);
    });
}
