/*
 * Takes one reading of full white on the measured monitor and stores it as the run's native
 * luminance and white targets. onPageShown registers the driver listeners, begins the measuring
 * phase and checks the instrument. startMeasure then shows white and starts a single-shot timer
 * whose timeout asks the driver to measure, and the answer arrives in onMeasurementRecieved. Every
 * exit (reading stored, failed reading, fault, closed window, failed instrument check) runs
 * unregisterPageShownListeners before the page completes forward or back. A non-empty connections
 * list is what marks the page as active.
 */
#include "DisplayMeasureWhiteModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"

#include <BroltDriver.h>
#include <IColorTransform.h>
#include <MonitorInfo.h>

#include <QTimer>

DisplayMeasureWhiteModel::DisplayMeasureWhiteModel(DisplayBranchData &branchData,
    IBroltDriver *driver, IColorTransform *colorTransform, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , colorTransform(colorTransform)
    , whiteColor(255, 255, 255, 255)
    , measureTimer(new QTimer(this))
    , faults(new MeasuringPageFaults(this))
{
    // Every fault the watcher reports, including the window being closed, is handled in onFault.
    connect(faults, &MeasuringPageFaults::sgFault, this, &DisplayMeasureWhiteModel::onFault);
    // One timeout per startMeasure, so exactly one measurement request is made per start.
    measureTimer->setSingleShot(true);
    // The settle time between showing white and reading it; 1000 ms unless setPatchWaitInterval
    // changes it.
    measureTimer->setInterval(PATCH_WAIT_MS);
    connect(measureTimer, &QTimer::timeout, this, &DisplayMeasureWhiteModel::onMeasure);
}

DisplayMeasureWhiteModel::~DisplayMeasureWhiteModel()
{
    // Driver signals are cut first so none reaches an object being destroyed.
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    if (driver)
        driver->endMeasurementPhase();
}

void DisplayMeasureWhiteModel::setPatchWaitInterval(int milliseconds)
{
    measureTimer->setInterval(milliseconds);
}

MeasurementDevice DisplayMeasureWhiteModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

int DisplayMeasureWhiteModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

bool DisplayMeasureWhiteModel::isDDCEnabled() const
{
    // Null entries are skipped; with no entry for the branch's monitor the result is false and the
    // page is skipped.
    for (const MonitorInfo *monitor : branchData.monitorsInfo) {
        if (monitor && monitor->monitorIndex == branchData.monitorIndex())
            return monitor->isEnableTavrel;
    }
    return false;
}

bool DisplayMeasureWhiteModel::shouldShowPage(PageAction pageAction)
{
    // Shown only when moving forward on a non-projector whose monitor entry has the flag set, and
    // when luminance or white point is native. Example: native luminance with a fixed white point,
    // going Next, is shown; the same going Back is skipped.
    return branchData.monitorType != PROJECTOR
        && (branchData.isNativeLuminance() || branchData.whitePoint() == WhitePointNative)
        && pageAction == PageActionNext && isDDCEnabled();
}

void DisplayMeasureWhiteModel::registerListeners()
{
    // Registering twice would connect each signal twice and begin the measuring phase twice.
    if (!connections.isEmpty())
        return;
    // Signals are wired only for a BroltDriver; otherwise connections stays empty, so startMeasure
    // and onMeasure treat the page as inactive.
    if (auto source = dynamic_cast<BroltDriver *>(driver)) {
        connections.append(connect(
            source, &BroltDriver::sgDeviceState, this, &DisplayMeasureWhiteModel::onDeviceState));
        connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
            &DisplayMeasureWhiteModel::onMeasurementRecieved));
    }
    if (driver)
        driver->beginMeasurementPhase();
}

void DisplayMeasureWhiteModel::unregisterPageShownListeners()
{
    // Stopped before the early return, so the timer and fault watch stop even when no listeners
    // were registered.
    measureTimer->stop();
    faults->stop();
    // The list is cleared below, so endMeasurementPhase runs once for each registration.
    if (connections.isEmpty())
        return;
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    if (driver)
        driver->endMeasurementPhase();
}

void DisplayMeasureWhiteModel::onPageShown(PageAction)
{
    registerListeners();
    // Checks the instrument at once instead of waiting for the next state signal.
    onDeviceState();
}

