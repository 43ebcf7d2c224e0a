#pragma once

#include "ColourTypes.h"

// One shown patch and its reading.
struct MeasuredPair
{
    DeviceRgb target;
    Xyz reading;
};
