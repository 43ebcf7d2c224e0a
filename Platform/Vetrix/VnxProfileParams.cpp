/*
 * Implements the getters and setters of the profile parameters, an object that carries a kind
 * fixed at creation. Each getter and setter first checks that the handle is non-null and of the
 * right kind, so display functions refuse printer parameters and printer functions refuse display
 * ones, each with kVnxErrParam. Setters validate through ProfileParamsLimits and leave the stored
 * field untouched when a value is refused. Getters return a fallback value (0, -1 or false) when
 * the check fails, so only the status tells a failure apart from a stored value.
 */
#include "VnxProfileParams.h"

#include "StatusOut.h"
#include "VnxProfileParamsObject.h"

#include <cmath>
#include <new>

namespace {

using Kind = _VnxProfileParams::Kind;

// A matching handle sets kVnxNoErr, which stays the final status of setters that store without a
// limit, such as the boolean flags and the 'mmod' fields.
bool usable(const VnxProfileParams *params, Kind kind, int *status)
{
    const bool ok = params && params->kind == kind;
    setStatus(status, ok ? kVnxNoErr : kVnxErrParam);
    return ok;
}

bool display(const VnxProfileParams *params, int *status)
{
    return usable(params, Kind::Display, status);
}

bool printer(const VnxProfileParams *params, int *status)
{
    return usable(params, Kind::Printer, status);
}

// Stores `value` when `valid`, reporting kVnxErrParam otherwise.
template<typename T> void assign(T &field, T value, bool valid, int *status)
{
    // A refused value leaves the field as it was, so a failed setter never changes the object.
    if (!valid) {
        setStatus(status, kVnxErrParam);
        return;
    }
    field = value;
    setStatus(status, kVnxNoErr);
}

VnxProfileParams *create(Kind kind, int *status)
{
    // Only the kind is set here; every other field keeps the default of _VnxProfileParams. Nothing
    // in this file changes the kind afterwards.
    auto *params = new (std::nothrow) _VnxProfileParams;
    if (params)
        params->kind = kind;
    setStatus(status, params ? kVnxNoErr : kVnxErrMemory);
    return params;
}

VnxNameValueMap *copyMap(const _VnxNameValueMap &map, int *status)
{
    // The caller owns this copy. The dictionary getter, by contrast, hands out a pointer into the
    // parameters.
    auto *copy = new (std::nothrow) _VnxNameValueMap(map);
    setStatus(status, copy ? kVnxNoErr : kVnxErrMemory);
    return copy;
}

} // namespace

namespace ProfileParamsLimits {

bool version(int version)
{
    // Only ICC versions 2 and 4 are accepted; 3 is refused.
    return version == 2 || version == 4;
}

bool geometry(double angle)
{
    // Both ends are inclusive, so 0 and 90 degrees pass; NaN fails the isfinite test.
    return std::isfinite(angle) && angle >= 0.0 && angle <= 90.0;
}

bool luminanceType(int type)
{
    // Only 0 and 2 are accepted; 1 is refused.
    return type == 0 || type == 2;
}

bool luminosity(double cdm2)
{
    return std::isfinite(cdm2) && cdm2 > 0.0;
}

bool contrastRatio(double ratio)
{
    // The value -1.0 is accepted as is. Any other ratio must be finite and above 1, so 1.0 itself
    // is refused while 1.5 passes.
    return ratio == -1.0 || (std::isfinite(ratio) && ratio > 1.0);
}

bool gamma(double gamma)
{
    // The range is inclusive: 1.0 and 3.0 pass, while 0.9 and 3.1 fail.
    return std::isfinite(gamma) && gamma >= 1.0 && gamma <= 3.0;
}

bool illuminant(int index)
{
    // This relies on the illuminant codes from D50 to D75 being consecutive.
    return index >= kVnxIlluminantD50 && index <= kVnxIlluminantD75;
}

bool whiteXyz(const double xyz[3])
{
    // X and Z may be zero, but Y must be positive. The isfinite tests reject infinities, which the
    // comparisons alone would let through.
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]) && xyz[0] >= 0
        && xyz[1] > 0 && xyz[2] >= 0;
}

bool whiteYxy(const double yxy[3])
{
    // Y must be finite and positive, and x and y must lie strictly between 0 and 1. NaN fails
    // every comparison, so x and y need no isfinite test. For example, (100, 0.3127, 0.3290)
    // passes, while x = 1 or y = 0 fails.
    return std::isfinite(yxy[0]) && yxy[0] > 0 && yxy[1] > 0 && yxy[1] < 1 && yxy[2] > 0
        && yxy[2] < 1;
}

bool displayType(int type)
{
    return type == 0 || type == 1;
}

