#pragma once

#include "app/appparams.h"

#include <QString>

// The encoder to run. A bare name (no "/") is looked for in appDir first, then on PATH; a path is
// taken as it is. Empty when that names no executable file.
QString GetFFmpegPath(const TAppParams &params, const QString &appDir);
// The same with the folder of the running program.
QString GetFFmpegPath(const TAppParams &params);
