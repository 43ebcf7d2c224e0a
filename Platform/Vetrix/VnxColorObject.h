#pragma once

#include "VnxTypes.h"

#include <vector>

// The object behind a VnxColor handle.
struct _VnxColor
{
    VnxColorSpace space = kVnxColorSpaceXYZ;
    std::vector<double> coords;
};

namespace VnxColorObject {
// Number of coordinates a space takes; 0 for the spectral space (any of its band counts) and
// -1 for an unknown space.
int coordinateCount(VnxColorSpace space);
// A new colour, or null when `count` does not fit `space` or a value is not finite.
_VnxColor *make(const double *coords, int count, VnxColorSpace space);
} // namespace VnxColorObject
