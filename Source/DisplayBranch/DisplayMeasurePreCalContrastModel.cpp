/*
 * Runs the contrast page's measuring loop over the patches from the contrast helper, cycling
 * through them until Back or Next. Each patch colour is sent to the view, and a single-shot timer,
 * rather than a blocking sleep, starts the reading once the wait is over; the reading's arrival
 * through the driver's signal stores it and shows the next patch. After the last patch the
 * indicator is recomputed and the cycle restarts at patch 0. A flagged stop waits for the reading
 * in flight, while faults and cancelling end the loop at once through endLoop.
 */
#include "DisplayMeasurePreCalContrastModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "PreCalConstrastModel.h"

#include <BroltDriver.h>
#include <IBroltSettings.h>
#include <IColorTransform.h>
#include <Logger.h>
#include <MonitorInfo.h>

#include <QDebug>
#include <QTimer>

namespace {
const int NO_ACTION = 4;
} // namespace

DisplayMeasurePreCalContrastModel::DisplayMeasurePreCalContrastModel(DisplayBranchData &branchData,
    IBroltDriver *driver, IBroltSettings *settings, IColorTransform *colorTransform,
    IPreCalConstrastModel *contrastModel, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , settings(settings)
    , colorTransform(colorTransform)
    , contrastModel(contrastModel)
    , patchTimer(new QTimer(this))
    , faults(new MeasuringPageFaults(this))
{
    connect(
        faults, &MeasuringPageFaults::sgFault, this, &DisplayMeasurePreCalContrastModel::onFault);
    // The patch list is copied once at construction; with no helper it stays empty and
    // startMeasure never shows anything.
    if (contrastModel)
        patches = contrastModel->getPatches();
    // The event loop keeps running between showing a patch and takeMeasurement, and
    // setPatchWaitInterval can change the delay.
    patchTimer->setSingleShot(true);
    patchTimer->setInterval(PATCH_WAIT_MS);
    connect(
        patchTimer, &QTimer::timeout, this, &DisplayMeasurePreCalContrastModel::takeMeasurement);
}

DisplayMeasurePreCalContrastModel::~DisplayMeasurePreCalContrastModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    if (driver)
        driver->endMeasurementPhase();
}

void DisplayMeasurePreCalContrastModel::setPatchWaitInterval(int milliseconds)
{
    patchTimer->setInterval(milliseconds);
}

MeasurementDevice DisplayMeasurePreCalContrastModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

int DisplayMeasurePreCalContrastModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

MonitorType DisplayMeasurePreCalContrastModel::getMonitorType() const
{
    return branchData.monitorType;
}

bool DisplayMeasurePreCalContrastModel::shouldShowPage(PageAction)
{
    // Beyond the common pre-calibration rule, the page appears only when contrast is available,
    // the clip test has not passed and the device is ready.
    return MeasuringPageSupport::preCalPagesApply(branchData, settings)
        && branchData.contrastAvailable && !branchData.clipTestPassed && branchData.deviceReady;
}

void DisplayMeasurePreCalContrastModel::registerListeners()
{
    if (!connections.isEmpty())
        return;
    auto source = dynamic_cast<BroltDriver *>(driver);
    if (!source)
        return;
    connections.append(connect(source, &BroltDriver::sgDeviceState, this,
        &DisplayMeasurePreCalContrastModel::onDeviceState));
    connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
        &DisplayMeasurePreCalContrastModel::onMeasurementRecieved));
}

