/*
 * Wraps the colour library's C calls for test charts, printer profiles, spot clusters, image
 * colours, measured-data files, video LUTs and profile header fields in Qt types. Input lists
 * reach the library as fresh arrays of copies made by convertListToArray and are freed with
 * VnxReleaseChart once the call returns, so the caller's handles stay its own. Result arrays pass
 * through takeHandles, which frees only the array and hands the colour handles to the returned
 * list; the caller later frees them with releaseColorRefList. A single status int is threaded
 * through each sequence of library calls and is zeroed before most of them, so a later check sees
 * only the most recent call's outcome.
 */
#include "ProfileSDKWrapper.h"

#include "IMeasurementLogger.h"
#include "Logger.h"
#include "QtUnicodeUtil.h"
#include "VnxBlackGeneration.h"
#include "VnxColor.h"
#include "VnxDisplayProfile.h"
#include "VnxDisplayVideoLuts.h"
#include "VnxImageColors.h"
#include "VnxMeasuredPatchFile.h"
#include "VnxOptimizedTarget.h"
#include "VnxPrinterChart.h"
#include "VnxPrinterProfile.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxSpotColors.h"
#include "VnxUniString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Chart kind codes given to VnxChartCreate and VnxOptimizedTargetCreate; ChartCmyk also decides
// whether optimizedTarget builds a black generation.
enum ChartKind { ChartCmyk = 0, ChartRgb = 1 };

// The handles of a library chart array, which is freed; the handles become the list's.
QList<_VnxColor *> takeHandles(_VnxColor **chart, int count)
{
    // A null chart yields an empty list. Only the array itself is freed, never the colours it
    // points to, which now belong to the returned list.
    QList<_VnxColor *> colors;
    for (int i = 0; chart && i < count; ++i)
        colors.append(chart[i]);
    std::free(chart);
    return colors;
}

// The black generation every printer build uses: grey component replacement, medium, the library's
// start and curve, the chart's own ink limit and full black.
_VnxBlackGeneration *createBlackGeneration(int *status)
{
    *status = 0;
    // The caller owns the result and releases it with VnxBlackGenerationRelease; *status is zeroed
    // first so a nonzero value afterwards comes from this create alone.
    return VnxBlackGenerationCreate(0, 1, -1.0, 0, 0, -1, -1, status);
}

// Maps the four CIE illuminant white points to library constants; -1 means no illuminant, which
// setDisplayWhite turns into D65 and setupProjectorParams into native white.
int illuminantOf(WhitePoint whitePoint)
{
    switch (whitePoint) {
    case WhitePointD50:
        return kVnxIlluminantD50;
    case WhitePointD55:
        return kVnxIlluminantD55;
    case WhitePointD65:
        return kVnxIlluminantD65;
    case WhitePointD75:
        return kVnxIlluminantD75;
    default:
        return -1;
    }
}

// Native for WhitePointNative, the illuminant for D50..D75, D65 for everything else.
void setDisplayWhite(_VnxProfileParams *params, WhitePoint whitePoint, int *status)
{
    *status = 0;
    if (whitePoint == WhitePointNative) {
        VnxProfileDisplayParamsSetNativeWhitePoint(params, status);
        return;
    }
    const int illuminant = illuminantOf(whitePoint);
    VnxProfileDisplayParamsSetWhitePointCIEIlluminant(
        params, illuminant >= 0 ? illuminant : kVnxIlluminantD65, status);
}

// Deleter that lets a unique_ptr release a library string on every return path, early returns
// included.
struct StringRelease
{
    void operator()(_VnxUniString *string) const { VnxUniStringRelease(string); }
};
using UniString = std::unique_ptr<_VnxUniString, StringRelease>;

} // namespace

// Keeps both pointers without owning them; createOptimizedPrinterProfile writes to
// _measurementLogger on its failure paths, so it must be valid whenever that method runs.
ProfileSDKWrapper::ProfileSDKWrapper(IMeasurementLogger *measurementLogger, IUtilities *utilities)
    : _measurementLogger(measurementLogger)
    , _utilities(utilities)
{ }

