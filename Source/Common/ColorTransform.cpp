/*
 * Converts patch colours between XYZ, Lab, Yxy, spectral readings and device RGB or CMYK. It uses
 * two colour libraries: one reached through Vnx reference-counted handles and profile transforms,
 * the other through dvo functions on plain arrays. The record-based conversions write into the
 * record they are given and return false on a library error, leaving the target fields as they
 * were. Device conversions build a transform between the Lab profile from SystemPaths and a device
 * profile on every call, convert one colour, and release the transform before returning. The gamut
 * check chains both directions and measures how far the colour moved.
 */
#include "ColorTransform.h"

#include "DvoColor.h"
#include "Logger.h"
#include "PatchInfo.h"
#include "PatchMeasurementData.h"
#include "QtUnicodeUtil.h"
#include "SystemPaths.h"
#include "VnxColor.h"
#include "VnxProfile.h"
#include "VnxTransform.h"
#include "VnxUniString.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Spectrum36 = std::array<double, ColorTransform::NUM_SPECTRAL_VALUES>;

// Lets unique_ptr release a Vnx colour with the library's own release call when the holder goes
// out of scope, including on early returns.
struct ColorDeleter
{
    void operator()(VnxColor *color) const { VnxColorRelease(color); }
};
using ColorHolder = std::unique_ptr<VnxColor, ColorDeleter>;

// The first 36 values of the record's spectrum; false for a shorter one, which
// the library would otherwise read past its end.
bool spectrumOf(const PatchMeasurementData &record, Spectrum36 &out)
{
    if (record.spectral.size() < ColorTransform::NUM_SPECTRAL_VALUES)
        return false;
    for (int i = 0; i < ColorTransform::NUM_SPECTRAL_VALUES; ++i)
        out[i] = record.spectral.at(i);
    return true;
}

// Reads a three-coordinate colour into `out`; false (out untouched) when it
// cannot be read.
bool readTriple(const VnxColor *color, double out[3])
{
    // The coordinate count and the status are both checked before reading, so the fixed
    // three-element buffer cannot overflow.
    int status = kVnxNoErr;
    if (!color || VnxColorGetNumberOfCoordinates(color, &status) != 3 || status != kVnxNoErr)
        return false;
    double coords[3];
    VnxColorGetCoordinates(color, coords, &status);
    if (status != kVnxNoErr)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = coords[i];
    return true;
}

// Returns an empty holder when creation reports an error; reset still releases any object the
// library returned along with that error.
ColorHolder makeColor(const double *coords, int count, VnxColorSpace space)
{
    int status = kVnxNoErr;
    ColorHolder color(VnxColorCreate(coords, count, space, nullptr, &status));
    if (status != kVnxNoErr)
        color.reset();
    return color;
}

} // namespace

bool ColorTransform::convertXYZToLab(PatchMeasurementData &record)
{
    // Takes the record's XYZ as it is; record.lab is written only when every step succeeds.
    ColorHolder xyz = makeColor(record.xyz, 3, kVnxColorSpaceXYZ);
    if (!xyz)
        return false;
    int status = kVnxNoErr;
    ColorHolder lab(VnxConvertColor(xyz.get(), kVnxColorSpaceLab, &status));
    if (status != kVnxNoErr)
        return false;
    return readTriple(lab.get(), record.lab);
}

bool ColorTransform::convertXYZToLab_DravoCore(
    PatchMeasurementData &record, const PatchMeasurementData &white)
{
    // If the result's first coordinate is still -1.0 after the call, the conversion is taken as
    // failed, and record.lab is then left untouched.
    dvo::LabColor lab(-1.0, -1.0, -1.0);
    dvo::XYZ2Lab(dvo::XYZColor(record.xyz[0], record.xyz[1], record.xyz[2]), lab,
        dvo::XYZColor(white.xyz[0], white.xyz[1], white.xyz[2]));
    if (lab[0] == -1.0)
        return false;
    for (int i = 0; i < 3; ++i)
        record.lab[i] = lab[i];
    return true;
}

