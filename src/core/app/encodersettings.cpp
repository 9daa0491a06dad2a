/*
 * Classifies output formats and converts the three choice enumerations to and from their stored
 * numbers. Writing is a plain cast, while reading goes through a switch, so a bad number never
 * becomes an enumerator.
 */
#include "app/encodersettings.h"

bool isAudioOnly(OutputFormat format)
{
    // A format added to the enumeration counts as sound only until it is named here.
    return format != OutputFormat::Mp4Mpeg4 && format != OutputFormat::Mp4H264;
}

int storedChoice(OutputFormat format)
{
    return static_cast<int>(format);
}

int storedChoice(OutputExistsRule rule)
{
    return static_cast<int>(rule);
}

int storedChoice(AfterConversionAction action)
{
    return static_cast<int>(action);
}

OutputFormat outputFormat(int stored)
{
    // 0 has no case of its own: it shares the default with numbers such as -1 or 9. A new format
    // needs a case here, or its stored number reads back as Mp4Mpeg4.
    switch (stored) {
    case 1:
        return OutputFormat::Mp4H264;
    case 2:
        return OutputFormat::Mp3;
    case 3:
        return OutputFormat::Aac;
    case 4:
        return OutputFormat::M4a;
    case 5:
        return OutputFormat::Wma;
    case 6:
        return OutputFormat::Wav;
    default:
        return OutputFormat::Mp4Mpeg4;
    }
}

OutputExistsRule outputExistsRule(int stored)
{
    switch (stored) {
    case 1:
        return OutputExistsRule::Overwrite;
    case 2:
        return OutputExistsRule::Skip;
    default:
        return OutputExistsRule::Rename;
    }
}

AfterConversionAction afterConversionAction(int stored)
{
    switch (stored) {
    case 1:
        return AfterConversionAction::CloseProgram;
    case 2:
        return AfterConversionAction::PowerOff;
    case 3:
        return AfterConversionAction::CopyToPsp;
    default:
        return AfterConversionAction::Nothing;
    }
}
