#pragma once

#include "VnxTypes.h"

// Printer test charts: the device colours a printer prints and an instrument reads, from
// which its profile is built.
//
// Ink is counted in percent per channel: CMYK values as they are (0..100), RGB values as the
// share of ink a channel lays down, (255 - value) / 255 x 100, so white paper is no ink.
//
// The short charts (our choice) are regular grids over the device space:
// - kind 0, CMYK: cyan, magenta and yellow at 0, 10, 25, 45, 70 and 100 % for black at each
//   of 0, 20, 40, 60, 80 and 100 % (1296 patches before the limit);
// - kind 1, RGB: each channel at 0, 32, 64, 96, 128, 160, 192, 224 and 255 (729 patches).
// A patch over the ink limit has its other inks (CMY, or all three RGB channels) scaled down
// so that its total is the limit, black kept, and duplicates dropped: the chart then samples
// the edge of what the printer may print instead of stopping short of it.

struct _VnxInkLimit;
typedef struct _VnxInkLimit VnxInkLimit;

// An ink limit for a device space (kVnxColorSpaceCMYK: 100..400 %, kVnxColorSpaceRGB:
// 100..300 %). kVnxErrColorSpace for another space, kVnxErrParam for a limit out of range.
VnxInkLimit *VnxInkLimitCreate(VnxColorSpace space, int limit, int *status);
void VnxInkLimitRelease(VnxInkLimit *inkLimit);

// The short chart of `kind` (0 CMYK, 1 RGB) within `inkLimit` (null: no limit) as a new chart
// array of `*count` colours in CMYK (0..100) or RGB (0..255); release it with VnxReleaseChart.
// kVnxErrParam for another kind or a limit made for the other space.
VnxColor **VnxChartCreate(int kind, const VnxInkLimit *inkLimit, int *count, int *status);

// The Lab colours (D50) at which a first profile's fit is checked before a second chart is
// made: the grey axis and rings of hues at three lightnesses, as a new chart array.
VnxColor **VnxColorCorrectionValuesLabCreate(int *count, int *status);