// Only the white that whitePointType selects is checked, so an out-of-range XYZ or Yxy left behind
// after a switch to Native or an illuminant does not fail the whole object.
bool valid(const _VnxProfileParams &p)
{
    const bool white = p.whitePointType == _VnxProfileParams::WhiteXYZ ? whiteXyz(p.whiteXyz)
        : p.whitePointType == _VnxProfileParams::WhiteYxy              ? whiteYxy(p.whiteYxy)
                                                                       : true;
    return version(p.profileVersion) && geometry(p.geometry) && p.measurementType >= 0
        && p.deviceFilterType >= 0 && luminanceType(p.luminanceType)
        && luminosity(p.targetLuminosity) && contrastRatio(p.contrastRatio) && gamma(p.gamma)
        && illuminant(p.illuminant) && std::isfinite(p.ambient) && displayType(p.displayType)
        && white;
}

} // namespace ProfileParamsLimits

VnxProfileParams *VnxProfileDisplayParamsCreate(int *status)
{
    return create(Kind::Display, status);
}

void VnxProfileDisplayParamsRelease(VnxProfileParams *params)
{
    delete params;
}

void VnxProfileDisplayParamsSetProfileVersion(VnxProfileParams *params, int version, int *status)
{
    if (display(params, status))
        assign(params->profileVersion, version, ProfileParamsLimits::version(version), status);
}

int VnxProfileDisplayParamsGetProfileVersion(const VnxProfileParams *params, int *status)
{
    // 0 is never an accepted version, so this fallback can only mean a failed check.
    return display(params, status) ? params->profileVersion : 0;
}

void VnxProfileDisplayParamsSetMeasurementType(VnxProfileParams *params, int type, int *status)
{
    if (display(params, status))
        assign(params->measurementType, type, type >= 0, status);
}

int VnxProfileDisplayParamsGetMeasurementType(const VnxProfileParams *params, int *status)
{
    // -1 lies outside the accepted type >= 0, so it marks a failed check.
    return display(params, status) ? params->measurementType : -1;
}

void VnxProfileDisplayParamsSetGeometry(VnxProfileParams *params, double angle, int *status)
{
    if (display(params, status))
        assign(params->geometry, angle, ProfileParamsLimits::geometry(angle), status);
}

double VnxProfileDisplayParamsGetGeometry(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->geometry : -1.0;
}

void VnxProfileDisplayParamsSetDeviceFilterType(VnxProfileParams *params, int type, int *status)
{
    if (display(params, status))
        assign(params->deviceFilterType, type, type >= 0, status);
}

int VnxProfileDisplayParamsGetDeviceFilterType(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->deviceFilterType : -1;
}

void VnxProfileDisplayParamsSetDictTagMap(
    VnxProfileParams *params, const VnxNameValueMap *map, int *status)
{
    // The conditional avoids dereferencing a null map while still giving assign a value. With a
    // null map, assign refuses and the stored dictionary is kept.
    if (display(params, status))
        assign(params->dictionary, map ? *map : _VnxNameValueMap(), map != nullptr, status);
}

const VnxNameValueMap *VnxProfileDisplayParamsGetDictTagMap(
    const VnxProfileParams *params, int *status)
{
    // This is a pointer into the parameters, not a copy. It is usable only while they live, and
    // later calls to the setter change what it shows.
    return display(params, status) ? &params->dictionary : nullptr;
}

void VnxProfileDisplayParamsSetCustomAttributes(
    VnxProfileParams *params, const VnxNameValueMap *map, int *status)
{
    if (display(params, status))
        assign(params->customAttributes, map ? *map : _VnxNameValueMap(), map != nullptr, status);
}

VnxNameValueMap *VnxProfileDisplayParamsGetCustomAttributes(
    const VnxProfileParams *params, int *status)
{
    // Unlike the dictionary getter, this returns a new copy that the caller must release.
    return display(params, status) ? copyMap(params->customAttributes, status) : nullptr;
}

void VnxProfileDisplayParamsSetWrite_mmod_Tag(VnxProfileParams *params, bool write, int *status)
{
    // Flags are stored without any limit; the status comes from the kind check alone.
    if (display(params, status))
        params->writeMmod = write;
}

bool VnxProfileDisplayParamsGetWrite_mmod_Tag(const VnxProfileParams *params, int *status)
{
    return display(params, status) && params->writeMmod;
}

void VnxProfileDisplayParamsSet_mmod_TagInfo(VnxProfileParams *params, unsigned int manufacturer,
    unsigned int model, unsigned int serialNumber, unsigned int date, int *status)
{
    if (!display(params, status))
        return;
    // The fields are stored at indices 0 to 3 as manufacturer, model, serial number and date, and
    // the getter reads them back by the same indices. No value is checked.
    params->mmod[0] = manufacturer;
    params->mmod[1] = model;
    params->mmod[2] = serialNumber;
    params->mmod[3] = date;
}

