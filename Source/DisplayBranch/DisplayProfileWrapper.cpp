/*
 * Wraps the colour library's display profile object in static calls, following the order of a
 * profiling run. createDisplayProfileObject starts from built parameters. getNextDisplayTarget
 * fetches each round of RGB patches, and setDisplayMeasurements returns them paired with XYZ
 * readings. setFlareMeasurements adds flare readings, buildDisplayProfile builds, and
 * saveDisplayProfile writes the file. Every colour created here is released before the call
 * returns. Colours the object accepts are copied into the CxF record under their group name. Some
 * library calls go through the shared libraryCalls table, so tests can swap them.
 */
#include "DisplayProfileWrapper.h"

#include "CxfIO.h"
#include "Logger.h"
#include "QtUnicodeUtil.h"
#include "VnxNameValueMap.h"
#include "VnxUniString.h"

#include <vector>

namespace {
// Names of the record groups that targets, measurements and flare readings are added under.
const QString TARGETS_GROUP = QStringLiteral("Targets");
const QString MEASUREMENTS_GROUP = QStringLiteral("Measurements");
const QString FLARE_GROUP = QStringLiteral("FlareMeasurements");

void logError(const QString &source, const QString &message)
{
    Logger::getInstance(DISPLAY_LOGGER)->error(source, message);
}

void badParameters(const QString &source)
{
    logError(source, QStringLiteral("Bad Parameters."));
}

// The vector is cleared after releasing, so the same colours cannot be released twice.
void releaseColors(std::vector<VnxColor *> &colors)
{
    for (VnxColor *color : colors)
        VnxColorRelease(color);
    colors.clear();
}

// Returns null after releasing any partial result. It goes through the call table, so a test can
// make colour creation fail.
VnxColor *makeColor(const double (&values)[3], VnxColorSpace space)
{
    int status = kVnxNoErr;
    VnxColor *color
        = DisplayProfileWrapper::libraryCalls().colorCreate(values, 3, space, nullptr, &status);
    if (status != kVnxNoErr || !color) {
        VnxColorRelease(color);
        return nullptr;
    }
    return color;
}
} // namespace

DisplayProfileWrapper::LibraryCalls &DisplayProfileWrapper::libraryCalls()
{
    // Function-local static: one table, shared by every call and created on first use. A test's
    // replacement stays in place until reassigned.
    static LibraryCalls calls;
    return calls;
}

// The caller owns the returned object and frees it with releaseDisplayProfileObject.
VnxDisplayProfileObject *DisplayProfileWrapper::createDisplayProfileObject(VnxProfileParams *params)
{
    if (!params) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Cannot init display profile object with NULL params reference."));
        return nullptr;
    }
    int status = kVnxNoErr;
    VnxDisplayProfileObject *object = VnxDisplayProfileObjectRefCreate(params, &status);
    if (object && status == kVnxNoErr)
        return object;
    // The library may return an object together with an error, so that object is released here.
    VnxDisplayProfileObjectRefRelease(object);
    logError(LOG_SOURCE_LOCATION,
        QStringLiteral("Failed to init display profile object. Error Code: %1").arg(status));
    return nullptr;
}

void DisplayProfileWrapper::releaseDisplayProfileObject(VnxDisplayProfileObject *object)
{
    VnxDisplayProfileObjectRefRelease(object);
}

bool DisplayProfileWrapper::setDisplayParameters(
    VnxDisplayProfileObject *object, VnxProfileParams *params)
{
    if (!object || !params) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    return VnxDisplayProfileObjectModifyParameters(object, params) == kVnxNoErr;
}

