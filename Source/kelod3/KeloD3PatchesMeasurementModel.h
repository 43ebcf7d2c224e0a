#pragma once

#include <PatchesMeasurementModel.h>

class DeviceProfileRecordManager;

// The patch-series measurer for the colorimeter: a projector is measured through the
// colorimeter's projector matrix, which is also kept in the display's record.
class KeloD3PatchesMeasurementModel : public PatchesMeasurementModel
{
    Q_OBJECT
public:
    static const QString PROJECTOR_DEFAULT_MATRIX;

    KeloD3PatchesMeasurementModel(DisplayBranchData &branchData,
        DeviceProfileRecordManager *recordManager, IBroltDriver *driver,
        IColorTransform *colorTransform, IMeasurementLogger *measurementLogger,
        IUtilities *utilities, QObject *parent = nullptr);

    bool measurePatches(QList<PatchInfo> patches, bool suspendAero) override;
    void measureSinglePatchDoNotUpdateDisplay(bool suspendAero) override;

private:
    void updateCalibrationMatrix();

    DeviceProfileRecordManager *_recordManager;
};
