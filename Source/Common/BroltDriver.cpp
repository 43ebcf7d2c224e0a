/*
 * Drives measuring instruments through an SDK wrapper and keeps an LED phase machine. Device
 * queries and mode changes are forwarded to the wrapper, most after a connection check. The phase
 * (idle, measuring, done, ambient, ambient idle) and a wrong-position flag decide the LED in
 * enterMeasurementPhase(). A single-shot timer moves done back to idle, and a flash timer restores
 * the phase LED after a flash. Wrapper signals drive onDeviceState() and
 * onMeasurementSetReceived(), which compare against the device fixed by initializeDriver(), so
 * that method must be called first.
 */
#include "BroltDriver.h"

#include "BroltSDKWrapperBase.h"
#include "IVnxMeasurementSetWrapper.h"

#include <QTimer>

const QString BroltDriver::DEVICE_MODE_PATCH = QStringLiteral("SingleReflectance");
const QString BroltDriver::DEVICE_MODE_STRIP = QStringLiteral("ScanningReflectance");
const QString BroltDriver::DEVICE_MODE_EMISSIVE = QStringLiteral("SingleEmission");
const QString BroltDriver::DEVICE_MODE_AMBIENT = QStringLiteral("SingleAmbientLight");

BroltDriver::BroltDriver(IBroltSDKWrapper *wrapper, QObject *parent)
    : QObject(parent)
    , _wrapper(wrapper)
    , _wrapperObject(dynamic_cast<BroltSDKWrapperBase *>(wrapper))
    , _phaseTimer(new QTimer(this))
    , _flashTimer(new QTimer(this))
{
    qRegisterMetaType<MeasurementDevice>("MeasurementDevice");
    qRegisterMetaType<PatchMeasurementData>("PatchMeasurementData");
    qRegisterMetaType<QList<PatchMeasurementData>>("QList<PatchMeasurementData>");
    // Reparenting makes this driver the Qt owner of the wrapper object, so it is deleted along
    // with the driver.
    if (_wrapperObject)
        _wrapperObject->setParent(this);
    _phaseTimer->setSingleShot(true);
    _phaseTimer->setInterval(MEASUREMENT_DONE_PHASE_MS);
    _flashTimer->setSingleShot(true);
    _flashTimer->setInterval(LED_FLASH_MS);
    // When the flash ends, the LED is set again from the current phase.
    connect(_flashTimer, &QTimer::timeout, this, &BroltDriver::enterMeasurementPhase);
    BroltDriver::registerListeners();
}

BroltDriver::~BroltDriver() = default;

void BroltDriver::registerListeners()
{
    if (_wrapperObject) {
        connect(
            _wrapperObject, &BroltSDKWrapperBase::sgDeviceState, this, &BroltDriver::onDeviceState);
        connect(_wrapperObject, &BroltSDKWrapperBase::sgMeasurementSetReceived, this,
            &BroltDriver::onMeasurementSetReceived);
        connect(_wrapperObject, &BroltSDKWrapperBase::sgMeasurementError, this,
            &BroltDriver::sgMeasurementError);
    }
    // The phase timer is connected whether or not a wrapper object exists, because the phases are
    // driven by the caller's begin and end calls.
    connect(_phaseTimer, &QTimer::timeout, this, &BroltDriver::onMeasurementPhaseTimeout);
}

void BroltDriver::setPhaseIntervals(int measurementDoneMs, int flashMs)
{
    _phaseTimer->setInterval(measurementDoneMs);
    _flashTimer->setInterval(flashMs);
}

void BroltDriver::initializeDriver(MeasurementDevice device)
{
    _device = device;
    // _device is the device that onDeviceState() watches and the only one whose measurement sets
    // are passed on.
    _wrapper->initializeDriver();
    _initialized = true;
}

bool BroltDriver::isDriverInitialized()
{
    return _initialized;
}

void BroltDriver::doReceiveInBackground(bool receive)
{
    _wrapper->doReceiveInBackground(receive);
}

bool BroltDriver::getReceiveInBackground()
{
    return _wrapper->getReceiveInBackground();
}

