#pragma once

#include <array>

// A synthetic printer for the tests: inks as optical densities in three bands over a paper,
// with dot gain, seen under D50. Smooth and nonlinear like a real press, and exactly known.
namespace PrinterTestModel {

using Triple = std::array<double, 3>;

// Lab (D50) of CMYK ink percentages.
Triple cmykToLab(const double cmyk[4]);
// Lab (D50) of RGB device values 0..255 on an RGB printer (the same inks driven from RGB).
Triple rgbToLab(const double rgb[3]);
// Lab of XYZ against D50 with Y = 100.
Triple xyzToLab(const Triple &xyz);

} // namespace PrinterTestModel
