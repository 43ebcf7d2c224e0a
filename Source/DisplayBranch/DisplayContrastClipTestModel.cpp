/*
 * Runs the contrast clip test as a timed loop over the contrast model's patches. Each step shows a
 * patch color, waits on a single-shot timer, starts a measurement, and stores the reading on that
 * patch. The next patch follows only after a reading arrives. A stop request is acted on when the
 * current reading finishes. A fault or a device check failure ends the loop and goes back. The
 * driver connections made on page show double as the "page active" flag that startMeasure and
 * takeMeasurement check.
 */
#include "DisplayContrastClipTestModel.h"

#include "DisplayBranchData.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "PreCalConstrastModel.h"

#include <BroltDriver.h>
#include <IColorTransform.h>

#include <QDebug>
#include <QTimer>

namespace {
// Marks that no page change is pending. onMeasurementThreadFinished acts only on
// PageActionPrevious or PageActionNext, so this value is neither.
const int NO_ACTION = 4;
} // namespace

// The patch list is taken once here. The single-shot timer gives each patch exactly one
// measurement after the wait.
DisplayContrastClipTestModel::DisplayContrastClipTestModel(DisplayBranchData &branchData,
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
    connect(faults, &MeasuringPageFaults::sgFault, this, &DisplayContrastClipTestModel::onFault);
    if (contrastModel)
        patches = contrastModel->getPatchesForClipTest();
    patchTimer->setSingleShot(true);
    patchTimer->setInterval(PATCH_WAIT_MS);
    connect(patchTimer, &QTimer::timeout, this, &DisplayContrastClipTestModel::takeMeasurement);
}

void DisplayContrastClipTestModel::setPatchWaitInterval(int milliseconds)
{
    patchTimer->setInterval(milliseconds);
}

MeasurementDevice DisplayContrastClipTestModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

int DisplayContrastClipTestModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

MonitorType DisplayContrastClipTestModel::getMonitorType() const
{
    return branchData.monitorType;
}

bool DisplayContrastClipTestModel::shouldShowPage(PageAction pageAction)
{
    // The page is skipped on the way back, and otherwise only when pre-calibration pages apply.
    return pageAction != PageActionPrevious
        && MeasuringPageSupport::preCalPagesApply(branchData, settings);
}

void DisplayContrastClipTestModel::onPageShown()
{
    onPageShown(PageActionNext);
}

void DisplayContrastClipTestModel::onPageShown(PageAction pageAction)
{
    // Connects only once while none are held. A driver that is not a BroltDriver gives no
    // connections, so the page returns early below.
    if (connections.isEmpty()) {
        if (auto source = dynamic_cast<BroltDriver *>(driver)) {
            connections.append(connect(source, &BroltDriver::sgDeviceState, this,
                &DisplayContrastClipTestModel::onDeviceState));
            connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
                &DisplayContrastClipTestModel::onMeasurementRecieved));
        }
    }
    onDeviceState();
    // A failed check has already left the page; nothing more is to be measured on it.
    if (connections.isEmpty())
        return;
    // A new run starts at the first patch with no stop pending. The stored white is cleared only
    // when coming forward.
    index = 0;
    stopRequested = false;
    pendingAction = NO_ACTION;
    if (pageAction == PageActionNext)
        whitePointStored = false;
    faults->start(driver, device());
}

