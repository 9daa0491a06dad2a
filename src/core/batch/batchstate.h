#pragma once

#include "batch/errorlog.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/outputmonitor.h"
#include "script/scriptwriter.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Everything a running batch publishes: the batch driver owns the one instance and writes it;
// the progress window and the command-line program only read it (and raise AbortRequested
// through BatchDriver::requestAbort()).
struct BatchState
{
    bool Converting = false;     // from the start of a batch until its clean-up
    bool AbortRequested = false; // keeps its value after a batch until the next one starts
    bool AudioOnly = false;
    qint32 FileNo = 0;           // ordinal of the latest started checked row, from 1; skipped rows count
    qint32 FileCount = 0;        // checked rows when the batch began
    bool LimitDuration = false;
    qint64 DurationLimit = 0;    // whole seconds; -1 when off
    bool LimitStart = false;
    qint64 StartOffset = 0;      // whole seconds; -1 when off
    TMediaInfo CurrentMediaInfo; // probe result of the row being converted (one row at a time only)

    bool ScriptMode = false;        // write a script to ScriptFileName instead of converting
    QString ScriptFileName;
    std::optional<ScriptWriter::Kind> ScriptKind; // the script's form; by ScriptFileName's ending when unset

    // The encoder output of the current conversion run (EncoderOutput) and what the progress
    // window shows of it. Rows converted at the same time each keep their own instead.
    OutputMonitor Monitor;
    // The failed runs of the current batch; ErrorCount() numbers them.
    ErrorLog Errors;

    qint32 ErrorCount() const { return Errors.ErrorCount(); }
};
