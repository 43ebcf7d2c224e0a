/*
 * Gives the record a cleared state on construction and on reset, and an equality that compares its
 * reals only after rounding them.
 */
#include "MarskData.h"

#include <cmath>

MarskData::MarskData()
{
    // reset leaves every field zero or empty, so a new record equals a reset one.
    reset();
}

MarskData::~MarskData() = default;

void MarskData::reset()
{
    name.clear();
    for (double &value : reals)
        value = 0.0;
    count = 0;
    code = 0;
    for (double &value : extraReals)
        value = 0.0;
    flag = 0;
}

double MarskData::round(double value, int decimals)
{
    const double integer = std::trunc(value);
    const double scale = std::pow(10.0, decimals);
    // The fraction is rounded away from the integer part, so halves go towards plus infinity:
    // round(2.34567, 3) is 2 + floor(345.67 + 0.5) / 1000 = 2.346, and round(-1.25, 1) is -1 +
    // floor(-2.5 + 0.5) / 10 = -1.2.
    return integer + std::floor((value - integer) * scale + 0.5) / scale;
}

bool MarskData::operator==(const MarskData &other) const
{
    if (name != other.name || code != other.code)
        return false;
    for (int i = 0; i < REAL_COUNT; ++i) {
        const int decimals = i == 1 ? 1 : 3;
        if (round(reals[i], decimals) != round(other.reals[i], decimals))
            return false;
    }
    for (int i = 0; i < EXTRA_REAL_COUNT; ++i) {
        if (round(extraReals[i], 3) != round(other.extraReals[i], 3))
            return false;
    }
    return true;
}
