/*
 * Runs the projector aiming pass and reports its outcome through signals. The view calls
 * onPageShown, which connects once to the driver's device state and the measurer's signals, checks
 * the instrument and clears the pass. It then calls startChartMeasurement, which arms the fault
 * watch and measures one white patch. A bright enough white becomes the reference, and the pass
 * takes one single reading for each of High, Right, Low and Left in turn; after Left,
 * findProjectorPosition picks the band that differs most from white. Faults, measurement errors
 * and a failed instrument check all end the pass with sgMeasurementsDone(false).
 */
#include "DisplayProjectorAngleFinderPageModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "PatchesMeasurementModel.h"

#include <BroltDriver.h>
#include <IBroltSettings.h>
#include <IColorTransform.h>
#include <IMeasurementLogger.h>
#include <IUtilities.h>
#include <ModelConfiguration.h>

#include <QDebug>

namespace {
// The reference white when the preset has none: D65 with Y 100.
const double DEFAULT_WHITE[3] = {95.0467, 100.0, 108.8969};
} // namespace

DisplayProjectorAngleFinderPageModel::DisplayProjectorAngleFinderPageModel(
    DisplayBranchData &branchData, IBroltDriver *driver, IBroltSettings *settings,
    IColorTransform *colorTransform, IMeasurementLogger *measurementLogger,
    IProfileTargetGeneration *targetGeneration, IUtilities *utilities,
    ModelConfiguration *configuration, IPatchesMeasurementModel *patchesModel, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , settings(settings)
    , colorTransform(colorTransform)
    , measurementLogger(measurementLogger)
    , targetGeneration(targetGeneration)
    , utilities(utilities)
    , configuration(configuration)
    , patchesModel(patchesModel)
    , faults(new MeasuringPageFaults(this))
{
    // This connection is kept outside connections, so leaving the page does not cut it;
    // unregisterPageShownListeners stops the watch instead.
    connect(faults, &MeasuringPageFaults::sgFault, this,
        &DisplayProjectorAngleFinderPageModel::onFault);
    qRegisterMetaType<DisplayProjectorAngleFinderPageModel::Position>();
    PatchInfo::registerMetaType();
    resetPass();
}

DisplayProjectorAngleFinderPageModel::~DisplayProjectorAngleFinderPageModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
}

MeasurementDevice DisplayProjectorAngleFinderPageModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

int DisplayProjectorAngleFinderPageModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

// The page is hidden when the setting to ignore a missing instrument is on, and when the wizard
// moves back, so Back skips over it; otherwise it is shown only for a projector.
bool DisplayProjectorAngleFinderPageModel::shouldShowPage(PageAction pageAction)
{
    if ((settings && settings->isNoDeviceIgnored()) || pageAction == PageActionPrevious)
        return false;
    return branchData.monitorType == PROJECTOR;
}

void DisplayProjectorAngleFinderPageModel::registerListeners()
{
    // A non-empty list means the listeners from an earlier show are still in place; connecting
    // again would deliver each signal twice.
    if (!connections.isEmpty())
        return;
    // Only the concrete driver and measurer types are connected. With other implementations the
    // list may stay empty, and startChartMeasurement then does nothing.
    if (auto source = dynamic_cast<BroltDriver *>(driver))
        connections.append(connect(source, &BroltDriver::sgDeviceState, this,
            &DisplayProjectorAngleFinderPageModel::onDeviceState));
    auto measurer = dynamic_cast<PatchesMeasurementModel *>(patchesModel);
    if (!measurer)
        return;
    using Model = DisplayProjectorAngleFinderPageModel;
    connections.append(
        connect(measurer, &PatchesMeasurementModel::sgDisplayColor, this, &Model::onDisplayColor));
    connections.append(connect(
        measurer, &PatchesMeasurementModel::sgMeasurementError, this, &Model::onMeasurementError));
    connections.append(connect(measurer, &PatchesMeasurementModel::sgMeasurementsSuccessful, this,
        &Model::onMeasurementsSuccessful));
    connections.append(connect(measurer, &PatchesMeasurementModel::sgSingleMeasurementsSuccessful,
        this, &Model::onSingleMeasurement));
}

