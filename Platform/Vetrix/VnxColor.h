#pragma once

#include "VnxTypes.h"

// Colours and their conversions.
//
// Scales (the library's own choices):
// - XYZ has no fixed scale; conversions from XYZ to Lab are made against the D50 white with
//   Y = 100, so a white of Y = 100 is L = 100. Display readings in cd/m2 thus give L relative
//   to 100 cd/m2.
// - Spectral colours are emission spectra (spectral radiance, W/(sr m2 nm)) of 36 bands,
//   380..730 nm in 10 nm steps, or 81 bands, 380..780 nm in 5 nm steps. Their XYZ is
//   683 lm/W times the sum of value x observer x band width (CIE 1931 2-degree observer),
//   so it comes out in cd/m2.
// - RGB is 0..255 and CMYK 0..100 per channel; only profile transforms (VnxTransform.h) reach
//   them.

// A new colour of `count` coordinates in `space`. `options` is reserved and must be null.
// Fails (null, kVnxErrParam) for a count that does not fit the space or a value that is not
// finite.
VnxColor *VnxColorCreate(
    const double *coords, int count, VnxColorSpace space, const void *options, int *status);
VnxColor *VnxColorCopy(const VnxColor *color, int *status);
void VnxColorRelease(VnxColor *color);

VnxColorSpace VnxColorGetColorSpace(const VnxColor *color, int *status);
int VnxColorGetNumberOfCoordinates(const VnxColor *color, int *status);
// Copies the coordinates, in order, into `coords`, which holds
// VnxColorGetNumberOfCoordinates values.
void VnxColorGetCoordinates(const VnxColor *color, double *coords, int *status);

// A new colour in `target` converted from `color`. Works among XYZ, Lab and Yxy, and from a
// spectral colour to any of those three. Lab is against D50 with Y = 100. Black has no
// chromaticity: XYZ (0, 0, 0) to Yxy fails with kVnxErrConversion.
VnxColor *VnxConvertColor(const VnxColor *color, VnxColorSpace target, int *status);

// XYZ (cd/m2) of an emission spectrum. `observer` 0 is the CIE 1931 2-degree observer (the
// only one); `mode` 0 is emission (the only one). `count` is 36 or 81.
VnxColor *VnxConvertSpectralToXyz(
    const double *spectral, int observer, int mode, int count, int *status);
// Lab of an emission spectrum against `white`, an XYZ colour given in units of 100 cd/m2 (the
// white reading in cd/m2 divided by 100); the spectrum is taken to the same unit.
VnxColor *VnxConvertSpectralToLab(
    const double *spectral, int observer, int mode, int count, const VnxColor *white, int *status);

// Illuminance of an ambient spectrum (spectral irradiance, W/(m2 nm)), returned in units of
// 0.2 lx, that is five times the value in lux: the ambient scale of the instrument's
// readings, which callers divide back out. -1.0 on failure.
// The first form reads exactly 36 values (380..730 nm); the second takes the number of
// values the caller holds (36 or 81) and refuses any other, so a short spectrum is never read
// past its end.
double VnxGetLUXFromSpectral(const double *spectral, int *status);
double VnxGetLUXFromSpectral(const double *spectral, int count, int *status);

// CIEDE2000 between two colours (Lab, or XYZ/Yxy, which are first taken to Lab as above) with
// the parametric weights kL, kC, kH (each > 0). -1.0 on failure.
double VnxCalculateDeltaE2000(
    const VnxColor *color1, const VnxColor *color2, double kL, double kC, double kH, int *status);

// Releases every colour of a chart array and the array itself. The array must come from the
// library or from malloc().
void VnxReleaseChart(VnxColor **chart, int count);
