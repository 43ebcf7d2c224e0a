#pragma once

#include <array>

// The colour science under the public calls: CIE XYZ, Lab and xyY, CIEDE2000, spectral
// integration with the CIE 1931 2-degree observer and CIE daylight. Internal to the library.
namespace ColorMath {

using Triple = std::array<double, 3>;

// Maximum luminous efficacy: turns spectral radiance in W/(sr m2 nm) into cd/m2.
constexpr double kLuminousEfficacy = 683.0;

// CIE L*a*b* of `xyz` against `white` (both on one scale). False when white has no Y.
bool xyzToLab(const Triple &xyz, const Triple &white, Triple &lab);
bool labToXyz(const Triple &lab, const Triple &white, Triple &xyz);
// Y, x, y. False for a colour whose X + Y + Z is not positive.
bool xyzToYxy(const Triple &xyz, Triple &yxy);
// False for y <= 0.
bool yxyToXyz(const Triple &yxy, Triple &xyz);

// CIEDE2000 with the parametric weights kL, kC, kH.
double deltaE2000(const Triple &lab1, const Triple &lab2, double kL, double kC, double kH);

// XYZ of an emission spectrum of 36 bands (380..730 nm, 10 nm) or 81 bands (380..780 nm,
// 5 nm), scaled by `factor` (kLuminousEfficacy for cd/m2). False for another band count.
bool spectrumToXyz(const double *values, int count, double factor, Triple &xyz);

// Relative XYZ (Y = 1) of the illuminants, from the 81-band tables.
Triple whiteD50();
Triple whiteD55();
Triple whiteD65();
Triple whiteA();
Triple whiteF2();

// Relative XYZ (Y = 1) of CIE daylight at the correlated colour temperature `kelvin`
// (4000..25000 K). False outside that range.
bool daylightXyz(double kelvin, Triple &xyz);

// Inverse of a 3x3 matrix; false when its determinant is (nearly) zero.
bool invert3x3(const double m[3][3], double inverse[3][3]);

} // namespace ColorMath
