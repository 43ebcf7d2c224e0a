/*
 * Takes one blocking reading on a worker thread while every driver call runs on the thread the
 * object lives in. startThread resets the shared flags under _mutex, connects the driver's signals
 * and starts run. run queues startMeasurementOnGuiThread, then sleeps on _condition until a slot
 * records a reading, an error or an unusable instrument, or until the reading timeout or an abort
 * ends the wait. The slots and the worker pass results to each other only through flags guarded by
 * _mutex. waitForThreadStop and the destructor join the worker, and they pump events when the
 * joining thread is the object's own, so the queued start and the driver's answers can still
 * arrive.
 */
#include "BroltMeasureThread.h"

#include "BroltDriver.h"
#include "Logger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {
// How often a GUI thread that waits for the worker lets its events through.
const int kJoinSliceMs = 10;
// What a join may take beyond the reading's own time.
const int kJoinMarginMs = 5000;
} // namespace

BroltMeasureThread::BroltMeasureThread(IBroltDriver &driver, QObject *parent)
    : QThread(parent)
    , _driver(driver)
    , _logger(Logger::getInstance(DISPLAY_LOGGER))
{
    // Registration lets these argument types travel through queued connections, which the worker's
    // signals and the queued start need.
    qRegisterMetaType<MeasurementDevice>("MeasurementDevice");
    qRegisterMetaType<QList<PatchMeasurementData>>("QList<PatchMeasurementData>");
}

// Both flags end the wait loop; because _abort is set, run returns without emitting anything.
BroltMeasureThread::~BroltMeasureThread()
{
    {
        QMutexLocker lock(&_mutex);
        _abort = true;
        _deviceLost = true;
        _condition.wakeAll();
    }
    wait(); // the worker only waits on the condition, which was just woken
    // Disconnecting only after the join means no slot can wake a thread that has already gone.
    disconnectDriver();
}

// run reads this once, when it builds its deadline, so a change during a reading only affects
// later readings and later joins.
void BroltMeasureThread::setReadingTimeout(int milliseconds)
{
    QMutexLocker lock(&_mutex);
    _readingTimeout = milliseconds;
}

void BroltMeasureThread::initDevice() { }

// An abort ends run silently: the caller gets neither a reading nor sgMeasurementError.
void BroltMeasureThread::abortReading()
{
    QMutexLocker lock(&_mutex);
    if (!isRunning())
        return;
    _abort = true;
    _condition.wakeAll();
}

// Only a BroltDriver has these signals; with any other IBroltDriver, a reading ends by timeout,
// abort or a failed start. The non-empty check stops repeated starts from connecting twice, which
// would deliver each signal twice.
void BroltMeasureThread::connectDriver()
{
    auto driver = dynamic_cast<BroltDriver *>(&_driver);
    if (!driver || !_connections.isEmpty())
        return;
    _connections.append(
        connect(driver, &BroltDriver::sgDeviceState, this, &BroltMeasureThread::onDeviceState));
    _connections.append(connect(
        driver, &BroltDriver::sgMeasurementError, this, &BroltMeasureThread::onMeasurementError));
    _connections.append(connect(driver, &BroltDriver::sgMeasurementSetReceived, this,
        &BroltMeasureThread::onMeasurementRecieved));
}

void BroltMeasureThread::disconnectDriver()
{
    for (const QMetaObject::Connection &connection : qAsConst(_connections))
        disconnect(connection);
    _connections.clear();
}

// A second start while a reading runs is refused, so the flags of the running reading stay
// untouched.
void BroltMeasureThread::startThread(MeasurementDevice device, const MonitorInfo *monitor)
{
    if (isRunning()) {
        _logger->error(LOG_SOURCE_LOCATION,
            QStringLiteral("BroltMeasureThread: a reading is already under way"));
        return;
    }
    {
        QMutexLocker lock(&_mutex);
        _device = device;
        _monitor = monitor;
        _error = false;
        _errorCode = 0;
        _measurementDone = false;
        _deviceLost = false; // asked afresh when the reading starts
        _abort = false;
    }
    connectDriver();
    start(QThread::InheritPriority);
}

