#pragma once

#include "CommonTypes.h"
#include "IBroltSDKWrapper.h"

#include <QList>
#include <QString>

// Instrument positions that let the user leave a measuring page.
enum DeviceDialPosition { DialReflectiveAndEmissive = 1, DialEmissive = 3, DialAmbient = 4 };

// The instrument as the pages see it: state queries, modes, measurement phases
// and readings. The object behind it is a QObject whose signals report device
// changes and readings.
class IBroltDriver
{
public:
    virtual ~IBroltDriver() = default;

    virtual void initializeDriver(MeasurementDevice device) = 0;
    virtual bool isDriverInitialized() = 0;
    virtual void doReceiveInBackground(bool receive) = 0;
    virtual bool getReceiveInBackground() = 0;
    virtual bool isDeviceConnected(MeasurementDevice device) = 0;
    virtual bool deviceAvailable(MeasurementDevice device) = 0;
    virtual bool deviceEnabled(MeasurementDevice device) = 0;
    virtual bool enableDevice(MeasurementDevice device) = 0;
    virtual bool deviceSupportsAmbient() const = 0;
    virtual bool isDeviceReadyToCalibrate(MeasurementDevice device) = 0;
    virtual int getCalibrationStatus(MeasurementDevice device) = 0;
    virtual bool isDeviceInReflAndEmissiveMode(MeasurementDevice device) = 0;
    virtual bool isDeviceReadyToMeasurePatch(MeasurementDevice device) = 0;
    virtual bool isDeviceReadyToMeasureStrip(MeasurementDevice device) = 0;
    virtual bool isDeviceReadyToMeasureEmissivePatch(MeasurementDevice device) = 0;
    virtual bool isDeviceInEmissiveOnlyMode(MeasurementDevice device) = 0;
    virtual bool isDeviceInAmbientMode(MeasurementDevice device) = 0;
    virtual bool isDeviceInOneOfAllowedModes(MeasurementDevice device, DeviceDialPosition position)
        = 0;
    virtual bool isDeviceInOneOfAllowedModes(
        MeasurementDevice device, QList<DeviceDialPosition> positions)
        = 0;
    virtual bool getCalibrationMatrices() = 0;
    virtual bool getSerialNumber(MeasurementDevice device, QString &serial) = 0;
    virtual bool startDeviceCalibration(MeasurementDevice device) = 0;
    virtual bool setDeviceToMeasurePatch() = 0;
    virtual bool setDeviceToMeasureStrip() = 0;
    virtual bool setDeviceToMeasureEmissivePatch(MeasurementDevice device) = 0;
    virtual bool setDeviceToMeasureAmbient(MeasurementDevice device) = 0;
    virtual bool startMeasurement(MeasurementDevice device) = 0;
    // The reading asked for is no longer wanted (its page was left): it is not waited for,
    // sent again or reported.
    virtual void abandonMeasurement(MeasurementDevice device) = 0;
    virtual bool setCalibrationMatrix(MeasurementDevice device) = 0;
    virtual void beginMeasurementPhase() = 0;
    virtual void endMeasurementPhase() = 0;
    virtual void beginAmbientPhase() = 0;
    virtual void endAmbientPhase() = 0;
    virtual void beginAmbientIdlePhase() = 0;
    virtual void endAmbientIdlePhase() = 0;
    virtual void beginWrongPosition() = 0;
    virtual void endWrongPosition() = 0;
    virtual void terminatePhase() = 0;
};
