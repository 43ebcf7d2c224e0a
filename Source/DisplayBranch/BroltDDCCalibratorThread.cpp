/*
 * Serves the DDC library's instrument calls from a worker thread. Each reading is handed to the
 * GUI thread, and the worker blocks on a condition variable until a result, a failure, an abort or
 * the reading deadline. One mutex guards every flag shared between the threads, and each change
 * that a waiter needs is followed by condition.wakeAll. The measurement thread's signals reach
 * this object only after registerListeners, and resetRun clears the previous run's flags. When the
 * worker ends, onFinished drops the connections and turns the stored results into one of three
 * signals.
 */
#include "BroltDDCCalibratorThread.h"

#include "DisplayBranchData.h"
#include "MeasuringPageSupport.h"

#include <BroltMeasureThread.h>
#include <IBroltMeasureThread.h>
#include <IColorTransform.h>
#include <Logger.h>

#include <QDeadlineTimer>

BroltDDCCalibratorThread::BroltDDCCalibratorThread(IBroltMeasureThread *measureThread,
    IColorTransform *colorTransform, DisplayBranchData &branchData, QObject *parent)
    : QThread(parent)
    , measureThread(measureThread)
    , colorTransform(colorTransform)
    , branchData(branchData)
{
    // Registered so that queued cross-thread signals carrying these types can be delivered.
    qRegisterMetaType<MeasurementDevice>("MeasurementDevice");
    qRegisterMetaType<QList<PatchMeasurementData>>("QList<PatchMeasurementData>");
}

BroltDDCCalibratorThread::~BroltDDCCalibratorThread()
{
    endWorker();
    unregisterListeners();
}

bool BroltDDCCalibratorThread::endWorker()
{
    // Not the override: at the end what it also reaches may be gone.
    BroltDDCCalibratorThread::requestAbort();
    // wait returns false when the deadline passes with the thread still running, and then only a
    // log line records it.
    if (wait(QDeadlineTimer(stopWaitMs)))
        return true;
    Logger::getInstance(DISPLAY_LOGGER)
        ->error(LOG_SOURCE_LOCATION, QStringLiteral("The DDC worker did not stop in time."));
    return false;
}

bool BroltDDCCalibratorThread::countsAsAdjusted(int result)
{
    return result == 1 || result == 8 || result == 9 || result == 10;
}

void BroltDDCCalibratorThread::setReadingTimeout(int milliseconds)
{
    QMutexLocker lock(&mutex);
    readingTimeoutMs = milliseconds;
}

void BroltDDCCalibratorThread::requestAbort()
{
    QMutexLocker lock(&mutex);
    abort = true;
    // Wakes a MeasureYxy waiting on the condition, so it sees abort and returns 0 at once.
    condition.wakeAll();
}

bool BroltDDCCalibratorThread::abortRequested()
{
    QMutexLocker lock(&mutex);
    return abort;
}

bool BroltDDCCalibratorThread::waitForThreadStop(int milliseconds)
{
    requestAbort();
    // Unlike endWorker, this calls requestAbort virtually, so a subclass override takes part.
    return wait(QDeadlineTimer(milliseconds));
}

void BroltDDCCalibratorThread::resetRun()
{
    // Clearing abort too lets a run that was stopped before start again.
    QMutexLocker lock(&mutex);
    abort = false;
    measurementReady = false;
    readingFailed = false;
    errorSeen = false;
    errorCode = 0;
    precalResult = 0;
    discoverResult = 0;
}

int BroltDDCCalibratorThread::MeasureYxy(dYxy *reading, short)
{
    QMutexLocker lock(&mutex);
    // An aborted run or a null target gives 0 without starting a reading.
    if (abort || !reading)
        return 0;
    measurementReady = false;
    readingFailed = false;
    // Queued to the thread this object lives in. The slot there locks the mutex, which
    // condition.wait releases while the worker waits.
    QMetaObject::invokeMethod(
        this, &BroltDDCCalibratorThread::startReadingOnGuiThread, Qt::QueuedConnection);
    // The deadline is fixed once, so wake-ups for other reasons loop back without extending it.
    // With the default 110000 ms, a reading that never comes ends the wait after 110 s.
    const QDeadlineTimer deadline(readingTimeoutMs);
    while (!measurementReady && !readingFailed && !abort) {
        // wait returns false only on timeout, which leads to the check below.
        if (!condition.wait(&mutex, deadline))
            break;
    }
    if (!measurementReady && !readingFailed && !abort) {
        // No reading came: the rest of the run gets none either, so the library ends.
        abort = true;
        // The lock is released before logging, so the logger never runs under the mutex.
        lock.unlock();
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("DDC measurement: no reading in time."));
        return 0;
    }
    if (abort || readingFailed)
        return 0;
    // yxy holds Y, x and y in that order, matching the log in onMeasurementReceived.
    reading->Y = lastMeasurement.yxy[0];
    reading->x = lastMeasurement.yxy[1];
    reading->y = lastMeasurement.yxy[2];
    measurementReady = false;
    return 1;
}