// The lock is held from the queued invoke until wait releases it, so startMeasurementOnGuiThread
// cannot record a failed start before the worker is waiting.
void BroltMeasureThread::run()
{
    _logger->message(QStringLiteral("BroltMeasureThread: broltDriver->startMeasurement"));
    QMutexLocker lock(&_mutex);
    _startPending = true;
    QMetaObject::invokeMethod(this, "startMeasurementOnGuiThread", Qt::QueuedConnection);
    // The deadline is fixed once, so wakes that set no flag do not extend the total time.
    const QDeadlineTimer deadline(_readingTimeout);
    bool timedOut = false;
    while (!_error && !_measurementDone && !_deviceLost && !_abort) {
        if (!_condition.wait(&_mutex, deadline)) {
            // A flag set just as the deadline passed still wins over the timeout.
            timedOut = !_error && !_measurementDone && !_deviceLost && !_abort;
            break;
        }
    }
    // A start that has not run by now must not run for a caller that has gone.
    _startPending = false;
    if (_abort)
        return;
    // Priority: the instrument's error code, then timeout, then device lost. For example, if
    // _error holds code 7 and _deviceLost is also set, the signal carries 7.
    int code = 0;
    if (_error) {
        code = _errorCode;
    } else if (timedOut) {
        code = ERROR_TIMEOUT;
    } else if (!_measurementDone) {
        // The instrument went away or became unusable: a failure, never a silent
        // success.
        code = ERROR_DEVICE_LOST;
    }
    _measurementDone = false;
    // Unlocking before emitting lets directly connected receivers call back into slots that take
    // _mutex.
    lock.unlock();
    if (code != 0) {
        _logger->message(QStringLiteral("BroltMeasureThread: reading failed with %1.").arg(code));
        emit sgMeasurementError(code);
        return;
    }
    // On success run emits nothing; onMeasurementRecieved has already passed the records on.
    _logger->message(QStringLiteral("BroltMeasureThread: got measurements; ending forever loop."));
}

// A calibration status of 0 counts as unusable, just like a disconnected instrument.
bool BroltMeasureThread::isDeviceUsable()
{
    return _driver.isDeviceConnected(_device) && _driver.getCalibrationStatus(_device) != 0;
}

// _startPending drops a queued start that arrives after run has finished waiting.
void BroltMeasureThread::startMeasurementOnGuiThread()
{
    MeasurementDevice device;
    {
        QMutexLocker lock(&_mutex);
        if (!_startPending)
            return;
        _startPending = false;
        device = _device;
    }
    // An instrument lost during an earlier reading may be back; it is asked
    // afresh each time.
    const bool usable = isDeviceUsable();
    // If the instrument is unusable, startMeasurement is never called.
    const bool started = usable && _driver.startMeasurement(device);
    QMutexLocker lock(&_mutex);
    // A successful start also clears a loss recorded earlier by onDeviceState.
    _deviceLost = !started;
    if (!started)
        _condition.wakeAll();
}

// The records are passed on before _measurementDone wakes the worker, so they are out before run
// can return.
void BroltMeasureThread::onMeasurementRecieved(
    QList<PatchMeasurementData> measurements, MeasurementDevice device)
{
    emit sgMeasurementSetReceived(measurements, device);
    _logger->message(QStringLiteral("BroltMeasureThread emitted measurements."));
    QMutexLocker lock(&_mutex);
    _measurementDone = true;
    _condition.wakeAll();
}

// Clearing _measurementDone makes an error win even if a reading was recorded earlier in the same
// run.
void BroltMeasureThread::onMeasurementError(int code)
{
    _logger->message(
        QStringLiteral("BroltMeasureThread got error - %1 while taking measurements.").arg(code));
    QMutexLocker lock(&_mutex);
    _measurementDone = false;
    _error = true;
    _errorCode = code;
    _condition.wakeAll();
}

// A usable instrument also clears _deviceLost, so a brief loss that recovers before the worker
// checks does not fail the reading.
void BroltMeasureThread::onDeviceState()
{
    const bool usable = isDeviceUsable();
    QMutexLocker lock(&_mutex);
    _deviceLost = !usable;
    if (!usable)
        _condition.wakeAll();
}

// The join is bounded by the reading timeout plus the margin; with the defaults that is 100000 +
// 5000 = 105000 ms.
void BroltMeasureThread::waitForThreadStop()
{
    if (isRunning()) {
        int bound;
        {
            QMutexLocker lock(&_mutex);
            bound = _readingTimeout + kJoinMarginMs;
        }
        const QDeadlineTimer deadline(bound);
        // thread() is the thread this object lives in, where the queued start and the driver's
        // slots run.
        if (QThread::currentThread() == thread()) {
            // The worker waits for what only this thread delivers (its start, the
            // framework's answers): let them through while waiting.
            while (!wait(kJoinSliceMs) && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, kJoinSliceMs);
        } else {
            wait(deadline);
        }
        // If the bound passes, the reading is aborted and the join waits without limit, because
        // run returns at its next wake.
        if (isRunning()) {
            _logger->error(LOG_SOURCE_LOCATION,
                QStringLiteral("BroltMeasureThread: the reading did not end in time"));
            {
                QMutexLocker lock(&_mutex);
                _abort = true;
                _condition.wakeAll();
            }
            wait();
        }
    }
    // Connections are removed even when no worker was running.
    disconnectDriver();
}
