#pragma once

#include "VnxTypes.h"

// Colour transforms through a chain of ICC profiles (LittleCMS, double precision).
//
// Intent codes: 0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute colorimetric.
// Colours go in and come out in the spaces of the first and the last profile: Lab, XYZ (on the
// scale where the D50 white has Y = 100), RGB (0..255), CMYK (0..100), grey (0..255). Device
// values that come out are clipped to their range, as a device would show them, so a colour
// outside a profile's gamut does not survive a trip there and back.

// A transform from profiles[0] through profiles[count - 1]; `intents` holds count - 1 codes,
// one per link. kVnxErrColorSpace when a space at either end is not one of the above,
// kVnxErrProfile when LittleCMS cannot link the profiles.
VnxTransform *VnxTransformCreate(
    VnxProfile *const *profiles, int count, const int *intents, int *status);
void VnxTransformRelease(VnxTransform *transform);

// A new colour in the output space; the input must be in the transform's input space.
VnxColor *VnxTransformDoTransform(
    const VnxTransform *transform, const VnxColor *color, int *status);