bool BroltDriver::isDeviceConnected(MeasurementDevice device)
{
    // A device counts as connected only when it is available, enabled and connected. Most queries
    // below check this first.
    return _wrapper->isAvailable(device) && _wrapper->isEnabled(device)
        && _wrapper->isConnected(device);
}

bool BroltDriver::deviceAvailable(MeasurementDevice device)
{
    return _wrapper->isAvailable(device);
}

bool BroltDriver::deviceEnabled(MeasurementDevice device)
{
    return _wrapper->isEnabled(device);
}

bool BroltDriver::enableDevice(MeasurementDevice device)
{
    return _wrapper->enable(device);
}

bool BroltDriver::deviceSupportsAmbient() const
{
    return false;
}

bool BroltDriver::getCalibrationMatrices()
{
    return false;
}

int BroltDriver::getCalibrationStatus(MeasurementDevice device)
{
    // A disconnected device reports 0. isDeviceReadyToCalibrate() checks the connection
    // separately, so that 0 is not taken as ready.
    return isDeviceConnected(device) ? _wrapper->getCalibrationStatus(device) : 0;
}

bool BroltDriver::getSerialNumber(MeasurementDevice device, QString &serial)
{
    if (!isDeviceConnected(device))
        return false;
    serial = _wrapper->getSerialNumber(device);
    return true;
}

bool BroltDriver::startDeviceCalibration(MeasurementDevice device)
{
    if (!isDeviceConnected(device))
        return false;
    // Status 1 skips the calibrate call but still returns true, so the result only tells whether
    // the device was connected.
    if (getCalibrationStatus(device) != 1)
        _wrapper->calibrate(device);
    return true;
}

bool BroltDriver::setDeviceToMeasurePatch()
{
    // Patch and strip modes are always checked and set on DeviceBrolt, whatever device was
    // initialised.
    if (!isDeviceConnected(DeviceBrolt))
        return false;
    return _wrapper->setCurrentMode(DEVICE_MODE_PATCH, DeviceBrolt);
}

bool BroltDriver::setDeviceToMeasureStrip()
{
    if (!isDeviceConnected(DeviceBrolt))
        return false;
    return _wrapper->setCurrentMode(DEVICE_MODE_STRIP, DeviceBrolt);
}

bool BroltDriver::setDeviceToMeasureEmissivePatch(MeasurementDevice device)
{
    if (!isDeviceConnected(device))
        return false;
    return _wrapper->setCurrentMode(DEVICE_MODE_EMISSIVE, device);
}

bool BroltDriver::setDeviceToMeasureAmbient(MeasurementDevice device)
{
    if (!isDeviceConnected(device))
        return false;
    return _wrapper->setCurrentMode(DEVICE_MODE_AMBIENT, device);
}

bool BroltDriver::setCalibrationMatrix(MeasurementDevice device)
{
    return _wrapper->setMarskMatrix(device);
}

bool BroltDriver::isDeviceInMode(MeasurementDevice device, const QString &mode)
{
    if (!isDeviceConnected(device))
        return false;
    // A device whose mode list includes patch or strip is never reported as emissive-only, even
    // when its current mode is emissive.
    if (mode == DEVICE_MODE_EMISSIVE) {
        const QStringList modes = _wrapper->getModes(device);
        if (modes.contains(DEVICE_MODE_PATCH) || modes.contains(DEVICE_MODE_STRIP))
            return false;
    }
    return _wrapper->getCurrentMode(device) == mode;
}

bool BroltDriver::isDeviceInAmbientMode(MeasurementDevice device)
{
    return isDeviceInMode(device, DEVICE_MODE_AMBIENT);
}

bool BroltDriver::isDeviceInEmissiveOnlyMode(MeasurementDevice device)
{
    return isDeviceInMode(device, DEVICE_MODE_EMISSIVE);
}

bool BroltDriver::isDeviceReadyToMeasurePatch(MeasurementDevice device)
{
    return isDeviceInMode(device, DEVICE_MODE_PATCH);
}

bool BroltDriver::isDeviceReadyToMeasureStrip(MeasurementDevice device)
{
    return isDeviceInMode(device, DEVICE_MODE_STRIP);
}