bool ColorTransform::convertSpectralToLabEmissive(
    PatchMeasurementData &record, PatchMeasurementData &white, const WhitePoint &)
{
    Spectrum36 spectrum;
    if (!spectrumOf(record, spectrum))
        return false;
    // The white is passed scaled down by 100; for example, a white Y of 100.0 is given as 1.0.
    const double whiteXyz[3] = {white.xyz[0] / 100.0, white.xyz[1] / 100.0, white.xyz[2] / 100.0};
    ColorHolder whiteColor = makeColor(whiteXyz, 3, kVnxColorSpaceXYZ);
    if (!whiteColor)
        return false;
    int status = kVnxNoErr;
    ColorHolder lab(VnxConvertSpectralToLab(
        spectrum.data(), 0, 0, NUM_SPECTRAL_VALUES, whiteColor.get(), &status));
    if (status != kVnxNoErr)
        return false;
    return readTriple(lab.get(), record.lab);
}

bool ColorTransform::convertSpectralToXYZEmissive(PatchMeasurementData &record, const WhitePoint &)
{
    Spectrum36 spectrum;
    if (!spectrumOf(record, spectrum))
        return false;
    int status = kVnxNoErr;
    ColorHolder xyz(VnxConvertSpectralToXyz(spectrum.data(), 0, 0, NUM_SPECTRAL_VALUES, &status));
    if (status != kVnxNoErr)
        return false;
    return readTriple(xyz.get(), record.xyz);
}

double ColorTransform::convertSpectralToLux(QList<double> spectral)
{
    // Returns -1.0 for an empty list. Otherwise it returns the library's value for the whole list,
    // of any length, divided by five.
    if (spectral.isEmpty())
        return -1.0;
    const std::vector<double> values(spectral.cbegin(), spectral.cend());
    int status = kVnxNoErr;
    const double value = VnxGetLUXFromSpectral(values.data(), int(values.size()), &status);
    // A spectrum the library cannot read has no illuminance; -1.0 says so, as for
    // no spectrum.
    if (status != kVnxNoErr)
        return -1.0;
    return value / 5.0;
}