ProfileSDKWrapper::~ProfileSDKWrapper() = default;

QList<_VnxColor *> ProfileSDKWrapper::generateCmykShortTestChart(int *count)
{
    // The ink limit exists only for the VnxChartCreate call and is released whether or not a chart
    // was made; VnxChartCreate runs only if the limit was created.
    int status = 0;
    *count = 0;
    _VnxInkLimit *limit = VnxInkLimitCreate(kVnxColorSpaceCMYK, 400, &status);
    _VnxColor **chart = status == 0 ? VnxChartCreate(ChartCmyk, limit, count, &status) : nullptr;
    VnxInkLimitRelease(limit);
    // On any failure *count is reset to 0, so callers never size a loop by a stale library count.
    if (status != 0) {
        *count = 0;
        return {};
    }
    return takeHandles(chart, *count);
}

QList<_VnxColor *> ProfileSDKWrapper::generateRgbShortTestChart(int *count)
{
    int status = 0;
    *count = 0;
    // Same steps as the CMYK chart, with an RGB colour space, a limit of 300 and the RGB chart
    // kind.
    _VnxInkLimit *limit = VnxInkLimitCreate(kVnxColorSpaceRGB, 300, &status);
    _VnxColor **chart = status == 0 ? VnxChartCreate(ChartRgb, limit, count, &status) : nullptr;
    VnxInkLimitRelease(limit);
    if (status != 0) {
        *count = 0;
        return {};
    }
    return takeHandles(chart, *count);
}

// Shared by both optimized-target methods. For RGB, black stays null and is passed to the library
// and to the release call as null.
QList<_VnxColor *> ProfileSDKWrapper::optimizedTarget(int kind,
    const QList<_VnxColor *> &labCorrections, const QList<_VnxColor *> &targets,
    const QList<_VnxColor *> &measured)
{
    // The library reads as many readings as targets.
    if (measured.size() != targets.size())
        return {};
    int status = 0;
    _VnxBlackGeneration *black = nullptr;
    if (kind == ChartCmyk) {
        black = createBlackGeneration(&status);
        if (status != 0)
            return {};
    }
    // The three arrays are copies, so releasing them after the call leaves the callers' lists
    // intact; each is released by its own list's size, not by outCount.
    _VnxColor **corrections = convertListToArray(labCorrections);
    _VnxColor **targetArray = convertListToArray(targets);
    _VnxColor **measuredArray = convertListToArray(measured);
    int outCount = 0;
    status = 0;
    _VnxColor **result = VnxOptimizedTargetCreate(kind, corrections, labCorrections.size(),
        targetArray, measuredArray, targets.size(), &outCount, black, &status);
    VnxReleaseChart(corrections, labCorrections.size());
    VnxReleaseChart(targetArray, targets.size());
    VnxReleaseChart(measuredArray, measured.size());
    VnxBlackGenerationRelease(black);
    if (status != 0)
        return {};
    // outCount from the library sizes the returned list, which the caller frees with
    // releaseColorRefList.
    return takeHandles(result, outCount);
}

QList<_VnxColor *> ProfileSDKWrapper::generateOptimizedCmykTarget(
    const QList<_VnxColor *> &labCorrections, const QList<_VnxColor *> &targets,
    const QList<_VnxColor *> &measured)
{
    return optimizedTarget(ChartCmyk, labCorrections, targets, measured);
}

QList<_VnxColor *> ProfileSDKWrapper::generateOptimizedRgbTarget(
    const QList<_VnxColor *> &labCorrections, const QList<_VnxColor *> &targets,
    const QList<_VnxColor *> &measured)
{
    return optimizedTarget(ChartRgb, labCorrections, targets, measured);
}

void ProfileSDKWrapper::releaseTestChart(_VnxColor **chart, int count)
{
    VnxReleaseChart(chart, count);
}

// Frees each handle but leaves the list holding pointers to freed colours, so callers must discard
// or clear it afterwards.
void ProfileSDKWrapper::releaseColorRefList(const QList<_VnxColor *> &colors)
{
    for (_VnxColor *color : colors)
        VnxColorRelease(color);
}

