/*
 * Runs a measurement series: measurePatches copies the patches, connects to the driver's reading
 * and error signals, announces the current patch's colour, sleeps for the settle time and asks the
 * driver for a reading. Each reading arrives in onMeasurementRecieved, is logged and converted,
 * and is stored in its patch; measurementFinished then either moves on to the next patch or ends
 * the series with a success or error signal. Single mode takes one reading without announcing a
 * colour. Aero can be turned off for the run and is turned back on by stop, abandon, a single
 * reading, or the round count on success.
 */
#include "PatchesMeasurementModel.h"

#include "DisplayBranchData.h"

#include <BroltDriver.h>
#include <BroltSettings.h>
#include <IColorTransform.h>
#include <IMeasurementLogger.h>
#include <IUtilities.h>
#include <Utilities.h>

PatchesMeasurementModel::PatchesMeasurementModel(DisplayBranchData &branchData,
    IBroltDriver *driver, IColorTransform *colorTransform, IMeasurementLogger *measurementLogger,
    IUtilities *utilities, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , colorTransform(colorTransform)
    , measurementLogger(measurementLogger)
    , utilities(utilities)
    , sleeper(&Utilities::XSysSleep)
{
    PatchInfo::registerMetaType();
}

PatchesMeasurementModel::~PatchesMeasurementModel()
{
    unregisterPageShownListeners();
}

void PatchesMeasurementModel::setSleeper(const Sleeper &newSleeper)
{
    // Calling an empty std::function throws std::bad_function_call, so an empty sleeper falls back
    // to the default sleep.
    sleeper = newSleeper ? newSleeper : Sleeper(&Utilities::XSysSleep);
}

MeasurementDevice PatchesMeasurementModel::measurementDevice() const
{
    // Starting and abandoning a reading both use this, so both go to the same instrument.
    return branchData.supportedDevice >= 0 ? MeasurementDevice(branchData.supportedDevice)
                                           : DeviceKeloD3;
}

void PatchesMeasurementModel::registerListeners()
{
    // One connection of each, however often a series is started.
    unregisterPageShownListeners();
    // Only a BroltDriver's signals are connected; with any other driver, or none, no reading ever
    // arrives and the series does not advance.
    auto source = dynamic_cast<BroltDriver *>(driver);
    if (!source)
        return;
    connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
        &PatchesMeasurementModel::onMeasurementRecieved));
    connections.append(connect(source, &BroltDriver::sgMeasurementError, this,
        &PatchesMeasurementModel::sgMeasurementError));
}

void PatchesMeasurementModel::unregisterPageShownListeners()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void PatchesMeasurementModel::reset()
{
    currentIndex = 0;
    stopRequested = false;
    singleMode = false;
}

bool PatchesMeasurementModel::measurePatches(QList<PatchInfo> newPatches, bool suspendAero)
{
    // An empty list starts nothing and connects nothing.
    if (newPatches.isEmpty())
        return false;
    registerListeners();
    reset();
    patches.clear();
    singleMode = false;
    // Cleared here rather than in reset; measureNextPatch shows the colour only while this is
    // zero, so a new series always starts by announcing its first colour.
    readingsForCurrent = 0;
    for (const PatchInfo &patch : qAsConst(newPatches))
        patches.append(patch);
    aeroSuspended = suspendAero;
    if (aeroSuspended)
        enableAeroEffect(false);
    // Number of successful series that keep Aero off: with 1, the first success keeps it off and
    // the second turns it back on; a projector keeps it off through two and turns it back on at
    // the third.
    aeroRoundLimit = branchData.monitorType == PROJECTOR ? 2 : 1;
    // Read once per series; a single reading reuses it, or the default of 300 ms before any series
    // has run.
    settleTimeMs = BroltSettings::getInstance()->getSettleTime();
    measureNextPatch(true);
    return true;
}

void PatchesMeasurementModel::measureSinglePatchDoNotUpdateDisplay(bool suspendAero)
{
    registerListeners();
    reset();
    aeroSuspended = suspendAero;
    if (aeroSuspended)
        enableAeroEffect(false);
    singleMode = true;
    // No colour is announced, so the reading is of whatever the screen shows after the settle
    // time.
    sleeper(settleTimeMs);
    requestReading();
}

void PatchesMeasurementModel::stopMeasurePatches()
{
    // Takes effect only when the next reading comes in and reaches measurementFinished.
    stopRequested = true;
}

