#pragma once

#include "IBroltMeasureThread.h"
#include "IBroltSDKWrapper.h"
#include "PatchMeasurementData.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class IBroltDriver;
class Logger;

// Takes one reading for a caller that must block until it is there. The worker
// never touches the driver: it has the GUI thread start the measurement and
// sleeps until the reading, an error or the loss of the instrument is recorded,
// or until its time is up.
class BroltMeasureThread : public QThread, public IBroltMeasureThread
{
    Q_OBJECT
public:
    // Codes of sgMeasurementError for a reading that ended without the
    // instrument's own code.
    static const int ERROR_DEVICE_LOST = -1002;
    static const int ERROR_TIMEOUT = -1005;
    // Longer than the command queue's re-sends of an unanswered "Measure" take.
    static const int READING_TIMEOUT_MS = 100000;

    BroltMeasureThread(IBroltDriver &driver, QObject *parent = nullptr);
    ~BroltMeasureThread() override;

    void waitForThreadStop() override;
    void startThread(MeasurementDevice device, const MonitorInfo *monitor) override;
    void initDevice() override;
    void abortReading() override;

    // How long a reading may take before it ends as failed; also bounds
    // waitForThreadStop.
    void setReadingTimeout(int milliseconds);

signals:
    void sgMeasurementSetReceived(
        QList<PatchMeasurementData> measurements, MeasurementDevice device);
    void sgMeasurementError(int code);

public slots:
    void onMeasurementRecieved(QList<PatchMeasurementData> measurements, MeasurementDevice device);
    void onDeviceState();
    void onMeasurementError(int code);

protected:
    void run() override;

private slots:
    void startMeasurementOnGuiThread();

private:
    bool isDeviceUsable();
    void connectDriver();
    void disconnectDriver();

    IBroltDriver &_driver;
    const MonitorInfo *_monitor = nullptr;
    QMutex _mutex;
    QWaitCondition _condition;
    bool _measurementDone = false;
    MeasurementDevice _device = DeviceNone;
    bool _deviceLost = false;
    int _errorCode = 0;
    bool _error = false;
    bool _startPending = false;
    bool _abort = false;
    Logger *_logger;
    int _readingTimeout = READING_TIMEOUT_MS;
    QList<QMetaObject::Connection> _connections;
};
