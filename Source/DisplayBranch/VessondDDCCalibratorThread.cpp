#include "VessondDDCCalibratorThread.h"

#include "CalTargetDisplayBrolt.h"
#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "IVessondDDCWrapper.h"

#include <IDisplayList.h>
#include <Logger.h>
#include <SystemServices.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QSet>

#include <algorithm>

namespace {
// The library keeps one set of callbacks and has no locks: one run or write at a time in the
// process, holding libraryMutex for as long as it is in the library, and the library
// re-initialised whenever another calibrator's run comes.
QMutex libraryMutex;
// Held for short moments only, never across a library call, so that stopping a run, changing
// the owner and the end of a calibrator never wait for the library.
QMutex stateMutex;
const VessondDDCCalibratorThread *libraryOwner = nullptr; // whose callbacks the library holds
VessondDDCCalibratorThread *runningCalibrator = nullptr; // whose run is in the library now
IVessondDDCWrapper *writerInLibrary = nullptr; // a write of controls in the library now
QSet<VessondDDCCalibratorThread *> calibrators; // every one that started a run and still lives
DisplayOriginals *originals = nullptr;
int writeWaitMs = BroltDDCCalibratorThread::DEFAULT_STOP_WAIT_MS;
// A write found the library busy past its wait: later writes do not wait again for it.
bool libraryStuck = false;
// The program ends: no run or write enters the library, and the monitors take no request.
bool halted = false;
// How often a run waiting for the library looks whether it was stopped.
const int kLibraryPollMs = 50;
// The MCCS colour preset: choosing one may set the other controls anew.
const int kColourPreset = 0x14;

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

QString describe(const DisplayDescription &display)
{
    return display.name.isEmpty() || display.name == display.outputName
        ? display.outputName
        : QStringLiteral("%1 (%2)").arg(display.name, display.outputName);
}

// Writes the controls one at a time, the colour preset first, each only while `goOn` says so;
// notes in `taken` those the monitor took. True when every one took.
bool writeInTurn(IVessondDDCWrapper *wrapper, const QPoint &point,
    DisplayOriginals::MonitorControls controls, const std::function<bool()> &goOn,
    QVector<int> *taken)
{
    std::stable_partition(controls.begin(), controls.end(),
        [](const QPair<int, quint16> &control) { return control.first == kColourPreset; });
    bool all = true;
    for (const auto &control : qAsConst(controls)) {
        if (goOn && !goOn())
            return false;
        if (!wrapper->vessondDDCWriteMonitorControls(point.x(), point.y(), {control}))
            all = false;
        else if (taken)
            *taken << control.first;
    }
    return all;
}

QString codes(const QVector<int> &controls)
{
    QStringList names;
    for (int code : controls)
        names << QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
    return names.join(QStringLiteral(", "));
}
} // namespace

bool VessondDDCCalibratorThread::findMonitor(
    IVessondDDCWrapper *wrapper, const DisplayDescription &display, QPoint &point)
{
    int x = 0;
    int y = 0;
    if (display.outputName.isEmpty()
        || !wrapper->vessondDDCFindMonitor(display.outputName, display.edid, x, y))
        return false;
    point = QPoint(x, y);
    return true;
}

