/*
 * Drives the brightness page's measuring loop: measure sends a patch colour to the view, blocks
 * for the wait and asks the driver for a reading, and that reading's arrival through the driver's
 * signal stores the result and picks the next patch. The primary patches are read once in turn,
 * then white is read over and over, each white reading refreshing the luminance indicator and
 * enabling Next. Back and Next only flag a stop, which the next arriving reading acts on, while
 * faults and window closing end the loop at once through endLoop. onPageShown must come before
 * startMeasure, which does nothing without listeners.
 */
#include "DisplayMeasurePreCalBrightnessModel.h"

#include "DisplayBranchData.h"
#include "IPreCalBrightness.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"

#include <BroltDriver.h>
#include <IBroltSettings.h>
#include <IColorTransform.h>
#include <IMeasurementLogger.h>
#include <MonitorInfo.h>
#include <Utilities.h>

#include <QDebug>

#include <cmath>

namespace {
const int NO_ACTION = 4;
} // namespace

DisplayMeasurePreCalBrightnessModel::DisplayMeasurePreCalBrightnessModel(
    DisplayBranchData &branchData, IBroltDriver *driver, IBroltSettings *settings,
    IColorTransform *colorTransform, IMeasurementLogger *measurementLogger,
    IPreCalBrightness *brightness, ProfileUtility *profileUtility, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , settings(settings)
    , colorTransform(colorTransform)
    , measurementLogger(measurementLogger)
    , brightness(brightness)
    , profileUtility(profileUtility)
    , sleeper(&Utilities::XSysSleep)
    , faults(new MeasuringPageFaults(this))
{
    connect(
        faults, &MeasuringPageFaults::sgFault, this, &DisplayMeasurePreCalBrightnessModel::onFault);
    init();
}

DisplayMeasurePreCalBrightnessModel::~DisplayMeasurePreCalBrightnessModel()
{
    // If the page is destroyed mid-loop, the driver signals are cut and the measuring phase is
    // closed, so no reading reaches a dead object.
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    if (driver)
        driver->endMeasurementPhase();
}

void DisplayMeasurePreCalBrightnessModel::init()
{
    // Rebuilding from scratch keeps repeated calls from stacking patches; with no brightness
    // helper both lists stay empty and startMeasure does nothing.
    whitePatches.clear();
    primaryPatches.clear();
    if (!brightness)
        return;
    whitePatches.append(brightness->getWhitePatch());
    primaryPatches.append(brightness->getPrimaryPatches());
}

void DisplayMeasurePreCalBrightnessModel::setSleeper(const Sleeper &newSleeper)
{
    // An empty function falls back to the system sleep, so measure never calls an empty
    // std::function, which would throw std::bad_function_call.
    sleeper = newSleeper ? newSleeper : Sleeper(&Utilities::XSysSleep);
}

MeasurementDevice DisplayMeasurePreCalBrightnessModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

int DisplayMeasurePreCalBrightnessModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

MonitorType DisplayMeasurePreCalBrightnessModel::getMonitorType() const
{
    return branchData.monitorType;
}

bool DisplayMeasurePreCalBrightnessModel::shouldShowPage(PageAction)
{
    return MeasuringPageSupport::preCalPagesApply(branchData, settings);
}

void DisplayMeasurePreCalBrightnessModel::registerListeners()
{
    if (!connections.isEmpty())
        return;
    // The signals exist only on the concrete BroltDriver; any other driver leaves connections
    // empty, which onPageShown and startMeasure read as no measuring.
    auto source = dynamic_cast<BroltDriver *>(driver);
    if (!source)
        return;
    connections.append(connect(source, &BroltDriver::sgDeviceState, this,
        &DisplayMeasurePreCalBrightnessModel::onDeviceState));
    connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
        &DisplayMeasurePreCalBrightnessModel::onMeasurementRecieved));
}

void DisplayMeasurePreCalBrightnessModel::unregisterListeners()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DisplayMeasurePreCalBrightnessModel::onPageShown()
{
    onPageShown(PageActionNext);
}

void DisplayMeasurePreCalBrightnessModel::onPageShown(PageAction)
{
    registerListeners();
    if (driver)
        driver->beginMeasurementPhase();
    // Runs the instrument check now rather than waiting for a device-state signal; a failed check
    // drops the listeners.
    onDeviceState();
    // A failed check has already left the page; nothing more is to be measured on it.
    if (connections.isEmpty())
        return;
    whiteIndex = 0;
    primaryIndex = 0;
    stopRequested = false;
    pendingAction = NO_ACTION;
    measuringPrimaries = true;
    faults->start(driver, device());
    emit sgUpdateTargetLuminance(int(branchData.targetLuminance()));
}

void DisplayMeasurePreCalBrightnessModel::onDeviceState()
{
    // While the fault watcher reports the instrument unplugged, the fault path handles it and no
    // check is made here.
    if (faults->unplugged())
        return;
    if (MeasuringPageSupport::checkEmissiveInstrument(branchData, driver))
        return;
    // An unsuitable instrument queues Back and runs the finish handler, which sees the stop
    // request and leaves the page.
    whiteIndex = 0;
    primaryIndex = 0;
    stopRequested = true;
    pendingAction = PageActionPrevious;
    onMeasurementThreadFinished();
}

void DisplayMeasurePreCalBrightnessModel::startMeasure()
{
    if (connections.isEmpty() || primaryPatches.isEmpty())
        return;
    measure(primaryPatches.at(primaryIndex));
}