// count may be smaller than either list, so only a prefix of the patches is profiled, while every
// copied element is still released by list size. Example: count 3 with 5 targets and 4 readings
// goes ahead; count 5 with 4 readings returns null. The result is freed with releaseDeviceProfile.
_VnxDeviceProfile *ProfileSDKWrapper::createPrinterProfile(const QList<_VnxColor *> &targets,
    const QList<_VnxColor *> &measured, const char *path, int count, bool version2)
{
    // The library reads `count` colours of each array.
    if (count < 0 || count > targets.size() || count > measured.size())
        return nullptr;
    int status = 0;
    _VnxBlackGeneration *black = createBlackGeneration(&status);
    // Zeroed again because the profile build below does not depend on the black generation's
    // status.
    status = 0;
    _VnxProfileParams *params = VnxProfilePrinterParamsCreate(&status);
    // The version is set only when version 2 is asked for; otherwise the library's default stays.
    if (version2) {
        status = 0;
        VnxProfilePrinterParamsSetProfileVersion(params, 2, &status);
    }
    status = 0;
    // The same measurement settings createProfileParams gives printers: the fixed geometry,
    // measurement type 1 and filter type 2.
    VnxProfilePrinterParamsSetGeometry(params, PAVKO_OBSERVER_ANGLE, &status);
    status = 0;
    VnxProfilePrinterParamsSetMeasurementType(params, 1, &status);
    status = 0;
    VnxProfilePrinterParamsSetDeviceFilterType(params, 2, &status);
    status = 0;
    VnxProfilePrinterParamsSetBlackGeneration(params, black, &status);

    _VnxColor **targetArray = convertListToArray(targets);
    _VnxColor **measuredArray = convertListToArray(measured);
    _VnxUniString *pathString = VnxUniStringCreate(path);
    status = 0;
    _VnxDeviceProfile *profile
        = VnxProfileCreate(targetArray, measuredArray, pathString, count, params, &status);
    VnxReleaseChart(targetArray, targets.size());
    VnxReleaseChart(measuredArray, measured.size());
    VnxUniStringRelease(pathString);
    VnxProfilePrinterParamsRelease(params);
    // Released only after the profile has been built.
    VnxBlackGenerationRelease(black);
    return profile;
}

// Builds one profile from two chart rounds: count1 patches of targets1/measured1 and count2 of
// targets2/measured2, each count checked against both lists of its round. Unlike
// createPrinterProfile, it takes its parameters from createProfileParams, so the ICC version is
// always set (2 or 4), and each setup failure is logged and returns null.
_VnxDeviceProfile *ProfileSDKWrapper::createOptimizedPrinterProfile(
    const QList<_VnxColor *> &targets1, const QList<_VnxColor *> &measured1,
    const QList<_VnxColor *> &targets2, const QList<_VnxColor *> &measured2, const char *path,
    int count1, int count2, bool version2)
{
    if (count1 < 0 || count2 < 0 || count1 > targets1.size() || count1 > measured1.size()
        || count2 > targets2.size() || count2 > measured2.size())
        return nullptr;
    int status = 0;
    _VnxProfileParams *params = createProfileParams(version2, DeviceTypePrinter, &status);
    if (status != 0 || !params) {
        _measurementLogger->write(
            QStringLiteral("Failed to create Printer Profile Params reference."));
        VnxProfilePrinterParamsRelease(params);
        return nullptr;
    }
    // status can be reused here because createBlackGeneration zeroes it first.
    _VnxBlackGeneration *black = createBlackGeneration(&status);
    if (status != 0 || !black) {
        _measurementLogger->write(QStringLiteral("Failed to create Black Generation reference."));
        VnxProfilePrinterParamsRelease(params);
        return nullptr;
    }
    status = 0;
    VnxProfilePrinterParamsSetBlackGeneration(params, black, &status);
    // Both params and black exist by now, so both are released on this path.
    if (status != 0) {
        _measurementLogger->write(QStringLiteral("Failed to set Black Generation reference."));
        VnxProfilePrinterParamsRelease(params);
        VnxBlackGenerationRelease(black);
        return nullptr;
    }
    _VnxColor **t1 = convertListToArray(targets1);
    _VnxColor **m1 = convertListToArray(measured1);
    _VnxColor **t2 = convertListToArray(targets2);
    _VnxColor **m2 = convertListToArray(measured2);
    _VnxUniString *pathString = VnxUniStringCreate(path);
    std::printf(" Before VnxProfileCreateOptimizedFromPatches\n");
    status = 0;
    _VnxDeviceProfile *profile = VnxProfileCreateOptimizedFromPatches(
        t1, m1, t2, m2, pathString, count1, count2, params, &status);
    std::printf(" After VnxProfileCreateOptimizedFromPatches VnxSTATUS: %d\n", status);
    std::fflush(stdout);
    // All inputs are released after the library call, whatever its status; the profile or null is
    // the only result.
    VnxProfilePrinterParamsRelease(params);
    VnxReleaseChart(t1, targets1.size());
    VnxReleaseChart(m1, measured1.size());
    VnxReleaseChart(t2, targets2.size());
    VnxReleaseChart(m2, measured2.size());
    VnxUniStringRelease(pathString);
    VnxBlackGenerationRelease(black);
    return profile;
}

