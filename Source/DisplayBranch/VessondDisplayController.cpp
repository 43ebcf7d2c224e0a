/*
 * Drives one DDC calibration at a time from the GUI thread. It owns the library wrapper and
 * parents the patch display and the calibrator thread that does the library work. Each start
 * connects the calibrator's and display's signals to this object's, and a finish, an error or a
 * stop disconnects them, so a run's signals are forwarded only until its first ending. Stopping
 * aborts both the patch waits and the run. Destruction waits for the worker, and when it does not
 * end, hands the wrapper, thread and display over to be freed once it finishes.
 */
#include "VessondDisplayController.h"

#include "CalTargetDisplayBrolt.h"
#include "DisplayBranchData.h"
#include "VessondDDCCalibratorThread.h"
#include "VessondDDCWrapper.h"

#include <IColorTransform.h>
#include <Logger.h>
#include <PatchMeasurementData.h>

#include <memory>
#include <utility>

// Uses the wrapper over the linked library.
VessondDisplayController::VessondDisplayController(DisplayBranchData &branchData,
    IBroltDriver *driver, IBroltMeasureThread *measureThread, IColorTransform *colorTransform)
    : VessondDisplayController(
        branchData, driver, measureThread, colorTransform, std::make_unique<VessondDDCWrapper>())
{ }

// The display and calibrator are children of this object, so they go with it unless the destructor
// unparents them.
VessondDisplayController::VessondDisplayController(DisplayBranchData &branchData,
    IBroltDriver *driver, IBroltMeasureThread *measureThread, IColorTransform *colorTransform,
    std::unique_ptr<IVessondDDCWrapper> wrapper)
    : BaseDisplayController(branchData, driver)
    , wrapper(std::move(wrapper))
    , measureThread(measureThread)
    , colorTransform(colorTransform)
    , display(new CalTargetDisplayBrolt(this))
    , calibrator(new VessondDDCCalibratorThread(measureThread, colorTransform, branchData, this))
{
    // Must precede any start: the calibrator hands this display to the library.
    calibrator->setPatchDisplay(display);
    // The instrument left: the run stops taking readings and showing patches.
    connect(
        this, &BaseDisplayController::sgDeviceOffScreen, this, &VessondDisplayController::abortRun);
}

VessondDisplayController::~VessondDisplayController()
{
    // Disconnected first so a run ending during teardown sends nothing on through this object;
    // then aborted, then waited for up to the calibrator's stop wait.
    disconnectListeners();
    abortRun();
    if (!calibrator->wait(calibrator->stopWait())) {
        // The library still holds the worker; the objects it calls go when it lets go.
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("The DDC worker did not stop in time."));
        // Unparented so this object's destruction does not delete a thread still running or the
        // display the library may still call.
        calibrator->setParent(nullptr);
        display->setParent(nullptr);
        // In this order: the library goes before the calibrator takes its pending calls along.
        // Once only: the worker may end between the wait and the connection, and then no
        // signal comes for it.
        const auto handOver = [worker = calibrator, patches = display, library = wrapper.release(),
                                  done = std::make_shared<bool>(false)] {
            // std::exchange returns the earlier flag, so whichever of the finished signal or the
            // direct call below comes first does the freeing, and the other returns.
            if (std::exchange(*done, true))
                return;
            delete library;
            worker->deleteLater();
            patches->deleteLater();
        };
        connect(calibrator, &QThread::finished, calibrator, handOver);
        if (calibrator->isFinished())
            handOver();
        calibrator = nullptr;
    }
}

void VessondDisplayController::stopCalibration()
{
    disconnectListeners();
    // Listeners go first, so the aborted run's sgFinished is not forwarded: a stop is not followed
    // by a finish signal from this object.
    abortRun();
}

void VessondDisplayController::abortRun()
{
    // The display is aborted even when the calibrator is null, which happens only after the
    // destructor handed it over.
    display->abort();
    if (calibrator)
        calibrator->requestAbort();
}

