/*
 * Builds a DeviceProfileRecord from every field at once.
 */
#include "DeviceProfileRecord.h"

// Each field is copied straight from its parameter with no checks, so whitePoint or displayType
// keep whatever number is passed, even one outside its enum. The list follows the class's field
// order, where calibrationMatrix sits near the end, not the parameter order, so members are
// initialised without reordering.
DeviceProfileRecord::DeviceProfileRecord(int type, const QString &name, const QString &paperName,
    const QString &profileFilename, const QDateTime &profileCreatedDate, bool isProfileOptimized,
    int displayType, int reminder, bool enableDDC, bool advancedCalibration, int luminanceMode,
    bool preCal, int whitePoint, double ambientLevel, double ambientLux, bool isAmbientLevelNative,
    const QString &calibrationMatrix, bool flareCorrection, bool printSimulation,
    int ambientMonitoringMode, int ambientMonitoringPeriod, const QString &presetKeyName)
    : type(type)
    , name(name)
    , paperName(paperName)
    , profileFilename(profileFilename)
    , profileCreatedDate(profileCreatedDate)
    , isProfileOptimized(isProfileOptimized)
    , displayType(displayType)
    , reminder(reminder)
    , enableDDC(enableDDC)
    , advancedCalibration(advancedCalibration)
    , luminanceMode(luminanceMode)
    , preCal(preCal)
    , whitePoint(whitePoint)
    , ambientLevel(ambientLevel)
    , ambientLux(ambientLux)
    , isAmbientLevelNative(isAmbientLevelNative)
    , flareCorrection(flareCorrection)
    , printSimulation(printSimulation)
    , ambientMonitoringMode(ambientMonitoringMode)
    , ambientMonitoringPeriod(ambientMonitoringPeriod)
    , calibrationMatrix(calibrationMatrix)
    , presetKeyName(presetKeyName)
{ }
