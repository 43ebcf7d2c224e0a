#pragma once

#include "CalibrationMatrixList.h"

#include <BroltSDKWrapper.h>

class DisplayBranchData;

// The command layer of the colorimeter: its LED patterns, its display-technology matrices, and
// a reading that first puts the measured display's matrix into the instrument.
class KeloD3SDKWrapper : public BroltSDKWrapper
{
    Q_OBJECT
public:
    static const QString COMMAND_GET_CAL_MATRICES;
    static const QString COMMAND_SET_ATTRIBUTE;
    static const QString COMMAND_SET_LED;
    static const QString CALIBRATION_INTERNAL_KEY;
    static const QString ATTRIBUTE_LED_CONFIG;
    static const QString ATTRIBUTE_LED_ON_TIME;
    static const QString ATTRIBUTE_LED_OFF_TIME;
    static const QString ATTRIBUTE_LED_REPETITION;
    static const QString LED_CONFIG_OFF;
    static const QString LED_CONFIG_PULSE;
    static const QString LED_CONFIG_FLASH;
    static const QString LED_REPETITION_FOREVER;
    static const QString ATTRIBUTE_AIO_MODE_SUPPORTED;
    // Codes of sgMeasurementError for a reading that could not be prepared.
    static const int ERROR_NO_ACTIVE_MATRIX_OR_MONITOR = -1000;
    static const int ERROR_SET_MATRIX = -1001;

    // `branchData` may be null (the tray program); it is not owned.
    KeloD3SDKWrapper(IBroltSettings *settings, IUtilities &utilities, DisplayBranchData *branchData,
        QObject *parent = nullptr);

    bool measure(MeasurementDevice device) override;
    bool onControlResponseCallbackImpl(
        VnxDeviceCommandResponseRef response, const QString &deviceName) override;

    virtual bool getActiveCalibrationMatrix(QString &internalKey);
    virtual bool getCalibrationMatrices();
    virtual bool setKeloD3Matrix(const QString &internalKey);

public slots:
    void setLEDMeasurement() override;
    void flashLED() override;
    void setLEDMeasurementDone() override;
    void setLEDIdle() override;
    void setLEDWrongPosition() override;
    void setLEDOff() override;

signals:
    void sgFoundCalibrationMatrices(const CalibrationMatrixList &matrices);

protected:
    void onCommandAbandoned(MeasurementDevice device, const QString &commandName) override;

private:
    void setLED(const QString &config, const QString &onTime, const QString &offTime,
        const QString &repetition);
    CalibrationMatrixList decodeCalibrations(VnxDeviceCommandResponseRef response) const;

    DisplayBranchData *_branchData;
};