bool VessondDDCCalibratorThread::accessControls(IVessondDDCWrapper *wrapper,
    const DisplayDescription &display, DisplayOriginals::MonitorControls &controls,
    QVector<int> *unreadable, const std::function<bool()> &goOn, QVector<int> *taken)
{
    const bool write = unreadable == nullptr;
    const int displayId = display.id;
    int waitMs = 0;
    {
        QMutexLocker lock(&stateMutex);
        if (halted)
            return false;
        // The program is leaving the run: an adjustment still going stops before the controls
        // go back, or it would change them again.
        if (runningCalibrator)
            runningCalibrator->abortLocked();
        waitMs = libraryStuck ? 0 : writeWaitMs;
    }
    if (!libraryMutex.tryLock(waitMs)) {
        QMutexLocker lock(&stateMutex);
        libraryStuck = true;
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The DDC library is still busy: the controls of display %1 are "
                               "put back at the next start.")
                    .arg(displayId));
        return false;
    }
    bool ready = false;
    {
        QMutexLocker lock(&stateMutex);
        libraryStuck = false;
        ready = libraryOwner != nullptr;
        writerInLibrary = wrapper;
    }
    // Without a run's callbacks in the library (none ran, or its calibrator is gone) it takes
    // the monitor inventory without any; the next run starts it again with its own.
    if (!ready)
        ready = wrapper->vessondDDCInit(nullptr, nullptr);
    QPoint point;
    const bool found = ready && findMonitor(wrapper, display, point);
    const bool done = found
        && (write ? writeInTurn(wrapper, point, controls, goOn, taken)
                  : wrapper->vessondDDCReadMonitorControls(
                      point.x(), point.y(), controls, *unreadable));
    {
        QMutexLocker lock(&stateMutex);
        writerInLibrary = nullptr;
    }
    libraryMutex.unlock();
    if (ready && !found)
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The DDC library no longer finds the monitor of display %1 (%2): "
                               "its controls are not %3.")
                    .arg(displayId)
                    .arg(describe(display))
                    .arg(write ? QStringLiteral("put back") : QStringLiteral("read")));
    return done;
}

void VessondDDCCalibratorThread::keepControlsIn(
    DisplayOriginals *owner, IVessondDDCWrapper *wrapper)
{
    QMutexLocker lock(&stateMutex);
    originals = owner && wrapper ? owner : nullptr;
    if (originals) {
        originals->setControlsAccess(
            [wrapper](const DisplayDescription &display, DisplayOriginals::MonitorControls &now,
                QVector<int> &unreadable) {
                return accessControls(wrapper, display, now, &unreadable);
            },
            [wrapper](const DisplayDescription &display,
                const DisplayOriginals::MonitorControls &controls,
                const std::function<bool()> &goOn, QVector<int> &taken) {
                DisplayOriginals::MonitorControls written = controls;
                return accessControls(wrapper, display, written, nullptr, goOn, &taken);
            },
            [wrapper] { halt(wrapper); });
    }
}

void VessondDDCCalibratorThread::setWriteWait(int milliseconds)
{
    QMutexLocker lock(&stateMutex);
    writeWaitMs = milliseconds;
}

VessondDDCCalibratorThread::~VessondDDCCalibratorThread()
{
    {
        // The patch display may be gone already; the library is asked directly.
        QMutexLocker lock(&stateMutex);
        if (runningCalibrator == this)
            wrapper->vessondDDCRequestStop(true);
    }
    // Ended here: run() uses this class's members.
    endWorker();
    QMutexLocker lock(&stateMutex);
    calibrators.remove(this);
    if (libraryOwner == this)
        libraryOwner = nullptr;
    if (runningCalibrator == this)
        runningCalibrator = nullptr;
}

void VessondDDCCalibratorThread::requestAbort()
{
    QMutexLocker lock(&stateMutex);
    abortLocked();
}

void VessondDDCCalibratorThread::abortLocked()
{
    BroltDDCCalibratorThread::requestAbort();
    if (patchDisplay)
        patchDisplay->abort();
    if (runningCalibrator == this)
        wrapper->vessondDDCRequestStop(true);
}

bool VessondDDCCalibratorThread::displayListed(int monitorIndex)
{
    DisplayDescription display;
    return findDisplay(monitorIndex, display);
}

int VessondDDCCalibratorThread::MonitorControlWriteAllowed(
    int code, unsigned short value, int current)
{
    QMutexLocker lock(&stateMutex);
    if (!originals)
        return 1;
    // Not read at the run's start, read now: kept before it changes, unless the run was stopped.
    if (current >= 0 && !abortRequested())
        originals->keepMonitorControls(
            monitorIndex, display.outputName, {qMakePair(code, quint16(current))});
    const bool allowed = originals->noteControlsLeaving(
        monitorIndex, display.outputName, {qMakePair(code, quint16(value))});
    refusedControls.removeAll(code);
    if (!allowed)
        refusedControls.append(code);
    return allowed ? 1 : 0;
}

