#pragma once

#include "batch/rowoutcome.h"

#include <QString>

class FileListModel;
struct BatchJob;

// Follows a conversion batch (never a script) from outside the driver: the journal that lets an
// interrupted batch be continued, the sleep inhibitor. All calls come from the batch's thread.
// A row's index is the one it had on the list when the batch started, whatever the list does
// meanwhile.
class BatchObserver
{
public:
    virtual ~BatchObserver() = default;

    // The batch is about to visit the checked rows of `rows`.
    virtual void batchStarted(const BatchJob &job, const FileListModel &rows) = 0;
    // The checked result of row `index`, now at `workPath`, is about to take the name `output`
    // (before the row's end, and maybe once more with another name).
    virtual void resultNaming(int index, const QString &workPath, const QString &output)
    {
        Q_UNUSED(index) Q_UNUSED(workPath) Q_UNUSED(output)
    }
    // The thumbnail of row `index` took the name `thumbnail` (before the row's end).
    virtual void thumbnailMade(int index, const QString &thumbnail) { Q_UNUSED(index) Q_UNUSED(thumbnail) }
    // Row `index` of the list got its outcome; `output` is the name of its result.
    virtual void rowFinished(int index, const RowOutcome &outcome, const QString &output) = 0;
    // Row `index`, not started yet, joined the batch: a file added to the list meanwhile (its
    // index follows those of the rows the batch started with) or a row checked again. `input`
    // is its file.
    virtual void rowJoined(int index, const QString &input) { Q_UNUSED(index) Q_UNUSED(input) }
    // Row `index` left the batch before it started: unchecked, or `removed` from the list.
    virtual void rowLeft(int index, bool removed) { Q_UNUSED(index) Q_UNUSED(removed) }
    // After the rows, the final step put a copy of row `index`'s result at `copy` (the PSP's stick).
    virtual void resultCopied(int index, const QString &copy) { Q_UNUSED(index) Q_UNUSED(copy) }
    // The batch is over inside this program, whichever way it ended (an exception included).
    virtual void batchEnded() = 0;
};
