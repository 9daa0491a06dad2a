#pragma once

#include <QString>

#include <functional>

class BatchView;
class ErrorLog;

// Work that ends a conversion batch after its rows, inside it (the copy to the PSP): the window
// stays locked, the progress window shows its status, Abort stops it, and the failures it logs
// count as the batch's errors. Not run when the batch was aborted or is a script. It runs while
// the batch's thread goes on handling its events.
class BatchFinalStep
{
public:
    virtual ~BatchFinalStep() = default;
    // Row `index`'s result has a copy at `copy`.
    using Copied = std::function<void(int index, const QString &copy)>;

    // Starts the step; `done` is called on the batch's thread once it has ended, never from
    // inside start(). False when there was nothing to do: it has ended, and `done` is not called.
    // `copied` is told of each copy as it is made.
    virtual bool start(BatchView &view, ErrorLog &errors, const Copied &copied, std::function<void()> done) = 0;
    // Abort: the step ends as soon as it can; `done` still follows.
    virtual void stop() = 0;
};