void ProfileSDKWrapper::releaseDeviceProfile(_VnxDeviceProfile *profile)
{
    VnxDeviceProfileRelease(profile);
}

void ProfileSDKWrapper::releaseProfile(_VnxProfile *profile)
{
    VnxProfileRelease(profile);
}

// spotCount limits how many spots the library reads, while the full copied array is released by
// spots.size(). Both profile path strings are released by UniString on return.
QList<_VnxColor *> ProfileSDKWrapper::generateSpotColorCorrection(const char *printerProfilePath,
    const char *labProfilePath, const QList<_VnxColor *> &spots, int spotCount, int *count)
{
    *count = 0;
    if (spotCount < 0 || spotCount > spots.size())
        return {};
    _VnxColor **spotArray = convertListToArray(spots);
    UniString printer(VnxUniStringCreate(printerProfilePath));
    UniString lab(VnxUniStringCreate(labProfilePath));
    int status = 0;
    _VnxColor **clusters
        = VnxSpotClusterCreate(printer.get(), lab.get(), spotArray, spotCount, count, &status);
    VnxReleaseChart(spotArray, spots.size());
    // On failure *count is reset so the caller sees zero clusters.
    if (status != 0) {
        *count = 0;
        return {};
    }
    return takeHandles(clusters, *count);
}

bool ProfileSDKWrapper::extractColorsFromImage(const char *imagePath, int maxColors, double *lab)
{
    // The maximum colour count is a library-wide setting, so it stays in effect for later
    // extractions.
    VnxSetMaximumColorCountForImageExtraction(maxColors);
    UniString path(VnxUniStringCreate(imagePath));
    int status = 0;
    VnxExtractColorsFromImage(path.get(), lab, &status);
    return status == 0;
}

bool ProfileSDKWrapper::extractMeasuredData(
    const char *profilePath, QList<_VnxColor *> &measured, QList<_VnxColor *> &device, int *count)
{
    UniString path(VnxUniStringCreate(profilePath));
    _VnxColor **measuredArray = nullptr;
    _VnxColor **deviceArray = nullptr;
    int status = 0;
    VnxProfileExtractMeasuredData(path.get(), &measuredArray, &deviceArray, count, &status);
    // Both lists are assigned from the same *count even when the call fails; a null array gives an
    // empty list, and only the return value reports the status.
    measured = takeHandles(measuredArray, *count);
    device = takeHandles(deviceArray, *count);
    return status == 0;
}

QList<_VnxColor *> ProfileSDKWrapper::getLabCorrectionValues(int *count)
{
    int status = 0;
    // The library fills *count; on failure it is reset to 0 and the list is empty.
    _VnxColor **colors = VnxColorCorrectionValuesLabCreate(count, &status);
    if (status != 0) {
        *count = 0;
        return {};
    }
    return takeHandles(colors, *count);
}

