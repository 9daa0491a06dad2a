#pragma once

#include "formmain.h"

#include <QTest>

// Waits until the batch that a command of `form` started has ended and its end was handled; at
// once when none started.
inline bool batchEnds(const TFormMain &form)
{
    return QTest::qWaitFor([&form] { return !form.converting(); }, 300000);
}
