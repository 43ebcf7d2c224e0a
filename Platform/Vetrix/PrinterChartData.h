#pragma once

#include "ColorMath.h"
#include "VnxTypes.h"

#include <vector>

// A measured chart as the printer model takes it. Internal to the library.
struct PrinterChartData
{
    VnxColorSpace space = -1; // CMYK or RGB, set by the first patch read
    std::vector<double> unit; // device values on the unit cube, channels per patch
    std::vector<ColorMath::Triple> lab; // readings as Lab (D50, Y = 100)
    double largestInk = 0.0; // percent

    // Appends `count` pairs; a status code (kVnxErrParam for null arrays or a device space
    // that differs from the patches before, kVnxErrColorSpace for a colour that is neither a
    // printer colour nor a reading).
    int append(VnxColor *const *targets, VnxColor *const *measured, int count);
};

// A reading as Lab; false when the colour has none.
bool readingToLab(const VnxColor *color, ColorMath::Triple &lab);
