/*
 * Declares a driver that implements IBroltDriver on top of an IBroltSDKWrapper. It answers
 * questions about connection, availability, calibration and dial mode, and it changes modes,
 * calibrates and starts readings. Readings arrive through onMeasurementSetReceived as a
 * measurement-set wrapper and leave as sgMeasurementSetReceived with PatchMeasurementData records,
 * and failures leave as sgMeasurementError with a code. The phase slots move _phase and
 * _wrongPosition, and two timers time them; setPhaseIntervals can shorten those timers.
 */
#pragma once

#include "IBroltDriver.h"
#include "PatchMeasurementData.h"

#include <QList>
#include <QObject>

class BroltSDKWrapperBase;
class IVnxMeasurementSetWrapper;
class QTimer;

// The instrument driver over its command layer: connection and mode tests, mode
// changes, readings turned into measurement records, and the LED phases. GUI
// thread only.
class BroltDriver : public QObject, public IBroltDriver
{
    Q_OBJECT
public:
    static const QString DEVICE_MODE_PATCH;
    static const QString DEVICE_MODE_STRIP;
    static const QString DEVICE_MODE_EMISSIVE;
    static const QString DEVICE_MODE_AMBIENT;
    // constexpr lets a double have an in-class initializer, which a plain static const member of
    // floating type cannot.
    static constexpr double DEFAULT_DOUBLE_VALUE = -1.0;
    // Default length of the done phase; setPhaseIntervals replaces it per instance.
    static const int MEASUREMENT_DONE_PHASE_MS = 4000;
    // Default length of one LED flash; setPhaseIntervals replaces it per instance.
    static const int LED_FLASH_MS = 300;

    // Values stored in _phase, which is an int, so phase() returns one of these as an int.
    enum Phase {
        PhaseIdle = 0,
        PhaseMeasuring = 1,
        PhaseDone = 2,
        PhaseAmbient = 3,
        PhaseAmbientIdle = 4
    };

    // Becomes the wrapper's parent.
    explicit BroltDriver(IBroltSDKWrapper *wrapper, QObject *parent = nullptr);
    ~BroltDriver() override;

    void initializeDriver(MeasurementDevice device) override;
    bool isDriverInitialized() override;
    void doReceiveInBackground(bool receive) override;
    bool getReceiveInBackground() override;
    bool isDeviceConnected(MeasurementDevice device) override;
    bool deviceAvailable(MeasurementDevice device) override;
    bool deviceEnabled(MeasurementDevice device) override;
    bool enableDevice(MeasurementDevice device) override;
    bool deviceSupportsAmbient() const override;
    bool isDeviceReadyToCalibrate(MeasurementDevice device) override;
    int getCalibrationStatus(MeasurementDevice device) override;
    bool isDeviceInReflAndEmissiveMode(MeasurementDevice device) override;
    bool isDeviceReadyToMeasurePatch(MeasurementDevice device) override;
    bool isDeviceReadyToMeasureStrip(MeasurementDevice device) override;
    bool isDeviceReadyToMeasureEmissivePatch(MeasurementDevice device) override;
    bool isDeviceInEmissiveOnlyMode(MeasurementDevice device) override;
    bool isDeviceInAmbientMode(MeasurementDevice device) override;
    bool isDeviceInOneOfAllowedModes(
        MeasurementDevice device, DeviceDialPosition position) override;
    bool isDeviceInOneOfAllowedModes(
        MeasurementDevice device, QList<DeviceDialPosition> positions) override;
    bool getCalibrationMatrices() override;
    bool getSerialNumber(MeasurementDevice device, QString &serial) override;

    virtual void registerListeners();

    // Compare the result against the Phase values, because the type is int rather than Phase.
    int phase() const { return _phase; }
    bool isWrongPosition() const { return _wrongPosition; }
    // The done phase's length and the LED flash's, for callers that cannot wait
    // real time.
    void setPhaseIntervals(int measurementDoneMs, int flashMs);

public slots:
    bool startDeviceCalibration(MeasurementDevice device) override;
    bool setDeviceToMeasurePatch() override;
    bool setDeviceToMeasureStrip() override;
    bool setDeviceToMeasureEmissivePatch(MeasurementDevice device) override;
    bool setDeviceToMeasureAmbient(MeasurementDevice device) override;
    bool startMeasurement(MeasurementDevice device) override;
    void abandonMeasurement(MeasurementDevice device) override;
    bool setCalibrationMatrix(MeasurementDevice device) override;
    void beginMeasurementPhase() override;
    void endMeasurementPhase() override;
    void beginAmbientPhase() override;
    void endAmbientPhase() override;
    void beginAmbientIdlePhase() override;
    void endAmbientIdlePhase() override;
    void beginWrongPosition() override;
    void endWrongPosition() override;
    void terminatePhase() override;

signals:
    void sgDeviceState();
    void sgMeasurementSetReceived(
        QList<PatchMeasurementData> measurements, MeasurementDevice device);
    void sgDeviceMeasuring();
    void sgMeasurementError(int code);

private slots:
    void enterMeasurementPhase();
    void onDeviceState();
    // Receives the VnxMeasurementSetWrapper that BroltSDKWrapperBase creates with new for each
    // successful Measure answer.
    void onMeasurementSetReceived(IVnxMeasurementSetWrapper *set, MeasurementDevice device);
    void onMeasurementPhaseTimeout();

protected:
    // The wrapper seen through its interface; protected so subclasses can issue commands directly.
    IBroltSDKWrapper *_wrapper;
    // The same wrapper seen as a QObject-based command queue, for subclasses that need its signals
    // or timing setters.
    BroltSDKWrapperBase *wrapperObject() const { return _wrapperObject; }

private:
    bool isDeviceInMode(MeasurementDevice device, const QString &mode);

    BroltSDKWrapperBase *_wrapperObject;
    bool _initialized = false;
    MeasurementDevice _device = DeviceNone;
    int _phase = PhaseIdle;
    bool _wrongPosition = false;
    // Times the phase changes; its interval follows the done-phase length.
    QTimer *_phaseTimer;
    // Times the LED flash; its interval follows the flash length.
    QTimer *_flashTimer;
    // Last known connection state, kept so changes can be noticed between device-state signals.
    bool _connected = false;
};
