/*
 * Drives a display's backlight to a target luminance by measuring the screen with the instrument.
 * A first search reads the lowest and highest brightness and then bisects until a white reading is
 * near the branch's target. Three primaries and a white patch are then shown and measured, a
 * corrected target is computed from them, and a second search from the reached brightness repeats
 * the bracket and bisection. Each step sets the brightness, waits on a settle timer, then starts a
 * reading guarded by a timeout; readings come in through driver signals that are connected only
 * while a run is active. A run ends in finish, which emits sgFinished; in a measurement error,
 * which emits sgMeasurementError; or silently in stopCalibration.
 */
#include "AppleDisplayController.h"

#include "DisplayBranchData.h"
#include "DisplayOriginals.h"
#include "IPreCalBrightness.h"
#include "MeasuringPageSupport.h"

#include <BroltDriver.h>
#include <BroltMeasureThread.h>
#include <IBacklight.h>
#include <IColorTransform.h>
#include <IDisplayList.h>
#include <Logger.h>
#include <SystemServices.h>

#include <cmath>

namespace {
Logger *logger()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

IBacklight &backlight()
{
    return SystemServices::instance().backlight();
}
} // namespace

AppleDisplayController::AppleDisplayController(DisplayBranchData &branchData, IBroltDriver *driver,
    IBroltMeasureThread *measureThread, IPreCalBrightness *brightnessModel,
    IColorTransform *colorTransform)
    : BaseDisplayController(branchData, driver)
    , measureThread(measureThread)
    , brightnessModel(brightnessModel)
    , colorTransform(colorTransform)
{
    // Single-shot timers fire once per start, and restarting one resets its wait.
    waitTimer.setSingleShot(true);
    readingTimer.setSingleShot(true);
    // Every settle wait, whether after a brightness change or after a patch is shown, ends in a
    // reading.
    connect(&waitTimer, &QTimer::timeout, this, &AppleDisplayController::startReading);
    // If no reading arrives within readingTimeoutMs, the run stops as a timeout error.
    connect(&readingTimer, &QTimer::timeout, this,
        [this] { onMeasurementError(BroltMeasureThread::ERROR_TIMEOUT); });
    // The instrument left the screen: the page goes back, the search ends where it started.
    connect(this, &BaseDisplayController::sgDeviceOffScreen, this,
        &AppleDisplayController::stopCalibration);
}

void AppleDisplayController::stopCalibration()
{
    // This guard makes repeated calls do nothing and keeps brightness from being restored when no
    // run is active.
    if (phase == NotStarted)
        return;
    waitTimer.stop();
    readingTimer.stop();
    awaitingReading = false;
    phase = NotStarted;
    searchState = Stopped;
    putBackStartingBrightness();
    disconnectDriver();
}

bool AppleDisplayController::initializeController()
{
    // If several displays match the id, the last match wins. If none match, screen stays a null
    // rectangle and the check below fails.
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    QRect screen;
    int screenNumber = -1;
    for (const DisplayDescription &display : displays)
        if (display.id == branchData.monitorIndex()) {
            screen = display.geometry;
            screenNumber = display.screenNumber;
        }
    // The point lies 10 pixels inside the display's top-left corner. For example, a display at
    // 1920,0 gives 1930,10.
    const QPoint point = screen.topLeft() + QPoint(10, 10);
    // Displays on X screens of their own all start at 0,0: a point names a display only among
    // those of its screen.
    QList<DisplayDescription> atPoint;
    for (const DisplayDescription &display : displays)
        if (display.screenNumber == screenNumber && display.geometry.contains(point))
            atPoint.append(display);
    // Exactly one display of that screen may contain the point. Two displays covering it also
    // fail.
    if (screen.isNull() || atPoint.size() != 1) {
        logger()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("CGGetDisplaysWithPoint returned err: %1").arg(atPoint.size()));
        return false;
    }
    if (atPoint.first().geometry.isEmpty()) {
        logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("CGDisplayCurrentMode returned NULL"));
        return false;
    }
    // Only a display whose backlight can be controlled is accepted into service.
    if (!backlight().hasBacklight(atPoint.first().id)) {
        logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("_framebuffer NULL"));
        return false;
    }
    service = atPoint.first().id;
    return true;
}

