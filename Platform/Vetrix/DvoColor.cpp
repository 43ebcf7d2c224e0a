/*
 * Implements the dvo colour calls on top of ColorMath and the CIE tables, each returning 0 for
 * success and 1 for failure. On failure, outputs are not written. The weight table and the
 * illuminant whites are computed once during static initialisation. Emission2CIE builds on
 * Emission2XYZ and then converts to the requested form.
 */
#include "DvoColor.h"

#include "CieTables.h"
#include "ColorMath.h"

#include <cmath>

namespace dvo {
namespace {

constexpr std::int16_t kOk = 0;
constexpr std::int16_t kFailed = 1;

XYZColor fromTriple(const ColorMath::Triple &t)
{
    return XYZColor(t[0], t[1], t[2]);
}

// Each band's weight is the observer value times the band step times 683, so Emission2XYZ's sum of
// spectrum times weight integrates the spectrum into absolute XYZ in cd/m2 scale.
NormWeights twoDegreeWeights()
{
    NormWeights w {};
    const auto grid = CieData::Grid::Bands36;
    const double scale = CieData::kStep36 * ColorMath::kLuminousEfficacy;
    const double *x = CieData::values(CieData::Table::ObserverX, grid);
    const double *y = CieData::values(CieData::Table::ObserverY, grid);
    const double *z = CieData::values(CieData::Table::ObserverZ, grid);
    for (int i = 0; i < NormWeights::kBands; ++i) {
        w.x[i] = x[i] * scale;
        w.y[i] = y[i] * scale;
        w.z[i] = z[i] * scale;
    }
    return w;
}

} // namespace

const NormWeights NormWeightsTwoDegrees = twoDegreeWeights();

const XYZColor D50White = fromTriple(ColorMath::whiteD50());
const XYZColor D55White = fromTriple(ColorMath::whiteD55());
const XYZColor D65White = fromTriple(ColorMath::whiteD65());
const XYZColor AWhite = fromTriple(ColorMath::whiteA());
const XYZColor F2White = fromTriple(ColorMath::whiteF2());
const XYZColor XYZBlack(0.0, 0.0, 0.0);

void XYZ2Lab(const XYZColor &xyz, LabColor &lab, const XYZColor &white)
{
    ColorMath::Triple out;
    // When the conversion fails, such as for a white with no Y, `lab` is left unchanged.
    if (ColorMath::xyzToLab({xyz[0], xyz[1], xyz[2]}, {white[0], white[1], white[2]}, out))
        lab = LabColor(out[0], out[1], out[2]);
}

// The outputs come in the order Y, x, y, and any null output pointer fails the call.
std::int16_t XYZ2Yxy(double X, double Y, double Z, double *outY, double *outX, double *outy)
{
    ColorMath::Triple yxy;
    if (!outY || !outX || !outy || !ColorMath::xyzToYxy({X, Y, Z}, yxy))
        return kFailed;
    *outY = yxy[0];
    *outX = yxy[1];
    *outy = yxy[2];
    return kOk;
}

std::int16_t Emission2XYZ(const double *spectrum, const NormWeights &weights, double *out)
{
    // Exactly NormWeights::kBands values are read from `spectrum`; the caller must supply that
    // many.
    if (!spectrum || !out)
        return kFailed;
    double xyz[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < NormWeights::kBands; ++i) {
        xyz[0] += spectrum[i] * weights.x[i];
        xyz[1] += spectrum[i] * weights.y[i];
        xyz[2] += spectrum[i] * weights.z[i];
    }
    // A sum that is infinite or NaN fails, and `out` keeps its old contents.
    for (double v : xyz)
        if (!std::isfinite(v))
            return kFailed;
    for (int c = 0; c < 3; ++c)
        out[c] = xyz[c];
    return kOk;
}

std::int16_t Emission2CIE(
    const double *spectrum, const NormWeights &weights, std::uint32_t target, double *out)
{
    double xyz[3];
    if (!out || Emission2XYZ(spectrum, weights, xyz) != kOk)
        return kFailed;
    ColorMath::Triple result;
    switch (target) {
    case kTargetXYZ:
        result = {xyz[0], xyz[1], xyz[2]};
        break;
    case kTargetLab: {
        // The D50 white is scaled to Y = 100, so an input equal to that white gives L* = 100.
        ColorMath::Triple white = ColorMath::whiteD50();
        for (double &v : white)
            v *= 100.0;
        if (!ColorMath::xyzToLab({xyz[0], xyz[1], xyz[2]}, white, result))
            return kFailed;
        break;
    }
    case kTargetYxy:
        if (!ColorMath::xyzToYxy({xyz[0], xyz[1], xyz[2]}, result))
            return kFailed;
        break;
    // Any target other than XYZ, Lab or Yxy fails.
    default:
        return kFailed;
    }
    for (int c = 0; c < 3; ++c)
        out[c] = result[c];
    return kOk;
}

std::int16_t CalcDaylightXYZNorms(XYZColor &out, double kelvin)
{
    ColorMath::Triple xyz;
    if (!ColorMath::daylightXyz(kelvin, xyz))
        return kFailed;
    out = fromTriple(xyz);
    return kOk;
}

} // namespace dvo

// Returns 0 when the inverse was written and 1 for null arguments or a matrix ColorMath cannot
// invert.
int InvertMatrix3D(const double matrix[3][3], double inverse[3][3])
{
    if (!matrix || !inverse)
        return 1;
    return ColorMath::invert3x3(matrix, inverse) ? 0 : 1;
}
