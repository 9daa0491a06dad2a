#include "app/encodersettings.h"

int storedChoice(OutputExistsRule rule)
{
    return static_cast<int>(rule);
}

int storedChoice(AfterConversionAction action)
{
    return static_cast<int>(action);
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
    default:
        return AfterConversionAction::Nothing;
    }
}
