#pragma once

#include <QStringList>
#include <QTextStream>

// One command of quorvex-cli. `run` gets the arguments after the command name and returns
// the exit status: 0 success, 1 a failed or aborted job, 2 bad usage or a refused setting,
// 3 nothing to resume.
struct CliCommand
{
    const char *name;
    int (*run)(const QStringList &args, QTextStream &out, QTextStream &err);
};

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;
// convert --resume found no unfinished batch (or only a damaged journal, which it removed).
inline constexpr int ExitNothingToResume = 3;
