/*
 * Runs one patch series for the display profile. Showing the page registers for the driver's
 * device-state signal and the measurer's colour, error and result signals, checks the device and
 * resets the series. startMeasure then measures a black and a white patch, and the phase field
 * moves from PhaseOnScreenCheck to PhaseFirstTargets to PhaseSecondTargets as each reading set is
 * checked or handed to the profile object. The stopped flag and the fault watcher decide whether
 * an error ends in sgMeasurementsDone(false) or sgGoBack. The connections list is also the
 * registered flag, and it selects which driver phase call ends the page.
 */
#include "DisplayMeasurePatchesModel.h"

#include "DisplayBranchData.h"
#include "DisplayProfileWrapper.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "PatchesMeasurementModel.h"

#include <BroltDriver.h>
#include <IBroltSettings.h>
#include <IMeasurementLogger.h>
#include <Logger.h>

namespace {
Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

} // namespace

DisplayMeasurePatchesModel::DisplayMeasurePatchesModel(DisplayBranchData &branchData,
    IBroltDriver *driver, IBroltSettings *settings, IMeasurementLogger *measurementLogger,
    IUtilities *utilities, IPatchesMeasurementModel *patchesModel, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , settings(settings)
    , measurementLogger(measurementLogger)
    , utilities(utilities)
    , patchesModel(patchesModel)
    , faults(new MeasuringPageFaults(this))
{
    PatchInfo::registerMetaType();
    // Faults reported by the watcher arrive in onFault.
    connect(faults, &MeasuringPageFaults::sgFault, this, &DisplayMeasurePatchesModel::onFault);
}

DisplayMeasurePatchesModel::~DisplayMeasurePatchesModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    if (driver)
        driver->endMeasurementPhase();
}

bool DisplayMeasurePatchesModel::shouldShowPage(PageAction pageAction)
{
    // The page is skipped when the setting to ignore a missing device is on, and also when the
    // user is stepping back through the wizard.
    if (settings && settings->isNoDeviceIgnored())
        return false;
    return pageAction != PageActionPrevious;
}

int DisplayMeasurePatchesModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

int DisplayMeasurePatchesModel::fault() const
{
    return faults->fault();
}

void DisplayMeasurePatchesModel::registerListeners()
{
    // A non-empty list means the listeners are already registered, so a second show adds no
    // duplicate connections and no second beginMeasurementPhase.
    if (!connections.isEmpty())
        return;
    // Only the concrete classes expose these signals. If neither cast succeeds, connections stays
    // empty and startMeasure returns without measuring.
    if (auto source = dynamic_cast<BroltDriver *>(driver))
        connections.append(connect(
            source, &BroltDriver::sgDeviceState, this, &DisplayMeasurePatchesModel::onDeviceState));
    if (auto measurer = dynamic_cast<PatchesMeasurementModel *>(patchesModel)) {
        connections.append(connect(measurer, &PatchesMeasurementModel::sgDisplayColor, this,
            &DisplayMeasurePatchesModel::onDisplayColor));
        connections.append(connect(measurer, &PatchesMeasurementModel::sgMeasurementError, this,
            &DisplayMeasurePatchesModel::onMeasurementError));
        connections.append(connect(measurer, &PatchesMeasurementModel::sgMeasurementsSuccessful,
            this, &DisplayMeasurePatchesModel::onMeasurementsSuccessful));
    }
    if (driver)
        driver->beginMeasurementPhase();
}

void DisplayMeasurePatchesModel::unregisterListeners()
{
    // The fault watch is stopped even when nothing was registered.
    faults->stop();
    if (connections.isEmpty())
        return;
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    if (!driver)
        return;
    // A stopped series ends with terminatePhase; one that ran to its end ends with
    // endMeasurementPhase.
    if (stopped)
        driver->terminatePhase();
    else
        driver->endMeasurementPhase();
}

void DisplayMeasurePatchesModel::resetSeries()
{
    deviceIsOnScreen = false;
    branchData.patchMeasurementInterrupted = false;
    stopped = false;
    phase = PhaseOnScreenCheck;
    // Drops every target and reading collected before, so the save page only ever sees the
    // readings of one complete series.
    branchData.initDisplayProfileObject();
}

void DisplayMeasurePatchesModel::onPageShown(PageAction)
{
    registerListeners();
    onDeviceState();
    // Runs after the device check, so a stopped flag set by that check is cleared before the
    // series starts.
    resetSeries();
}