void DisplayProjectorAngleFinderPageModel::unregisterPageShownListeners()
{
    // The watch is stopped first so that a late fault cannot end a pass on a page already left.
    // Clearing the list lets registerListeners connect again on the next show.
    faults->stop();
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DisplayProjectorAngleFinderPageModel::resetPass()
{
    currentPosition = Centered;
    readings.clear();
    whiteReference.reset();
    patches = {PatchInfo(QColor(255, 255, 255, 255))};
}

void DisplayProjectorAngleFinderPageModel::onPageShown(PageAction)
{
    // The order matters. onDeviceState may emit sgMeasurementsDone(false), which the view answers
    // by going back and emptying connections; the view's following startChartMeasurement then
    // returns at once.
    registerListeners();
    onDeviceState();
    resetPass();
}

void DisplayProjectorAngleFinderPageModel::onPreviousPageClicked()
{
    // A pass left half way ends now; the reading on its way is given up, not sent again.
    if (patchesModel && !connections.isEmpty())
        patchesModel->abandonMeasurePatches();
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayProjectorAngleFinderPageModel::onNextPageClicked()
{
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionNext);
}

void DisplayProjectorAngleFinderPageModel::startChartMeasurement()
{
    // The page was left by its own instrument check: nobody would hear the pass.
    if (connections.isEmpty())
        return;
    resetPass();
    faults->stop();
    // The watch is restarted rather than only started, so one left running from an earlier pass
    // begins afresh.
    faults->start(driver, device());
    if (patchesModel)
        patchesModel->measurePatches(patches, true);
}

void DisplayProjectorAngleFinderPageModel::onDisplayColor(QColor color)
{
    emit sgDisplayColor(color);
}

void DisplayProjectorAngleFinderPageModel::onMeasurementError()
{
    // The fault watch has already ended the pass and said why.
    if (faults->fault() != MeasuringPageFaults::FaultNone)
        return;
    emit sgMeasurementsDone(false);
}

int DisplayProjectorAngleFinderPageModel::fault() const
{
    return faults->fault();
}

void DisplayProjectorAngleFinderPageModel::onFault(int)
{
    // The pass ends here: a reading still on its way must not start the next band.
    if (patchesModel)
        patchesModel->stopMeasurePatches();
    // Resetting also puts currentPosition back to Centered, so readings that still arrive are
    // dropped.
    resetPass();
    emit sgMeasurementsDone(false);
}

void DisplayProjectorAngleFinderPageModel::convertToLab(PatchMeasurementData &reading)
{
    if (reading.isLabDataAvailable() || !colorTransform)
        return;
    PatchMeasurementData white;
    // The preset's white point is the Lab reference when it has XYZ; otherwise the default white
    // is used.
    if (!branchData.hasCurrentPreset() || !branchData.whitePointValue(white)
        || !white.isXYZDataAvailable()) {
        white.reset();
        for (int i = 0; i < 3; ++i)
            white.xyz[i] = DEFAULT_WHITE[i];
    }
    colorTransform->convertXYZToLab_DravoCore(reading, white);
}

void DisplayProjectorAngleFinderPageModel::onMeasurementsSuccessful(QList<PatchInfo> measured)
{
    if (measured.isEmpty())
        return;
    qDebug() << "Got white point Measurement";
    PatchMeasurementData white = measured.first().measurement;
    convertToLab(white);
    if (measurementLogger)
        measurementLogger->write(QStringLiteral("Monitor white Point values \n")
            + QStringLiteral("L : %0\t a : %1\t b : %2\n")
                  .arg(white.lab[0])
                  .arg(white.lab[1])
                  .arg(white.lab[2]));
    // The lightness floor comes from the settings, or is 60 without them. For example, L 45
    // against 60 fails: sgWhitePatchFailed is sent and currentPosition stays Centered, so no band
    // reading is taken.
    const int minimum = settings ? settings->getProjectorWhitePointLightness() : 60;
    if (white.lab[0] < minimum) {
        emit sgWhitePatchFailed();
        return;
    }
    patches = measured;
    whiteReference = white;
    currentPosition = High;
    emit sgShowNextBarState(High);
    // The view has already painted the High band on sgShowNextBarState when this first band
    // reading is requested.
    if (patchesModel)
        patchesModel->measureSinglePatchDoNotUpdateDisplay(false);
}

void DisplayProjectorAngleFinderPageModel::onSingleMeasurement(PatchMeasurementData reading)
{
    // Readings that arrive before the white is accepted, or after a reset, are dropped.
    if (currentPosition == Centered)
        return;
    qDebug() << "Got Single Measurement";
    convertToLab(reading);
    // The reading is stored under the band that was shown while it was taken, before the position
    // moves on.
    readings.insert(currentPosition, reading);
    switch (currentPosition) {
    case High:
        currentPosition = Right;
        break;
    case Right:
        currentPosition = Low;
        break;
    case Low:
        currentPosition = Left;
        break;
    default:
        currentPosition = Centered;
        break;
    }
    if (currentPosition != Centered)
        emit sgShowNextBarState(currentPosition);
    // Until the Left reading is in, the next band's reading is requested, so each reading triggers
    // the next.
    if (!readings.contains(Left)) {
        if (patchesModel)
            patchesModel->measureSinglePatchDoNotUpdateDisplay(false);
        return;
    }
    // A band returned here means the instrument aims towards it; Centered means the aim is good
    // and the page is done.
    const Position aim = findProjectorPosition();
    if (aim != Centered)
        emit sgRelocateDevice(aim);
    else
        emit sgMeasurementsDone(true);
}

DisplayProjectorAngleFinderPageModel::Position
DisplayProjectorAngleFinderPageModel::findProjectorPosition()
{
    if (!whiteReference.isXYZDataAvailable() && !whiteReference.isLabDataAvailable())
        qDebug() << "White Patch measurement needs to be taken before proceeding.";
    const int limit = settings ? settings->getProjectorAlignmentMaxDeltaE() : 3;
    double maximum = -99999.0;
    Position result = Centered;
    for (Position position : {High, Right, Low, Left}) {
        if (!readings.contains(position))
            continue;
        const PatchMeasurementData &reading = readings.value(position);
        const double deltaE = utilities ? utilities->calculateDeltaE(whiteReference, reading) : 0.0;
        if (measurementLogger)
            measurementLogger->write(QStringLiteral("Delta E values for projector \n")
                + QStringLiteral("White reference : %0\t%1\t%2\n")
                      .arg(whiteReference.lab[0])
                      .arg(whiteReference.lab[1])
                      .arg(whiteReference.lab[2])
                + QStringLiteral("Patch Measured : %0\t%1\t%2\n")
                      .arg(reading.lab[0])
                      .arg(reading.lab[1])
                      .arg(reading.lab[2])
                + QStringLiteral("Delta E : %0\n").arg(deltaE)
                + QStringLiteral("Maximum Delta E : %0\n").arg(maximum)
                + QStringLiteral("Position : %0\n").arg(int(position)));
        // Strictly greater keeps the earlier band on a tie, in the order High, Right, Low, Left.
        if (deltaE > maximum) {
            maximum = deltaE;
            result = position;
        }
    }
    // Example with a limit of 3: High 1.2, Right 4.5, Low 0.8 and Left 2.0 give a maximum of 4.5
    // at Right, and 4.5 > 3 returns Right. Had every band stayed at 3 or below, the result would
    // be Centered.
    return maximum > limit ? result : Centered;
}

void DisplayProjectorAngleFinderPageModel::onDeviceState()
{
    if (faults->unplugged())
        return;
    const MeasurementDevice md = device();
    // The check passes only when the instrument is connected, its calibration status is not 0 and,
    // for a projector, it is in emissive-only mode. Anything else ends the pass as failed.
    if (driver && driver->isDeviceConnected(md) && driver->getCalibrationStatus(md) != 0
        && (branchData.monitorType != PROJECTOR || driver->isDeviceInEmissiveOnlyMode(md)))
        return;
    resetPass();
    emit sgMeasurementsDone(false);
}
