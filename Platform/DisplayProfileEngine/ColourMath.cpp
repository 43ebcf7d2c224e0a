/*
 * Converts between XYZ, Lab and xyY, scores colour differences with CIEDE2000, builds Bradford
 * matrices through lcms2 and derives standard illuminant whites. The anonymous helpers hold the
 * pieces: the Lab function pair, degree conversions, a spectrum integrator over the CIE observer
 * tables and the daylight locus. Every result is a plain value; nothing is shared between calls.
 */
#include "ColourMath.h"

#include "CieTables.h"

#include <lcms2.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The two segments of labF meet at kEpsilon: kKappa * kEpsilon = 8, so (8 + 16) / 116 = 6/29,
// which is also the cube root of 216/24389. The curve is therefore continuous there.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// Testing f cubed against kEpsilon splits at f = 6/29, the same point labF splits at, so the two
// functions invert each other on both segments.
double labFInverse(double f)
{
    const double f3 = f * f * f;
    return f3 > kEpsilon ? f3 : (116.0 * f - 16.0) / kKappa;
}

double degrees(double radians)
{
    return radians * 180.0 / kPi;
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Multiplies the spectrum by the X, Y and Z observer functions band by band and sums them, without
// normalising. The spectrum must have at least bandCount(grid) values on the same grid.
Xyz integrate(const double *spectrum, CieData::Grid grid)
{
    const double *xb = CieData::values(CieData::Table::ObserverX, grid);
    const double *yb = CieData::values(CieData::Table::ObserverY, grid);
    const double *zb = CieData::values(CieData::Table::ObserverZ, grid);
    Xyz sum;
    for (int i = 0; i < CieData::bandCount(grid); ++i) {
        sum.X += spectrum[i] * xb[i];
        sum.Y += spectrum[i] * yb[i];
        sum.Z += spectrum[i] * zb[i];
    }
    return sum;
}

// CIE daylight chromaticity at a correlated colour temperature (published daylight locus).
Xyz daylightWhite(double kelvin)
{
    // xd comes from one of two fits in 1/T that switch at 7000 K, and yd follows from xd on a
    // parabola. The result is scaled to Y = 1.
    const double t = kelvin;
    double xd;
    if (t <= 7000.0)
        xd = -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063;
    else
        xd = -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    const double yd = -3.000 * xd * xd + 2.870 * xd - 0.275;
    return ColourMath::yxyToXyz({1.0, xd, yd});
}

} // namespace

