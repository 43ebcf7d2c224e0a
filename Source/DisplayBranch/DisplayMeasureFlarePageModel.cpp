/*
 * Takes a series of five display readings for flare correction. It hands them, with the room's lux
 * value, to the display profile object and the run's record. Measure clears the stored readings
 * and starts the fault watch. Each accepted reading from the driver then asks for the next one,
 * until five are stored. handOverSeries removes the record's earlier flare objects, passes the
 * series on and sends the outcome. The count, the repeat counter and seriesRunning are shared by
 * the reading, fault and error paths. Any fault or repeated bad reading ends the series with
 * sgFlareMeasurementCompleted(false), except unplugging, which sends sgNotConnected.
 */
#include "DisplayMeasureFlarePageModel.h"

#include "DisplayBranchData.h"
#include "DisplayProfileWrapper.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"

#include <AppModel.h>
#include <BroltDriver.h>
#include <CxfIO.h>
#include <Logger.h>

#include <QApplication>
#include <QWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

DisplayMeasureFlarePageModel::DisplayMeasureFlarePageModel(DisplayBranchData &branchData,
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
    connect(faults, &MeasuringPageFaults::sgFault, this, &DisplayMeasureFlarePageModel::onFault);
}

// The measurement phase is ended even if no series ever ran.
DisplayMeasureFlarePageModel::~DisplayMeasureFlarePageModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    driver.endMeasurementPhase();
}

MeasurementDevice DisplayMeasureFlarePageModel::device() const
{
    return MeasuringPageSupport::measurementDevice(branchData);
}

int DisplayMeasureFlarePageModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

// The page is shown only with flare correction on, and never for a projector.
bool DisplayMeasureFlarePageModel::shouldShowPage(PageAction)
{
    return branchData.doFlareCorrection() && branchData.monitorType != PROJECTOR;
}

void DisplayMeasureFlarePageModel::registerPageShownListeners()
{
    // Unlike the ambient page, no phase begins here; the measurement phase begins only on Measure.
    if (!connections.isEmpty())
        return;
    if (qApp)
        connections.append(connect(qApp, &QApplication::focusChanged, this,
            &DisplayMeasureFlarePageModel::onFocusChanged));
    if (auto source = dynamic_cast<BroltDriver *>(&driver)) {
        connections.append(connect(source, &BroltDriver::sgDeviceState, this,
            &DisplayMeasureFlarePageModel::onDeviceState));
        connections.append(connect(source, &BroltDriver::sgMeasurementSetReceived, this,
            &DisplayMeasureFlarePageModel::onColumnMeasurementComplete));
    }
}

void DisplayMeasureFlarePageModel::unregisterPageShownListeners()
{
    faults->stop();
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
}

void DisplayMeasureFlarePageModel::onPageShown(PageAction)
{
    registerPageShownListeners();
    onDeviceState();
}

void DisplayMeasureFlarePageModel::onPreviousPageClicked()
{
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionPrevious);
}

void DisplayMeasureFlarePageModel::onNextPageClicked()
{
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionNext);
}

void DisplayMeasureFlarePageModel::onFocusChanged(QWidget *old, QWidget *now)
{
    if (!old && now)
        onDeviceState();
}

// Earlier readings are cleared before the first request, so only this series can reach five.
void DisplayMeasureFlarePageModel::onMeasureClicked()
{
    emit sgMeasuring();
    driver.beginMeasurementPhase();
    count = 0;
    repeatedReadings = 0;
    seriesRunning = true;
    branchData.flareMeasurements.clear();
    faults->stop();
    faults->start(&driver, device());
    takeNextMeasurement();
}

void DisplayMeasureFlarePageModel::takeNextMeasurement()
{
    // Counts 0 to 4 request one more reading and report progress as (count, 5). Once the fifth
    // accepted reading makes count 5, the series is handed over.
    if (count >= 0 && count < FLARE_READINGS) {
        emit sgMeasureInProgress(count, FLARE_READINGS);
        driver.startMeasurement(device());
        return;
    }
    if (count == FLARE_READINGS)
        handOverSeries();
}

void DisplayMeasureFlarePageModel::handOverSeries()
{
    // The series is marked finished first, so a reading that arrives late is ignored.
    seriesRunning = false;
    faults->stop();
    // The record's earlier flare objects are removed before the new series is handed over.
    dropEarlierFlareReadings();
    const bool handed = DisplayProfileWrapper::setFlareMeasurements(
        branchData.getDisplayProfileObject(), branchData.getCxfIORef(),
        branchData.getProfileParamsRef(), branchData.flareMeasurements, branchData.ambientLux);
    driver.endMeasurementPhase();
    emit sgFlareMeasurementCompleted(handed);
}

