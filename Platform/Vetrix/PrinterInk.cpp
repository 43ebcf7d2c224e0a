/*
 * Converts printer device values to and from the unit cube and measures their ink. CMYK values
 * count directly as percentages, while RGB is inverted so that 255 lays no ink; fitToLimit uses
 * totalInk to shrink only the colour channels.
 */
#include "PrinterInk.h"

namespace PrinterInk {

int channels(VnxColorSpace space)
{
    return space == kVnxColorSpaceCMYK ? 4 : space == kVnxColorSpaceRGB ? 3 : 0;
}

double fullScale(VnxColorSpace space)
{
    return space == kVnxColorSpaceRGB ? 255.0 : 100.0;
}

void toUnit(const double *device, VnxColorSpace space, double *unit)
{
    for (int i = 0; i < channels(space); ++i)
        unit[i] = device[i] / fullScale(space);
}

void fromUnit(const double *unit, VnxColorSpace space, double *device)
{
    for (int i = 0; i < channels(space); ++i)
        device[i] = unit[i] * fullScale(space);
}

double totalInk(const double *device, VnxColorSpace space)
{
    double total = 0.0;
    for (int i = 0; i < channels(space); ++i)
        total += space == kVnxColorSpaceRGB ? (255.0 - device[i]) / 2.55 : device[i];
    return total;
}

bool fitToLimit(double *device, VnxColorSpace space, double limit)
{
    const double total = totalInk(device, space);
    if (total <= limit)
        return true;
    const double black = space == kVnxColorSpaceCMYK ? device[3] : 0.0;
    if (black > limit)
        return false;
    // Black is kept and the other channels share what is left: CMYK 80, 80, 80, 60 (300) under a
    // limit of 260 scales CMY by 200/240, to about 66.7 each. For RGB, black is 0 and the ink (255
    // minus the value) is what gets scaled.
    const double scale = (limit - black) / (total - black);
    for (int i = 0; i < 3; ++i) {
        if (space == kVnxColorSpaceCMYK)
            device[i] *= scale;
        else
            device[i] = 255.0 - (255.0 - device[i]) * scale;
    }
    return true;
}

} // namespace PrinterInk
