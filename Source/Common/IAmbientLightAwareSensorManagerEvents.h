#pragma once

#include <QObject>

// How the tray's ambient-light monitoring talks to the sensor: connect, ask, request a reading
// and receive the lux value by signal. Signals come on the GUI thread.
class IAmbientLightAwareSensorManagerEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Start and stop listening to the sensor's state changes and results.
    virtual void connectSensor() = 0;
    virtual void disconnectSensor() = 0;
    virtual bool sensorSupportsAmbient() = 0;
    virtual bool isSensorReady() = 0;
    virtual bool isSensorInAmbientPosition() = 0;
    virtual bool reservedQuery() = 0;
    // The result comes later through sgMeasurementReceived.
    virtual void requestMeasurement() = 0;

signals:
    // Listeners re-query the sensor's state.
    void sgDeviceStatusChanged();
    void sgSensorAdded();
    void sgSensorRemoved();
    void sgMeasurementReceived(float lux);
};