void DisplayMeasureWhiteModel::startMeasure()
{
    // The page was left by its own instrument check.
    if (connections.isEmpty())
        return;
    // Fault watching starts before white is shown, so a fault during the settle time is caught.
    faults->start(driver, device());
    emit sgDisplayColor(whiteColor);
    measureTimer->start();
}

void DisplayMeasureWhiteModel::onMeasure()
{
    // A timeout after the page was left finds connections empty and measures nothing; if the
    // device is not ready, no request is made and the page waits.
    if (branchData.deviceReady && driver && !connections.isEmpty())
        driver->startMeasurement(device());
}

void DisplayMeasureWhiteModel::onDeviceState()
{
    // An unplugged instrument is left to the fault watch instead of sending the page back from
    // here.
    if (faults->unplugged())
        return;
    if (MeasuringPageSupport::checkEmissiveInstrument(branchData, driver))
        return;
    // The instrument check failed: listeners come off and the page goes back.
    unregisterPageShownListeners();
    onPreviousPageClicked();
}

void DisplayMeasureWhiteModel::onMeasurementRecieved(
    QList<PatchMeasurementData> patchMeasurements, MeasurementDevice)
{
    // Any set other than one patch is ignored and the page keeps waiting.
    if (patchMeasurements.size() != 1)
        return;
    PatchMeasurementData reading = patchMeasurements.first();
    if (reading.isSpectralDataAvailable() && colorTransform)
        colorTransform->convertSpectral2XYZ_DravoCore_Emissive(reading, branchData.whitePoint());
    if (reading.isXYZDataAvailable()) {
        // Y becomes the target luminance; for a reading with xyz of 170, 180.5, 190, the target is
        // 180.5.
        if (branchData.isNativeLuminance())
            branchData.setTargetLuminance(reading.xyz[1]);
        // Yxy is derived here only for a native white point, so otherwise the white is stored only
        // if the instrument supplied Yxy itself.
        if (branchData.whitePoint() == WhitePointNative && colorTransform)
            colorTransform->convertXYZ2Yxy_DravoCore_Emissive(reading);
    }
    if (reading.isYxyValueAvailable()) {
        PatchMeasurementData white;
        // Starts from the stored white so that its other fields are kept while the Y, x and y
        // values are overwritten.
        branchData.whitePointValue(white);
        for (int i = 0; i < 3; ++i)
            white.yxy[i] = reading.yxy[i];
        // The XYZ follows from the new chromaticity, not from an earlier white.
        for (double &value : white.xyz)
            value = -1.0;
        branchData.setWhitePointValue(white);
    }
    // Listeners come off before leaving, so a late driver signal cannot re-enter the page.
    unregisterPageShownListeners();
    onNextPageClicked();
}

void DisplayMeasureWhiteModel::onMeasurementError(int)
{
    // Without a reading there are no native targets to adjust the monitor towards.
    unregisterPageShownListeners();
    emit sgMeasurementFailed();
    onPreviousPageClicked();
}

void DisplayMeasureWhiteModel::onFault(int fault)
{
    // A failed reading takes the error path, which lets the view show its own message.
    if (fault == MeasuringPageFaults::FaultReadingFailed) {
        onMeasurementError(0);
        return;
    }
    if (fault == MeasuringPageFaults::FaultWindowClosed) {
        // Left at once: the reading on its way is not waited for.
        if (driver)
            driver->abandonMeasurement(device());
        unregisterPageShownListeners();
        onPreviousPageClicked();
        return;
    }
    // Other faults hide the page first, then send the message, so the user reads it with the page
    // down.
    unregisterPageShownListeners();
    emit sgHidePage();
    emit sgFaultMessage(MeasuringPageFaults::message(
        MeasuringPageFaults::Fault(fault), tr("the white measurement")));
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasureWhiteModel::cancelMeasure()
{
    // Routed through the fault watch, so a closed window is handled in onFault like every other
    // fault.
    faults->report(MeasuringPageFaults::FaultWindowClosed);
}

void DisplayMeasureWhiteModel::onNextPageClicked()
{
    // The page is hidden before completion is reported.
    emit sgHidePage();
    emit sgPageCompleted(PageActionNext);
}

void DisplayMeasureWhiteModel::onPreviousPageClicked()
{
    emit sgHidePage();
    emit sgPageCompleted(PageActionPrevious);
}