void VnxProfileDisplayParamsGet_mmod_TagInfo(const VnxProfileParams *params,
    unsigned int *manufacturer, unsigned int *model, unsigned int *serialNumber, unsigned int *date,
    int *status)
{
    // All four outputs are checked before the parameters, and on failure none of them is written.
    if (!manufacturer || !model || !serialNumber || !date) {
        setStatus(status, kVnxErrParam);
        return;
    }
    if (!display(params, status))
        return;
    *manufacturer = params->mmod[0];
    *model = params->mmod[1];
    *serialNumber = params->mmod[2];
    *date = params->mmod[3];
}

void VnxProfileDisplayParamsSetWriteWCSTag(VnxProfileParams *params, bool write, int *status)
{
    if (display(params, status))
        params->writeWcs = write;
}

bool VnxProfileDisplayParamsGetWriteWCSTag(const VnxProfileParams *params, int *status)
{
    return display(params, status) && params->writeWcs;
}

void VnxProfileDisplayParamsSetHitTargetLuminosity(VnxProfileParams *params, bool hit, int *status)
{
    if (display(params, status))
        params->hitTargetLuminosity = hit;
}

bool VnxProfileDisplayParamsGetHitTargetLuminosity(const VnxProfileParams *params, int *status)
{
    return display(params, status) && params->hitTargetLuminosity;
}

void VnxProfileDisplayParamsSetLuminanceType(VnxProfileParams *params, int type, int *status)
{
    if (display(params, status))
        assign(params->luminanceType, type, ProfileParamsLimits::luminanceType(type), status);
}

int VnxProfileDisplayParamsGetLuminanceType(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->luminanceType : -1;
}

void VnxProfileDisplayParamsSetTargetLuminosity(
    VnxProfileParams *params, double luminosity, int *status)
{
    if (display(params, status))
        assign(params->targetLuminosity, luminosity, ProfileParamsLimits::luminosity(luminosity),
            status);
}

double VnxProfileDisplayParamsGetTargetLuminosity(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->targetLuminosity : -1.0;
}

void VnxProfileDisplayParamsSetContrastRatio(VnxProfileParams *params, double ratio, int *status)
{
    if (display(params, status))
        assign(params->contrastRatio, ratio, ProfileParamsLimits::contrastRatio(ratio), status);
}

double VnxProfileDisplayParamsGetContrastRatio(const VnxProfileParams *params, int *status)
{
    // -1.0 is also the accepted "no ratio" value, so a return of -1.0 needs the status to tell a
    // failure apart from a stored value.
    return display(params, status) ? params->contrastRatio : -1.0;
}

void VnxProfileDisplayParamsSetUseCIECAM02(VnxProfileParams *params, bool use, int *status)
{
    if (display(params, status))
        params->useCiecam02 = use;
}

int VnxProfileDisplayParamsGetUseCIECAM02(const VnxProfileParams *params, int *status)
{
    // Returns an int, 1 or 0, although the stored flag is a bool.
    return display(params, status) && params->useCiecam02 ? 1 : 0;
}

void VnxProfileDisplayParamsSetAmbient(VnxProfileParams *params, double lux, int *status)
{
    // Any finite value is accepted, negatives included, so the getter's -1.0 fallback can also be
    // a real stored value.
    if (display(params, status))
        assign(params->ambient, lux, std::isfinite(lux), status);
}

double VnxProfileDisplayParamsGetAmbient(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->ambient : -1.0;
}

void VnxProfileDisplayParamsSetGamma(VnxProfileParams *params, double gamma, int *status)
{
    if (!display(params, status))
        return;
    // This is checked here rather than through assign because an accepted gamma must also clear
    // srgbCurve.
    if (!ProfileParamsLimits::gamma(gamma)) {
        setStatus(status, kVnxErrParam);
        return;
    }
    params->gamma = gamma;
    // A numeric gamma turns the sRGB curve off, so whichever of SetGamma and SetSRGBGamma runs
    // last decides the curve.
    params->srgbCurve = false;
}

void VnxProfileDisplayParamsSetSRGBGamma(VnxProfileParams *params, int *status)
{
    // The stored gamma is kept, so GetGamma still returns the last numeric value while the sRGB
    // flag is on.
    if (display(params, status))
        params->srgbCurve = true;
}

double VnxProfileDisplayParamsGetGamma(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->gamma : 0.0;
}

bool VnxProfileDisplayParamsGetUseSRGBGamma(const VnxProfileParams *params, int *status)
{
    return display(params, status) && params->srgbCurve;
}

