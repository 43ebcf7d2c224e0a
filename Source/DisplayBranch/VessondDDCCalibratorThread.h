#pragma once

#include "BroltDDCCalibratorThread.h"

#include <DisplayDescription.h>

#include <QPair>
#include <QPoint>
#include <QVector>

#include <functional>

class CalTargetDisplayBrolt;
class DisplayOriginals;
class IVessondDDCWrapper;

// One DDC run on the worker thread: the library is initialised (when this object's callbacks
// are not the ones it holds), the display's monitor found by its output and E-EDID (the
// library lays the desktop out its own way: a point of the display list may lie on another
// monitor there), checked, discovered and pre-calibrated. A display without a monitor the
// library can adjust is left alone.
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
    virtual void startThread(
        IVessondDDCWrapper *wrapper, int monitorIndex, double luminance, double x, double y);

    // Any thread: besides the readings, the patch waits end and the library is asked to stop
    // at its next step when this run is in it.
    void requestAbort() override;

    int checkResult() const { return checkMonitorResult; }
    bool libraryInitialised() const { return initialised; }

    // Whether the display list has display `monitorIndex`.
    static bool displayListed(int monitorIndex);

    // Every run hands the monitor's controls, as they are before the run changes them, to
    // `owner`, which writes them back through `wrapper`. A run still in the library is stopped
    // first; when it has not left within the write wait, the write fails and the owner keeps
    // the controls for the next start. Null: no owner.
    static void keepControlsIn(DisplayOriginals *owner, IVessondDDCWrapper *wrapper);
    // How long a write waits for a run to leave the library.
    static void setWriteWait(int milliseconds);
    // The program ends and cannot wait for a slow monitor: the run under way stops at once,
    // without putting the controls back itself, and nothing enters the library again.
    static void halt(IVessondDDCWrapper *wrapper);
    // At the program's end: as halt(), when a run's worker still runs or a write of controls
    // is in the library; true then.
    static bool haltIfBusy();
    // Whether the worker of any run has not ended yet: the library may still be in use.
    static bool workersStillRunning();
    // Whether a run or a write is inside the library now: a monitor may hold it there for as
    // long as it takes to answer.
    static bool libraryInUse();

    // From the library, on the worker: what the run is about to leave on the monitor (refused
    // when the owner of the kept controls could not keep the control first), and what it left
    // there, go to that owner.
    int MonitorControlWriteAllowed(int code, unsigned short value, int current) override;
    void MonitorControlWritten(int code, unsigned short value) override;

protected:
    void run() override;
    void onMeasurementError(int code) override;

private:
    // The point by which the library reaches the display's monitor; false when it has none.
    static bool findMonitor(
        IVessondDDCWrapper *wrapper, const DisplayDescription &display, QPoint &point);
    // Reads the monitor's controls into `controls` (and in `unreadable` those it did not answer
    // for), or, without `unreadable`, writes them in turn, each only while `goOn` says so, noting
    // in `taken` those that took.
    static bool accessControls(IVessondDDCWrapper *wrapper, const DisplayDescription &display,
        QVector<QPair<int, quint16>> &controls, QVector<int> *unreadable,
        const std::function<bool()> &goOn = {}, QVector<int> *taken = nullptr);
    // With the program's state lock held.
    void abortLocked();
    // Takes the library for this run; false when it stayed busy or the run was stopped.
    bool enterLibrary();
    void leaveLibrary();

    IVessondDDCWrapper *wrapper = nullptr;
    CalTargetDisplayBrolt *patchDisplay = nullptr;
    int monitorIndex = -1;
    DisplayDescription display; // as listed when the run started
    double luminance = 0.0;
    double xTarget = -1.0;
    double yTarget = -1.0;
    int checkMonitorResult = 0;
    bool initialised = false;
    // Controls whose last write the run asked for was refused; on the worker only.
    QVector<int> refusedControls;
};
