#pragma once

#include "IBroltSDKWrapper.h"

#include <VarnexDevice.h>

#include <QHash>
#include <QList>
#include <QObject>

class IVnxMeasurementSetWrapper;
class QTimer;

// The instrument's command queue: per instrument kind a first-in-first-out
// queue of framework commands of which one at a time is on its way. An answer
// completes the command whose receipt it carries; a command left unanswered is
// sent again after the response time-out, a bounded number of times. Device
// changes, measurement sets and measurement errors come out as signals.
// Everything runs on the GUI thread.
class BroltSDKWrapperBase : public QObject, public IBroltSDKWrapper
{
    Q_OBJECT
public:
    static const QString DEVICE_NAME; // the device whose observers are registered
    static const QString DRIVER_APP_NAME; // the source name registered with the device centre
    static const QString COMMAND_MEASURE;
    static const int RESPONSE_TIMEOUT_MS = 20000;
    // Re-sends of an unanswered command before it fails.
    static const int MAXIMUM_RESENDS = 3;
    // The code of a measurement error for a command the instrument never
    // answered.
    static const int ERROR_NO_RESPONSE = -1003;
    // The code of a measurement error for a successful "Measure" that carried no
    // reading.
    static const int ERROR_NO_READING = -1004;
    // How often the framework's answers are taken in while commands are on their
    // way, and while nothing is; the event loop then delivers them without any
    // other pump.
    static const int EVENT_PUMP_BUSY_INTERVAL_MS = 10;
    static const int EVENT_PUMP_IDLE_INTERVAL_MS = 250;

    explicit BroltSDKWrapperBase(QObject *parent = nullptr);
    ~BroltSDKWrapperBase() override;

    void initializeDriver() override;
    void doReceiveInBackground(bool receive) override;
    bool getReceiveInBackground() override;
    bool isAvailable(MeasurementDevice device) override;
    bool isEnabled(MeasurementDevice device) override;
    bool isConnected(MeasurementDevice device) override;
    bool enable(MeasurementDevice device) override;
    bool disableDevice(MeasurementDevice device) override;
    bool measure(MeasurementDevice device) override;
    void dropMeasurements(MeasurementDevice device) override;
    bool calibrate(MeasurementDevice device) override;
    int getCalibrationStatus(MeasurementDevice device) override;
    bool setCurrentMode(QString mode, MeasurementDevice device) override;
    QString getCurrentMode(MeasurementDevice device) override;
    QStringList getModes(MeasurementDevice device) override;
    bool setMarskMatrix(MeasurementDevice device) override;
    QString getSerialNumber(MeasurementDevice device) override;

    // Takes over the caller's reference to `command`.
    virtual void sendCommand(MeasurementDevice device, VnxDeviceCommandRef command);
    virtual void processNextCommand(MeasurementDevice device);
    virtual void onDeviceCallbackImpl(VnxDeviceRef device);
    // False when the response matched no command on its way, or reported a
    // failure.
    virtual bool onControlResponseCallbackImpl(
        VnxDeviceCommandResponseRef response, const QString &deviceName);
    virtual void logError(const QString &source, const QString &message);
    virtual void logMessage(const QString &message);
    virtual bool isUsingBroltDevice() = 0;
    virtual SolutionEnum getAppFlavor() = 0;

    // The framework device of a kind; null before initializeDriver and for
    // unknown kinds.
    VnxDeviceRef getDevice(MeasurementDevice device) const;
    // Drops every queued command of the kind, the one on its way included.
    void clearQueue(MeasurementDevice device);
    bool isCommandOfType(VnxDeviceCommandResponseRef response, const QString &name) const;
    static MeasurementDevice convertToMeasurementDevice(const QString &name);
    void endDriver();

    // Names of the commands queued for a kind, the one on its way first.
    QStringList queuedCommands(MeasurementDevice device) const;
    void setResponseTimeout(int milliseconds);
    int responseTimeout() const;
    void setMaximumResends(int resends);
    // 0 for either stops that pump; callers then pump the framework themselves.
    void setEventPumpIntervals(int busyMilliseconds, int idleMilliseconds);

signals:
    void sgDeviceState();
    // The receiver owns the set.
    void sgMeasurementSetReceived(IVnxMeasurementSetWrapper *set, MeasurementDevice device);
    void sgMeasurementError(int code);

public slots:
    void setLEDMeasurement() override { }
    void flashLED() override { }
    void setLEDMeasurementDone() override { }
    void setLEDIdle() override { }
    void setLEDWrongPosition() override { }
    void setLEDOff() override { }
    void onDeviceResponseTimeout();

protected:
    // A command given up after its re-sends; it has left the queue. Measurements
    // report it.
    virtual void onCommandAbandoned(MeasurementDevice device, const QString &commandName);
    // A framework string that lives as long as the process.
    static VnxStringRef constant(const QString &text);
    // The text of a framework string; null for none.
    static QString textOf(VnxTypeRef string);
    // A new command with text arguments, in the order given; the caller owns it.
    static VnxDeviceCommandRef createCommand(
        const QString &name, const QList<QPair<QString, QString>> &arguments = {});

private:
    static void deviceCallback(void *context, VnxDeviceRef device, uint32_t flags);
    static void responseCallback(void *context, VnxDeviceCommandResponseRef response);
    void registerObservers();
    void unregisterObservers();
    bool hasPendingCommands() const;
    void updateEventPump();
    void pumpFramework();
    void releaseReceipt(MeasurementDevice device);

    bool _initialized = false;
    bool _receiveInBackground = false;
    bool _observersRegistered = false;
    VnxDeviceCenterRef _center = nullptr;
    QHash<int, VnxReceiptRef> _receipts;
    QHash<int, QList<VnxDeviceCommandRef>> _queues;
    QHash<int, int> _resends;
    QTimer *_responseTimer;
    MeasurementDevice _timerDevice = DeviceNone;
    int _maximumResends = MAXIMUM_RESENDS;
    QTimer *_eventPump;
    int _busyPumpInterval = EVENT_PUMP_BUSY_INTERVAL_MS;
    int _idlePumpInterval = EVENT_PUMP_IDLE_INTERVAL_MS;
};
