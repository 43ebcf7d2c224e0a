#pragma once

#include "CommonTypes.h"
#include "IAmbientLightAwareSensorManagerEvents.h"
#include "PatchMeasurementData.h"

#include <QList>

#include <functional>
#include <memory>

class BroltDriver;
class IBroltDriver;
class QTimer;

// The colorimeter as the tray's ambient-light sensor. It keeps out of the instrument's way
// while the calibration program runs (any user's: the instrument is the machine's), watching
// every few seconds for it to end, and otherwise holds the instrument in its idle ambient phase.
class DeviceAmbientLightAwareSensorManagerEvents : public IAmbientLightAwareSensorManagerEvents
{
    Q_OBJECT
public:
    // Whether the calibration program runs; by default a count over all users' processes.
    using RunningCheck = std::function<bool()>;

    DeviceAmbientLightAwareSensorManagerEvents(
        MeasurementDevice device, SolutionEnum edition, RunningCheck calibrationProgramRuns = {});
    ~DeviceAmbientLightAwareSensorManagerEvents() override;

    void connectSensor() override;
    void disconnectSensor() override;
    bool sensorSupportsAmbient() override;
    bool isSensorReady() override;
    bool isSensorInAmbientPosition() override;
    bool reservedQuery() override { return false; }
    void requestMeasurement() override;

    IBroltDriver *driver() const { return _driver.get(); }

signals:
    void sgMeasurementStarted();
    void sgMainAppFinished();

public slots:
    void onDeviceStatusChanged();
    void onMeasurementSetReceived(
        QList<PatchMeasurementData> measurements, MeasurementDevice device);

private:
    bool calibrationProgramRuns() const;

    MeasurementDevice _device;
    std::unique_ptr<IBroltDriver> _driver;
    BroltDriver *_driverObject = nullptr;
    QTimer *_statusPollTimer;
    bool _mainAppRunning = false;
    RunningCheck _calibrationProgramRuns;
};