QList<_VnxColor *> ProfileSDKWrapper::getMeasuredPatchesFromFile(
    const QString &path, int *count, bool xyz)
{
    // The path is converted through QtUnicodeUtil and the resulting library string is released by
    // UniString.
    UniString file(QtUnicodeUtil::createUnicodeStringRef(path));
    int status = 0;
    // xyz selects whether the file's readings are read as XYZ or as Lab.
    _VnxColor **colors = VnxColorMeasuredPatchesCreateFromFile(
        file.get(), xyz ? kVnxColorSpaceXYZ : kVnxColorSpaceLab, count, &status);
    if (status != 0) {
        *count = 0;
        return {};
    }
    return takeHandles(colors, *count);
}

QList<_VnxColor *> ProfileSDKWrapper::getInkPatchesFromFile(
    const QString &path, int *count, bool cmyk)
{
    UniString file(QtUnicodeUtil::createUnicodeStringRef(path));
    int status = 0;
    // The same file reader as getMeasuredPatchesFromFile, asked for device values: CMYK when cmyk
    // is true, otherwise RGB.
    _VnxColor **colors = VnxColorMeasuredPatchesCreateFromFile(
        file.get(), cmyk ? kVnxColorSpaceCMYK : kVnxColorSpaceRGB, count, &status);
    if (status != 0) {
        *count = 0;
        return {};
    }
    return takeHandles(colors, *count);
}

// Takes ownership of params and releases it on every path, including a rejected count, so callers
// pass a freshly built parameter set and never reuse it. Example: count 5 with 4 readings returns
// false without calling the library.
bool ProfileSDKWrapper::videoLuts(const QList<_VnxColor *> &measured, int count,
    _VnxProfileParams *params, unsigned short **red, unsigned short **green, unsigned short **blue,
    int *size)
{
    bool ok = false;
    // The library reads `count` readings.
    if (count >= 0 && count <= measured.size()) {
        _VnxColor **chart = convertListToArray(measured);
        int status = 0;
        VnxDisplayProfileGetVideoLuts(chart, count, params, red, green, blue, size, &status);
        VnxReleaseChart(chart, measured.size());
        ok = status == 0;
    }
    VnxProfileDisplayParamsRelease(params);
    return ok;
}

bool ProfileSDKWrapper::getVideoLuts(const QList<_VnxColor *> &measured, int count,
    WhitePoint whitePoint, eGamma gamma, bool hitTargetLuminance, double targetLuminance,
    unsigned short **red, unsigned short **green, unsigned short **blue, int *size)
{
    int status = 0;
    // setDisplayWhite and setupGammaParams zero status themselves; only the LUT call's status
    // inside videoLuts decides the result.
    _VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    setDisplayWhite(params, whitePoint, &status);
    setupGammaParams(params, gamma, &status);
    status = 0;
    VnxProfileDisplayParamsSetTargetLuminosity(params, targetLuminance, &status);
    status = 0;
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, hitTargetLuminance, &status);
    return videoLuts(measured, count, params, red, green, blue, size);
}

bool ProfileSDKWrapper::getVideoLutsForProjector(const QList<_VnxColor *> &measured, int count,
    WhitePoint whitePoint, eGamma gamma, double luminance, unsigned short **red,
    unsigned short **green, unsigned short **blue, int *size)
{
    Q_UNUSED(luminance) // a projector keeps its own luminance
    int status = 0;
    _VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    // For a projector, a white point other than D50..D75 falls back to native white rather than
    // D65.
    setupProjectorParams(params, whitePoint, gamma, &status);
    return videoLuts(measured, count, params, red, green, blue, size);
}

bool ProfileSDKWrapper::getVideoLutsWithCustomWP(const QList<_VnxColor *> &measured, int count,
    double *whiteYxy, eGamma gamma, double targetLuminance, unsigned short **red,
    unsigned short **green, unsigned short **blue, int *size)
{
    int status = 0;
    _VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    status = 0;
    // whiteYxy must point to three doubles, since 3 is passed as its length.
    VnxProfileDisplayParamsSetWhiteYxy(params, whiteYxy, 3, &status);
    setupGammaParams(params, gamma, &status);
    status = 0;
    VnxProfileDisplayParamsSetTargetLuminosity(params, targetLuminance, &status);
    return videoLuts(measured, count, params, red, green, blue, size);
}

