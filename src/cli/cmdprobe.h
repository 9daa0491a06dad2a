#pragma once

#include <QStringList>
#include <QTextStream>

// quorvex-cli probe FILE [--ffmpeg PATH]: prints what the encoder reports about FILE.
int runProbeCommand(const QStringList &args, QTextStream &out, QTextStream &err);
