#pragma once

#include <QStringList>
#include <QTextStream>

// quorvex-cli args [SETTINGS] INPUT OUTPUT: prints the conversion arguments for the two paths.
int runArgsCommand(const QStringList &args, QTextStream &out, QTextStream &err);