QString ProfileSDKWrapper::getDisplayProfileGetPathWithMonitorIndex(int monitorIndex)
{
    int status = 0;
    // The library's path for the monitor is read through a UTF-8 copy, released with
    // VnxUniCStringRelease; the string itself is released by UniString.
    UniString path(VnxDisplayProfileGetPathByIndex(monitorIndex, &status));
    char *utf8 = VnxUniStringCopyCStringData(path.get());
    const QString text = QtUnicodeUtil::fromUnicode(utf8);
    VnxUniCStringRelease(utf8);
    return text;
}

// The caller owns the returned array and frees it with delete[]. Example: a colour with 3
// coordinates gets a 4-slot array whose last slot stays -1.
double *ProfileSDKWrapper::getColorCords(_VnxColor *color)
{
    int status = 0;
    const int count = VnxColorGetNumberOfCoordinates(color, &status);
    // Never fewer than four, so a caller reading a device colour of the other kind (CMYK of an
    // RGB handle) or a triple of a bad handle reads -1 values, not past the end.
    const int room = std::max(count, 4);
    double *coords = new double[size_t(room)];
    std::fill(coords, coords + room, -1.0);
    status = 0;
    VnxColorGetCoordinates(color, coords, &status);
    return coords;
}

_VnxColor *ProfileSDKWrapper::createColorRef(double *coords, int coordCount, VnxColorSpace space)
{
    int status = 0;
    // The status is not checked; the handle (or null) is returned for the caller to free, for
    // example through releaseColorRefList.
    return VnxColorCreate(coords, coordCount, space, nullptr, &status);
}

// Builds display parameters with the system settings, white point and gamma, with hit-target off,
// and asks the library what luminance the display can reach from all readings. It falls back to
// the requested luminance when the call fails or leaves the -1 initial value; for example a
// request of 120 with a failing call returns 120.
double ProfileSDKWrapper::getTargetLuminance(const QList<_VnxColor *> &measured,
    WhitePoint whitePoint, double luminance, eGamma gamma, bool version2)
{
    int status = 0;
    _VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    status = 0;
    VnxProfileDisplayParamsSetProfileVersion(params, getICCVersion(version2), &status);
    status = 0;
    VnxProfileDisplayParamsSetGeometry(params, PAVKO_OBSERVER_ANGLE, &status);
    status = 0;
    VnxProfileDisplayParamsSetMeasurementType(params, 0, &status);
    status = 0;
    VnxProfileDisplayParamsSetDeviceFilterType(params, 2, &status);
    setDisplayWhite(params, whitePoint, &status);
    setupGammaParams(params, gamma, &status);
    status = 0;
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, false, &status);
    status = 0;
    VnxProfileDisplayParamsSetTargetLuminosity(params, luminance, &status);

    _VnxColor **chart = convertListToArray(measured);
    double result = -1.0;
    status = 0;
    VnxDisplayGetTargetLuminance(chart, measured.size(), params, luminance, &result, &status);
    VnxReleaseChart(chart, measured.size());
    VnxProfileDisplayParamsRelease(params);
    return result == -1.0 || status != 0 ? luminance : result;
}

_VnxProfile *ProfileSDKWrapper::openProfile(const char *path)
{
    // text is made only for the log messages below.
    const QString text = QtUnicodeUtil::fromUnicode(path);
    UniString string(VnxUniStringCreate(path));
    if (!string) {
        logDisplayError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to create VnxUniString from: %1").arg(text));
        return nullptr;
    }
    int status = 0;
    // On success the caller owns the handle and releases it with releaseProfile.
    _VnxProfile *profile = VnxProfileFromPathCreate(string.get(), &status);
    if (status != 0 || !profile) {
        VnxProfileRelease(profile);
        logDisplayError(
            LOG_SOURCE_LOCATION, QStringLiteral("Failed to create profile from: %1").arg(text));
        return nullptr;
    }
    return profile;
}

