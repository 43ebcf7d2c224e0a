#pragma once

#include "CalibrationMatrixList.h"

#include <BroltDriver.h>

class KeloD3SDKWrapper;

// The colorimeter's driver: its own connection test, ambient readings and its list of
// display-technology matrices.
class KeloD3Driver : public BroltDriver
{
    Q_OBJECT
public:
    explicit KeloD3Driver(KeloD3SDKWrapper *wrapper, QObject *parent = nullptr);

    bool isDeviceConnected(MeasurementDevice device) override;
    bool deviceSupportsAmbient() const override;
    bool getCalibrationMatrices() override;
    void registerListeners() override;

    virtual bool getActiveCalibrationMatrix(QString &internalKey);

signals:
    void sgFoundCalibrationMatrices(const CalibrationMatrixList &matrices);

private:
    KeloD3SDKWrapper *keloWrapper() const;
};