void AppleDisplayController::connectDriver()
{
    // Only a BroltDriver supplies reading signals. With any other driver no reading arrives, and
    // each reading ends in the timeout error.
    auto *object = dynamic_cast<BroltDriver *>(driver);
    // A non-empty list means the signals are already connected. Skipping here keeps each reading
    // from being delivered twice.
    if (!object || !driverConnections.isEmpty())
        return;
    driverConnections.append(connect(object, &BroltDriver::sgMeasurementError, this,
        &AppleDisplayController::onMeasurementError));
    driverConnections.append(connect(object, &BroltDriver::sgMeasurementSetReceived, this,
        &AppleDisplayController::onMeasurementRecieved));
}

void AppleDisplayController::disconnectDriver()
{
    for (const QMetaObject::Connection &connection : qAsConst(driverConnections))
        disconnect(connection);
    // Clearing the list lets the next connectDriver connect again.
    driverConnections.clear();
}

void AppleDisplayController::startCalibration()
{
    connectDriver();
    double level = MAX_BRIGHTNESS;
    // The brightness before the search is kept for restoring. It stays -1 when it cannot be read,
    // and then putBackStartingBrightness does nothing.
    startingBrightness = (service >= 0 && backlight().brightness(service, level)) ? level : -1.0;
    // The first reading is taken at MIN_BRIGHTNESS. A reading already above target there means the
    // display cannot go low enough.
    searchState = ReadingLow;
    low = MIN_BRIGHTNESS;
    high = MAX_BRIGHTNESS;
    phase = FirstSearch;
    brightness = MIN_BRIGHTNESS;
    // correctedTarget is used only by the second search and is set again before that search
    // begins.
    correctedTarget = 0.0;
    if (!setBrightnessAndMeasure())
        finish(false);
}

bool AppleDisplayController::setBrightnessAndMeasure()
{
    if (service < 0) {
        logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("io service port not initialized."));
        searchState = Stopped;
        return false;
    }
    // Without its record a crash would leave the backlight where the search left it.
    if (!DisplayOriginals::noteBacklightChanging(service, brightness)) {
        logger()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("The backlight of display %1 is not changed: its original could not "
                           "be recorded.")
                .arg(branchData.monitorIndex()));
        searchState = Stopped;
        return false;
    }
    if (!backlight().setBrightness(service, brightness)) {
        DisplayOriginals::noteProgramChange(service);
        logger()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("IODisplaySetFloatParameter: Failed to set brightness to %1 of display "
                           "%2 (error %3)")
                .arg(brightness)
                .arg(branchData.monitorIndex())
                .arg(-1));
        putBackStartingBrightness();
        searchState = Stopped;
        return false;
    }
    // noteProgramChange follows each successful noteBacklightChanging, whether the set worked or
    // not.
    DisplayOriginals::noteProgramChange(service);
    // The reading starts only after the settle wait, through the waitTimer connection.
    waitTimer.start(settleMs);
    return true;
}

void AppleDisplayController::startReading()
{
    // While this flag is false, any reading that arrives is ignored.
    awaitingReading = true;
    readingTimer.start(readingTimeoutMs);
    // A reading that cannot be started counts as a lost device, which also stops the run.
    if (!driver->startMeasurement(MeasuringPageSupport::measurementDevice(branchData)))
        onMeasurementError(BroltMeasureThread::ERROR_DEVICE_LOST);
}

void AppleDisplayController::putBackStartingBrightness()
{
    // Nothing is restored when no display was chosen or when the starting brightness was
    // unreadable.
    if (service < 0 || startingBrightness < 0.0)
        return;
    DisplayOriginals::noteBacklightChanging(service, startingBrightness);
    backlight().setBrightness(service, startingBrightness);
    DisplayOriginals::noteProgramChange(service);
}