bool BroltDriver::isDeviceReadyToMeasureEmissivePatch(MeasurementDevice device)
{
    if (!isDeviceConnected(device))
        return false;
    // A device with fewer than two modes counts as ready whatever its current mode; otherwise the
    // current mode must be emissive.
    return _wrapper->getModes(device).size() < 2
        || _wrapper->getCurrentMode(device) == DEVICE_MODE_EMISSIVE;
}

bool BroltDriver::isDeviceInReflAndEmissiveMode(MeasurementDevice device)
{
    // Devices other than these two are not checked and always pass. For DeviceKeloD3 the current
    // mode must be emissive; for DeviceBrolt the mode list must include patch.
    if (device != DeviceBrolt && device != DeviceKeloD3)
        return true;
    if (!isDeviceConnected(device))
        return false;
    if (device == DeviceKeloD3)
        return _wrapper->getCurrentMode(device) == DEVICE_MODE_EMISSIVE;
    return _wrapper->getModes(device).contains(DEVICE_MODE_PATCH);
}

bool BroltDriver::isDeviceReadyToCalibrate(MeasurementDevice device)
{
    if (!isDeviceConnected(device) || getCalibrationStatus(device) != 0)
        return false;
    // Calibration needs status 0, and DeviceBrolt also needs an empty current mode.
    return device != DeviceBrolt || _wrapper->getCurrentMode(device).isEmpty();
}

bool BroltDriver::isDeviceInOneOfAllowedModes(
    MeasurementDevice device, QList<DeviceDialPosition> positions)
{
    if (device != DeviceBrolt && device != DeviceKeloD3)
        return true;
    // Returns true as soon as any listed position matches. An empty list gives false for the two
    // checked devices.
    for (DeviceDialPosition position : qAsConst(positions)) {
        switch (position) {
        case DialAmbient:
            if (isDeviceInAmbientMode(device))
                return true;
            break;
        case DialEmissive:
            if (isDeviceInEmissiveOnlyMode(device))
                return true;
            break;
        case DialReflectiveAndEmissive:
            if (isDeviceInReflAndEmissiveMode(device))
                return true;
            break;
        }
    }
    return false;
}

bool BroltDriver::isDeviceInOneOfAllowedModes(MeasurementDevice device, DeviceDialPosition position)
{
    QList<DeviceDialPosition> positions {position};
    // For DeviceKeloD3, the reflective-and-emissive position also accepts emissive-only mode:
    // DialReflectiveAndEmissive becomes the list {DialReflectiveAndEmissive, DialEmissive}.
    if (position == DialReflectiveAndEmissive && device == DeviceKeloD3)
        positions.append(DialEmissive);
    return isDeviceInOneOfAllowedModes(device, positions);
}

void BroltDriver::enterMeasurementPhase()
{
    // The wrong-position LED overrides every phase until endWrongPosition() or terminatePhase()
    // clears the flag and sets the LED again.
    if (_wrongPosition) {
        _wrapper->setLEDWrongPosition();
        return;
    }
    switch (_phase) {
    case PhaseMeasuring:
    case PhaseAmbient:
        _wrapper->setLEDOff();
        break;
    case PhaseDone:
        _wrapper->setLEDMeasurementDone();
        break;
    // PhaseIdle and PhaseAmbientIdle both reach this branch and show the idle LED.
    default:
        _wrapper->setLEDIdle();
        break;
    }
}

void BroltDriver::beginMeasurementPhase()
{
    // Any pending done-to-idle timeout is cancelled first. A repeated begin while already
    // measuring leaves the LED untouched.
    _phaseTimer->stop();
    if (_phase == PhaseMeasuring)
        return;
    _phase = PhaseMeasuring;
    enterMeasurementPhase();
}

void BroltDriver::endMeasurementPhase()
{
    // Clears wrong-position even when nothing is measuring. Only the measuring phase moves to done
    // and starts the timer, so the done LED shows for the phase timer's interval:
    // MEASUREMENT_DONE_PHASE_MS, or the value given to setPhaseIntervals().
    endWrongPosition();
    if (_phase != PhaseMeasuring)
        return;
    _phase = PhaseDone;
    enterMeasurementPhase();
    _phaseTimer->start();
}

