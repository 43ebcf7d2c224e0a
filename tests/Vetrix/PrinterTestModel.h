#pragma once

#include <array>

// A synthetic printer (and a display, for the video-card calls) for the tests: inks as optical
// densities in three bands over a paper, with dot gain, seen under D50. Smooth and nonlinear like a
// real press, and exactly known.
namespace PrinterTestModel {

using Triple = std::array<double, 3>;

// Lab (D50) of CMYK ink percentages.
Triple cmykToLab(const double cmyk[4]);
// Lab (D50) of RGB device values 0..255 on an RGB printer (the same inks driven from RGB).
Triple rgbToLab(const double rgb[3]);
// XYZ (cd/m2) of drives 0..1 on an additive display: sRGB-like primaries with the blue one
// scaled by `blueGain` (1 gives a D65 native white), a 2.4 power tone and a little black.
Triple displayXyz(const double drive[3], double blueGain = 1.0);
// Lab of XYZ against D50 with Y = 100.
Triple xyzToLab(const Triple &xyz);

} // namespace PrinterTestModel