QString ProfileSDKWrapper::getProfileDesc(_VnxProfile *profile)
{
    return headerText(profile, VnxProfileGetDescription,
        QStringLiteral("Failed to get profile description. Err code: %1"));
}

QString ProfileSDKWrapper::getProfileDesc(const QString &path)
{
    // The UTF-8 buffer must outlive openProfile, which reads its constData. A path that will not
    // open logs twice (open failure, then the uninitialized-handle message) and yields an empty
    // string.
    const QByteArray utf8 = path.toUtf8();
    _VnxProfile *profile = openProfile(utf8.constData());
    const QString description = getProfileDesc(profile);
    VnxProfileRelease(profile);
    return description;
}

QString ProfileSDKWrapper::getProfileDeviceClass(_VnxProfile *profile)
{
    return headerText(profile, VnxProfileGetDeviceClass,
        QStringLiteral("Failed to get profile device class. Err code: %1"));
}

QString ProfileSDKWrapper::getProfileLocation(_VnxProfile *profile)
{
    return headerText(profile, VnxProfileGetLocation,
        QStringLiteral("Failed to get profile location. Err code: %1"));
}

// The getter's string is released on both the failure and success paths, and the status is filled
// into the %1 of failure.
QString ProfileSDKWrapper::headerText(_VnxProfile *profile,
    _VnxUniString *(*getter)(const _VnxProfile *, int *), const QString &failure)
{
    if (!isProfileHandleValid(profile))
        return {};
    int status = 0;
    _VnxUniString *text = getter(profile, &status);
    if (!text || status != 0) {
        VnxUniStringRelease(text);
        logDisplayError(LOG_SOURCE_LOCATION, failure.arg(status));
        return {};
    }
    const QString result = convertVnxUniToQString(text);
    VnxUniStringRelease(text);
    return result;
}

bool ProfileSDKWrapper::isTintoroProfile(_VnxProfile *profile)
{
    if (!isProfileHandleValid(profile))
        return true;
    int status = 0;
    // The creator text is compared exactly and case-sensitively with a fixed four-letter code; a
    // failed read is logged and returns false.
    _VnxUniString *text = VnxProfileGetCreator(profile, &status);
    if (!text || status != 0) {
        VnxUniStringRelease(text);
        logDisplayError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to get profile creator. Err code: %1").arg(status));
        return false;
    }
    const QString creator = convertVnxUniToQString(text);
    VnxUniStringRelease(text);
    return creator == QLatin1String("VNTD");
}

// Maps the profile's colour space onto PrinterType values; 0 stands for any other space and for a
// null handle.
int ProfileSDKWrapper::getProfileColorSpace(_VnxProfile *profile)
{
    if (!isProfileHandleValid(profile))
        return 0;
    int status = 0;
    switch (VnxProfileGetColorSpace(profile, &status)) {
    case kVnxColorSpaceCMYK:
        return PrinterTypeCMYK;
    case kVnxColorSpaceRGB:
        return PrinterTypeRGB;
    default:
        return 0;
    }
}

// Projectors share the display parameter set. Displays use measurement type 0 and printers 1, with
// the same geometry and filter type; the setters share *status without resets.
_VnxProfileParams *ProfileSDKWrapper::createProfileParams(
    bool version2, DeviceType deviceType, int *status)
{
    *status = 0;
    const int version = getICCVersion(version2);
    if (deviceType == DeviceTypeDisplay || deviceType == DeviceTypeProjector) {
        _VnxProfileParams *params = VnxProfileDisplayParamsCreate(status);
        VnxProfileDisplayParamsSetProfileVersion(params, version, status);
        VnxProfileDisplayParamsSetMeasurementType(params, 0, status);
        VnxProfileDisplayParamsSetGeometry(params, PAVKO_OBSERVER_ANGLE, status);
        VnxProfileDisplayParamsSetDeviceFilterType(params, 2, status);
        return params;
    }
    if (deviceType == DeviceTypePrinter) {
        _VnxProfileParams *params = VnxProfilePrinterParamsCreate(status);
        VnxProfilePrinterParamsSetProfileVersion(params, version, status);
        VnxProfilePrinterParamsSetMeasurementType(params, 1, status);
        VnxProfilePrinterParamsSetGeometry(params, PAVKO_OBSERVER_ANGLE, status);
        VnxProfilePrinterParamsSetDeviceFilterType(params, 2, status);
        return params;
    }
    return nullptr;
}

