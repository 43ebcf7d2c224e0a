/*
 * Drives the colorimeter as the tray's ambient-light sensor through a driver made by the device
 * factory, and steps back whenever the calibration program runs. connectSensor wires the driver's
 * device-state and measurement-set signals, and disconnectSensor cuts them. onDeviceStatusChanged
 * either keeps polling on a single-shot timer while the calibration program runs, or restarts the
 * idle ambient phase once it has ended and sets the wrong-position state. A measurement is asked
 * for with requestMeasurement and comes back as a lux value from onMeasurementSetReceived.
 */
#include "DeviceAmbientLightAwareSensorManagerEvents.h"

#include "AppModel.h"
#include "BroltDriver.h"
#include "DeviceFactory.h"
#include "ProcessesOfAllUsers.h"
#include "SimulatedProcesses.h"
#include "SystemServices.h"
#include "TrayIntervals.h"
#include "Utilities.h"
#include "VarnexDevice.h"
#include "WorldState.h"

#include <QTimer>

DeviceAmbientLightAwareSensorManagerEvents::DeviceAmbientLightAwareSensorManagerEvents(
    MeasurementDevice device, SolutionEnum edition, RunningCheck calibrationProgramRuns)
    : _device(device)
    , _statusPollTimer(new QTimer(this))
    , _calibrationProgramRuns(std::move(calibrationProgramRuns))
{
    _statusPollTimer->setObjectName(QStringLiteral("statusPollTimer"));
    // Single shot: the timer is restarted only from onDeviceStatusChanged while the calibration
    // program runs, so the polling stops by itself once that program ends.
    _statusPollTimer->setSingleShot(true);
    _statusPollTimer->setInterval(TrayIntervals::instance().statusPollMs);
    connect(_statusPollTimer, &QTimer::timeout, this,
        &DeviceAmbientLightAwareSensorManagerEvents::onDeviceStatusChanged);
    // The factory hands over ownership, and _driver deletes the driver with this object.
    _driver.reset(DeviceFactory::getInstance()->createDriver(device, edition));
    // When the driver is no BroltDriver this stays null, and the signal wiring in connectSensor
    // and disconnectSensor is skipped; calls through _driver still go ahead.
    _driverObject = dynamic_cast<BroltDriver *>(_driver.get());
    _driver->initializeDriver(_device);
    // The device framework tells which program is talking to the instrument.
    VnxDeviceCenterRegisterSourceName(VnxDeviceCenterGetDistributedCenter(),
        VnxConstStringCreateWithCString(Utilities::TRAY_PROCESS_NAME.toUtf8().constData()));
    _driver->doReceiveInBackground(true);
}

DeviceAmbientLightAwareSensorManagerEvents::~DeviceAmbientLightAwareSensorManagerEvents()
{
    // The calibration program may be using the instrument right now.
    if (!calibrationProgramRuns())
        _driver->endAmbientIdlePhase();
}

bool DeviceAmbientLightAwareSensorManagerEvents::calibrationProgramRuns() const
{
    // An injected check, when one is given, replaces both process counts below.
    if (_calibrationProgramRuns)
        return _calibrationProgramRuns();
    // A simulated instrument belongs to its world: only that world's calibration program uses it.
    if (SystemServices::backendFromEnvironment() == SystemServices::Backend::Simulated) {
        // In the simulated backend only the simulated world's processes are counted, not the
        // machine's.
        WorldState state;
        return SimulatedProcesses(state).countProcesses(AppModel::applicationInstanceName()) != 0;
    }
    return ProcessesOfAllUsers().count(AppModel::applicationInstanceName()) != 0;
}

void DeviceAmbientLightAwareSensorManagerEvents::connectSensor()
{
    if (_driverObject) {
        // Qt::UniqueConnection lets connectSensor be called more than once without the slots
        // running twice per signal.
        connect(_driverObject, &BroltDriver::sgDeviceState, this,
            &DeviceAmbientLightAwareSensorManagerEvents::onDeviceStatusChanged,
            Qt::UniqueConnection);
        connect(_driverObject, &BroltDriver::sgMeasurementSetReceived, this,
            &DeviceAmbientLightAwareSensorManagerEvents::onMeasurementSetReceived,
            Qt::UniqueConnection);
    }
    // The idle ambient phase is begun only when no calibration program holds the instrument.
    if (!calibrationProgramRuns())
        _driver->beginAmbientIdlePhase();
}

void DeviceAmbientLightAwareSensorManagerEvents::disconnectSensor()
{
    if (_driverObject) {
        disconnect(_driverObject, &BroltDriver::sgDeviceState, this,
            &DeviceAmbientLightAwareSensorManagerEvents::onDeviceStatusChanged);
        disconnect(_driverObject, &BroltDriver::sgMeasurementSetReceived, this,
            &DeviceAmbientLightAwareSensorManagerEvents::onMeasurementSetReceived);
    }
    if (!calibrationProgramRuns())
        _driver->endAmbientIdlePhase();
}

bool DeviceAmbientLightAwareSensorManagerEvents::sensorSupportsAmbient()
{
    return _driver->deviceSupportsAmbient();
}

bool DeviceAmbientLightAwareSensorManagerEvents::isSensorReady()
{
    // Ready only when the device is connected and its calibration status is exactly 1; any other
    // status counts as not ready.
    return _driver->isDeviceConnected(_device) && _driver->getCalibrationStatus(_device) == 1;
}

bool DeviceAmbientLightAwareSensorManagerEvents::isSensorInAmbientPosition()
{
    return _driver->isDeviceInAmbientMode(_device);
}

void DeviceAmbientLightAwareSensorManagerEvents::requestMeasurement()
{
    // While the calibration program runs, nothing is started and no signal is emitted.
    if (calibrationProgramRuns())
        return;
    // sgMeasurementStarted fires only when the driver accepted the start; the reading itself
    // arrives later through onMeasurementSetReceived.
    if (_driver->startMeasurement(_device))
        emit sgMeasurementStarted();
}

void DeviceAmbientLightAwareSensorManagerEvents::onDeviceStatusChanged()
{
    // The timer brings this slot back after statusPollMs even without a device-state signal, and
    // _mainAppRunning remembers that the program was seen.
    if (calibrationProgramRuns()) {
        _mainAppRunning = true;
        _statusPollTimer->start(TrayIntervals::instance().statusPollMs);
    } else {
        // This is the first call after the calibration program ended: the idle phase is ended and
        // begun again, and sgMainAppFinished fires once because the flag is cleared.
        if (_mainAppRunning) {
            _driver->endAmbientIdlePhase();
            _driver->beginAmbientIdlePhase();
            _mainAppRunning = false;
            emit sgMainAppFinished();
        }
        // Position is judged only for a connected device: ambient mode ends the wrong-position
        // state, and any other mode begins it.
        if (_driver->isDeviceConnected(_device)) {
            if (_driver->isDeviceInAmbientMode(_device))
                _driver->endWrongPosition();
            else
                _driver->beginWrongPosition();
        }
    }
    // Emitted on every call, whichever branch ran.
    emit sgDeviceStatusChanged();
}

void DeviceAmbientLightAwareSensorManagerEvents::onMeasurementSetReceived(
    QList<PatchMeasurementData> measurements, MeasurementDevice device)
{
    // Readings of another device and empty sets are dropped. Only the first reading of a set is
    // used, and only when it carries a lux value.
    if (device != _device || measurements.isEmpty())
        return;
    const PatchMeasurementData &reading = measurements.first();
    if (reading.isLuxValueAvailable())
        emit sgMeasurementReceived(float(reading.lux));
}