void BroltDriver::onMeasurementPhaseTimeout()
{
    // A timeout that arrives after another phase has begun is ignored.
    if (_phase != PhaseDone)
        return;
    _phase = PhaseIdle;
    enterMeasurementPhase();
}

void BroltDriver::beginAmbientPhase()
{
    if (_phase == PhaseAmbient)
        return;
    _phase = PhaseAmbient;
    enterMeasurementPhase();
}

void BroltDriver::endAmbientPhase()
{
    endWrongPosition();
    if (_phase != PhaseAmbient)
        return;
    _phase = PhaseIdle;
    enterMeasurementPhase();
}

void BroltDriver::beginAmbientIdlePhase()
{
    if (_phase == PhaseAmbientIdle)
        return;
    _phase = PhaseAmbientIdle;
    enterMeasurementPhase();
}

void BroltDriver::endAmbientIdlePhase()
{
    endWrongPosition();
    if (_phase != PhaseAmbientIdle)
        return;
    _phase = PhaseIdle;
    enterMeasurementPhase();
}

void BroltDriver::beginWrongPosition()
{
    if (_wrongPosition)
        return;
    _wrongPosition = true;
    enterMeasurementPhase();
}

void BroltDriver::endWrongPosition()
{
    if (!_wrongPosition)
        return;
    _wrongPosition = false;
    enterMeasurementPhase();
}

void BroltDriver::terminatePhase()
{
    // Clears the flag and the phase together, whereas each end call leaves only its own phase.
    _wrongPosition = false;
    _phase = PhaseIdle;
    enterMeasurementPhase();
}

void BroltDriver::abandonMeasurement(MeasurementDevice device)
{
    _wrapper->dropMeasurements(device);
}

bool BroltDriver::startMeasurement(MeasurementDevice device)
{
    if (!isDeviceConnected(device))
        return false;
    // In an active phase the LED flashes and the flash timer later restores the phase LED. From
    // idle or done, no flash is made.
    if (_phase == PhaseMeasuring || _phase == PhaseAmbient || _phase == PhaseAmbientIdle) {
        _wrapper->flashLED();
        _flashTimer->start();
    }
    // sgDeviceMeasuring is emitted only when the wrapper accepts the measurement; a flash may
    // already have started either way.
    if (!_wrapper->measure(device))
        return false;
    emit sgDeviceMeasuring();
    return true;
}

void BroltDriver::onDeviceState()
{
    const bool wasConnected = _connected;
    _connected = isDeviceConnected(_device);
    // Only a change from disconnected to connected resets the LED, but sgDeviceState is emitted on
    // every state signal.
    if (_connected && !wasConnected)
        enterMeasurementPhase();
    emit sgDeviceState();
}

void BroltDriver::onMeasurementSetReceived(IVnxMeasurementSetWrapper *set, MeasurementDevice device)
{
    // Sets for any other device are deleted and dropped. Every set received here is deleted, so
    // the sender must not use it afterwards.
    if (device != _device) {
        delete set;
        return;
    }
    QList<PatchMeasurementData> measurements;
    // A null set gives an empty list, which is still emitted.
    const long count = set ? set->getNumberOfMeasurements() : 0;
    for (long i = 0; i < count; ++i) {
        PatchMeasurementData data;
        const QList<double> xyz = set->getXYZMeasurementValues(i);
        // XYZ is copied only when exactly three values come back; otherwise data.xyz keeps its
        // defaults.
        if (xyz.size() == 3) {
            for (int c = 0; c < 3; ++c)
                data.xyz[c] = xyz.at(c);
        }
        const double lux = set->getLuxMeasurementValueFromKelo(i);
        // Lux is stored only when it is greater than DEFAULT_DOUBLE_VALUE; otherwise data.lux
        // keeps its default.
        if (lux > DEFAULT_DOUBLE_VALUE)
            data.lux = lux;
        measurements.append(data);
    }
    delete set;
    emit sgMeasurementSetReceived(measurements, device);
}