void DisplayContrastClipTestModel::unregisterListeners()
{
    faults->stop();
    patchTimer->stop();
    // Clearing the list is what makes startMeasure and a late timer shot do nothing.
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DisplayContrastClipTestModel::onDeviceState()
{
    // An unplugged device is left to the faults object, which reports through onFault.
    if (faults->unplugged())
        return;
    if (MeasuringPageSupport::checkEmissiveInstrument(branchData, driver))
        return;
    // A failed instrument check schedules going back and acts on it at once: with stopRequested
    // set, onMeasurementThreadFinished goes to the previous page.
    index = 0;
    stopRequested = true;
    pendingAction = PageActionPrevious;
    onMeasurementThreadFinished();
}

void DisplayContrastClipTestModel::startMeasure()
{
    // Does nothing when the page is inactive or there are no patches, since measureCurrent indexes
    // the list.
    if (connections.isEmpty() || patches.isEmpty())
        return;
    if (contrastModel)
        contrastModel->reset();
    measureCurrent();
}

void DisplayContrastClipTestModel::measureCurrent()
{
    emit sgDisplayColor(patches.at(index).color);
    // The color is emitted first, and the timer delays the measurement by the wait interval
    // (PATCH_WAIT_MS unless overridden) so the screen shows the patch.
    patchTimer->start();
}

void DisplayContrastClipTestModel::takeMeasurement()
{
    // A timer shot after the page was left finds no connections and starts nothing.
    if (branchData.deviceReady && driver && !connections.isEmpty())
        driver->startMeasurement(device());
}

void DisplayContrastClipTestModel::stopMeasurePatches(bool goOn)
{
    // Only records the request; the reading under way still arrives and is then handled in
    // onMeasurementThreadFinished.
    stopRequested = true;
    pendingAction = goOn ? PageActionNext : PageActionPrevious;
}

void DisplayContrastClipTestModel::onMeasurementRecieved(
    QList<PatchMeasurementData> patchMeasurements, MeasurementDevice)
{
    PatchMeasurementData reading;
    // A set that yields no single reading is dropped, and the loop does not move on until another
    // reading arrives.
    if (!MeasuringPageSupport::singleReading(
            patchMeasurements, branchData, colorTransform, reading))
        return;
    auto shared = dynamic_cast<PreCalConstrastModel *>(contrastModel);
    if (reading.isXYZDataAvailable() && shared)
        shared->labAgainstFirstWhite(reading, whitePointStored, branchData, colorTransform);
    patches[index].setMeasuredColor(reading);
    onMeasurementThreadFinished();
}

void DisplayContrastClipTestModel::onMeasurementThreadFinished()
{
    if (stopRequested) {
        qDebug() << "Thread is done is before Cancel....";
        const int action = pendingAction;
        // With no page change pending, it returns with stopRequested still set, so the loop stays
        // halted.
        if (action != PageActionPrevious && action != PageActionNext)
            return;
        index = 0;
        stopRequested = false;
        pendingAction = NO_ACTION;
        if (action == PageActionPrevious)
            onPreviousPageClicked();
        else
            onNextPageClicked();
        return;
    }
    if (index >= patches.size() - 1) {
        double x = 0.0;
        // clipTestPassed is written only when qualification succeeds, with strict bounds. For
        // example, x = 0.05 passes, while x = 0.1 or -0.1 fails.
        if (contrastModel && contrastModel->qualifyClipTest(x, patches))
            branchData.clipTestPassed = -PASS_BAND < x && x < PASS_BAND;
        emit sgClipTestComplete();
        return;
    }
    // Patches advance one by one. After the last one, the test completes instead.
    ++index;
    measureCurrent();
}

void DisplayContrastClipTestModel::endLoop()
{
    unregisterListeners();
    if (driver)
        driver->endMeasurementPhase();
    index = 0;
    stopRequested = false;
    pendingAction = NO_ACTION;
}

void DisplayContrastClipTestModel::onFault(int fault)
{
    // The fault path emits the previous-page signals directly, because endLoop has already turned
    // off the listeners.
    endLoop();
    emit sgHidePage();
    emit sgFaultMessage(MeasuringPageFaults::message(
        MeasuringPageFaults::Fault(fault), tr("the contrast clip test")));
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayContrastClipTestModel::cancelMeasure()
{
    // The pending reading is abandoned before the loop is ended and the page left.
    if (driver)
        driver->abandonMeasurement(device());
    endLoop();
    onPreviousPageClicked();
}

void DisplayContrastClipTestModel::onPreviousPageClicked()
{
    unregisterListeners();
    emit sgHidePage();
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayContrastClipTestModel::onNextPageClicked()
{
    unregisterListeners();
    emit sgHidePage();
    emit sgPageCompleted(PageActionNext);
}
