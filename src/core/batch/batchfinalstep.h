#pragma once

#include <QString>

#include <functional>

class BatchView;
class ErrorLog;

// Work that ends a conversion batch after its rows, inside it (the copy to the PSP): the window
// stays locked, the progress window shows its status, Abort stops it, and the failures it logs
// count as the batch's errors. Not run when the batch was aborted or is a script.
class BatchFinalStep
{
public:
    virtual ~BatchFinalStep() = default;
    // Row `index`'s result has a copy at `copy`.
    using Copied = std::function<void(int index, const QString &copy)>;

    // `stopRequested` lets pending input (an Abort click, Ctrl+C) be handled and says whether the
    // user asked to stop; call it often. `copied` is told of each copy as it is made.
    virtual void run(BatchView &view, ErrorLog &errors, const std::function<bool()> &stopRequested,
                     const Copied &copied) = 0;
};
