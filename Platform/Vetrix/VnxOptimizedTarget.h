#pragma once

#include "VnxBlackGeneration.h"
#include "VnxTypes.h"

// The second chart of a two-chart printer profile: more patches where the first chart's
// profile fits worst.
//
// VnxOptimizedTargetCreate (kind, labCorrections, labCount, targets, measured, count,
// outCount, blackGeneration, status), kind 0 CMYK or 1 RGB, with the first chart's device
// colours and readings:
// 1. the printer is modelled from the first chart (as VnxProfileCreate does) and each patch
//    is predicted by the model fitted without it; the difference to its reading (CIEDE2000)
//    is how badly the chart fits there;
// 2. the worst quarter of the patches (at least 8, those off by more than 0.5 only) each get
//    new patches half-way to their nearest neighbours in device space (two per channel, so
//    a grid is refined on both sides along every axis);
// 3. each Lab correction colour (VnxColorCorrectionValuesLabCreate) that the printer can
//    reach (within 3 Lab units) gets the device colour that prints it, found through the
//    model with the black generation and ink limit (for CMYK; null gives the default one);
// 4. new colours that repeat a first-chart patch or one another are dropped; every colour
//    keeps within the ink limit (the black generation's, else the first chart's largest).
// The result is a new chart array of `*outCount` device colours (VnxReleaseChart); the input
// arrays stay the caller's. kVnxErrParam for a bad kind, null arrays or too few patches,
// kVnxErrColorSpace for patches not of the kind's space.
VnxColor **VnxOptimizedTargetCreate(int kind, VnxColor *const *labCorrections, int labCount,
    VnxColor *const *targets, VnxColor *const *measured, int count, int *outCount,
    const VnxBlackGeneration *blackGeneration, int *status);