void DisplayMeasurePreCalContrastModel::unregisterListeners()
{
    // Every teardown path that drops the listeners also stops the fault watcher here.
    faults->stop();
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DisplayMeasurePreCalContrastModel::onPageShown()
{
    onPageShown(PageActionNext);
}

void DisplayMeasurePreCalContrastModel::onPageShown(PageAction pageAction)
{
    registerListeners();
    if (driver)
        driver->beginMeasurementPhase();
    onDeviceState();
    // A failed check has already left the page; nothing more is to be measured on it.
    if (connections.isEmpty())
        return;
    index = 0;
    stopRequested = false;
    pendingAction = NO_ACTION;
    // Arriving forwards clears whitePointStored; coming back from a later page keeps it as it was.
    if (pageAction == PageActionNext)
        whitePointStored = false;
    faults->start(driver, device());
}

void DisplayMeasurePreCalContrastModel::onDeviceState()
{
    if (faults->unplugged())
        return;
    if (MeasuringPageSupport::checkEmissiveInstrument(branchData, driver))
        return;
    // A failed instrument check queues Back and runs the finish handler, which sees the stop
    // request and leaves the page.
    index = 0;
    stopRequested = true;
    pendingAction = PageActionPrevious;
    onMeasurementThreadFinished();
}

void DisplayMeasurePreCalContrastModel::startMeasure()
{
    if (connections.isEmpty() || patches.isEmpty())
        return;
    emit sgDisplayColor(patches.at(index).color);
    patchTimer->start();
}

void DisplayMeasurePreCalContrastModel::takeMeasurement()
{
    // The timer can fire after the loop has ended; with the listeners gone, no reading is
    // requested.
    if (branchData.deviceReady && driver && !connections.isEmpty())
        driver->startMeasurement(device());
}

void DisplayMeasurePreCalContrastModel::stopMeasurePatches(bool goOn)
{
    stopRequested = true;
    pendingAction = goOn ? PageActionNext : PageActionPrevious;
}

void DisplayMeasurePreCalContrastModel::onMeasurementRecieved(
    QList<PatchMeasurementData> patchMeasurements, MeasurementDevice)
{
    PatchMeasurementData reading;
    if (!MeasuringPageSupport::singleReading(
            patchMeasurements, branchData, colorTransform, reading))
        return;
    // The Lab step against the first white needs the concrete PreCalConstrastModel; if the reading
    // has XYZ but that model is missing or the step fails, an error is logged, and the reading is
    // stored either way.
    auto shared = dynamic_cast<PreCalConstrastModel *>(contrastModel);
    if (reading.isXYZDataAvailable()
        && (!shared
            || !shared->labAgainstFirstWhite(
                reading, whitePointStored, branchData, colorTransform)))
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("Whitepoint: no XYZ data."));
    patches[index].setMeasuredColor(reading);
    onMeasurementThreadFinished();
}

void DisplayMeasurePreCalContrastModel::onMeasurementThreadFinished()
{
    // Only a stop request ends the loop here; if the device went not-ready, takeMeasurement stops
    // requesting readings and the loop waits.
    if (stopRequested) {
        finishAfterStop();
        return;
    }
    // With two patches, index 0 steps to 1, and the reading at 1 resets to 0, recomputes the
    // indicator and shows patch 0 again; with none, size - 1 is -1, so the indicator is tried and
    // startMeasure returns at once.
    if (index >= patches.size() - 1) {
        index = 0;
        stopRequested = false;
        pendingAction = NO_ACTION;
        double indicator = 0.0;
        if (contrastModel && contrastModel->calculateIndicator(indicator, patches))
            emit sgUpdateContrastIndicator(indicator);
    } else {
        ++index;
    }
    startMeasure();
}

void DisplayMeasurePreCalContrastModel::finishAfterStop()
{
    qDebug() << "Thread is done is before Cancel....";
    // The pending timer is stopped first, so no reading is requested after the listeners go.
    patchTimer->stop();
    unregisterListeners();
    if (driver)
        driver->endMeasurementPhase();
    // The action is cleared before navigating, so a re-entrant call finds nothing pending; with
    // NO_ACTION the loop only stops.
    const int action = pendingAction;
    pendingAction = NO_ACTION;
    if (action == PageActionPrevious)
        onPreviousPageClicked();
    else if (action == PageActionNext)
        onNextPageClicked();
}

void DisplayMeasurePreCalContrastModel::endLoop()
{
    patchTimer->stop();
    unregisterListeners();
    if (driver)
        driver->endMeasurementPhase();
    index = 0;
    stopRequested = false;
    pendingAction = NO_ACTION;
}

void DisplayMeasurePreCalContrastModel::onFault(int fault)
{
    // The loop is torn down and the page hidden before the fault text goes out, then the wizard
    // goes back.
    endLoop();
    emit sgHidePage();
    emit sgFaultMessage(MeasuringPageFaults::message(
        MeasuringPageFaults::Fault(fault), tr("the contrast measurement")));
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasurePreCalContrastModel::cancelMeasure()
{
    // The driver is told to drop the reading in flight before the loop is torn down and the page
    // goes back.
    if (driver)
        driver->abandonMeasurement(device());
    endLoop();
    onPreviousPageClicked();
}

void DisplayMeasurePreCalContrastModel::onPreviousPageClicked()
{
    emit sgHidePage();
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasurePreCalContrastModel::onNextPageClicked()
{
    emit sgHidePage();
    emit sgPageCompleted(PageActionNext);
}
