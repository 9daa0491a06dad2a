#pragma once

#include <QStringList>
#include <QTextStream>

// quorvex-cli preview [SETTINGS]: prints the command-line preview with placeholders for the paths.
int runPreviewCommand(const QStringList &args, QTextStream &out, QTextStream &err);