void PatchesMeasurementModel::abandonMeasurePatches()
{
    // Disconnected first, so that a reading already on its way is not stored after the series is
    // dropped.
    unregisterPageShownListeners();
    if (driver)
        driver->abandonMeasurement(measurementDevice());
    reset();
    if (aeroSuspended)
        enableAeroEffect(true);
}

void PatchesMeasurementModel::measureNextPatch(bool showColor)
{
    if (showColor && readingsForCurrent == 0) {
        // The page paints the colour before this emission returns; the settle time counts
        // from the paint.
        emit sgDisplayColor(patches.at(currentIndex).color);
        sleeper(settleTimeMs);
    }
    requestReading();
}

void PatchesMeasurementModel::requestReading()
{
    // Without a ready instrument the series waits; the page's device handling ends it.
    if (branchData.deviceReady && driver)
        driver->startMeasurement(measurementDevice());
}

void PatchesMeasurementModel::onMeasurementRecieved(
    QList<PatchMeasurementData> patchMeasurements, MeasurementDevice)
{
    // Each request asks for one reading; a list of any other size is dropped and no further
    // reading is requested.
    if (patchMeasurements.size() != 1)
        return;
    PatchMeasurementData reading = patchMeasurements.first();
    if (reading.isSpectralDataAvailable()) {
        if (measurementLogger) {
            for (double value : qAsConst(reading.spectral))
                measurementLogger->writeWithNoLineEnding(
                    QString::number(value, 'g', 4) + QStringLiteral("   "));
        }
        if (colorTransform) {
            const WhitePoint whitePoint = branchData.whitePoint();
            colorTransform->convertSpectral2XYZ_DravoCore_Emissive(reading, whitePoint);
            colorTransform->convertSpectral2Lab_DravoCore_Emissive(reading, whitePoint);
        }
        if (reading.lab[0] == -1.0 && measurementLogger)
            measurementLogger->writeWithNoLineEnding(QStringLiteral("-1 lab detected.\n"));
    }
    // Counted before storing, because measurementFinished compares this count with
    // NUM_MEASURMENTS_PER_COLOR.
    ++readingsForCurrent;
    storePatch(reading);
}

void PatchesMeasurementModel::storePatch(const PatchMeasurementData &reading)
{
    if (!singleMode) {
        if (currentIndex < 0 || currentIndex >= patches.size())
            return;
        patches[currentIndex].setMeasuredColor(reading);
        measurementFinished();
        return;
    }
    singleResult = reading;
    unregisterPageShownListeners();
    if (aeroSuspended)
        enableAeroEffect(true);
    emit sgSingleMeasurementsSuccessful(singleResult);
}

void PatchesMeasurementModel::measurementFinished()
{
    if (stopRequested) {
        unregisterPageShownListeners();
        reset();
        if (aeroSuspended)
            enableAeroEffect(true);
        emit sgMeasurementError();
        return;
    }
    // The last patch ends the series after its reading: a list of three patches ends after the
    // reading at index 2.
    if (currentIndex >= patches.size() - 1) {
        unregisterPageShownListeners();
        cleanAndEmitSuccesMeasurements();
        return;
    }
    // With one reading per colour each reading moves on; with more, the same patch is read again
    // without repainting, since readingsForCurrent is then non-zero.
    if (readingsForCurrent == NUM_MEASURMENTS_PER_COLOR) {
        ++currentIndex;
        readingsForCurrent = 0;
    }
    measureNextPatch(true);
}

void PatchesMeasurementModel::cleanAndEmitSuccesMeasurements()
{
    if (aeroRoundCount < aeroRoundLimit) {
        ++aeroRoundCount;
    } else {
        if (aeroSuspended)
            enableAeroEffect(true);
        aeroRoundCount = 0;
    }
    emit sgMeasurementsSuccessful(patches);
}

void PatchesMeasurementModel::enableAeroEffect(bool enable)
{
    if (!utilities)
        return;
    if (!enable) {
        // Only the first suspension in a round sequence records the state; later ones would find
        // Aero already off and would lose the original setting.
        if (aeroRoundCount == 0)
            aeroWasOn = utilities->isAeroEnable();
        if (utilities->isAeroEnable())
            utilities->enableAero(false);
    } else if (aeroWasOn && !utilities->isAeroEnable()) {
        utilities->enableAero(true);
    }
}
