#include "VessondDDCCalibratorThread.h"

#include "CalTargetDisplayBrolt.h"
#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "IVessondDDCWrapper.h"

#include <IDisplayList.h>
#include <Logger.h>
#include <SystemServices.h>

#include <QMutex>

namespace {
// The library keeps one set of callbacks and has no locks: one run at a time in the process,
// and the library re-initialised whenever another calibrator's run comes.
QMutex libraryMutex;
const VessondDDCCalibratorThread *libraryOwner = nullptr;
DisplayOriginals *originals = nullptr; // used with libraryMutex held

bool findDisplay(int monitorIndex, DisplayDescription &found)
{
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    for (const DisplayDescription &display : displays) {
        if (display.id == monitorIndex) {
            found = display;
            return true;
        }
    }
    return false;
}

bool writeControls(
    IVessondDDCWrapper *wrapper, int displayId, const DisplayOriginals::MonitorControls &controls)
{
    QPoint point;
    if (!VessondDDCCalibratorThread::monitorPoint(displayId, point)
        || !libraryMutex.tryLock(VessondDDCCalibratorThread::LIBRARY_WAIT_MS))
        return false;
    // Without a run's callbacks in the library (none ran, or its calibrator is gone) it takes
    // the monitor inventory without any; the next run starts it again with its own.
    bool ready = libraryOwner != nullptr;
    if (!ready)
        ready = wrapper->vessondDDCInit(nullptr, nullptr);
    const bool written
        = ready && wrapper->vessondDDCWriteMonitorControls(point.x(), point.y(), controls);
    libraryMutex.unlock();
    return written;
}
} // namespace

void VessondDDCCalibratorThread::keepControlsIn(
    DisplayOriginals *owner, IVessondDDCWrapper *wrapper)
{
    QMutexLocker lock(&libraryMutex);
    originals = owner && wrapper ? owner : nullptr;
    if (originals) {
        originals->setControlsWriter(
            [wrapper](int displayId, const DisplayOriginals::MonitorControls &controls) {
                return writeControls(wrapper, displayId, controls);
            });
    }
}

VessondDDCCalibratorThread::~VessondDDCCalibratorThread()
{
    // Ended here: run() uses this class's members.
    endWorker();
    // A worker ended inside the library never lets it go: the next run finds it busy, so the
    // owner it names is never used again.
    if (!libraryMutex.tryLock(LIBRARY_WAIT_MS))
        return;
    if (libraryOwner == this)
        libraryOwner = nullptr;
    libraryMutex.unlock();
}

bool VessondDDCCalibratorThread::monitorPoint(int monitorIndex, QPoint &point)
{
    DisplayDescription display;
    if (!findDisplay(monitorIndex, display))
        return false;
    point = display.geometry.topLeft() + QPoint(10, 10);
    return true;
}

void VessondDDCCalibratorThread::startThread(
    IVessondDDCWrapper *wrapper, int monitorIndex, double luminance, double x, double y)
{
    if (isRunning()) {
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("A DDC run is already under way."));
        return;
    }
    monitorInfo = MonitorInfo();
    for (MonitorInfo *info : qAsConst(branchData.monitorsInfo)) {
        if (info && info->monitorIndex == monitorIndex) {
            monitorInfo = *info;
            break;
        }
    }
    this->wrapper = wrapper;
    this->monitorIndex = monitorIndex;
    this->luminance = luminance;
    xTarget = x;
    yTarget = y;
    checkMonitorResult = 0;
    DisplayDescription display;
    const bool found = findDisplay(monitorIndex, display);
    point = found ? display.geometry.topLeft() + QPoint(10, 10) : QPoint(-1, -1);
    outputName = display.outputName;
    resetRun();
    registerListeners();
    start(QThread::InheritPriority);
}

void VessondDDCCalibratorThread::onMeasurementError(int code)
{
    BroltDDCCalibratorThread::onMeasurementError(code);
    if (patchDisplay)
        patchDisplay->abort();
}

void VessondDDCCalibratorThread::run()
{
    Logger *logger = Logger::getInstance(DISPLAY_LOGGER);
    if (!wrapper || !libraryMutex.tryLock(LIBRARY_WAIT_MS)) {
        logger->error(LOG_SOURCE_LOCATION, QStringLiteral("The DDC library is busy."));
        return;
    }
    if (libraryOwner != this || !initialised) {
        initialised = wrapper->vessondDDCInit(patchDisplay, this);
        libraryOwner = initialised ? this : nullptr;
        if (!initialised)
            logger->error(LOG_SOURCE_LOCATION, QStringLiteral("The DDC library did not start."));
    }
    int check = 0;
    if (initialised) {
        check = wrapper->vessondDDCCheckMonitor(point.x(), point.y());
        logger->message(
            QStringLiteral("DDC measurement thread: vessondDDCCheckMonitor returned %1.")
                .arg(check));
    }
    int discovery = 0;
    int precal = 0;
    if (check == 1 && originals) {
        // Discovery and pre-calibration both change the controls.
        DisplayOriginals::MonitorControls controls;
        if (wrapper->vessondDDCReadMonitorControls(point.x(), point.y(), controls))
            originals->keepMonitorControls(monitorIndex, outputName, controls);
    }
    if (check == 1) {
        discovery
            = wrapper->vessondDiscoverMonitor(point.x(), point.y(), float(xTarget), float(yTarget));
        if (discovery == 1)
            precal = wrapper->vessondDoPrecalibration(
                point.x(), point.y(), float(luminance), float(xTarget), float(yTarget));
    }
    libraryMutex.unlock();
    QMutexLocker lock(&mutex);
    checkMonitorResult = check;
    discoverResult = discovery;
    precalResult = precal;
}