bool DisplayProfileWrapper::getNextDisplayTarget(
    VnxDisplayProfileObject *object, QList<PatchInfo> &targets)
{
    if (!object) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    const LibraryCalls &calls = libraryCalls();
    // Starts at −1, so a call that never sets the count is treated as a failure.
    int count = -1;
    int status = kVnxNoErr;
    VnxColor **chart = calls.nextTarget(object, &count, &status);
    if (count < 0 || status != kVnxNoErr) {
        // A negative count is clamped to 0 before the chart is released.
        VnxReleaseChart(chart, count < 0 ? 0 : count);
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to get display target. Error Code: %1").arg(status));
        return false;
    }
    // A null chart with a success status returns false without logging.
    if (!chart)
        return false;
    for (int i = 0; i < count; ++i) {
        int colorStatus = kVnxNoErr;
        const int coordinates = calls.numberOfCoordinates(chart[i], &colorStatus);
        // A bad patch is logged and skipped, so targets can gain fewer than count entries while
        // the call still returns true.
        if (coordinates != 3 || colorStatus != kVnxNoErr) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Error VnxColorGetNumberOfCoordinates. Error Code: %1")
                    .arg(colorStatus));
            continue;
        }
        double rgb[3] = {0.0, 0.0, 0.0};
        calls.coordinates(chart[i], rgb, &colorStatus);
        if (colorStatus != kVnxNoErr) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Error VnxColorGetCoordinates. Error Code: %1").arg(colorStatus));
            continue;
        }
        QColor color;
        // Coordinates are truncated, so 127.9 becomes 127.
        color.setRgb(int(rgb[0]), int(rgb[1]), int(rgb[2]), 255);
        targets.append(PatchInfo(color));
    }
    VnxReleaseChart(chart, count);
    return true;
}

bool DisplayProfileWrapper::setDisplayMeasurements(VnxDisplayProfileObject *object, CxfIO *record,
    VnxProfileParams *params, QList<PatchInfo> &patches)
{
    // The record is not checked here. A null record is found only after the patches have been
    // passed to the object.
    if (!object || patches.isEmpty()) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    std::vector<VnxColor *> targets;
    std::vector<VnxColor *> measurements;
    bool made = true;
    // Stops at the first failure. Both vectors are then released, even if targets holds one entry
    // more than measurements.
    for (int i = 0; i < patches.size() && made; ++i) {
        const PatchInfo &patch = patches.at(i);
        const double rgb[3]
            = {double(patch.color.red()), double(patch.color.green()), double(patch.color.blue())};
        VnxColor *target = makeColor(rgb, kVnxColorSpaceRGB);
        if (!target) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral(
                    "Something went wrong when creating a color ref for target index: %1")
                    .arg(i));
            made = false;
            break;
        }
        targets.push_back(target);
        // Each reading must carry XYZ. A Yxy-only reading fails the whole round.
        if (!patch.measurement.isXYZDataAvailable()) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("No XYZ data available in measurement patches"));
            made = false;
            break;
        }
        const double xyz[3]
            = {patch.measurement.xyz[0], patch.measurement.xyz[1], patch.measurement.xyz[2]};
        VnxColor *measurement = makeColor(xyz, kVnxColorSpaceXYZ);
        if (!measurement) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral(
                    "Something went wrong when creating a color ref for measurement index: %1")
                    .arg(i));
            made = false;
            break;
        }
        measurements.push_back(measurement);
    }
    if (!made) {
        releaseColors(targets);
        releaseColors(measurements);
        return false;
    }

    const int count = int(targets.size());
    // The patches reach the object even when the record is null. In that case only the record
    // write is skipped, and the call reports false.
    const int code = libraryCalls().setPatches(object, targets.data(), measurements.data(), count);
    bool result = true;
    if (!record) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("Failed to add colors to cxf stream. NULL handle."));
        result = false;
    }
    if (code != kVnxNoErr) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("VnxDiplayProfileObjectSetPatches returned error code: %1").arg(code));
        result = false;
    }
    // A refused round must not reach the record either, or the record would no longer
    // describe what the profile is built from.
    if (result) {
        // Measurements are added only if the targets were added.
        if (!record->addColors(targets.data(), count, TARGETS_GROUP, params)) {
            logError(LOG_SOURCE_LOCATION, QStringLiteral("Failed to add targets to cxf stream."));
            result = false;
        } else if (!record->addColors(measurements.data(), count, MEASUREMENTS_GROUP, params)) {
            logError(
                LOG_SOURCE_LOCATION, QStringLiteral("Failed to add measurements to cxf stream."));
            result = false;
        }
    }
    releaseColors(targets);
    releaseColors(measurements);
    return result;
}

