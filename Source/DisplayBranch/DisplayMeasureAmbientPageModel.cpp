/*
 * Keeps one ambient-light reading, in lux, for the display branch and turns it into the target
 * luminance, or only reports it when luminance is set by hand. When the page is shown, it connects
 * to application focus changes and to the driver's device-state and measurement signals, and it
 * begins the driver's ambient phase. Leaving the page or destroying the model undoes both steps.
 * Each device-state change, focus return, reading or fault goes through onDeviceState or
 * updateTargetLuminance, which send one of the view's state signals. The measuring flag and the
 * branch data's ambientMeasured/ambientLux are the state these paths share.
 */
#include "DisplayMeasureAmbientPageModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"

#include <BroltDriver.h>
#include <IDeviceDialModel.h>
#include <IMeasurementLogger.h>

#include <QApplication>
#include <QWidget>

DisplayMeasureAmbientPageModel::DisplayMeasureAmbientPageModel(DisplayBranchData &branchData,
    IBroltDriver &driver, IBroltSettings *settings, IDeviceDialModel &dialModel,
    IMeasurementLogger *measurementLogger, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , settings(settings)
    , dialModel(dialModel)
    , measurementLogger(measurementLogger)
    , faults(new MeasuringPageFaults(this))
{
    // Faults is parented to this model, so it is deleted with it; every fault it raises during a
    // reading arrives at onFault.
    connect(faults, &MeasuringPageFaults::sgFault, this, &DisplayMeasureAmbientPageModel::onFault);
}

// The connections are dropped before the ambient phase ends, so no driver signal can reach this
// model while it is being destroyed.
DisplayMeasureAmbientPageModel::~DisplayMeasureAmbientPageModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    driver.endAmbientPhase();
}

MeasurementDevice DisplayMeasureAmbientPageModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

// The page is skipped when the display is already matched, and for LCD_MARSK, LAPTOP_MARSK and
// PROJECTOR monitors. It is always shown when the run is not advanced, the luminance is not
// manual, or print simulation is on. In the remaining case (advanced, manual luminance, no print
// simulation), it is shown only when flare correction is on.
bool DisplayMeasureAmbientPageModel::shouldShowPage(PageAction)
{
    if (branchData.displayMatched)
        return false;
    const MonitorType type = branchData.monitorType;
    if (type == LCD_MARSK || type == LAPTOP_MARSK || type == PROJECTOR)
        return false;
    if (!branchData.advancedCalibration() || !branchData.manualLuminance()
        || branchData.printSimulation())
        return true;
    return branchData.doFlareCorrection();
}

void DisplayMeasureAmbientPageModel::registerPageShownListeners()
{
    // A non-empty list means the page is already registered, so showing it again adds no second
    // set of connections and begins no second ambient phase.
    if (!connections.isEmpty())
        return;
    if (qApp)
        connections.append(connect(qApp, &QApplication::focusChanged, this,
            &DisplayMeasureAmbientPageModel::onFocusChanged));
    // Device-state and reading signals are connected only when the driver is the concrete
    // BroltDriver. With any other driver, only focus changes and onMeasureClicked drive the page.
    if (auto source = dynamic_cast<BroltDriver *>(&driver)) {
        connections.append(connect(source, &BroltDriver::sgDeviceState, this,
            &DisplayMeasureAmbientPageModel::onDeviceState));
        connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
            &DisplayMeasureAmbientPageModel::onColumnMeasurementComplete));
    }
    driver.beginAmbientPhase();
}

void DisplayMeasureAmbientPageModel::unregisterPageShownListeners()
{
    faults->stop();
    driver.endAmbientPhase();
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

// The flag is cleared first, so a reading left over from an earlier visit cannot make
// onDeviceState report measuring. A result already measured is shown again on return.
void DisplayMeasureAmbientPageModel::onPageShown(PageAction)
{
    measuring = false;
    registerPageShownListeners();
    onDeviceState();
    emit sgManualLuminance(branchData.manualLuminance());
    if (branchData.ambientMeasured)
        updateTargetLuminance(branchData.ambientLux);
}

void DisplayMeasureAmbientPageModel::onPreviousPageClicked()
{
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasureAmbientPageModel::onNextPageClicked()
{
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionNext);
}

// sgMeasuring goes out first, so the view turns off Measure before the driver is asked. The fault
// watch is stopped and restarted so that it covers only this reading.
void DisplayMeasureAmbientPageModel::onMeasureClicked()
{
    emit sgMeasuring();
    measuring = true;
    faults->stop();
    faults->start(&driver, device());
    driver.startMeasurement(device());
}

void DisplayMeasureAmbientPageModel::onColumnMeasurementComplete(
    QList<PatchMeasurementData> measurements, MeasurementDevice)
{
    measuring = false;
    faults->stop();
    // An empty list changes only the flags; the view keeps whatever it showed last.
    if (measurements.isEmpty())
        return;
    // Only the first reading counts. Its lux value is stored before the target is worked out, so a
    // later visit can show it again.
    const PatchMeasurementData &reading = measurements.first();
    if (!reading.isLuxValueAvailable()) {
        // Nothing was learnt: back to what the instrument allows now, Measure included.
        onDeviceState();
        return;
    }
    branchData.ambientMeasured = true;
    branchData.ambientLux = reading.lux;
    updateTargetLuminance(reading.lux);
}

void DisplayMeasureAmbientPageModel::onMeasurementError(int)
{
    measuring = false;
    emit sgNotConnected();
}

// An unplugged instrument goes through onMeasurementError and shows only the not-connected state.
// Any other fault first restores the device state, then sends the fault text, which replaces the
// label text that onDeviceState set.
void DisplayMeasureAmbientPageModel::onFault(int fault)
{
    measuring = false;
    if (fault == MeasuringPageFaults::FaultUnplugged) {
        onMeasurementError(0);
        return;
    }
    // Back to what the instrument allows now, Measure included, and why nothing was learnt.
    onDeviceState();
    emit sgMeasurementFault(MeasuringPageFaults::message(
        MeasuringPageFaults::Fault(fault), tr("the ambient light measurement")));
}

// Rereads the device state when a widget gains focus and no widget had it before.
void DisplayMeasureAmbientPageModel::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!old && now)
        onDeviceState();
}

