/*
 * Runs the base patch measurement after first adjusting the active display's matrix. For a
 * projector driven by the colorimeter, both the monitor info and the stored display setting are
 * set to the projector's generic matrix before each reading. Every other display, or a missing
 * monitor or driver, is measured unchanged.
 */
#include "KeloD3PatchesMeasurementModel.h"

#include "KeloD3Driver.h"

#include <DeviceProfileRecordManager.h>
#include <DisplayBranchData.h>
#include <Logger.h>
#include <MonitorInfo.h>

// The generic projector key, number 22, which toEnumValue maps to CalibrationMatrixProjector.
const QString KeloD3PatchesMeasurementModel::PROJECTOR_DEFAULT_MATRIX
    = QStringLiteral("Generic Type 22");

KeloD3PatchesMeasurementModel::KeloD3PatchesMeasurementModel(DisplayBranchData &branchData,
    DeviceProfileRecordManager *recordManager, IBroltDriver *driver,
    IColorTransform *colorTransform, IMeasurementLogger *measurementLogger, IUtilities *utilities,
    QObject *parent)
    : PatchesMeasurementModel(
        branchData, driver, colorTransform, measurementLogger, utilities, parent)
    , _recordManager(recordManager)
{ }

// The matrix is set before the base measures, so the first patch is already read with it.
bool KeloD3PatchesMeasurementModel::measurePatches(QList<PatchInfo> patches, bool suspendAero)
{
    updateCalibrationMatrix();
    return PatchesMeasurementModel::measurePatches(patches, suspendAero);
}

void KeloD3PatchesMeasurementModel::measureSinglePatchDoNotUpdateDisplay(bool suspendAero)
{
    updateCalibrationMatrix();
    PatchesMeasurementModel::measureSinglePatchDoNotUpdateDisplay(suspendAero);
}

void KeloD3PatchesMeasurementModel::updateCalibrationMatrix()
{
    Logger *log = Logger::getInstance(DISPLAY_LOGGER);
    log->message(QStringLiteral("Inside KeloD3PatchesMeasurementModel::updateCalibrationMatrix() "
                                "--- at monitor index %1")
                     .arg(branchData.monitorIndex()));
    // Only projectors are changed; the index is logged for any display.
    if (branchData.monitorType != PROJECTOR)
        return;
    MonitorInfo *monitor = branchData.getActiveMonitorInfo();
    log->message(QStringLiteral("MonitorInfo* == %1").arg(quintptr(monitor)));
    log->message(QStringLiteral("DisplayBranchData: #MonInfos %1; MonIndex %2;")
                     .arg(branchData.monitorsInfo.size())
                     .arg(branchData.monitorIndex()));
    // Nothing is changed without an active monitor or when the driver is not the colorimeter's.
    if (!monitor || !dynamic_cast<KeloD3Driver *>(driver))
        return;
    log->message(
        QStringLiteral("MonitorInfo: monitorMatrixCalibration: %1; monitorDisplayName: %2;")
            .arg(monitor->monitorMatrixCalibration, monitor->monitorDisplayName));
    // Overwrites whatever matrix the monitor had, as logged just above.
    monitor->monitorMatrixCalibration = PROJECTOR_DEFAULT_MATRIX;
    // Without a record manager only the in-memory monitor info changes; otherwise the setting is
    // also stored under the monitor's display name.
    if (_recordManager)
        _recordManager->updateDisplaySpecificSetting(
            DeviceProfileRecordKeys::DISPLAY_KELOD3_CAL_MATRIX_KEY, PROJECTOR_DEFAULT_MATRIX,
            monitor->monitorDisplayName);
}
