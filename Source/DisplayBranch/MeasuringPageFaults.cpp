/*
 * Watches the driver's error signal between start and stop, turns an error code or a lost
 * instrument into one Fault, and reports it. report logs the fault, stops watching, keeps the
 * fault for fault() and emits sgFault. Because report stops first and does nothing when not
 * watching, any later error, unplugged check or report from the page is dropped until start runs
 * again. The static helpers turn a fault into a sentence for the user and show it in a modal box.
 */
#include "MeasuringPageFaults.h"

#include "MeasuringPageSupport.h"

#include <BroltDriver.h>
#include <BroltMeasureThread.h>
#include <BroltSDKWrapperBase.h>
#include <IBroltDriver.h>
#include <Logger.h>

#include <QMessageBox>

MeasuringPageFaults::MeasuringPageFaults(QObject *parent)
    : QObject(parent)
{ }

MeasuringPageFaults::~MeasuringPageFaults()
{
    stop();
}

void MeasuringPageFaults::start(IBroltDriver *newDriver, MeasurementDevice newDevice)
{
    // While watching, the driver, device and last fault of the running watch stay as they are;
    // after a stop, start clears lastFault back to FaultNone.
    if (isWatching())
        return;
    driver = newDriver;
    device = newDevice;
    lastFault = FaultNone;
    watching = true;
    // Only a BroltDriver has the error signal; with any other IBroltDriver the watch still runs,
    // but only unplugged() and report() can raise a fault.
    if (auto *source = dynamic_cast<BroltDriver *>(driver))
        connections.append(connect(source, &BroltDriver::sgMeasurementError, this,
            &MeasuringPageFaults::onMeasurementError));
}

void MeasuringPageFaults::stop()
{
    // Dropping every stored connection means a late error from the driver no longer reaches
    // onMeasurementError; the destructor runs this too.
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    watching = false;
}

bool MeasuringPageFaults::unplugged()
{
    // False when not watching, without a driver, or while the instrument is still connected.
    // Because report stops the watch, a second call after a true answer returns false.
    if (!isWatching() || !driver || driver->isDeviceConnected(device))
        return false;
    report(FaultUnplugged);
    return true;
}

void MeasuringPageFaults::onMeasurementError(int code)
{
    // An unplugged instrument also fails its reading; the user is told the cause.
    if (driver && !driver->isDeviceConnected(device))
        report(FaultUnplugged);
    else
        report(faultOfErrorCode(code));
}

void MeasuringPageFaults::report(Fault fault)
{
    if (!isWatching())
        return;
    Logger::getInstance(DISPLAY_LOGGER)
        ->error(LOG_SOURCE_LOCATION, QStringLiteral("Measuring stopped: fault %1.").arg(fault));
    // Once per run: the page stops before anything else can arrive.
    stop();
    // stop leaves lastFault alone, so setting it here lets fault() still give the cause once the
    // watch is over; sgFault carries it as an int.
    lastFault = fault;
    emit sgFault(fault);
}

MeasuringPageFaults::Fault MeasuringPageFaults::faultOfErrorCode(int code)
{
    // No response and a timeout become FaultNoAnswer, a lost device FaultUnplugged, and every
    // other code, known or not, FaultReadingFailed.
    switch (code) {
    case BroltSDKWrapperBase::ERROR_NO_RESPONSE:
    case BroltMeasureThread::ERROR_TIMEOUT:
        return FaultNoAnswer;
    case BroltMeasureThread::ERROR_DEVICE_LOST:
        return FaultUnplugged;
    default:
        return FaultReadingFailed;
    }
}

QString MeasuringPageFaults::message(Fault fault, const QString &what)
{
    switch (fault) {
    case FaultReadingFailed:
        return tr("The instrument could not take a reading: %1 was stopped. Please try again.")
            .arg(what);
    case FaultNoAnswer:
        return tr("The instrument did not answer: %1 was stopped. Check its cable and try "
                  "again.")
            .arg(what);
    case FaultUnplugged:
        return tr("The instrument was unplugged: %1 was lost. Connect it and try again.").arg(what);
    case FaultWindowClosed:
        return tr("The measuring window was closed: %1 was cancelled.").arg(what);
    // FaultNone gives an empty string, which showMessage then skips.
    case FaultNone:
        break;
    }
    return QString();
}

void MeasuringPageFaults::showMessage(const QString &text, QWidget *mainWindow)
{
    if (text.isEmpty())
        return;
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("TintoroDisplay"), text, QMessageBox::Ok, mainWindow);
    box.setObjectName(QStringLiteral("measuringFaultBox"));
    // The stays-on-top flag keeps the box above the program's other windows.
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    MeasuringPageSupport::execOnScreenOf(box, mainWindow);
}
