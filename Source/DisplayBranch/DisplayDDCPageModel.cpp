/*
 * Runs the automatic display adjustment through a controller chosen per monitor. Apple displays
 * get an AppleDisplayController and others a VessondDisplayController, each created on first use
 * and cached by monitor index. On page show it readies the device, begins the measuring phase and
 * initializes the controller. The controller's signals are connected only for a run that
 * initialized. Finish, off-screen and error signals come back as page signals with fault text.
 */
#include "DisplayDDCPageModel.h"

#include "AppleDisplayController.h"
#include "DDCBlockedDisplays.h"
#include "DisplayBranchData.h"
#include "MeasuringPageFaults.h"
#include "MeasuringPageSupport.h"
#include "VessondDisplayController.h"

#include <IBroltDriver.h>
#include <IBroltMeasureThread.h>
#include <Logger.h>
#include <MonitorInfo.h>

namespace {
Logger *logger()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}
} // namespace

DisplayDDCPageModel::DisplayDDCPageModel(DisplayBranchData &branchData, IBroltDriver *driver,
    IBroltMeasureThread *measureThread, IColorTransform *colorTransform,
    IWindowPositionModel *windowPositionModel, IPreCalBrightness *brightness, QObject *parent)
    : QObject(parent)
    , branchData(branchData)
    , driver(driver)
    , measureThread(measureThread)
    , colorTransform(colorTransform)
    , windowPositionModel(windowPositionModel)
    , brightness(brightness)
{
    // Seeds monitor slots 0 to 3 with null. value() also gives null for any other index, so
    // controllerFor creates on demand.
    for (int index = 0; index < 4; ++index)
        controllers.insert(index, nullptr);
}

DisplayDDCPageModel::~DisplayDDCPageModel()
{
    // Deletes every controller made and ends the measuring phase, so the driver must still exist
    // when this model is destroyed.
    disconnectController();
    qDeleteAll(controllers);
    driver->endMeasurementPhase();
}

int DisplayDDCPageModel::getMonitorIndex() const
{
    return branchData.monitorIndex();
}

bool DisplayDDCPageModel::shouldShowPage(PageAction pageAction)
{
    // Checked in order: blocked displays, excluded monitor types, not coming forward, and fully
    // native settings all skip the page. For example, native luminance on an Apple display skips
    // it. Otherwise the monitor's isEnableTavrel decides, and no monitor info means skip.
    if (DDCBlockedDisplays::isDisplayBlocked(branchData.deviceName)) {
        logger()->message(QStringLiteral("Display %1 is one of the DDC Blocked displays")
                              .arg(branchData.deviceName));
        return false;
    }
    const MonitorType type = branchData.monitorType;
    if (type == CRT || type == LCD_MARSK || type == LAPTOP || type == PROJECTOR)
        return false;
    if (pageAction != PageActionNext)
        return false;
    if (branchData.isNativeLuminance() && branchData.whitePoint() == WhitePointNative)
        return false;
    const MonitorInfo *info = branchData.getActiveMonitorInfo();
    if (info && (!branchData.isNativeLuminance() || !info->isAppleDisplay))
        return info->isEnableTavrel;
    return false;
}

bool DisplayDDCPageModel::isAppleDisplay(int monitorIndex) const
{
    for (const MonitorInfo *info : qAsConst(branchData.monitorsInfo))
        if (info && info->monitorIndex == monitorIndex)
            return info->isAppleDisplay;
    return false;
}

BaseDisplayController *DisplayDDCPageModel::controllerFor(int monitorIndex)
{
    // A cached controller is reused, so one controller serves each monitor index for the model's
    // lifetime.
    if (BaseDisplayController *existing = controllers.value(monitorIndex))
        return existing;
    BaseDisplayController *made = nullptr;
    if (isAppleDisplay(monitorIndex)) {
        logger()->message(QStringLiteral("Apple Display - will try Tavrel"));
        made = new AppleDisplayController(
            branchData, driver, measureThread, brightness, colorTransform);
    } else {
        logger()->message(QStringLiteral("NOT an Apple Display - will try Vessond DDC"));
        made = new VessondDisplayController(branchData, driver, measureThread, colorTransform);
    }
    controllers.insert(monitorIndex, made);
    return made;
}

