#pragma once

#include <CGenericCalibrator.h>
#include <CommonTypes.h>
#include <MonitorInfo.h>
#include <PatchMeasurementData.h>

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class DisplayBranchData;
class IBroltMeasureThread;
class IColorTransform;

// The DDC library's instrument, and the worker thread the library runs on. The library calls
// MeasureYxy on the worker; the reading is started and delivered on the GUI thread, and the
// worker waits for it (for a limited time). The outcome of a run is reported on the GUI thread
// once the worker has ended: sgFinished with whether the monitor counts as adjusted,
// sgDeviceOffScreen when the instrument was not on the monitor, or sgMeasurementError.
class BroltDDCCalibratorThread : public QThread, public CGenericCalibrator
{
    Q_OBJECT
public:
    // Longer than a reading of the measurement thread may take before it fails by itself.
    static const int DEFAULT_READING_TIMEOUT_MS = 110000;
    // How long the program, leaving, waits for a worker that was asked to stop; a worker still
    // in the library then is left to end by itself.
    static const int DEFAULT_STOP_WAIT_MS = 5000;

    BroltDDCCalibratorThread(IBroltMeasureThread *measureThread, IColorTransform *colorTransform,
        DisplayBranchData &branchData, QObject *parent = nullptr);
    ~BroltDDCCalibratorThread() override;

    int InitializeCalibrator(void *) override { return 1; }
    int CloseCalibrator() override { return 1; }
    int AutoAttach() override { return 1; }
    int AddExisting(void *) override { return 1; }
    int MeasureYxy(dYxy *reading, short count) override;
    int SupportsTechnology(CAL_DISPLAY_TECHNOLOGY) override { return 1; }
    int SetDisplayTechnologyType(CAL_DISPLAY_TECHNOLOGY) override { return 1; }
    int GetRGBfromYxy(dYxy *, dRGB *) override { return 0; }
    int GetRGB2XYZmatrix(double *) override { return 0; }
    int GetCalibratorType() override { return 9999; }

    // Bounded: asks the run to end and waits for the worker at most `milliseconds`; true when
    // it has ended.
    virtual bool waitForThreadStop(int milliseconds);
    // Any thread: every further reading of this run returns none at once, the waiting one too.
    virtual void requestAbort();
    void setReadingTimeout(int milliseconds);
    void setStopWait(int milliseconds) { stopWaitMs = milliseconds; }
    int stopWait() const { return stopWaitMs; }

    int precalibrationResult() const { return precalResult; }
    int discoveryResult() const { return discoverResult; }

    // Results that count as an adjusted monitor: done, too bright, luminance unreachable, no
    // luminance control (the monitor was brought as near as it goes).
    static bool countsAsAdjusted(int precalibrationResult);

signals:
    void sgFinished(bool adjusted);
    void sgMeasurementError(int code);
    void sgDeviceOffScreen();

protected slots:
    virtual void onFinished();
    virtual void onMeasurementError(int code);
    virtual void onMeasurementReceived(
        QList<PatchMeasurementData> measurements, MeasurementDevice device);

protected:
    virtual void registerListeners();
    void unregisterListeners();
    // Before a run, on the GUI thread.
    void resetRun();
    bool abortRequested();
    // For destruction: asks the run to end and waits at most the stop wait; true when the
    // worker has ended. One stuck inside the library is never ended by force (it would keep the
    // library for good): its owner hands it over to its own end instead of deleting it.
    bool endWorker();

    IBroltMeasureThread *measureThread;
    IColorTransform *colorTransform;
    DisplayBranchData &branchData;
    PatchMeasurementData lastMeasurement;
    bool measurementReady = false;
    QMutex mutex;
    // Written by the worker during a run, read on the GUI thread after it has ended.
    int precalResult = 0;
    int discoverResult = 0;
    MonitorInfo monitorInfo;
    bool abort = false;

private slots:
    void startReadingOnGuiThread();

private:
    QWaitCondition condition;
    bool readingFailed = false;
    int errorCode = 0;
    bool errorSeen = false;
    int readingTimeoutMs = DEFAULT_READING_TIMEOUT_MS;
    int stopWaitMs = DEFAULT_STOP_WAIT_MS;
    QList<QMetaObject::Connection> listeners;
};
