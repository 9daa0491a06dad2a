#pragma once

#include "app/language.h"

#include <QString>

// The warning shown when the encoder cannot be found, in the current interface language
// (the Polish text comes from the installed translation; `language` picks the web address).
QString FFmpegNotFoundText(Language language);