void VessondDDCCalibratorThread::MonitorControlWritten(int code, unsigned short value)
{
    QMutexLocker lock(&stateMutex);
    if (originals)
        originals->noteControlsLeft(
            monitorIndex, display.outputName, {qMakePair(code, quint16(value))});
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
    display = DisplayDescription();
    if (!findDisplay(monitorIndex, display))
        display.id = monitorIndex;
    {
        QMutexLocker lock(&stateMutex);
        calibrators.insert(this);
    }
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

bool VessondDDCCalibratorThread::enterLibrary()
{
    const QDeadlineTimer deadline(LIBRARY_WAIT_MS);
    while (!libraryMutex.tryLock(kLibraryPollMs)) {
        if (abortRequested() || deadline.hasExpired())
            return false;
    }
    QMutexLocker lock(&stateMutex);
    // A stop asked for before this run was in the library is this run's too.
    if (abortRequested()) {
        libraryMutex.unlock();
        return false;
    }
    if (halted) {
        libraryMutex.unlock();
        return false;
    }
    runningCalibrator = this;
    libraryStuck = false;
    wrapper->vessondDDCRequestStop(false);
    return true;
}

void VessondDDCCalibratorThread::leaveLibrary()
{
    {
        QMutexLocker lock(&stateMutex);
        runningCalibrator = nullptr;
        if (!halted)
            wrapper->vessondDDCRequestStop(false);
    }
    libraryMutex.unlock();
}

void VessondDDCCalibratorThread::halt(IVessondDDCWrapper *wrapper)
{
    QMutexLocker lock(&stateMutex);
    halted = true;
    if (runningCalibrator)
        runningCalibrator->abortLocked();
    wrapper->vessondDDCRequestHalt();
}

bool VessondDDCCalibratorThread::haltIfBusy()
{
    QMutexLocker lock(&stateMutex);
    QSet<IVessondDDCWrapper *> inUse;
    if (writerInLibrary)
        inUse.insert(writerInLibrary);
    // A worker not in the library yet is stopped too: it must not enter it any more.
    for (VessondDDCCalibratorThread *calibrator : qAsConst(calibrators)) {
        if (calibrator->isRunning() && calibrator->wrapper)
            inUse.insert(calibrator->wrapper);
    }
    if (inUse.isEmpty())
        return false;
    halted = true;
    for (VessondDDCCalibratorThread *calibrator : qAsConst(calibrators)) {
        if (calibrator->isRunning())
            calibrator->abortLocked();
    }
    for (IVessondDDCWrapper *wrapper : qAsConst(inUse))
        wrapper->vessondDDCRequestHalt();
    return true;
}

bool VessondDDCCalibratorThread::workersStillRunning()
{
    QMutexLocker lock(&stateMutex);
    for (const VessondDDCCalibratorThread *calibrator : qAsConst(calibrators)) {
        if (calibrator->isRunning())
            return true;
    }
    return false;
}

bool VessondDDCCalibratorThread::libraryInUse()
{
    if (!libraryMutex.tryLock())
        return true;
    libraryMutex.unlock();
    return false;
}

void VessondDDCCalibratorThread::run()
{
    Logger *logger = Logger::getInstance(DISPLAY_LOGGER);
    if (!wrapper || !enterLibrary()) {
        logger->error(LOG_SOURCE_LOCATION,
            QStringLiteral("The DDC run did not start: the library is busy or the run was "
                           "stopped."));
        return;
    }
    bool ownCallbacks = false;
    {
        QMutexLocker lock(&stateMutex);
        ownCallbacks = libraryOwner == this && initialised;
    }
    if (!ownCallbacks) {
        initialised = wrapper->vessondDDCInit(patchDisplay, this);
        QMutexLocker lock(&stateMutex);
        libraryOwner = initialised ? this : nullptr;
        if (!initialised)
            logger->error(LOG_SOURCE_LOCATION, QStringLiteral("The DDC library did not start."));
    }
    int check = 0;
    QPoint point;
    if (initialised && !findMonitor(wrapper, display, point)) {
        logger->message(QStringLiteral("Display %1, %2, has no DDC monitor: the automatic "
                                       "adjustment leaves it alone.")
                            .arg(monitorIndex)
                            .arg(describe(display)));
    } else if (initialised) {
        check = wrapper->vessondDDCCheckMonitor(point.x(), point.y());
        logger->message(
            QStringLiteral("DDC measurement thread: vessondDDCCheckMonitor returned %1.")
                .arg(check));
        // A halt (the program ending) or a stop fails the check too: that is the program's
        // own doing, not the monitor's.
        if (check != 1 && abortRequested())
            logger->message(QStringLiteral("Display %1, %2: the automatic adjustment was stopped "
                                           "by the program before its monitor was checked.")
                                .arg(monitorIndex)
                                .arg(describe(display)));
        else if (check != 1)
            logger->message(QStringLiteral("Display %1, %2, has no DDC monitor that can be "
                                           "adjusted: the automatic adjustment leaves it alone.")
                                .arg(monitorIndex)
                                .arg(describe(display)));
    }
    int discovery = 0;
    int precal = 0;
    bool keepControls = false;
    {
        QMutexLocker lock(&stateMutex);
        keepControls = check == 1 && originals;
    }
    DisplayOriginals::MonitorControls controls;
    QVector<int> unreadable;
    // Discovery and pre-calibration both change the controls.
    if (keepControls
        && wrapper->vessondDDCReadMonitorControls(point.x(), point.y(), controls, unreadable)) {
        QMutexLocker lock(&stateMutex);
        // A run stopped meanwhile (the program leaving it) changes nothing: nothing to keep.
        if (originals && !abortRequested())
            originals->keepMonitorControls(monitorIndex, display.outputName, controls);
    }
    QVector<int> notOffered;
    if (!controls.isEmpty() || !unreadable.isEmpty()) {
        for (int code : DisplayOriginalsRecord::savedControlCodes()) {
            const bool read = std::any_of(controls.cbegin(), controls.cend(),
                [code](const QPair<int, quint16> &control) { return control.first == code; });
            if (!read && !unreadable.contains(code))
                notOffered << code;
        }
    }
    if (!notOffered.isEmpty() && !abortRequested())
        logger->message(QStringLiteral("Display %1, %2, does not offer controls %3: the "
                                       "adjustment never writes them.")
                            .arg(monitorIndex)
                            .arg(describe(display))
                            .arg(codes(notOffered)));
    // A run stopped meanwhile (a halt fails every read) changes nothing: nothing to tell.
    if (!unreadable.isEmpty() && !abortRequested())
        logger->message(QStringLiteral("Controls %1 of display %2, %3, could not be read before "
                                       "the adjustment: each is read again before it is changed.")
                            .arg(codes(unreadable))
                            .arg(monitorIndex)
                            .arg(describe(display)));
    refusedControls.clear();
    if (check == 1) {
        discovery
            = wrapper->vessondDiscoverMonitor(point.x(), point.y(), float(xTarget), float(yTarget));
        if (discovery == 1)
            precal = wrapper->vessondDoPrecalibration(
                point.x(), point.y(), float(luminance), float(xTarget), float(yTarget));
    }
    leaveLibrary();
    if (!refusedControls.isEmpty() && !abortRequested())
        logger->message(QStringLiteral("Controls %1 of display %2, %3, could not be read to be "
                                       "kept for putting back: the adjustment left them as they "
                                       "were and ended.")
                            .arg(codes(refusedControls))
                            .arg(monitorIndex)
                            .arg(describe(display)));
    QMutexLocker lock(&mutex);
    checkMonitorResult = check;
    discoverResult = discovery;
    precalResult = precal;
}