void DisplayMeasurePatchesModel::onDeviceState()
{
    if (!driver || faults->unplugged())
        return;
    const MeasurementDevice device = MeasuringPageSupport::measurementDevice(branchData);
    // The device counts as ready only if it is connected and its calibration status is non-zero. A
    // projector needs emissive-only mode; every other monitor type needs reflective-and-emissive
    // mode.
    if (driver->isDeviceConnected(device) && driver->getCalibrationStatus(device) != 0) {
        branchData.deviceReady = true;
        const bool inPosition = branchData.monitorType == PROJECTOR
            ? driver->isDeviceInEmissiveOnlyMode(device)
            : driver->isDeviceInReflAndEmissiveMode(device);
        if (inPosition) {
            if (!driver->isDeviceReadyToMeasureEmissivePatch(device))
                driver->setDeviceToMeasureEmissivePatch(device);
        } else {
            resetSeries();
            emit sgMeasurementsDone(false);
        }
        return;
    }
    // A missing or uncalibrated device stops the measurer. The stopped flag makes a later
    // measurement error or fault go back instead of reporting again.
    if (patchesModel)
        patchesModel->stopMeasurePatches();
    branchData.deviceReady = false;
    stopped = true;
    emit sgMeasurementsDone(false);
}

void DisplayMeasurePatchesModel::startMeasure()
{
    // A failure while the page was being shown has already left the page; a series started
    // now would read the instrument with no one listening.
    if (connections.isEmpty())
        return;
    // Restarts the count that the time-left estimate in onDisplayColor works from.
    patchesShown = 0;
    resetSeries();
    // The fault watch starts before the first patch, so it covers the whole series.
    faults->start(driver, MeasuringPageSupport::measurementDevice(branchData));
    measureNextPatchSet();
}

void DisplayMeasurePatchesModel::measureNextPatchSet()
{
    branchData.patchMeasurementStarted = true;
    bool built = true;
    patches.clear();
    if (phase == PhaseOnScreenCheck) {
        // Black is first and white second; onMeasurementsSuccessful reads index 0 as black and
        // index 1 as white.
        patches.append(PatchInfo(QColor(0, 0, 0)));
        patches.append(PatchInfo(QColor(255, 255, 255)));
    } else {
        built = DisplayProfileWrapper::getNextDisplayTarget(
            branchData.getDisplayProfileObject(), patches);
        if (!built)
            displayLog()->error(LOG_SOURCE_LOCATION,
                QStringLiteral("DisplayProfileWrapper::getNextDisplayTarget returned error"));
        else if (patches.isEmpty())
            displayLog()->error(LOG_SOURCE_LOCATION, QStringLiteral("Got 0 patches"));
    }
    if (built && !patches.isEmpty() && patchesModel) {
        patchesModel->measurePatches(patches, true);
        return;
    }
    displayLog()->error(LOG_SOURCE_LOCATION, QStringLiteral("Failed to initialize target."));
    emit sgMeasurementsDone(false);
}

void DisplayMeasurePatchesModel::onDisplayColor(QColor color)
{
    emit sgDisplayColor(color);
    ++patchesShown;
    // With 300000 ms over 119 patches: after patch 1, (1 - 1/119) × 300000 ≈ 297479 ms, which is
    // 4.96 minutes; int gives 4, plus 1 gives "Approximately 5 minutes". After patch 100 it is
    // about 47899 ms, so 0 + 1 = 1 and the text reads "Under 1 minute".
    const int minutes = int(double((float(patchesShown) / -float(DEFAULT_TOTAL_PATCHES) + 1.0f)
                                * float(estimatedSeriesMs))
                            / 60000.0)
        + 1;
    if (minutes > 1)
        emit sgStatusMessage(tr("Approximately %1 minutes remaining...").arg(minutes));
    else
        emit sgStatusMessage(tr("Under 1 minute remaining..."));
}