void DisplayMeasurePreCalBrightnessModel::measure(const PatchInfo &patch)
{
    // The colour goes out first and the thread then blocks, so the screen has settled before the
    // reading starts; if the device is not ready, the colour shows but no reading is asked for and
    // the loop stalls here.
    emit sgDisplayColor(patch.color);
    sleeper(PATCH_WAIT_MS);
    if (branchData.deviceReady && driver)
        driver->startMeasurement(device());
}

void DisplayMeasurePreCalBrightnessModel::stopMeasurePatches(bool goOn)
{
    // Only flags the stop; the reading already in flight is still awaited, and its arrival runs
    // finishAfterStop.
    stopRequested = true;
    pendingAction = goOn ? PageActionNext : PageActionPrevious;
}

void DisplayMeasurePreCalBrightnessModel::onMeasurementRecieved(
    QList<PatchMeasurementData> patchMeasurements, MeasurementDevice)
{
    PatchMeasurementData reading;
    // A set that yields no single reading is dropped, and no next patch is measured from here.
    if (!MeasuringPageSupport::singleReading(
            patchMeasurements, branchData, colorTransform, reading))
        return;
    if (measuringPrimaries) {
        primaryPatches[primaryIndex].setMeasuredColor(reading);
        onMeasurementPrimariesThreadFinished();
    } else {
        whitePatches[whiteIndex].setMeasuredColor(reading);
        onMeasurementThreadFinished();
    }
    // Logged after the next step has run, so by then the next patch has been shown and waited on,
    // or the page has already completed.
    logMeasuredPatch(reading);
}

void DisplayMeasurePreCalBrightnessModel::onMeasurementPrimariesThreadFinished()
{
    if (stopRequested || !branchData.deviceReady) {
        finishAfterStop();
        return;
    }
    // With three primaries, the readings at primaryIndex 0 and 1 step on, and the one at 2
    // switches to white.
    if (primaryIndex >= primaryPatches.size() - 1) {
        measuringPrimaries = false;
        measure(whitePatches.at(whiteIndex));
        return;
    }
    ++primaryIndex;
    measure(primaryPatches.at(primaryIndex));
}

void DisplayMeasurePreCalBrightnessModel::onMeasurementThreadFinished()
{
    if (stopRequested || !branchData.deviceReady) {
        finishAfterStop();
        return;
    }
    // With one white patch, whiteIndex 0 always meets size - 1 = 0, so every white reading resets
    // the indices, enables Next and recomputes the indicator before white is measured again.
    if (whiteIndex >= whitePatches.size() - 1) {
        whiteIndex = 0;
        primaryIndex = 0;
        stopRequested = false;
        pendingAction = NO_ACTION;
        emit sgEnableNextButton(true);
        calculateIndicator();
    } else {
        ++whiteIndex;
    }
    measure(whitePatches.at(whiteIndex));
}

void DisplayMeasurePreCalBrightnessModel::finishAfterStop()
{
    qDebug() << "Thread is done is before Cancel....";
    faults->stop();
    unregisterListeners();
    if (driver)
        driver->endMeasurementPhase();
    // The action is cleared before navigating, so a re-entrant call finds nothing pending; with
    // NO_ACTION, as when the device went not-ready, the loop simply stops and the page stays.
    const int action = pendingAction;
    pendingAction = NO_ACTION;
    if (action == PageActionPrevious)
        onPreviousPageClicked();
    else if (action == PageActionNext)
        onNextPageClicked();
}

void DisplayMeasurePreCalBrightnessModel::endLoop()
{
    faults->stop();
    unregisterListeners();
    if (driver)
        driver->endMeasurementPhase();
    stopRequested = false;
    pendingAction = NO_ACTION;
}

void DisplayMeasurePreCalBrightnessModel::onFault(int fault)
{
    endLoop();
    // The page is hidden before the fault text goes out, then the wizard goes back.
    emit sgHidePage();
    emit sgFaultMessage(MeasuringPageFaults::message(
        MeasuringPageFaults::Fault(fault), tr("the brightness measurement")));
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasurePreCalBrightnessModel::cancelMeasure()
{
    if (driver)
        driver->abandonMeasurement(device());
    endLoop();
    onPreviousPageClicked();
}

void DisplayMeasurePreCalBrightnessModel::calculateIndicator()
{
    double indicator = 0.0;
    double luminance = 0.0;
    if (!brightness
        || !brightness->calculateIndicator(
            indicator, luminance, whitePatches.first(), primaryPatches))
        return;
    // A NaN luminance is shown and stored as 0, since converting NaN to int is undefined.
    if (std::isnan(luminance))
        luminance = 0.0;
    emit sgUpdateCurrentLuminance(int(luminance));
    emit sgUpdateBrightnessIndicator(indicator);
    branchData.measuredLuminance = luminance;
}

void DisplayMeasurePreCalBrightnessModel::logMeasuredPatch(const PatchMeasurementData &reading)
{
    if (!measurementLogger)
        return;
    QString text;
    for (double value : reading.spectral)
        text += QStringLiteral("%0\t").arg(value, 0, 'g', -1);
    text += QStringLiteral("\n");
    text += QStringLiteral("%0\t%1\t%2\n")
                .arg(reading.xyz[0], 0, 'g', -1)
                .arg(reading.xyz[1], 0, 'g', -1)
                .arg(reading.xyz[2], 0, 'g', -1);
    measurementLogger->write(text);
}

void DisplayMeasurePreCalBrightnessModel::onPreviousPageClicked()
{
    emit sgHidePage();
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasurePreCalBrightnessModel::onNextPageClicked()
{
    emit sgHidePage();
    emit sgPageCompleted(PageActionNext);
}
