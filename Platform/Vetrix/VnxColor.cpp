/*
 * Manages colour handles: creation with a coordinate-count and finiteness check for each space,
 * copy, release and getters, plus conversions among XYZ, Lab, Yxy and spectral colours. Every
 * conversion goes through toXyz, with toLab added for Lab results. Each result is built by
 * VnxColorObject::make, so it passes the same checks as a colour the caller creates. The file also
 * has the spectral helpers, CIEDE2000 and the release of chart arrays.
 */
#include "VnxColor.h"

#include "ColorMath.h"
#include "StatusOut.h"
#include "VnxColorObject.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr double kLabWhiteY = 100.0;
// Spectral readings are at most 81 bands; a spectral colour never needs more room than this.
constexpr int kMaxSpectralBands = 401;

// Multiplies each component of the D50 white by 100. It is the reference white for every Lab
// conversion here except VnxConvertSpectralToLab, which takes the caller's white.
ColorMath::Triple labWhite()
{
    ColorMath::Triple white = ColorMath::whiteD50();
    for (double &v : white)
        v *= kLabWhiteY;
    return white;
}

// Reads the first three coordinates. It is only reached for XYZ, Lab and Yxy, which make
// guarantees to have exactly three.
ColorMath::Triple triple(const _VnxColor *color)
{
    return {color->coords[0], color->coords[1], color->coords[2]};
}

// XYZ of any colour that has one without a profile.
bool toXyz(const _VnxColor *color, ColorMath::Triple &xyz)
{
    // RGB, CMYK, grey and DeviceN colours have no XYZ without a profile, so they fall to the
    // default and fail. A spectrum uses the full efficacy, so its XYZ comes out in cd/m2.
    switch (color->space) {
    case kVnxColorSpaceXYZ:
        xyz = triple(color);
        return true;
    case kVnxColorSpaceLab:
        return ColorMath::labToXyz(triple(color), labWhite(), xyz);
    case kVnxColorSpaceYxy:
        return ColorMath::yxyToXyz(triple(color), xyz);
    case kVnxColorSpaceSpectral:
        return ColorMath::spectrumToXyz(
            color->coords.data(), int(color->coords.size()), ColorMath::kLuminousEfficacy, xyz);
    default:
        return false;
    }
}

// A Lab colour is returned as it is, which avoids a round trip through XYZ.
bool toLab(const _VnxColor *color, ColorMath::Triple &lab)
{
    if (color->space == kVnxColorSpaceLab) {
        lab = triple(color);
        return true;
    }
    ColorMath::Triple xyz;
    return toXyz(color, xyz) && ColorMath::xyzToLab(xyz, labWhite(), lab);
}

bool convertible(VnxColorSpace space)
{
    return space == kVnxColorSpaceXYZ || space == kVnxColorSpaceLab || space == kVnxColorSpaceYxy
        || space == kVnxColorSpaceSpectral;
}

_VnxColor *makeTriple(const ColorMath::Triple &values, VnxColorSpace space, int *status)
{
    // make also refuses a converted value that is not finite, and that case is reported as a
    // conversion error.
    _VnxColor *color = VnxColorObject::make(values.data(), 3, space);
    setStatus(status, color ? kVnxNoErr : kVnxErrConversion);
    return color;
}

} // namespace

namespace VnxColorObject {

int coordinateCount(VnxColorSpace space)
{
    switch (space) {
    case kVnxColorSpaceXYZ:
    case kVnxColorSpaceLab:
    case kVnxColorSpaceYxy:
    case kVnxColorSpaceRGB:
        return 3;
    case kVnxColorSpaceGray:
        return 1;
    case kVnxColorSpaceCMYK:
        return 4;
    case kVnxColorSpaceSpectral:
        return 0;
    case kVnxColorSpaceDevice5:
    case kVnxColorSpaceDevice6:
    case kVnxColorSpaceDevice7:
    case kVnxColorSpaceDevice8:
        // This assumes Device5..Device8 are consecutive enumerators: Device7 gives 7 - 5 + 5 = 7.
        return space - kVnxColorSpaceDevice5 + 5;
    default:
        return -1;
    }
}

_VnxColor *make(const double *coords, int count, VnxColorSpace space)
{
    const int expected = coordinateCount(space);
    if (!coords || expected < 0)
        return nullptr;
    // The spectral space (expected 0) takes 1 to 401 values; every other space takes exactly its
    // count.
    if (expected == 0 ? (count < 1 || count > kMaxSpectralBands) : count != expected)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(coords[i]))
            return nullptr;
    auto *color = new (std::nothrow) _VnxColor;
    if (!color)
        return nullptr;
    color->space = space;
    color->coords.assign(coords, coords + count);
    return color;
}

} // namespace VnxColorObject

VnxColor *VnxColorCreate(
    const double *coords, int count, VnxColorSpace space, const void *options, int *status)
{
    // A non-null `options` is refused. A failed allocation inside make is also reported as
    // kVnxErrParam.
    _VnxColor *color = options ? nullptr : VnxColorObject::make(coords, count, space);
    setStatus(status, color ? kVnxNoErr : kVnxErrParam);
    return color;
}

