#pragma once

#include "util/shellquote.h"

#include <QString>
#include <QtGlobal>

// What the script forms (batchscript.cpp, shellscript.cpp, parallelscript.cpp) share with the
// writer: the fixed openings by which a script written here is recognised.
namespace ScriptOpenings {

inline constexpr char ShellOpening[] = "#!/bin/sh\n"
                                       "# The option variables split into words; they must not expand to file names.\n"
                                       "set -f";
inline constexpr char ParallelOpening[]
    = "#!/bin/sh\n"
      "# Runs the conversions through GNU parallel: on this machine one job per core; with\n"
      "# QUORVEX_HOSTS=FILE (a GNU parallel sshlogin file) on the machines listed there, which\n"
      "# need ffmpeg and rsync. Each input is sent to its machine and the results come back.\n"
      "set -f";
// A batch file's first lines start so, in this order.
inline const char *const BatchOpening[] = {"@echo off", "set ffmpeg=\"", "set VCodec=", "set VParams=", "set ACodec=",
                                           "set AParams=", "set AdvParams=", "set AddParams="};

// Enough of a script to hold its opening lines, however long the options in them are.
inline constexpr qint64 OpeningBytesMax = 1 << 16;

} // namespace ScriptOpenings

// A file name or a variable's text in a shell script: quoted whatever it holds.
inline QString shellQuoted(const QString &text)
{
    return shellArgument(text, Quoting::Always);
}