void BroltDDCCalibratorThread::startReadingOnGuiThread()
{
    {
        QMutexLocker lock(&mutex);
        // A run aborted between the queued call and now starts no reading.
        if (abort)
            return;
    }
    // The previous reading's thread may still be returning from its run.
    measureThread->waitForThreadStop();
    measureThread->startThread(MeasuringPageSupport::measurementDevice(branchData), &monitorInfo);
}

void BroltDDCCalibratorThread::onMeasurementReceived(
    QList<PatchMeasurementData> measurements, MeasurementDevice device)
{
    // An empty list, a failed conversion or a measurement without Yxy values all count as a failed
    // reading.
    bool ok = !measurements.isEmpty();
    PatchMeasurementData measurement;
    if (ok) {
        measurement = measurements.first();
        // Only the Brolt device has its spectral data turned into XYZ first, against the branch's
        // white point. Other devices go straight to the XYZ-to-Yxy step.
        if (device == DeviceBrolt)
            colorTransform->convertSpectral2XYZ_DravoCore_Emissive(
                measurement, branchData.whitePoint());
        ok = colorTransform->convertXYZ2Yxy_DravoCore_Emissive(measurement)
            && measurement.isYxyValueAvailable();
    }
    Logger *logger = Logger::getInstance(DISPLAY_LOGGER);
    if (ok)
        logger->message(QStringLiteral("Measured :")
            + QStringLiteral("Y : %1 x : %2 y : %3")
                  .arg(measurement.yxy[0])
                  .arg(measurement.yxy[1])
                  .arg(measurement.yxy[2]));
    else
        logger->error(LOG_SOURCE_LOCATION, QStringLiteral("DDC measurement: no usable reading."));
    // A failure makes the waiting MeasureYxy return 0 but does not end the run, unlike an error.
    QMutexLocker lock(&mutex);
    if (ok) {
        lastMeasurement = measurement;
        measurementReady = true;
    } else {
        readingFailed = true;
    }
    condition.wakeAll();
}

void BroltDDCCalibratorThread::onMeasurementError(int code)
{
    QMutexLocker lock(&mutex);
    // Only the first error code of a run is kept, but every error aborts.
    if (!errorSeen) {
        errorSeen = true;
        errorCode = code;
    }
    abort = true;
    condition.wakeAll();
}

void BroltDDCCalibratorThread::registerListeners()
{
    // Old connections are cleared first, so calling this twice does not deliver each reading
    // twice.
    unregisterListeners();
    listeners.append(
        connect(this, &QThread::finished, this, &BroltDDCCalibratorThread::onFinished));
    // Readings arrive only through these signals. With any other measurement thread, each
    // MeasureYxy waits until its timeout or an abort.
    if (auto *thread = dynamic_cast<BroltMeasureThread *>(measureThread)) {
        listeners.append(connect(thread, &BroltMeasureThread::sgMeasurementError, this,
            &BroltDDCCalibratorThread::onMeasurementError));
        listeners.append(connect(thread, &BroltMeasureThread::sgMeasurementSetReceived, this,
            &BroltDDCCalibratorThread::onMeasurementReceived));
    }
}

void BroltDDCCalibratorThread::unregisterListeners()
{
    for (const QMetaObject::Connection &connection : qAsConst(listeners))
        disconnect(connection);
    listeners.clear();
}

void BroltDDCCalibratorThread::onFinished()
{
    // Dropped first, so a late reading or error cannot change the state being reported.
    unregisterListeners();
    int precal;
    int discovery;
    bool error;
    int code;
    {
        QMutexLocker lock(&mutex);
        precal = precalResult;
        discovery = discoverResult;
        error = errorSeen;
        code = errorCode;
    }
    Logger::getInstance(DISPLAY_LOGGER)
        ->message(QStringLiteral(
            "DDC measurement thread finished with precal result: %1 and discoverresult: %2")
                      .arg(precal)
                      .arg(discovery));
    // An error takes precedence. Next, a 7 from either step means the instrument was off screen,
    // and otherwise countsAsAdjusted decides. For example, precal 8 gives sgFinished(true), and
    // precal 2 gives sgFinished(false).
    if (error)
        emit sgMeasurementError(code);
    else if (precal == 7 || discovery == 7)
        emit sgDeviceOffScreen();
    else
        emit sgFinished(countsAsAdjusted(precal));
}