// Each component is divided by the white's before the Lab function, so the white itself gives fy =
// 1 and therefore L = 100, a = b = 0.
Lab ColourMath::xyzToLab(const Xyz &xyz, const Xyz &white)
{
    const double fx = labF(xyz.X / white.X);
    const double fy = labF(xyz.Y / white.Y);
    const double fz = labF(xyz.Z / white.Z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Xyz ColourMath::labToXyz(const Lab &lab, const Xyz &white)
{
    const double fy = (lab.L + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    return {labFInverse(fx) * white.X, labFInverse(fy) * white.Y, labFInverse(fz) * white.Z};
}

// A zero or negative sum returns all zeros instead of dividing by it.
Yxy ColourMath::xyzToYxy(const Xyz &xyz)
{
    const double s = xyz.X + xyz.Y + xyz.Z;
    if (s <= 0.0)
        return {0.0, 0.0, 0.0};
    return {xyz.Y, xyz.X / s, xyz.Y / s};
}

// With y at or below zero there is no chromaticity to scale, so black is returned.
Xyz ColourMath::yxyToXyz(const Yxy &v)
{
    if (v.y <= 0.0)
        return {0.0, 0.0, 0.0};
    return {v.x * v.Y / v.y, v.Y, (1.0 - v.x - v.y) * v.Y / v.y};
}

double ColourMath::deltaE2000(const Lab &p, const Lab &q)
{
    const double c1 = std::hypot(p.a, p.b);
    const double c2 = std::hypot(q.a, q.b);
    const double cMean = (c1 + c2) / 2.0;
    const double cMean7 = std::pow(cMean, 7.0);
    // G stretches a* for low-chroma colours: at mean chroma 0 it is 0.5, so a* grows by half, and
    // it falls towards 0 as chroma grows past 25.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a;
    const double a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b);
    const double c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1);
    const double h2 = hue(q.b, a2);

    const double dL = q.L - p.L;
    const double dC = c2p - c1p;
    double dh = 0.0;
    // When either colour has zero chroma its hue is undefined, so the hue difference stays zero.
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2.0));

    const double lMean = (p.L + q.L) / 2.0;
    const double cMeanP = (c1p + c2p) / 2.0;
    double hMean = h1 + h2;
    // With both chromas non-zero the mean hue takes the short way round the circle. For example,
    // h1 = 350 and h2 = 10 differ by 340 and sum to 360, so the mean is (360 − 360) / 2 = 0. With
    // a zero chroma the plain sum is kept.
    if (c1p * c2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0)
            hMean = (h1 + h2 + 360.0) / 2.0;
        else
            hMean = (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(radians(hMean - 30.0))
        + 0.24 * std::cos(radians(2.0 * hMean)) + 0.32 * std::cos(radians(3.0 * hMean + 6.0))
        - 0.20 * std::cos(radians(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cMeanP7 = std::pow(cMeanP, 7.0);
    const double rc = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cMeanP;
    const double sh = 1.0 + 0.015 * cMeanP * t;
    // The rotation term couples the chroma and hue differences. It is largest near a mean hue of
    // 275°, where dTheta peaks at 30.
    const double rt = -std::sin(radians(2.0 * dTheta)) * rc;
    const double tl = dL / sl;
    const double tc = dC / sc;
    const double th = dH / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

Xyz ColourMath::d50()
{
    const cmsCIEXYZ *w = cmsD50_XYZ();
    return {w->X, w->Y, w->Z};
}

Matrix3 ColourMath::bradford(const Xyz &fromWhite, const Xyz &toWhite)
{
    // The adaptation is linear: adapting the unit vectors gives its columns.
    const cmsCIEXYZ src = {fromWhite.X, fromWhite.Y, fromWhite.Z};
    const cmsCIEXYZ dst = {toWhite.X, toWhite.Y, toWhite.Z};
    Xyz columns[3];
    const cmsCIEXYZ units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        cmsCIEXYZ out;
        // If any column fails to adapt, the identity matrix is returned, so callers get no
        // adaptation at all rather than a partial matrix.
        if (!cmsAdaptToIlluminant(&out, &src, &dst, &units[i]))
            return Matrix3::identity();
        columns[i] = {out.X, out.Y, out.Z};
    }
    return Matrix3::fromColumns(columns[0], columns[1], columns[2]);
}

bool ColourMath::illuminantWhite(int index, Xyz &white)
{
    using CieData::Grid;
    using CieData::Table;
    Xyz xyz;
    switch (index) {
    case 0:
        // D50, D55 and D65 are integrated from their 81-band spectra; only D75 uses the locus.
        xyz = integrate(CieData::values(Table::IlluminantD50, Grid::Bands81), Grid::Bands81);
        break;
    case 1:
        xyz = integrate(CieData::values(Table::IlluminantD55, Grid::Bands81), Grid::Bands81);
        break;
    case 2:
        xyz = integrate(CieData::values(Table::IlluminantD65, Grid::Bands81), Grid::Bands81);
        break;
    case 3:
        // D75 is the daylight phase at 7500 K on the old radiation constant.
        xyz = daylightWhite(7500.0 * 1.4388 / 1.4380);
        break;
    default:
        return false;
    }
    // Scaled to Y = 1. On an unknown index the function returns before this line, so white is left
    // untouched.
    white = xyz * (1.0 / xyz.Y);
    return true;
}
