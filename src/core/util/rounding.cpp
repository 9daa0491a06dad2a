#include "util/rounding.h"

#include <cmath>
#include <limits>

qint64 roundHalfEven(double value)
{
    // The default rounding mode takes halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    constexpr double limit = 9.2e18;
    if (!(rounded > -limit))
        return std::numeric_limits<qint64>::min();
    if (!(rounded < limit))
        return std::numeric_limits<qint64>::max();
    return qint64(rounded);
}
