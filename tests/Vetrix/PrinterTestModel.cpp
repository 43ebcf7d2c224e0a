/*
 * Models a synthetic CMYK press and an additive display with closed-form formulas, so tests can
 * compare library results with colours known exactly. Ink coverages go through a dot-gain curve
 * and add up as optical densities in three bands over the paper's reflectance. The result is
 * mapped to XYZ by a fixed matrix and then to Lab against the D50 white. cmykToLab and rgbToLab
 * only rescale their inputs into that shared path. displayXyz stands apart: a power-law display
 * with a black offset, whose XYZ a caller may pass to xyzToLab.
 */
#include "PrinterTestModel.h"

#include <cmath>

namespace PrinterTestModel {

namespace {

const double kPaper[3] = {0.90, 0.91, 0.87};
const double kDensity[4][3] = {
    {1.35, 0.35, 0.12}, // cyan absorbs the long band
    {0.10, 1.25, 0.42}, // magenta the middle one
    {0.03, 0.09, 1.05}, // yellow the short one
    {1.45, 1.45, 1.40}, // black all
};
// The band reflectances to XYZ under D50 (columns sum to the D50 white).
const double kToXyz[3][3]
    = {{0.4361, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};
const double kWhite[3] = {96.42, 100.0, 82.49};

double dotGain(double coverage)
{
    // Coverage 0..1 grows most in the midtones: 0.5 gives 1 - 0.5^1.6 ≈ 0.67, while 0 and 1 stay
    // where they are.
    return 1.0 - std::pow(1.0 - coverage, 1.6);
}

double f(double t)
{
    // CIELAB's threshold; below it the linear segment is used, which meets the cube root at this
    // point.
    const double e = 216.0 / 24389.0;
    return t > e ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

Triple inksToLab(const double ink[4])
{
    double band[3];
    for (int b = 0; b < 3; ++b) {
        double density = 0.0;
        for (int i = 0; i < 4; ++i)
            density += kDensity[i][b] * dotGain(ink[i]);
        // With no ink the density is 0 and each band keeps the paper's reflectance: Y =
        // 100·(0.2225·0.90 + 0.7169·0.91 + 0.0606·0.87) ≈ 90.5, which gives L ≈ 96.
        band[b] = kPaper[b] * std::pow(10.0, -density);
    }
    Triple xyz;
    for (int r = 0; r < 3; ++r)
        xyz[r] = 100.0 * (kToXyz[r][0] * band[0] + kToXyz[r][1] * band[1] + kToXyz[r][2] * band[2]);
    return xyzToLab(xyz);
}

} // namespace

Triple xyzToLab(const Triple &xyz)
{
    const double fx = f(xyz[0] / kWhite[0]), fy = f(xyz[1] / kWhite[1]), fz = f(xyz[2] / kWhite[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Triple displayXyz(const double drive[3], double blueGain)
{
    const double primaries[3][3]
        = {{41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {18.05, 7.22, 95.05}};
    // A black offset that stays even at zero drive; at full drive with blueGain 1 the sums come to
    // about X 95.25, Y 100.21, Z 109.13.
    Triple xyz {0.2, 0.21, 0.23};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            xyz[k] += primaries[c][k] * std::pow(drive[c], 2.4) * (c == 2 ? blueGain : 1.0);
    return xyz;
}

Triple cmykToLab(const double cmyk[4])
{
    const double ink[4] = {cmyk[0] / 100.0, cmyk[1] / 100.0, cmyk[2] / 100.0, cmyk[3] / 100.0};
    return inksToLab(ink);
}

Triple rgbToLab(const double rgb[3])
{
    // 255 means no ink, so only the paper shows, and 0 means full ink; black is always 0 here.
    const double ink[4] = {1.0 - rgb[0] / 255.0, 1.0 - rgb[1] / 255.0, 1.0 - rgb[2] / 255.0, 0.0};
    return inksToLab(ink);
}

} // namespace PrinterTestModel