VnxColor *VnxColorCopy(const VnxColor *color, int *status)
{
    if (!color) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    auto *copy = new (std::nothrow) _VnxColor(*color);
    setStatus(status, copy ? kVnxNoErr : kVnxErrMemory);
    return copy;
}

void VnxColorRelease(VnxColor *color)
{
    delete color;
}

VnxColorSpace VnxColorGetColorSpace(const VnxColor *color, int *status)
{
    setStatus(status, color ? kVnxNoErr : kVnxErrParam);
    return color ? color->space : -1;
}

int VnxColorGetNumberOfCoordinates(const VnxColor *color, int *status)
{
    setStatus(status, color ? kVnxNoErr : kVnxErrParam);
    return color ? int(color->coords.size()) : 0;
}

void VnxColorGetCoordinates(const VnxColor *color, double *coords, int *status)
{
    if (!color || !coords) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // Writes coords.size() values, so the caller's buffer must hold that many.
    for (size_t i = 0; i < color->coords.size(); ++i)
        coords[i] = color->coords[i];
    setStatus(status, kVnxNoErr);
}

VnxColor *VnxConvertColor(const VnxColor *color, VnxColorSpace target, int *status)
{
    if (!color) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    // A spectral target is refused because there is no way back from three values to a spectrum.
    if (!convertible(color->space) || !convertible(target) || target == kVnxColorSpaceSpectral) {
        setStatus(status, kVnxErrColorSpace);
        return nullptr;
    }
    if (color->space == target)
        return VnxColorCopy(color, status);
    ColorMath::Triple xyz, out;
    bool ok = false;
    // Lab goes through toLab. XYZ is taken as it comes out of toXyz, and Yxy goes on through
    // xyzToYxy.
    if (target == kVnxColorSpaceLab)
        ok = toLab(color, out);
    else if (toXyz(color, xyz))
        ok = target == kVnxColorSpaceXYZ ? (out = xyz, true) : ColorMath::xyzToYxy(xyz, out);
    if (!ok) {
        setStatus(status, kVnxErrConversion);
        return nullptr;
    }
    return makeTriple(out, target, status);
}

VnxColor *VnxConvertSpectralToXyz(
    const double *spectral, int observer, int mode, int count, int *status)
{
    ColorMath::Triple xyz;
    if (observer != 0 || mode != 0
        || !ColorMath::spectrumToXyz(spectral, count, ColorMath::kLuminousEfficacy, xyz)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    return makeTriple(xyz, kVnxColorSpaceXYZ, status);
}

VnxColor *VnxConvertSpectralToLab(
    const double *spectral, int observer, int mode, int count, const VnxColor *white, int *status)
{
    ColorMath::Triple xyz, whiteXyz, lab;
    if (observer != 0 || mode != 0 || !white
        || !ColorMath::spectrumToXyz(spectral, count, ColorMath::kLuminousEfficacy / 100.0, xyz)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    // The white may be any colour toXyz accepts. A Lab white is first taken to XYZ against D50
    // with Y = 100.
    if (!toXyz(white, whiteXyz)) {
        setStatus(status, kVnxErrColorSpace);
        return nullptr;
    }
    if (!ColorMath::xyzToLab(xyz, whiteXyz, lab)) {
        setStatus(status, kVnxErrConversion);
        return nullptr;
    }
    return makeTriple(lab, kVnxColorSpaceLab, status);
}

double VnxGetLUXFromSpectral(const double *spectral, int *status)
{
    return VnxGetLUXFromSpectral(spectral, 36, status);
}

double VnxGetLUXFromSpectral(const double *spectral, int count, int *status)
{
    // Y of 200 is returned as 1000.
    constexpr double kAmbientUnitsPerLux = 5.0;
    ColorMath::Triple xyz;
    if (!ColorMath::spectrumToXyz(spectral, count, ColorMath::kLuminousEfficacy, xyz)) {
        setStatus(status, kVnxErrParam);
        return -1.0;
    }
    setStatus(status, kVnxNoErr);
    return xyz[1] * kAmbientUnitsPerLux;
}

double VnxCalculateDeltaE2000(
    const VnxColor *color1, const VnxColor *color2, double kL, double kC, double kH, int *status)
{
    ColorMath::Triple lab1, lab2;
    // The negated compares also refuse NaN weights.
    if (!color1 || !color2 || !(kL > 0.0) || !(kC > 0.0) || !(kH > 0.0)) {
        setStatus(status, kVnxErrParam);
        return -1.0;
    }
    if (!toLab(color1, lab1) || !toLab(color2, lab2)) {
        setStatus(status, kVnxErrColorSpace);
        return -1.0;
    }
    setStatus(status, kVnxNoErr);
    return ColorMath::deltaE2000(lab1, lab2, kL, kC, kH);
}

void VnxReleaseChart(VnxColor **chart, int count)
{
    if (!chart)
        return;
    // Frees `count` entries and then the array with free(), which matches the calloc in
    // VnxCxf3GetColors.
    for (int i = 0; i < count; ++i)
        VnxColorRelease(chart[i]);
    std::free(chart);
}
