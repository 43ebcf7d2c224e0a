#pragma once

#include <cstdint>

// Colour value classes and the colour-science functions of the `dvo` family.
//
// Our choices, beside the published formulas (CIE Lab, CIE xyY, CIE daylight):
// - The illuminant constants are relative (Y = 1), computed from the CIE spectra of the
//   library's CIE tables (CIE 1931 2-degree observer, 380..780 nm in 5 nm steps).
// - Emission spectra are 36 bands, 380..730 nm in 10 nm steps, of spectral radiance
//   (W/(sr m2 nm)); NormWeightsTwoDegrees holds the 2-degree observer on that grid times the
//   band width and 683 lm/W, so Emission2XYZ gives cd/m2.
// - Emission2CIE's Lab is against the D50 white with Y = 100, as VnxConvertColor's.
// - Status codes are 0 for success and non-zero (1) for failure.
namespace dvo {

class Triple3
{
public:
    Triple3() = default;
    Triple3(double c0, double c1, double c2)
        : m_values {c0, c1, c2}
    { }
    double &operator[](int i) { return m_values[i]; }
    double operator[](int i) const { return m_values[i]; }

private:
    double m_values[3] = {0.0, 0.0, 0.0};
};

// X, Y, Z.
class XYZColor : public Triple3
{
public:
    using Triple3::Triple3;
};

// L, a, b.
class LabColor : public Triple3
{
public:
    using Triple3::Triple3;
};

// Linear red, green, blue weights.
class rgbColor : public Triple3
{
public:
    using Triple3::Triple3;
};

// Observer weights for emission spectra on the 36-band grid.
struct NormWeights
{
    static constexpr int kBands = 36;
    double x[kBands];
    double y[kBands];
    double z[kBands];
};

extern const NormWeights NormWeightsTwoDegrees;

extern const XYZColor D50White;
extern const XYZColor D55White;
extern const XYZColor D65White;
extern const XYZColor AWhite;
extern const XYZColor F2White;
extern const XYZColor XYZBlack;

// Target codes of Emission2CIE (big-endian four-character codes).
constexpr std::uint32_t kTargetXYZ = 0x58595A20; // 'XYZ '
constexpr std::uint32_t kTargetLab = 0x4C616220; // 'Lab '
constexpr std::uint32_t kTargetYxy = 0x59787920; // 'Yxy '

// Lab of `xyz` against `white`. On failure (a white without positive X, Y and Z) `lab` is left
// as it was, so a preset L of -1.0 tells the caller.
void XYZ2Lab(const XYZColor &xyz, LabColor &lab, const XYZColor &white);

// Y, x, y of X, Y, Z; fails when X + Y + Z is not positive (outputs untouched).
std::int16_t XYZ2Yxy(double X, double Y, double Z, double *outY, double *outX, double *outy);

// XYZ (cd/m2) of a 36-band emission spectrum; `out` receives three values.
std::int16_t Emission2XYZ(const double *spectrum, const NormWeights &weights, double *out);
// The spectrum's colour in the space of `target` (kTargetXYZ, kTargetLab or kTargetYxy).
std::int16_t Emission2CIE(
    const double *spectrum, const NormWeights &weights, std::uint32_t target, double *out);

// Relative XYZ (Y = 1) of CIE daylight at `kelvin` (4000..25000 K, used as given).
std::int16_t CalcDaylightXYZNorms(XYZColor &out, double kelvin);

} // namespace dvo

// Inverse of a 3x3 matrix; 0 on success, non-zero when it has none (`inverse` untouched).
int InvertMatrix3D(const double matrix[3][3], double inverse[3][3]);
