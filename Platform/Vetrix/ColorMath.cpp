/*
 * Colour arithmetic on XYZ triples: Lab and Yxy conversions, the CIEDE2000 difference, integration
 * of spectra against the CIE 1931 observer at 36 or 81 bands, white points of standard illuminants
 * and of daylight at a given temperature, and 3×3 inversion. The white points are spectra
 * integrated and scaled to Y = 1. Each converter returns false on out-of-range input or a
 * non-finite result.
 */
#include "ColorMath.h"

#include "CieTables.h"
#include "IlluminantF2.h"

#include <cmath>

namespace ColorMath {
namespace {

constexpr double kPi = 3.14159265358979323846;
// CIE Lab: the cube root holds above (6/29)^3; a straight line joins below it.
constexpr double kDelta = 6.0 / 29.0;

// Both pieces meet at t = (6/29)^3, about 0.008856, where each gives 6/29: the line's value there
// is (6/29)/3 + 4/29.
double labF(double t)
{
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3.0 * kDelta * kDelta) + 4.0 / 29.0;
}

double labFInverse(double f)
{
    // Inverts labF piece by piece, switching at f = 6/29, the value labF takes at its join.
    return f > kDelta ? f * f * f : 3.0 * kDelta * kDelta * (f - 4.0 / 29.0);
}

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}
double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Sums value times each observer function band by band, then scales by the band width in nm and by
// factor; values must hold bandCount(grid) entries.
Triple integrate(const double *values, CieData::Grid grid, double factor)
{
    const int n = CieData::bandCount(grid);
    const double step = CieData::stepNm(grid);
    const double *cmf[3] = {CieData::values(CieData::Table::ObserverX, grid),
        CieData::values(CieData::Table::ObserverY, grid),
        CieData::values(CieData::Table::ObserverZ, grid)};
    Triple xyz {0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += values[i] * cmf[c][i];
        xyz[c] = sum * step * factor;
    }
    return xyz;
}

// Scales the integral so that Y is 1; for example, a white of (95, 100, 108) becomes (0.95, 1,
// 1.08).
Triple relativeWhite(const double *spectrum81)
{
    Triple xyz = integrate(spectrum81, CieData::Grid::Bands81, 1.0);
    const double y = xyz[1];
    for (double &v : xyz)
        v /= y;
    return xyz;
}

Triple illuminantWhite(CieData::Table table)
{
    return relativeWhite(CieData::values(table, CieData::Grid::Bands81));
}

} // namespace

