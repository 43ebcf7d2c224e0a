#pragma once

#include "VnxTypes.h"

// Spot colours on a printer: for each spot colour a small cluster of device colours to print
// and choose from.
//
// VnxSpotClusterCreate (printerProfilePath, labProfilePath, spots, spotCount, count,
// status): each spot (Lab, or XYZ / Yxy / spectral, taken to Lab against D50) goes from the
// Lab profile to the printer profile (relative colorimetric); that device colour and, for
// each channel, the colour one step less and one step more of it (5 % for CMYK, 12 for RGB,
// clipped to the device range) form its cluster: 1 + 2 x channels colours a spot, spot after
// spot, in the printer's space. A step that adds ink may go past the profile's ink limit;
// the clusters are for a proof, not for the profile.
// kVnxErrParam for null arguments or no spots, kVnxErrFile / kVnxErrProfile for a profile
// that cannot be read, kVnxErrColorSpace when the printer profile is not CMYK or RGB, the Lab
// profile not Lab, or a spot has no Lab.
VnxColor **VnxSpotClusterCreate(const VnxUniString *printerProfilePath,
    const VnxUniString *labProfilePath, VnxColor *const *spots, int spotCount, int *count,
    int *status);