void DisplayDDCPageModel::onPageShown(PageAction)
{
    const MeasurementDevice device = MeasuringPageSupport::measurementDevice(branchData);
    if (!driver->isDeviceReadyToMeasureEmissivePatch(device))
        driver->setDeviceToMeasureEmissivePatch(device);
    driver->beginMeasurementPhase();

    // A negative monitor index gives no controller, which falls into the failure path below.
    controller
        = branchData.monitorIndex() >= 0 ? controllerFor(branchData.monitorIndex()) : nullptr;
    initResult = controller && controller->initializeController();
    if (initResult) {
        startAdjustment();
        return;
    }
    // On failure, nothing is connected, so onFinishDDC skips the disconnect and only reports
    // false.
    branchData.ddcSucceeded = false;
    onFinishDDC(false);
}

void DisplayDDCPageModel::connectController()
{
    // The flag keeps repeated calls from adding duplicate connections.
    if (controllersConnected || !controller)
        return;
    controllerConnections.append(connect(controller, &BaseDisplayController::sgDeviceOffScreen,
        this, &DisplayDDCPageModel::onDeviceOffScreen));
    controllerConnections.append(connect(
        controller, &BaseDisplayController::sgFinished, this, &DisplayDDCPageModel::onFinishDDC));
    controllerConnections.append(connect(controller, &BaseDisplayController::sgMeasurementError,
        this, &DisplayDDCPageModel::onMeasurementError));
    controllerConnections.append(connect(controller, &BaseDisplayController::sgDisplayPatchForDDC,
        this, &DisplayDDCPageModel::sgDisplayPatchForDDC));
    controllersConnected = true;
}

void DisplayDDCPageModel::disconnectController()
{
    for (const QMetaObject::Connection &connection : qAsConst(controllerConnections))
        disconnect(connection);
    controllerConnections.clear();
    controllersConnected = false;
}

void DisplayDDCPageModel::startAdjustment()
{
    connectController();
    // Always sends false first, then true and a full white patch only for an Apple display.
    emit sgIsAppleDisplay(false);
    if (isAppleDisplay(branchData.monitorIndex())) {
        emit sgIsAppleDisplay(true);
        emit sgDisplayPatchForDDC(255, 255, 255);
    }
    controller->startCalibration();
}

void DisplayDDCPageModel::onFinishDDC(bool ok)
{
    // Connections exist only for a run that initialized.
    if (initResult)
        disconnectController();
    branchData.ddcSucceeded = ok;
    emit sgFinishMeasurments(ok);
}

void DisplayDDCPageModel::onDeviceOffScreen()
{
    if (initResult)
        disconnectController();
    const bool unplugged
        = !driver->isDeviceConnected(MeasuringPageSupport::measurementDevice(branchData));
    // The error is always reported; a fault message follows only when the device is no longer
    // connected.
    emit sgDDCError();
    if (unplugged)
        emit sgFaultMessage(
            MeasuringPageFaults::message(MeasuringPageFaults::FaultUnplugged, measurementName()));
}

void DisplayDDCPageModel::cancelAdjustment()
{
    stopAdjustment();
    // Left at once: the reading under way is not waited for, nor sent again.
    if (measureThread)
        measureThread->abortReading();
    driver->abandonMeasurement(MeasuringPageSupport::measurementDevice(branchData));
    emit sgDDCError();
}

void DisplayDDCPageModel::stopAdjustment()
{
    if (!controller)
        return;
    // Disconnecting before stopping keeps anything the controller emits while stopping from
    // reaching this model.
    disconnectController();
    controller->stopCalibration();
}

QString DisplayDDCPageModel::measurementName()
{
    return tr("the automatic adjustment");
}

void DisplayDDCPageModel::onDisplayPatchForDDC(int red, int green, int blue)
{
    emit sgDisplayPatchForDDC(red, green, blue);
}

void DisplayDDCPageModel::onMeasurementError(int code)
{
    if (initResult)
        disconnectController();
    emit sgDDCError();
    // An unplugged device overrides the error code. A plain reading failure gets a retry text
    // instead of the fault message.
    const auto fault
        = driver->isDeviceConnected(MeasuringPageSupport::measurementDevice(branchData))
        ? MeasuringPageFaults::faultOfErrorCode(code)
        : MeasuringPageFaults::FaultUnplugged;
    emit sgFaultMessage(fault != MeasuringPageFaults::FaultReadingFailed
            ? MeasuringPageFaults::message(fault, measurementName())
            : tr("The device encountered an error while taking measurements. Please try again."));
    logger()->message(
        QStringLiteral("The device encountered an error while taking measurements. Error code: %1")
            .arg(code));
}

void DisplayDDCPageModel::onNextPageClicked()
{
    // Both page exits end the measuring phase before completing.
    driver->endMeasurementPhase();
    emit sgPageCompleted(PageActionNext);
}

void DisplayDDCPageModel::onPreviousPageClicked()
{
    driver->endMeasurementPhase();
    emit sgPageCompleted(PageActionPrevious);
}
