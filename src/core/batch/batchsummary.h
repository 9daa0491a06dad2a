#pragma once

#include "batch/rowoutcome.h"

#include <QString>
#include <QtGlobal>

// How the rows of one conversion batch ended, and how long the batch took.
struct BatchSummary
{
    int done = 0; // a result with its name: as asked for, renamed or overwritten
    int failed = 0;
    int skipped = 0;
    int aborted = 0;
    qint64 elapsedMs = 0; // wall time of the whole batch
    int notStarted = 0;   // checked rows an abort left untouched

    // Counts a visited row that ended so.
    void add(const RowOutcome &outcome);

    // "Summary: 3 done, 1 failed, 0 skipped, 0 aborted in 4:12", in the interface language; rows not
    // started are counted before the time when there are any ("..., 1 aborted, 2 not started in 0:12").
    QString text() const;
};
