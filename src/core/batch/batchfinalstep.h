#pragma once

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
    // `stopRequested` lets pending input (an Abort click, Ctrl+C) be handled and says whether the
    // user asked to stop; call it often.
    virtual void run(BatchView &view, ErrorLog &errors, const std::function<bool()> &stopRequested) = 0;
};