// Sets luminance targets, white point, gamma and the WCS tag flag on a display parameter set the
// caller already made and still owns.
void ProfileSDKWrapper::setupDisplayParams(_VnxProfileParams *params, bool hitTargetLuminance,
    WhitePoint whitePoint, eGamma gamma, double targetLuminance, bool writeWcsTag, int *status)
{
    *status = 0;
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, hitTargetLuminance, status);
    VnxProfileDisplayParamsSetTargetLuminosity(params, targetLuminance, status);
    setDisplayWhite(params, whitePoint, status);
    setupGammaParams(params, gamma, status);
    VnxProfileDisplayParamsSetWriteWCSTag(params, writeWcsTag, status);
}

void ProfileSDKWrapper::setupProjectorParams(
    _VnxProfileParams *params, WhitePoint whitePoint, eGamma gamma, int *status)
{
    *status = 0;
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, false, status);
    const int illuminant = illuminantOf(whitePoint);
    if (illuminant >= 0)
        VnxProfileDisplayParamsSetWhitePointCIEIlluminant(params, illuminant, status);
    else
        VnxProfileDisplayParamsSetNativeWhitePoint(params, status);
    setupGammaParams(params, gamma, status);
}

void ProfileSDKWrapper::setupGammaParams(_VnxProfileParams *params, eGamma gamma, int *status)
{
    *status = 0;
    // Only sRGB, 1.8, 2.0 and 2.2 change the parameters; any other eGamma leaves the library's
    // gamma as it was, because convertGammaToDouble returns 0 for it.
    if (gamma == GammaSRGB)
        VnxProfileDisplayParamsSetSRGBGamma(params, status);
    else if (convertGammaToDouble(gamma) > 0.0)
        VnxProfileDisplayParamsSetGamma(params, convertGammaToDouble(gamma), status);
}

double ProfileSDKWrapper::convertGammaToDouble(eGamma gamma)
{
    switch (gamma) {
    case Gamma18:
        return 1.8;
    case Gamma20:
        return 2.0;
    case Gamma22:
        return 2.2;
    default:
        return 0.0;
    }
}

int ProfileSDKWrapper::getICCVersion(bool version2)
{
    // Maps the version flag to the ICC major version: 2 when true, otherwise 4.
    return version2 ? 2 : 4;
}

_VnxColor **ProfileSDKWrapper::convertListToArray(const QList<_VnxColor *> &colors)
{
    // One extra slot is allocated, so even an empty list gives a non-null array and the last slot
    // is always null. If calloc fails, the null result is returned to the caller.
    auto **array
        = static_cast<_VnxColor **>(std::calloc(size_t(colors.size() + 1), sizeof(_VnxColor *)));
    for (int i = 0; array && i < colors.size(); ++i) {
        int status = 0;
        // Each element is a copy, so releasing the array never frees the caller's own handles.
        array[i] = VnxColorCopy(colors.at(i), &status);
    }
    return array;
}

bool ProfileSDKWrapper::isProfileHandleValid(_VnxProfile *profile)
{
    if (profile)
        return true;
    logDisplayError(LOG_SOURCE_LOCATION, QStringLiteral("Uninitialized profile handle"));
    return false;
}

QString ProfileSDKWrapper::convertVnxUniToQString(_VnxUniString *string)
{
    char *utf8 = VnxUniStringCopyCStringData(string);
    // A null copy from the library yields an empty QString.
    if (!utf8)
        return {};
    const QString text = QString::fromUtf8(utf8);
    VnxUniCStringRelease(utf8);
    return text;
}

void ProfileSDKWrapper::logDisplayError(const QString &source, const QString &text)
{
    // All wrapper errors go to the display logger, whichever device the call served.
    Logger::getInstance(DISPLAY_LOGGER)->error(source, text);
}
