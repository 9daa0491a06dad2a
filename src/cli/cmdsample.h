#pragma once

#include <QStringList>
#include <QTextStream>

// quorvex-cli sample FILE [SETTINGS] --to OUT.mp4: converts ten seconds from the middle of FILE
// with the settings, so that their effect can be seen before a whole batch is converted.
int runSampleCommand(const QStringList &args, QTextStream &out, QTextStream &err);
