#pragma once

#include "BroltDDCCalibratorThread.h"

#include <QPair>
#include <QPoint>
#include <QVector>

class CalTargetDisplayBrolt;
class DisplayOriginals;
struct DisplayDescription;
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

    // Any thread: besides the readings, the patch waits end and the library is asked to stop
    // at its next step when this run is in it.
    void requestAbort() override;

    int checkResult() const { return checkMonitorResult; }
    bool libraryInitialised() const { return initialised; }

    // The top-left corner of display `monitorIndex` plus (10, 10); null without that display.
    static bool monitorPoint(int monitorIndex, QPoint &point);

    // Every run hands the monitor's controls, as they are before the run changes them, to
    // `owner`, which writes them back through `wrapper`. A run still in the library is stopped
    // first; when it has not left within the write wait, the write fails and the owner keeps
    // the controls for the next start. Null: no owner.
    static void keepControlsIn(DisplayOriginals *owner, IVessondDDCWrapper *wrapper);
    // How long a write waits for a run to leave the library.
    static void setWriteWait(int milliseconds);

protected:
    void run() override;
    void onMeasurementError(int code) override;

private:
    // Reads the monitor's controls into `controls`, or writes them.
    static bool accessControls(IVessondDDCWrapper *wrapper, const DisplayDescription &display,
        QVector<QPair<int, quint16>> &controls, bool write);
    // With the program's state lock held.
    void abortLocked();
    // Takes the library for this run; false when it stayed busy or the run was stopped.
    bool enterLibrary();
    void leaveLibrary();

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