void DisplayMeasureAmbientPageModel::onDeviceState()
{
    // While faults holds the unplugged state, the view keeps the not-connected display that
    // onFault produced.
    if (faults->unplugged())
        return;
    const MeasurementDevice md = device();
    // A calibration status of 0 is handled the same as a missing instrument.
    if (!driver.isDeviceConnected(md) || driver.getCalibrationStatus(md) == 0) {
        measuring = false;
        driver.endWrongPosition();
        emit sgNotConnected();
        return;
    }
    if (driver.isDeviceInAmbientMode(md)) {
        driver.endWrongPosition();
        if (measuring)
            emit sgMeasuring();
        else if (branchData.ambientMeasured)
            updateTargetLuminance(branchData.ambientLux);
        else
            emit sgReady();
        return;
    }
    // Off ambient mode, a reading in progress counts as ended. A reading already taken stays shown
    // with Next available: the result text is sent first, and sgAmbientMeasuredDiffuserWrong then
    // keeps that label text but turns off Measure.
    measuring = false;
    if (branchData.ambientMeasured) {
        driver.endWrongPosition();
        updateTargetLuminance(branchData.ambientLux);
        emit sgAmbientMeasuredDiffuserWrong();
        return;
    }
    driver.beginWrongPosition();
    emit sgDiffuserWrong();
}

void DisplayMeasureAmbientPageModel::updateTargetLuminance(double lux)
{
    // In manual mode the target is left untouched and only the lux value is shown, through the
    // one-argument sgAmbientLevel.
    if (branchData.manualLuminance()) {
        if (!measuring)
            emit sgAmbientLevel(lux);
        logMeasurement(branchData.ambientLux);
        return;
    }
    const MeasurementDevice md = device();
    double target = 0.0;
    // For example, 500 lux on DeviceBrolt gives 0.16*500+25 = 105. Devices 1 to 4 at 2000 lux give
    // 0.13*2000+40 = 300. Any other device scales lux by 0.75 first.
    if (md == DeviceBrolt)
        target = 0.16 * lux + 25.0;
    else if (md >= 1 && md <= 4)
        target = 0.13 * lux + 40.0;
    else
        target = (0.75 * lux) * 0.13 + 40.0;
    branchData.setTargetLuminance(target);
    // The value is read back so the range check uses what the branch data keeps.
    target = branchData.targetLuminance();
    bool low = false;
    bool high = false;
    // The target is clamped to [80, 300]. For example, 200 lux on DeviceBrolt gives 57, so 80 is
    // stored and sgAmbientLevelLow is sent in place of the level.
    if (target < MIN_TARGET_LUMINANCE) {
        branchData.setTargetLuminance(MIN_TARGET_LUMINANCE);
        low = true;
    } else if (target > MAX_TARGET_LUMINANCE) {
        branchData.setTargetLuminance(MAX_TARGET_LUMINANCE);
        high = true;
    }
    // During a reading no result is sent, so the view keeps its measuring state; the log is still
    // written.
    if (!measuring) {
        if (low)
            emit sgAmbientLevelLow(lux);
        else if (high)
            emit sgAmbientLevelHigh(lux);
        else
            emit sgAmbientLevel(lux, branchData.targetLuminance());
    }
    logMeasurement(branchData.ambientLux);
}

void DisplayMeasureAmbientPageModel::logMeasurement(double lux)
{
    // Without a logger nothing is written. Otherwise, one block holds the target luminance now
    // stored and the lux value.
    if (!measurementLogger)
        return;
    measurementLogger->write(QStringLiteral("Monitor Ambient Measurement \n")
        + QStringLiteral("------------------------------------------ \n")
        + QStringLiteral("Ambient Level: %0\n").arg(branchData.targetLuminance())
        + QStringLiteral("Lux Value: %0\n").arg(lux));
}
