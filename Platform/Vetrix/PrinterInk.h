#pragma once

#include "VnxTypes.h"

// Device values of printers and the ink they stand for. Internal to the library.
// CMYK values are ink percentages; an RGB value v lays down (255 - v) / 255 x 100 % of ink.
namespace PrinterInk {

// Number of channels of a printer space (4 CMYK, 3 RGB); 0 for any other space.
int channels(VnxColorSpace space);
// Largest device value of a channel: 100 for CMYK, 255 for RGB.
double fullScale(VnxColorSpace space);

// Device values to and from the unit cube (0..1 per channel, 1 the full device value).
void toUnit(const double *device, VnxColorSpace space, double *unit);
void fromUnit(const double *unit, VnxColorSpace space, double *device);

// Total ink of device values, percent.
double totalInk(const double *device, VnxColorSpace space);

// Brings device values within `limit` percent of ink by scaling down the ink of the colour
// channels (CMY, or all three RGB channels); black stays. False when black alone exceeds it.
bool fitToLimit(double *device, VnxColorSpace space, double limit);

} // namespace PrinterInk
