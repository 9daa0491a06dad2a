#pragma once

#include <QStringList>
#include <QTextStream>

// quorvex-cli convert [SETTINGS] [OUTPUT] FILE...
int runConvertCommand(const QStringList &args, QTextStream &out, QTextStream &err);
// quorvex-cli script [SETTINGS] [OUTPUT] --to FILE.bat|FILE.sh FILE...
int runScriptCommand(const QStringList &args, QTextStream &out, QTextStream &err);