void AppleDisplayController::onMeasurementError(int code)
{
    // Errors that arrive after the run has ended are ignored.
    if (phase == NotStarted)
        return;
    // The run stops and brightness is restored before listeners hear of the error.
    stopCalibration();
    logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("Measurement Error: %1").arg(code));
    emit sgMeasurementError(code);
}

void AppleDisplayController::onMeasurementRecieved(
    QList<PatchMeasurementData> measurements, MeasurementDevice)
{
    // Late readings, or readings after a stop, change nothing.
    if (!awaitingReading || phase == NotStarted)
        return;
    awaitingReading = false;
    readingTimer.stop();
    if (measurements.isEmpty()) {
        logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("Empty measurement set received"));
        putBackStartingBrightness();
        finish(false);
        return;
    }
    // Only the first measurement of a set is used. It is a copy, so the conversion below fills in
    // this copy.
    PatchMeasurementData measurement = measurements.first();
    if (!measurement.isXYZDataAvailable()) {
        if (!measurement.isSpectralDataAvailable()) {
            logger()->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Neither Spectrals nor XYZ data available in the measurement set."));
            putBackStartingBrightness();
            finish(false);
            return;
        }
        // A reading with spectra only gets XYZ through a conversion under the branch's white
        // point.
        if (!colorTransform->convertSpectral2XYZ_DravoCore_Emissive(
                measurement, branchData.whitePoint())) {
            logger()->error(
                LOG_SOURCE_LOCATION, QStringLiteral("failed to convert spectrals to XYZ"));
            putBackStartingBrightness();
            finish(false);
            return;
        }
    }
    process(measurement);
}

void AppleDisplayController::process(const PatchMeasurementData &measurement)
{
    // Y, the second XYZ component, is the luminance that the search compares with its target.
    const double luminance = measurement.xyz[1];
    switch (phase) {
    case FirstSearch:
        nextBrightness(luminance);
        // nextBrightness has already chosen the next brightness, so any state other than Reached
        // or Stopped only needs another measurement.
        if (searchState == Reached) {
            phase = ReadingPatches;
            startPatchPhase();
        } else if (searchState == Stopped) {
            finish(false);
        } else if (!setBrightnessAndMeasure()) {
            finish(false);
        }
        break;
    case ReadingPatches:
        // Each reading belongs to the patch on screen. After the last patch the corrected target
        // is computed.
        patches[patchIndex].setMeasuredColor(measurement);
        if (++patchIndex >= patches.size())
            computeCorrectedTarget();
        else
            measureNextPatch();
        break;
    case SecondSearch:
        nextBrightness(luminance);
        // This test relies on ReadingLow, ReadingHigh and Bisecting being consecutive enum values
        // that mean the search is still running.
        if (searchState >= ReadingLow && searchState <= Bisecting) {
            if (!setBrightnessAndMeasure())
                finish(false);
        } else {
            // The second search succeeds only when it reaches the target. Running out of range
            // counts as failure.
            finish(searchState == Reached);
        }
        break;
    default:
        break;
    }
}

