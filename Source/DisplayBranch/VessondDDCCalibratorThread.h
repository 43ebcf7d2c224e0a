#pragma once

#include "BroltDDCCalibratorThread.h"

#include <QPoint>

class CalTargetDisplayBrolt;
class DisplayOriginals;
class IVessondDDCWrapper;

// One DDC run on the worker thread: the library is initialised (when this object's callbacks
// are not the ones it holds), the monitor checked, discovered and pre-calibrated.
class VessondDDCCalibratorThread : public BroltDDCCalibratorThread
{
    Q_OBJECT
public:
    // How long a run waits for another controller's run to leave the library.
    static const int LIBRARY_WAIT_MS = 60000;

    using BroltDDCCalibratorThread::BroltDDCCalibratorThread;
    ~VessondDDCCalibratorThread() override;

    // The patch display handed to the library with this calibrator.
    void setPatchDisplay(CalTargetDisplayBrolt *display) { patchDisplay = display; }
    // The point of the monitor on the desktop: the library finds monitors by point.
    virtual void startThread(
        IVessondDDCWrapper *wrapper, int monitorIndex, double luminance, double x, double y);

    int checkResult() const { return checkMonitorResult; }
    bool libraryInitialised() const { return initialised; }

    // The top-left corner of display `monitorIndex` plus (10, 10); null without that display.
    static bool monitorPoint(int monitorIndex, QPoint &point);

    // Every run hands the monitor's controls, as they are before the run changes them, to
    // `owner`, which writes them back through `wrapper` once no run is in the library.
    // Null: no owner.
    static void keepControlsIn(DisplayOriginals *owner, IVessondDDCWrapper *wrapper);

protected:
    void run() override;
    void onMeasurementError(int code) override;

private:
    IVessondDDCWrapper *wrapper = nullptr;
    CalTargetDisplayBrolt *patchDisplay = nullptr;
    int monitorIndex = -1;
    QPoint point;
    QString outputName;
    double luminance = 0.0;
    double xTarget = -1.0;
    double yTarget = -1.0;
    int checkMonitorResult = 0;
    bool initialised = false;
};
