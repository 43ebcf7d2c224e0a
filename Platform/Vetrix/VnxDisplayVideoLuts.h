#pragma once

#include "VnxTypes.h"

// Video-card curves straight from a chart of display readings, without a display profile
// object (for a quick calibration, or to learn what a display can reach).
//
// The chart (our layouts): `count` = 4 x k readings for k >= 2 levels; level j (0..k-1) is the
// device value 255 j / (k - 1), and each level is read as grey (v, v, v), red (v, 0, 0),
// green (0, v, 0) and blue (0, 0, v), in that order. Or the short chart of 9 readings: full
// red, grey 0, full green, grey 51, full blue, grey 102, grey 153, grey 204, grey 255 (white);
// its channel tone curves come from the greys, split by the primaries. Readings are XYZ in cd/m2
// (or Yxy or spectral, taken to XYZ). The display is fitted as the display profile object fits it
// and the curves are computed for the display parameters (white point, tone curve, luminance
// settings), as they would be for a profile.
//
// Arrays stay the caller's: the chart, and the three tables, each of which must point to
// room for 256 entries. kVnxErrParam for null arguments, printer parameters or a chart of
// another size, kVnxErrColorSpace for a reading without XYZ, kVnxErrConversion when the
// readings do not show three independent primaries.

// Fills the red, green and blue tables (256 entries of 0..65535 each) and sets `*size` to
// 256.
void VnxDisplayProfileGetVideoLuts(VnxColor *const *measured, int count,
    const VnxProfileParams *params, unsigned short **red, unsigned short **green,
    unsigned short **blue, int *size, int *status);

// The luminance (cd/m2) of the white the curves aim at, into `*result`, with `luminance` as
// the target luminance: that target when the parameters say to hit it and the display
// reaches it, else the brightest white the display gives at the target white point.
void VnxDisplayGetTargetLuminance(VnxColor *const *measured, int count,
    const VnxProfileParams *params, double luminance, double *result, int *status);