bool VessondDisplayController::initializeController()
{
    // Only checks the display list. The result gates startCalibration, which refuses every start
    // while it is false.
    initResult = VessondDDCCalibratorThread::displayListed(branchData.monitorIndex());
    if (!initResult)
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("No display %1 on the desktop.").arg(branchData.monitorIndex()));
    return initResult;
}

// Prefers the branch's stored white value in the form the white point names. For Yxy the stored x
// and y are used directly. For XYZ, chromaticity is X/(X+Y+Z) and Y/(X+Y+Z); for example, 95.05,
// 100, 108.9 sum to 303.95, giving about 0.3127 and 0.3290.
bool VessondDisplayController::targetWhite(double &x, double &y) const
{
    x = -1.0;
    y = -1.0;
    const WhitePoint whitePoint = branchData.whitePoint();
    PatchMeasurementData value;
    if (branchData.whitePointValue(value)) {
        if (whitePoint == WhitePointYxy && value.isYxyValueAvailable()) {
            x = value.yxy[1];
            y = value.yxy[2];
            return true;
        }
        const double sum = value.xyz[0] + value.xyz[1] + value.xyz[2];
        // The sum must be positive, so the division never divides by zero or flips signs.
        if (whitePoint == WhitePointXYZ && value.isXYZDataAvailable() && sum > 0.0) {
            x = value.xyz[0] / sum;
            y = value.xyz[1] / sum;
            return true;
        }
    }
    // Otherwise the colour transform works the white point out. Without one the result is false,
    // and x and y keep -1.
    return colorTransform && colorTransform->calcColorXYFromWhitePoint(whitePoint, &x, &y);
}

void VessondDisplayController::connectListeners()
{
    // Without this guard a second call would connect every signal again and deliver each one
    // twice.
    if (listenersConnected)
        return;
    listeners.append(connect(display, &CalTargetDisplayBrolt::sgDisplayPatchForDDC, this,
        &BaseDisplayController::sgDisplayPatchForDDC));
    listeners.append(connect(calibrator, &BroltDDCCalibratorThread::sgMeasurementError, this,
        &VessondDisplayController::onMeasurementError));
    listeners.append(connect(calibrator, &BroltDDCCalibratorThread::sgFinished, this,
        &VessondDisplayController::onFinished));
    listeners.append(connect(calibrator, &BroltDDCCalibratorThread::sgDeviceOffScreen, this,
        &BaseDisplayController::sgDeviceOffScreen));
    listenersConnected = true;
}

void VessondDisplayController::disconnectListeners()
{
    for (const QMetaObject::Connection &connection : qAsConst(listeners))
        disconnect(connection);
    listeners.clear();
    listenersConnected = false;
}

void VessondDisplayController::startCalibration()
{
    Logger *logger = Logger::getInstance(DISPLAY_LOGGER);
    // Refuses when initialisation failed, the calibrator was handed over, or a run is still
    // ending. sgFinished(false) is still emitted, so the caller always gets an ending.
    if (!initResult || !calibrator || calibrator->isRunning()) {
        if (calibrator && calibrator->isRunning())
            logger->error(LOG_SOURCE_LOCATION, QStringLiteral("A DDC run is still ending."));
        emit sgFinished(false);
        return;
    }
    double x = -1.0;
    double y = -1.0;
    if (!targetWhite(x, y)) {
        logger->error(LOG_SOURCE_LOCATION, QStringLiteral("No target white point."));
        emit sgFinished(false);
        return;
    }
    // Connected before the start so the run's first signals are not missed.
    connectListeners();
    // Clears the abort left by an earlier stop; otherwise the patch display would still refuse to
    // wait for patches.
    display->clearAbort();
    calibrator->startThread(
        wrapper.get(), branchData.monitorIndex(), branchData.targetLuminance(), x, y);
}

void VessondDisplayController::onMeasurementError(int code)
{
    // Disconnecting before the emit means only the run's first ending is forwarded, whether it is
    // an error or a finish.
    disconnectListeners();
    emit sgMeasurementError(code);
}

void VessondDisplayController::onFinished(bool ok)
{
    disconnectListeners();
    emit sgFinished(ok);
}