void DisplayMeasureFlarePageModel::dropEarlierFlareReadings()
{
    CxfIO *record = branchData.getCxfIORef();
    const QString text = record->getCxfStream();
    if (text.isEmpty())
        return;
    const QString group = AppModel::getFlareMeasurementsID();
    QXmlStreamReader reader(text);
    QString filtered;
    QXmlStreamWriter writer(&filtered);
    // Skipping counts the depth inside a dropped object. For example, with Object ObjectType=G
    // containing A: the Object start sets 1, the A start makes 2, the A end makes 1, and the
    // Object end makes 0. Writing then resumes with the next token.
    int skipping = 0;
    bool dropped = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (skipping > 0) {
            if (reader.isStartElement())
                ++skipping;
            else if (reader.isEndElement())
                --skipping;
            continue;
        }
        if (reader.isStartElement() && reader.name() == QLatin1String("Object")
            && reader.attributes().value(QLatin1String("ObjectType")) == group) {
            skipping = 1;
            dropped = true;
            continue;
        }
        writer.writeCurrentToken(reader);
    }
    // The record is read again only when the text parsed without error and at least one object was
    // removed. A failed read is logged, and the record is left as readStream leaves it.
    if (reader.hasError() || !dropped)
        return;
    if (!record->readStream(filtered))
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The earlier flare readings could not be taken out of the record."));
}

void DisplayMeasureFlarePageModel::onColumnMeasurementComplete(
    QList<PatchMeasurementData> measurements, MeasurementDevice measuredBy)
{
    // Readings outside a series, and late ones after a hand-over or fault, are dropped.
    if (!seriesRunning)
        return;
    // A reading counts only if it is non-empty and comes from the branch's device. Anything else
    // is requested again. The repeat counter is never reset during a series, so the fourth
    // rejected reading fails the series, whether or not the rejections came in a row.
    if (!measurements.isEmpty() && measuredBy == device()) {
        branchData.flareMeasurements.append(measurements.first());
        ++count;
    } else if (++repeatedReadings > MAX_REPEATED_READINGS) {
        // An instrument that keeps answering with nothing usable ends the series.
        onMeasurementError(0);
        return;
    }
    takeNextMeasurement();
}

int DisplayMeasureFlarePageModel::fault() const
{
    return faults->fault();
}

// The window-closed fault goes to faults. onFault, where its fault signal lands, then abandons the
// reading in progress and ends the series.
void DisplayMeasureFlarePageModel::cancelSeries()
{
    faults->report(MeasuringPageFaults::FaultWindowClosed);
}

// Faults outside a series are ignored. Every fault except unplugging ends the series as a failed
// one. Unplugging ends the phase and shows the not-connected state, with no completion signal.
void DisplayMeasureFlarePageModel::onFault(int fault)
{
    if (!seriesRunning)
        return;
    // Left at once: the reading on its way is not waited for.
    if (fault == MeasuringPageFaults::FaultWindowClosed)
        driver.abandonMeasurement(device());
    if (fault != MeasuringPageFaults::FaultUnplugged) {
        onMeasurementError(0);
        return;
    }
    seriesRunning = false;
    driver.endMeasurementPhase();
    emit sgNotConnected();
}

// The failure is sent before the measurement phase ends.
void DisplayMeasureFlarePageModel::onMeasurementError(int)
{
    seriesRunning = false;
    faults->stop();
    emit sgFlareMeasurementCompleted(false);
    driver.endMeasurementPhase();
}

void DisplayMeasureFlarePageModel::onDeviceState()
{
    if (faults->unplugged())
        return;
    const MeasurementDevice md = device();
    if (!driver.isDeviceConnected(md) || driver.getCalibrationStatus(md) == 0) {
        emit sgNotConnected();
        return;
    }
    // After a full series nothing is sent, so the view keeps its result. The list is cleared on
    // Measure, so this holds only between series.
    const bool complete = branchData.flareMeasurements.size() == FLARE_READINGS;
    if (complete)
        return;
    if (driver.isDeviceInEmissiveOnlyMode(md)) {
        driver.endWrongPosition();
        emit sgReady();
        return;
    }
    driver.beginWrongPosition();
    emit sgDiffuserWrong();
}