bool DisplayProfileWrapper::setFlareMeasurements(VnxDisplayProfileObject *object, CxfIO *record,
    VnxProfileParams *params, const QList<PatchMeasurementData> &readings, double ambient)
{
    if (!object || readings.isEmpty()) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    std::vector<VnxColor *> colors;
    for (int j = 0; j < readings.size(); ++j) {
        const PatchMeasurementData &reading = readings.at(j);
        const double xyz[3] = {reading.xyz[0], reading.xyz[1], reading.xyz[2]};
        // A reading without XYZ is treated like a failed creation: every colour made so far is
        // released.
        VnxColor *color
            = reading.isXYZDataAvailable() ? makeColor(xyz, kVnxColorSpaceXYZ) : nullptr;
        if (!color) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Something went wrong when creating a color ref for flare index: %1")
                    .arg(j));
            releaseColors(colors);
            return false;
        }
        colors.push_back(color);
    }
    const int count = int(colors.size());
    const int code
        = VnxDiplayProfileObjectAddFlareMeasurements(object, colors.data(), count, ambient);
    // A null record is allowed here, and the record write's result is ignored. The return value
    // depends only on the library call.
    if (code == kVnxNoErr && record)
        record->addColors(colors.data(), count, FLARE_GROUP, params);
    releaseColors(colors);
    return code == kVnxNoErr;
}

bool DisplayProfileWrapper::getTargetLuminance(
    VnxDisplayProfileObject *object, double value, double *luminance)
{
    if (!object) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    return VnxDisplayProfileObjectGetTargetLuminance(object, value, luminance) == kVnxNoErr;
}

bool DisplayProfileWrapper::buildDisplayProfile(VnxDisplayProfileObject *object)
{
    if (!object) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    const int code = VnxDiplayProfileObjectBuildProfile(object);
    if (code != kVnxNoErr) {
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("VnxDiplayProfileObjectBuildProfile returned Error Code: %1").arg(code));
        return false;
    }
    return true;
}

bool DisplayProfileWrapper::saveDisplayProfile(VnxDisplayProfileObject *object, CxfIO *record,
    VnxProfileParams *params, const QString &path, QString *fileError)
{
    // Cleared first, so text from an earlier call never survives.
    if (fileError)
        fileError->clear();
    if (!object) {
        badParameters(LOG_SOURCE_LOCATION);
        return false;
    }
    VnxUniString *embedded = nullptr;
    // The record is embedded only when it exists, accepts the parameters, saves the attributes and
    // yields non-empty text. Any miss leaves embedded null, and the profile is written without it.
    if (record && record->addProfileParameters(params)) {
        int status = kVnxNoErr;
        VnxNameValueMap *attributes = libraryCalls().customAttributes(params, &status);
        if (attributes && status == kVnxNoErr) {
            const QString noCxf
                = QStringLiteral("Failed to add Custom attributes. No cxf is being written.");
            if (!record->saveCustomAttributes(attributes)) {
                logError(LOG_SOURCE_LOCATION, noCxf);
            } else {
                const QString text = record->getCxfStream();
                if (text.isEmpty())
                    logError(LOG_SOURCE_LOCATION, noCxf);
                else
                    embedded = QtUnicodeUtil::createUnicodeStringRef(text);
            }
        }
        // Released whether or not the attributes were saved.
        VnxNameValueMapRelease(attributes);
    }
    bool result = false;
    // If the path cannot be converted, nothing is written and the call returns false without
    // logging.
    VnxUniString *libraryPath = QtUnicodeUtil::createUnicodeStringRef(path);
    if (libraryPath) {
        const int code = VnxDisplayProfileObjectSaveProfile(object, embedded, libraryPath);
        if (code != kVnxNoErr)
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("VnxDisplayProfileObjectSaveProfile returned Error Code: %1")
                    .arg(code));
        result = code == kVnxNoErr;
        // Only a write failure fills fileError.
        if (code == kVnxErrWrite && fileError) {
            VnxUniString *why = VnxDisplayProfileObjectCopySaveErrorText(object);
            *fileError = QtUnicodeUtil::fromUnicodeStringRef(why);
            VnxUniStringRelease(why);
        }
    }
    // Both strings are released after the save. embedded may still be null.
    VnxUniStringRelease(embedded);
    VnxUniStringRelease(libraryPath);
    return result;
}