bool ColorTransform::convertSpectral2XYZ_DravoCore_Emissive(
    PatchMeasurementData &record, const WhitePoint &)
{
    Spectrum36 spectrum;
    if (!spectrumOf(record, spectrum))
        return false;
    double out[3];
    // A nonzero return from the dvo functions means failure, and record.xyz is then left as it
    // was.
    if (dvo::Emission2XYZ(spectrum.data(), dvo::NormWeightsTwoDegrees, out) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        record.xyz[i] = out[i];
    return true;
}

bool ColorTransform::convertSpectral2Lab_DravoCore_Emissive(
    PatchMeasurementData &record, const WhitePoint &)
{
    Spectrum36 spectrum;
    if (!spectrumOf(record, spectrum))
        return false;
    double out[3];
    if (dvo::Emission2CIE(spectrum.data(), dvo::NormWeightsTwoDegrees, dvo::kTargetLab, out) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        record.lab[i] = out[i];
    return true;
}

bool ColorTransform::convertXYZ2Yxy_DravoCore_Emissive(PatchMeasurementData &record)
{
    // Without XYZ data on the record there is nothing to convert; the outputs go into record.yxy
    // as Y, x, y in that order.
    if (!record.isXYZDataAvailable())
        return false;
    double Y = -1.0, x = -1.0, y = -1.0;
    if (dvo::XYZ2Yxy(record.xyz[0], record.xyz[1], record.xyz[2], &Y, &x, &y) != 0)
        return false;
    record.yxy[0] = Y;
    record.yxy[1] = x;
    record.yxy[2] = y;
    return true;
}

bool ColorTransform::calcColorXYFromWhitePoint(WhitePoint whitePoint, double *x, double *y)
{
    double cx = 0.0, cy = 0.0;
    switch (whitePoint) {
    // The native white point has no fixed chromaticity: it comes back as -1.0, -1.0 with success,
    // so callers must test for -1 rather than rely on the return value.
    case WhitePointNative:
        cx = -1.0;
        cy = -1.0;
        break;
    case WhitePointD50:
        cx = 0.3456;
        cy = 0.3586;
        break;
    case WhitePointD55:
        cx = 0.3325;
        cy = 0.3476;
        break;
    case WhitePointD65:
        cx = 0.3127;
        cy = 0.3291;
        break;
    case WhitePointD75:
        cx = 0.29902;
        cy = 0.31485;
        break;
    default:
        return false;
    }
    // Unknown white points fail before the pointers are checked, and null pointers fail without
    // writing anything.
    if (!x || !y)
        return false;
    *x = cx;
    *y = cy;
    return true;
}

PatchMeasurementData ColorTransform::convertRgbToLab(PatchInfo &patch)
{
    // Converts from the RGB profile at SystemPaths::getRgbProfilePath; the patch is only read.
    return convertRGB2Lab_WithProfile(patch.color, SystemPaths::getRgbProfilePath());
}

PatchMeasurementData ColorTransform::convertCmykToLab(PatchInfo &patch)
{
    return convertCMYK2Lab_WithProfile(patch.color, SystemPaths::getCMYKProfilePath());
}

QColor ColorTransform::convertLab2RGB_WithProfile(
    const PatchMeasurementData &record, const QString &profile)
{
    return convertLabToDeviceSpace(record, profile, true);
}

QColor ColorTransform::convertLab2CMYK_WithProfile(
    const PatchMeasurementData &record, const QString &profile)
{
    return convertLabToDeviceSpace(record, profile, false);
}

PatchMeasurementData ColorTransform::convertRGB2Lab_WithProfile(
    const QColor &color, const QString &profile)
{
    return convertDeviceToLabSpace(color, profile, true);
}

PatchMeasurementData ColorTransform::convertCMYK2Lab_WithProfile(
    const QColor &color, const QString &profile)
{
    return convertDeviceToLabSpace(color, profile, false);
}

bool ColorTransform::checkColorInGamut(
    const PatchMeasurementData &record, const QString &profile, bool isRgb)
{
    // Makes a round trip from Lab to device space through the profile and back to Lab; each step
    // that fails returns true at once.
    const QColor device = convertLabToDeviceSpace(record, profile, isRgb);
    if (!device.isValid())
        return true; // a colour that cannot be shown at all is not in the gamut
    const PatchMeasurementData back = convertDeviceToLabSpace(device, profile, isRgb);
    if (!back.isLabDataAvailable())
        return true;
    ColorHolder given = makeColor(record.lab, 3, kVnxColorSpaceLab);
    ColorHolder returned = makeColor(back.lab, 3, kVnxColorSpaceLab);
    if (!given || !returned)
        return true;
    int status = kVnxNoErr;
    // Compares the given and the returned Lab with CIEDE2000, all three weights at 1.0. The result
    // is true when the difference reaches MAX_DELTA_E_FOR_GAMUT and false below it.
    const double deltaE
        = VnxCalculateDeltaE2000(given.get(), returned.get(), 1.0, 1.0, 1.0, &status);
    if (status != kVnxNoErr)
        return true;
    return deltaE >= MAX_DELTA_E_FOR_GAMUT;
}

// Builds a two-profile transform from the profile at `from` to the one at `to`, which the caller
// owns and must release. It returns null when either path or profile cannot be made or creation
// fails; the second profile is opened only after the first succeeds.
VnxTransform *ColorTransform::getHandle(const QString &from, const QString &to)
{
    VnxUniString *fromPath = QtUnicodeUtil::createUnicodeStringRef(from);
    VnxUniString *toPath = QtUnicodeUtil::createUnicodeStringRef(to);
    int status = kVnxNoErr;
    VnxProfile *first = fromPath ? VnxProfileFromPathCreate(fromPath, &status) : nullptr;
    VnxProfile *second = first && toPath ? VnxProfileFromPathCreate(toPath, &status) : nullptr;
    VnxUniStringRelease(fromPath);
    VnxUniStringRelease(toPath);
    VnxTransform *transform = nullptr;
    if (first && second) {
        VnxProfile *const profiles[2] = {first, second};
        // One rendering intent for the single link between the two profiles.
        const int intents[1] = {1};
        transform = VnxTransformCreate(profiles, 2, intents, &status);
        if (status != kVnxNoErr) {
            VnxTransformRelease(transform);
            transform = nullptr;
        }
    }
    VnxProfileRelease(first);
    VnxProfileRelease(second);
    return transform;
}

void ColorTransform::logMissingTransform(const QString &deviceProfile)
{
    Logger::getInstance(DISPLAY_LOGGER)
        ->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Error getting the handle for Lab profile: %1 and "
                           "device profile: %2")
                .arg(SystemPaths::getLabProfilePath(), deviceProfile));
}

