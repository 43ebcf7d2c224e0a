#pragma once

#include "PatchInfo.h"
#include "PatchMeasurementData.h"
#include "VnxColor.h"
#include "VnxDisplayProfileObject.h"
#include "VnxProfileParams.h"

#include <QList>
#include <QString>

class CxfIO;

// Typed operations over the colour library's display profile object. Every colour handed to
// the object also goes into the run's CxF record, so the saved profile carries its own targets,
// readings, parameters and attributes. Failures are logged to the display log and give false.
class DisplayProfileWrapper
{
public:
    // The colour-library calls the operations make. Tests replace entries to reach failures
    // the library gives only on broken input; assign LibraryCalls() to restore them.
    struct LibraryCalls
    {
        decltype(&VnxColorCreate) colorCreate = &VnxColorCreate;
        decltype(&VnxColorGetNumberOfCoordinates) numberOfCoordinates
            = &VnxColorGetNumberOfCoordinates;
        decltype(&VnxColorGetCoordinates) coordinates = &VnxColorGetCoordinates;
        decltype(&VnxDisplayProfileObjectGetNextTarget) nextTarget
            = &VnxDisplayProfileObjectGetNextTarget;
        decltype(&VnxDiplayProfileObjectSetPatches) setPatches = &VnxDiplayProfileObjectSetPatches;
        decltype(&VnxProfileDisplayParamsGetCustomAttributes) customAttributes
            = &VnxProfileDisplayParamsGetCustomAttributes;
    };
    static LibraryCalls &libraryCalls();

    static VnxDisplayProfileObject *createDisplayProfileObject(VnxProfileParams *params);
    static void releaseDisplayProfileObject(VnxDisplayProfileObject *object);
    static bool setDisplayParameters(VnxDisplayProfileObject *object, VnxProfileParams *params);
    // Appends the next round's patches to `targets`.
    static bool getNextDisplayTarget(VnxDisplayProfileObject *object, QList<PatchInfo> &targets);
    // Hands over one round's measured patches, pair for pair, to the object and the record.
    static bool setDisplayMeasurements(VnxDisplayProfileObject *object, CxfIO *record,
        VnxProfileParams *params, QList<PatchInfo> &patches);
    static bool setFlareMeasurements(VnxDisplayProfileObject *object, CxfIO *record,
        VnxProfileParams *params, const QList<PatchMeasurementData> &readings, double ambient);
    static bool getTargetLuminance(
        VnxDisplayProfileObject *object, double value, double *luminance);
    static bool buildDisplayProfile(VnxDisplayProfileObject *object);
    // Writes the built profile with the record embedded; without a record it is written bare.
    // When the file itself could not be written, `fileError` (may be null) receives why; it is
    // left empty for every other outcome.
    static bool saveDisplayProfile(VnxDisplayProfileObject *object, CxfIO *record,
        VnxProfileParams *params, const QString &path, QString *fileError = nullptr);
};
