#pragma once

#include "CommonTypes.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// The instrument's command layer under the driver: device queries, commands
// queued one at a time per instrument kind, and the LED patterns. Only the
// driver calls it.
class IBroltSDKWrapper
{
public:
    virtual ~IBroltSDKWrapper() = default;

    virtual void initializeDriver() = 0;
    virtual void doReceiveInBackground(bool receive) = 0;
    virtual bool getReceiveInBackground() = 0;
    virtual bool isAvailable(MeasurementDevice device) = 0;
    virtual bool isEnabled(MeasurementDevice device) = 0;
    virtual bool isConnected(MeasurementDevice device) = 0;
    virtual bool enable(MeasurementDevice device) = 0;
    virtual bool disableDevice(MeasurementDevice device) = 0;
    virtual bool measure(MeasurementDevice device) = 0;
    // Gives up the readings asked for and not yet answered: they are not sent again, and a
    // late answer to them is not reported.
    virtual void dropMeasurements(MeasurementDevice device) = 0;
    virtual bool calibrate(MeasurementDevice device) = 0;
    virtual int getCalibrationStatus(MeasurementDevice device) = 0;
    virtual bool setCurrentMode(QString mode, MeasurementDevice device) = 0;
    virtual QString getCurrentMode(MeasurementDevice device) = 0;
    virtual QStringList getModes(MeasurementDevice device) = 0;
    virtual bool setMarskMatrix(MeasurementDevice device) = 0;
    virtual QString getSerialNumber(MeasurementDevice device) = 0;
    virtual void setLEDMeasurement() = 0;
    virtual void flashLED() = 0;
    virtual void setLEDMeasurementDone() = 0;
    virtual void setLEDIdle() = 0;
    virtual void setLEDWrongPosition() = 0;
    virtual void setLEDOff() = 0;
};

// Instrument kinds travel in queued signals between the GUI thread and
// measuring threads.
Q_DECLARE_METATYPE(MeasurementDevice)