void AppleDisplayController::nextBrightness(double luminance)
{
    const double target = phase == FirstSearch ? branchData.targetLuminance() : correctedTarget;
    // Close enough at either end of the bracket counts as reached, not as out of range.
    const bool closeEnough = std::trunc(std::abs(luminance - target)) <= 1.0;
    switch (searchState) {
    case ReadingLow:
        if (closeEnough) {
            logger()->message(QStringLiteral("Target luminance achieved %1").arg(luminance));
            searchState = Reached;
        } else if (luminance > target) {
            logger()->message(
                QStringLiteral("Target luminance too low. The monitor can only go as low as %1")
                    .arg(luminance));
            searchState = Stopped;
        } else {
            searchState = ReadingHigh;
            // Below target at the low end, so the next reading is taken at the top of the bracket.
            brightness = high;
        }
        break;
    case ReadingHigh:
        if (closeEnough) {
            logger()->message(QStringLiteral("Target luminance achieved %1").arg(luminance));
            searchState = Reached;
        } else if (luminance < target) {
            logger()->message(
                QStringLiteral("Target luminance too high. The monitor can only go as high as %1")
                    .arg(luminance));
            searchState = Stopped;
        } else {
            searchState = Bisecting;
            // The first search bisects from 0.5. The second search starts from the middle of its
            // bracket.
            brightness = phase == FirstSearch ? 0.5 : (high + low) * 0.5;
        }
        break;
    case Bisecting:
        if (closeEnough) {
            logger()->message(QStringLiteral("Target luminance achieved %1").arg(luminance));
            searchState = Reached;
            break;
        }
        // A brightness that reads too bright becomes the upper bound, otherwise the lower one. For
        // example, with low 0.2 and high 0.6, a reading above target at 0.4 sets high to 0.4 and
        // the next try to 0.3.
        if (luminance > target)
            high = brightness;
        else
            low = brightness;
        // A bracket narrower than 0.01 counts as reached, so the search always ends. From a
        // bracket of width 1, seven halvings are enough.
        if (high - low < 0.01) {
            logger()->message(QStringLiteral("Max Brightness (%1) very close to min brightness(%2)")
                                  .arg(high)
                                  .arg(low));
            searchState = Reached;
        } else {
            brightness = (high + low) * 0.5;
        }
        break;
    default:
        // Any other state stops the search.
        logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("Unknown State %1").arg(searchState));
        searchState = Stopped;
        brightness = -1.0;
        break;
    }
}

void AppleDisplayController::startPatchPhase()
{
    // computeCorrectedTarget treats the first three patches as primaries and index 3 as white, so
    // it relies on exactly three primaries coming before the white patch.
    patches = brightnessModel->getPrimaryPatches();
    patches.append(brightnessModel->getWhitePatch());
    patchIndex = 0;
    measureNextPatch();
}

void AppleDisplayController::measureNextPatch()
{
    const QColor colour = patches.at(patchIndex).color;
    // The page paints this color, and the reading follows after patchSettleMs.
    emit sgDisplayPatchForDDC(colour.red(), colour.green(), colour.blue());
    waitTimer.start(patchSettleMs);
}

void AppleDisplayController::computeCorrectedTarget()
{
    double indicator = 0.0;
    double luminance = 0.0;
    const PatchInfo white = patches.value(3);
    if (patches.size() < 4
        || !brightnessModel->calculateIndicator(indicator, luminance, white, patches.mid(0, 3))
        || luminance <= 0.0) {
        logger()->error(LOG_SOURCE_LOCATION, QStringLiteral("Failed to compute Target luminance"));
        finish(false);
        return;
    }
    // The white loses luminance when its white point is corrected: ask for that much more.
    const double factor = white.measurement.xyz[1] / luminance;
    correctedTarget = branchData.targetLuminance() * factor;
    logger()->error(LOG_SOURCE_LOCATION,
        QStringLiteral("Computed the new target luminance = %1; factor = %2")
            .arg(correctedTarget)
            .arg(factor));
    phase = SecondSearch;
    // The second bracket runs from the brightness the first search reached up to MAX_BRIGHTNESS,
    // so its first reading is at that brightness.
    low = brightness;
    high = MAX_BRIGHTNESS;
    searchState = ReadingLow;
    if (!setBrightnessAndMeasure())
        finish(false);
}

void AppleDisplayController::finish(bool ok)
{
    // finish leaves the backlight where it is, so on success the reached brightness stays in
    // place.
    waitTimer.stop();
    readingTimer.stop();
    awaitingReading = false;
    phase = NotStarted;
    disconnectDriver();
    emit sgFinished(ok);
}