void DisplayMeasurePatchesModel::onMeasurementsSuccessful(QList<PatchInfo> measured)
{
    // Readings that arrive after a stop are dropped.
    if (stopped)
        return;
    // A reading set whose size differs from the patches asked for ends the series as a failure.
    if (measured.size() != patches.size()) {
        if (measurementLogger)
            measurementLogger->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Error occurred measuring patches. Expected => %1 but Got => %2")
                    .arg(patches.size())
                    .arg(measured.size()));
        resetSeries();
        emit sgMeasurementsDone(false);
        return;
    }
    patches = measured;
    logAllMeasuredPatches(patches);

    switch (phase) {
    case PhaseOnScreenCheck: {
        // xyz[1] is Y, the luminance. For example black 0.5 and white 120 give a delta of 119.5,
        // above 10, so the device is on the screen. A device off the screen sees little of either,
        // and deviceIsOnScreen stays false; the view uses it to choose its error text.
        const double blackY = patches.at(0).measurement.xyz[1];
        const double whiteY = patches.at(1).measurement.xyz[1];
        const double delta = whiteY - blackY;
        if (measurementLogger)
            measurementLogger->write(
                QStringLiteral("Puck on screen test: Black Y = %1, White Y = %2, Delta = %3")
                    .arg(blackY)
                    .arg(whiteY)
                    .arg(delta));
        deviceIsOnScreen = delta > MIN_ON_SCREEN_DELTA_Y;
        if (!deviceIsOnScreen) {
            emit sgMeasurementsDone(false);
            return;
        }
        phase = PhaseFirstTargets;
        measureNextPatchSet();
        return;
    }
    case PhaseFirstTargets:
        // The first targets are handed to the profile object before getNextDisplayTarget is asked
        // for the second set.
        if (!handOverToProfileObject(patches))
            return;
        phase = PhaseSecondTargets;
        measureNextPatchSet();
        return;
    default:
        if (!handOverToProfileObject(patches))
            return;
        emit sgMeasurementsDone(true);
        // Phase returns to the check so that the next series starts with black and white.
        phase = PhaseOnScreenCheck;
        return;
    }
}

bool DisplayMeasurePatchesModel::handOverToProfileObject(QList<PatchInfo> &measured)
{
    if (DisplayProfileWrapper::setDisplayMeasurements(branchData.getDisplayProfileObject(),
            branchData.getCxfIORef(), branchData.getProfileParamsRef(), measured))
        return true;
    // A profile could not be built from a series whose readings the object refused.
    displayLog()->error(LOG_SOURCE_LOCATION,
        QStringLiteral("DisplayProfileWrapper::setDisplayMeasurements returned error"));
    // Reports the failure itself, so callers only return.
    emit sgMeasurementsDone(false);
    return false;
}

void DisplayMeasurePatchesModel::logAllMeasuredPatches(const QList<PatchInfo> &measured)
{
    if (!measurementLogger)
        return;
    // Logs two tables in the same patch order: target RGB rows, then measured XYZ rows.
    QString text = QStringLiteral("----------target (RGB)------------------- \n");
    for (const PatchInfo &patch : measured)
        text += QStringLiteral("%0\t%1\t%2\n")
                    .arg(patch.color.red())
                    .arg(patch.color.green())
                    .arg(patch.color.blue());
    text += QStringLiteral("----------measurement (XYZ)------------------- \n");
    for (const PatchInfo &patch : measured)
        text += QStringLiteral("%0\t%1\t%2\n")
                    .arg(patch.measurement.xyz[0])
                    .arg(patch.measurement.xyz[1])
                    .arg(patch.measurement.xyz[2]);
    measurementLogger->write(text);
}

void DisplayMeasurePatchesModel::onMeasurementError()
{
    // The fault watch has already ended the series and said why.
    if (faults->fault() != MeasuringPageFaults::FaultNone)
        return;
    // A user-stopped series goes back a page instead of reporting a failed measurement.
    if (stopped) {
        emit sgGoBack();
        return;
    }
    emit sgMeasurementsDone(false);
}

void DisplayMeasurePatchesModel::onFault(int fault)
{
    // An unplugged device is no longer ready.
    if (fault == MeasuringPageFaults::FaultUnplugged)
        branchData.deviceReady = false;
    // A series the user already cancelled waited for this reading only to end.
    if (stopped) {
        emit sgGoBack();
        return;
    }
    stopped = true;
    if (patchesModel)
        patchesModel->stopMeasurePatches();
    emit sgMeasurementsDone(false);
}

void DisplayMeasurePatchesModel::stopMeasurePatches()
{
    stopped = true;
    phase = PhaseOnScreenCheck;
    // Marks the series both started and interrupted; resetting the profile object then drops every
    // target and reading taken so far.
    branchData.patchMeasurementInterrupted = true;
    branchData.patchMeasurementStarted = true;
    if (patchesModel)
        patchesModel->stopMeasurePatches();
    branchData.initDisplayProfileObject();
}

void DisplayMeasurePatchesModel::abandonSeries()
{
    stopMeasurePatches();
    faults->stop();
    // Unlike a plain stop, this also ends the fault watch and asks the measurer to abandon the
    // series.
    if (patchesModel)
        patchesModel->abandonMeasurePatches();
}

void DisplayMeasurePatchesModel::onNextPageClicked()
{
    // Listeners and the driver phase are ended before the wizard is told the page is complete.
    unregisterListeners();
    emit sgPageCompleted(PageActionNext);
}

void DisplayMeasurePatchesModel::onPreviousPageClicked()
{
    unregisterListeners();
    emit sgPageCompleted(PageActionPrevious);
}
