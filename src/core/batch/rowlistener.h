#pragma once

#include "batch/batchobserver.h"

#include <QString>
#include <QStringList>

// A row's encoder reported how far it got.
struct RowProgress
{
    int fileNo = 0;
    QString input;
    int percent = 0;      // of all the row's runs
    QString status;       // the encoder's latest status line
    QStringList memo;     // the encoder's output as the progress window shows it
    int memoUnchanged = 0; // the first lines of `memo` that the previous report had as well
    double speed = -1;    // the encoder's speed factor; -1 unknown
    double elapsed = 0;   // seconds since the row's first run started
    double left = -1;     // seconds the row still needs; -1 unknown
    QString times;        // `elapsed` and `left` in words
};

// A visited row got its outcome.
struct RowEnding
{
    int fileNo = 0;
    int fileCount = 0;
    QString input;
    QString output;
    RowOutcome outcome;
    // The row got as far as its encoder runs; false when it ended before them (skipped,
    // refused, failed or stopped while it was prepared).
    bool ran = false;
};

// The steps every row of a conversion batch goes through, one row at a time or several at once,
// as the batch driver reports them; a listener shows them in a view of the batch. All calls come
// from the batch's thread; rows of one batch may interleave.
class RowListener
{
public:
    virtual ~RowListener() = default;

    // Row `fileNo` (an ordinal of the checked rows, from 1) is visited; it reads `input`.
    virtual void rowStarted(int fileNo, const QString &input) = 0;
    // The row will write `output` and is being prepared for its encoder; `status` says so.
    virtual void rowPreparing(int fileNo, const QString &input, const QString &output, const QString &status) = 0;
    virtual void rowProgress(const RowProgress &progress) = 0;
    virtual void rowEnded(const RowEnding &ending) = 0;
    // After every progress report and every row's end: `percent` of the batch's media time is
    // done, `text` words its elapsed and remaining time, `left` seconds remain (-1 unknown).
    virtual void batchTimes(int percent, const QString &text, double left) = 0;
};