QColor ColorTransform::convertLabToDeviceSpace(
    const PatchMeasurementData &record, const QString &profile, bool isRgb)
{
    QColor result;
    // Makes a new transform per call and releases it right after the one conversion.
    VnxTransform *transform = getHandle(SystemPaths::getLabProfilePath(), profile);
    if (!transform) {
        logMissingTransform(profile);
        return result;
    }
    ColorHolder lab = makeColor(record.lab, 3, kVnxColorSpaceLab);
    int status = kVnxNoErr;
    ColorHolder device(lab ? VnxTransformDoTransform(transform, lab.get(), &status) : nullptr);
    VnxTransformRelease(transform);
    if (!device || status != kVnxNoErr)
        return result;
    const int count = VnxColorGetNumberOfCoordinates(device.get(), &status);
    // The coordinate count must be 3 for RGB or 4 for CMYK, which also keeps the four-element
    // buffer from overflowing.
    if (status != kVnxNoErr || count != (isRgb ? 3 : 4))
        return result;
    double coords[4];
    VnxColorGetCoordinates(device.get(), coords, &status);
    if (status != kVnxNoErr)
        return result;
    if (isRgb) {
        // RGB coordinates are truncated toward zero, with full alpha; for example, 127.9 becomes
        // 127.
        result.setRgb(int(std::trunc(coords[0])), int(std::trunc(coords[1])),
            int(std::trunc(coords[2])), 255);
    } else {
        // CMYK coordinates come as percentages and are scaled to QColor's 0..1 range; for example,
        // 50.0 becomes 0.5.
        result.setCmykF(float(coords[0] / 100.0), float(coords[1] / 100.0),
            float(coords[2] / 100.0), float(coords[3] / 100.0), 1.0);
    }
    return result;
}

PatchMeasurementData ColorTransform::convertDeviceToLabSpace(
    const QColor &color, const QString &profile, bool isRgb)
{
    PatchMeasurementData result;
    VnxTransform *transform = getHandle(profile, SystemPaths::getLabProfilePath());
    if (!transform) {
        logMissingTransform(profile);
        return result;
    }
    ColorHolder device;
    if (isRgb) {
        const double rgb[3] = {double(color.red()), double(color.green()), double(color.blue())};
        device = makeColor(rgb, 3, kVnxColorSpaceRGB);
    } else {
        // Applies the reverse scaling: QColor's 0..1 CMYK components become 0..100, so 0.25 is
        // sent as 25.0.
        const double cmyk[4] = {color.cyanF() * 100.0, color.magentaF() * 100.0,
            color.yellowF() * 100.0, color.blackF() * 100.0};
        device = makeColor(cmyk, 4, kVnxColorSpaceCMYK);
    }
    int status = kVnxNoErr;
    ColorHolder lab(device ? VnxTransformDoTransform(transform, device.get(), &status) : nullptr);
    VnxTransformRelease(transform);
    // If the device colour could not be made, no transform runs and status stays kVnxNoErr.
    // readTriple then rejects the null colour, and result.lab stays as constructed.
    if (status == kVnxNoErr)
        readTriple(lab.get(), result.lab);
    return result;
}
