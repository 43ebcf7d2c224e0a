#pragma once

#include "VnxTypes.h"

#include <vector>

// Chart arrays (the malloc'd arrays of colours that VnxReleaseChart frees). Internal.
namespace ChartArray {

// A new array of `values.size() / coordinates` colours of `coordinates` values each in
// `space`; `*count` receives their number. Null (and the status) when a colour cannot be made.
VnxColor **make(const std::vector<double> &values, int coordinates, VnxColorSpace space, int *count,
    int *status);

} // namespace ChartArray