bool xyzToLab(const Triple &xyz, const Triple &white, Triple &lab)
{
    // Checked before dividing: a zero, negative or NaN white component is refused.
    if (!(white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0))
        return false;
    const double fx = labF(xyz[0] / white[0]);
    const double fy = labF(xyz[1] / white[1]);
    const double fz = labF(xyz[2] / white[2]);
    // When xyz equals white every ratio is 1 and each f is 1, giving L = 100 and a = b = 0.
    lab = {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
    return std::isfinite(lab[0]) && std::isfinite(lab[1]) && std::isfinite(lab[2]);
}

bool labToXyz(const Triple &lab, const Triple &white, Triple &xyz)
{
    if (!(white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0))
        return false;
    const double fy = (lab[0] + 16.0) / 116.0;
    const double fx = fy + lab[1] / 500.0;
    const double fz = fy - lab[2] / 200.0;
    xyz = {white[0] * labFInverse(fx), white[1] * labFInverse(fy), white[2] * labFInverse(fz)};
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

bool xyzToYxy(const Triple &xyz, Triple &yxy)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    if (!(sum > 0.0) || !std::isfinite(sum))
        return false;
    // The result is ordered Y, x, y; for example, XYZ (0.9505, 1, 1.089) sums to 3.0395, giving x
    // ≈ 0.3127 and y ≈ 0.3290.
    yxy = {xyz[1], xyz[0] / sum, xyz[1] / sum};
    return true;
}

bool yxyToXyz(const Triple &yxy, Triple &xyz)
{
    const double Y = yxy[0], x = yxy[1], y = yxy[2];
    // y must be positive because it divides; Y and x must be finite.
    if (!(y > 0.0) || !std::isfinite(Y) || !std::isfinite(x))
        return false;
    xyz = {x * Y / y, Y, (1.0 - x - y) * Y / y};
    return true;
}

// kL, kC and kH divide the lightness, chroma and hue terms; 1 for each gives the standard
// CIEDE2000 weighting.
double deltaE2000(const Triple &lab1, const Triple &lab2, double kL, double kC, double kH)
{
    const double L1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const double L2 = lab2[0], a2 = lab2[1], b2 = lab2[2];

    const double C1 = std::hypot(a1, b1);
    const double C2 = std::hypot(a2, b2);
    const double meanC = (C1 + C2) / 2.0;
    const double meanC7 = std::pow(meanC, 7.0);
    // G grows toward 0.5 as the mean chroma falls toward 0, stretching a* for near-neutral
    // colours.
    const double G = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7.0))));
    const double a1p = (1.0 + G) * a1;
    const double a2p = (1.0 + G) * a2;
    const double C1p = std::hypot(a1p, b1);
    const double C2p = std::hypot(a2p, b2);

    auto hue = [](double b, double a) {
        // A colour with no chroma has no defined hue; 0 is used.
        if (a == 0.0 && b == 0.0)
            return 0.0;
        double h = degrees(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1p = hue(b1, a1p);
    const double h2p = hue(b2, a2p);

    const double dLp = L2 - L1;
    const double dCp = C2p - C1p;
    double dhp = 0.0;
    // With either chroma zero, the hue difference stays 0 and the hue term drops out.
    if (C1p * C2p != 0.0) {
        dhp = h2p - h1p;
        if (dhp > 180.0)
            dhp -= 360.0;
        else if (dhp < -180.0)
            dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(C1p * C2p) * std::sin(radians(dhp / 2.0));

    const double meanLp = (L1 + L2) / 2.0;
    const double meanCp = (C1p + C2p) / 2.0;
    double meanHp = h1p + h2p;
    // With either chroma zero, the mean hue stays the plain sum. Otherwise the half-sum is moved
    // by 180 degrees when the two hues lie more than 180 apart.
    if (C1p * C2p != 0.0) {
        if (std::fabs(h1p - h2p) <= 180.0)
            meanHp /= 2.0;
        else if (h1p + h2p < 360.0)
            meanHp = (meanHp + 360.0) / 2.0;
        else
            meanHp = (meanHp - 360.0) / 2.0;
    }

    const double T = 1.0 - 0.17 * std::cos(radians(meanHp - 30.0))
        + 0.24 * std::cos(radians(2.0 * meanHp)) + 0.32 * std::cos(radians(3.0 * meanHp + 6.0))
        - 0.20 * std::cos(radians(4.0 * meanHp - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((meanHp - 275.0) / 25.0, 2.0));
    const double meanCp7 = std::pow(meanCp, 7.0);
    const double RC = 2.0 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7.0)));
    const double L50 = (meanLp - 50.0) * (meanLp - 50.0);
    const double SL = 1.0 + 0.015 * L50 / std::sqrt(20.0 + L50);
    const double SC = 1.0 + 0.045 * meanCp;
    const double SH = 1.0 + 0.015 * meanCp * T;
    const double RT = -std::sin(radians(2.0 * dTheta)) * RC;

    const double l = dLp / (kL * SL);
    const double c = dCp / (kC * SC);
    const double h = dHp / (kH * SH);
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

bool spectrumToXyz(const double *values, int count, double factor, Triple &xyz)
{
    if (!values)
        return false;
    // Only the two band counts that have tables are accepted; any other count returns false
    // without touching xyz.
    if (count == CieData::kBands36)
        xyz = integrate(values, CieData::Grid::Bands36, factor);
    else if (count == CieData::kBands81)
        xyz = integrate(values, CieData::Grid::Bands81, factor);
    else
        return false;
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

Triple whiteD50()
{
    return illuminantWhite(CieData::Table::IlluminantD50);
}
Triple whiteD55()
{
    return illuminantWhite(CieData::Table::IlluminantD55);
}
Triple whiteD65()
{
    return illuminantWhite(CieData::Table::IlluminantD65);
}
Triple whiteA()
{
    return illuminantWhite(CieData::Table::IlluminantA);
}
Triple whiteF2()
{
    return relativeWhite(IlluminantF2::kValues81);
}

bool daylightXyz(double kelvin, Triple &xyz)
{
    if (!(kelvin >= 4000.0 && kelvin <= 25000.0))
        return false;
    // CIE daylight locus and the S1, S2 weights of CIE 15.
    const double t = kelvin;
    // The x polynomial changes at 7000 K. y then follows from x on the daylight locus, and m1 and
    // m2 weight the S1 and S2 spectra that are added to S0.
    const double xD = t <= 7000.0
        ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
        : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    const double yD = -3.000 * xD * xD + 2.870 * xD - 0.275;
    const double m = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    const double m1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / m;
    const double m2 = (0.0300 - 31.4424 * xD + 30.0717 * yD) / m;

    const auto grid = CieData::Grid::Bands81;
    const double *s0 = CieData::values(CieData::Table::DaylightS0, grid);
    const double *s1 = CieData::values(CieData::Table::DaylightS1, grid);
    const double *s2 = CieData::values(CieData::Table::DaylightS2, grid);
    double spectrum[CieData::kBands81];
    for (int i = 0; i < CieData::kBands81; ++i)
        spectrum[i] = s0[i] + m1 * s1[i] + m2 * s2[i];
    // The spectrum's absolute level does not matter, since relativeWhite rescales it to Y = 1.
    xyz = relativeWhite(spectrum);
    return true;
}

bool invert3x3(const double m[3][3], double inverse[3][3])
{
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // The determinant is expanded along row 0, and c00..c02 are reused as the first column of the
    // inverse.
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    double scale = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scale = std::fmax(scale, std::fabs(m[r][c]));
    // The singular test is relative to the largest entry cubed, so scaling the matrix by 1000 does
    // not change the verdict; an all-zero matrix is refused too.
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * scale * scale * scale || scale == 0.0)
        return false;
    const double inv = 1.0 / det;
    // The inverse is the transposed cofactor matrix divided by the determinant, so the row-0
    // cofactors fill column 0.
    inverse[0][0] = c00 * inv;
    inverse[1][0] = c01 * inv;
    inverse[2][0] = c02 * inv;
    inverse[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    inverse[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    inverse[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    inverse[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    inverse[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    inverse[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return true;
}

} // namespace ColorMath