void VnxProfileDisplayParamsSetNativeWhitePoint(VnxProfileParams *params, int *status)
{
    // Only the type changes. The stored illuminant, XYZ and Yxy values remain, and their getters
    // still return them.
    if (display(params, status))
        params->whitePointType = _VnxProfileParams::Native;
}

void VnxProfileDisplayParamsSetWhitePointCIEIlluminant(
    VnxProfileParams *params, int illuminant, int *status)
{
    if (!display(params, status))
        return;
    if (!ProfileParamsLimits::illuminant(illuminant)) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // The value and the type change together, and only when the code is in range.
    params->illuminant = illuminant;
    params->whitePointType = _VnxProfileParams::Illuminant;
}

int VnxProfileDisplayParamsGetWhitePointCIEIlluminant(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->illuminant : -1;
}

void VnxProfileDisplayParamsSetWhiteXYZ(
    VnxProfileParams *params, double X, double Y, double Z, int *status)
{
    if (!display(params, status))
        return;
    // The triple is validated through a temporary array, so a refused triple leaves the previous
    // white and type in place.
    const double xyz[3] = {X, Y, Z};
    if (!ProfileParamsLimits::whiteXyz(xyz)) {
        setStatus(status, kVnxErrParam);
        return;
    }
    params->whiteXyz[0] = X;
    params->whiteXyz[1] = Y;
    params->whiteXyz[2] = Z;
    params->whitePointType = _VnxProfileParams::WhiteXYZ;
}

void VnxProfileDisplayParamsGetWhiteXYZ(const VnxProfileParams *params, double *xyz, int *status)
{
    if (!xyz) {
        setStatus(status, kVnxErrParam);
        return;
    }
    if (display(params, status))
        for (int i = 0; i < 3; ++i)
            xyz[i] = params->whiteXyz[i];
}

void VnxProfileDisplayParamsSetWhiteYxy(
    VnxProfileParams *params, const double *Yxy, int count, int *status)
{
    if (!display(params, status))
        return;
    // The array must hold exactly three values, in the order Y, x, y. Any other count is refused
    // before the array is read.
    if (!Yxy || count != 3 || !ProfileParamsLimits::whiteYxy(Yxy)) {
        setStatus(status, kVnxErrParam);
        return;
    }
    for (int i = 0; i < 3; ++i)
        params->whiteYxy[i] = Yxy[i];
    params->whitePointType = _VnxProfileParams::WhiteYxy;
}

void VnxProfileDisplayParamsGetWhiteYxy(const VnxProfileParams *params, double *Yxy, int *status)
{
    if (!Yxy) {
        setStatus(status, kVnxErrParam);
        return;
    }
    if (display(params, status))
        for (int i = 0; i < 3; ++i)
            Yxy[i] = params->whiteYxy[i];
}

int VnxProfileDisplayParamsGetWhitePointType(const VnxProfileParams *params, int *status)
{
    // Returns the enum value as a plain int, or -1 on a failed check.
    return display(params, status) ? params->whitePointType : -1;
}

void VnxProfileDisplayParamsSetDisplayType(VnxProfileParams *params, int type, int *status)
{
    if (display(params, status))
        assign(params->displayType, type, ProfileParamsLimits::displayType(type), status);
}

int VnxProfileDisplayParamsGetDisplayType(const VnxProfileParams *params, int *status)
{
    return display(params, status) ? params->displayType : -1;
}

VnxProfileParams *VnxProfilePrinterParamsCreate(int *status)
{
    // Printer parameters use the same object and the same limits as display ones; only the kind
    // differs, which shuts them out of every display accessor.
    return create(Kind::Printer, status);
}

void VnxProfilePrinterParamsRelease(VnxProfileParams *params)
{
    delete params;
}

void VnxProfilePrinterParamsSetProfileVersion(VnxProfileParams *params, int version, int *status)
{
    // Same rule as for display parameters: only 2 or 4 is accepted.
    if (printer(params, status))
        assign(params->profileVersion, version, ProfileParamsLimits::version(version), status);
}

void VnxProfilePrinterParamsSetGeometry(VnxProfileParams *params, double angle, int *status)
{
    // For example, display parameters passed here give kVnxErrParam, and their geometry is left
    // unchanged.
    if (printer(params, status))
        assign(params->geometry, angle, ProfileParamsLimits::geometry(angle), status);
}

void VnxProfilePrinterParamsSetMeasurementType(VnxProfileParams *params, int type, int *status)
{
    // Any non-negative code is accepted; what each code means is not checked here.
    if (printer(params, status))
        assign(params->measurementType, type, type >= 0, status);
}

void VnxProfilePrinterParamsSetDeviceFilterType(VnxProfileParams *params, int type, int *status)
{
    // As with the measurement type, only negative codes are refused.
    if (printer(params, status))
        assign(params->deviceFilterType, type, type >= 0, status);
}
