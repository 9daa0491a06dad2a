#pragma once

#include <QtGlobal>

// The nearest whole number, halves to the even neighbour; saturates at the ends of qint64
// instead of overflowing, and gives the smallest value for a NaN.
qint64 roundHalfEven(double value);
