#pragma once

#include "batch/batchcontroller.h"
#include "formmain.h"

#include <QTest>

// Waits until the batch that a command of `form` started has ended and its end was handled; at
// once when none started.
inline bool batchEnds(const TFormMain &form)
{
    const auto *batches = form.findChild<BatchController *>();
    return QTest::qWaitFor([&] { return !form.converting() && !(batches && batches->preparing()); }, 300000);
}
