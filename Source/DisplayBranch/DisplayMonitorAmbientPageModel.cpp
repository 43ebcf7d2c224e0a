/*
 * Decides the ambient page's state from the instrument: whether it is connected and calibrated,
 * and whether it is in ambient mode. While the page shows, a focus change or a driver device-state
 * signal runs onDeviceState. That call emits one of three state signals and tells the driver to
 * begin or end its wrong-position state. Leaving the page, forward or back, removes both
 * listeners.
 */
#include "DisplayMonitorAmbientPageModel.h"

#include "DisplayBranchData.h"
#include "IBroltDriver.h"
#include "IDeviceProfileRecordManager.h"
#include "Utilities.h"

#include <QApplication>
#include <QWidget>

DisplayMonitorAmbientPageModel::DisplayMonitorAmbientPageModel(DisplayBranchData &branchData,
    IBroltDriver &driver, IDeviceProfileRecordManager &recordManager, IBroltSettings *settings,
    IDeviceDialModel &dialModel, IMeasurementLogger *logger)
    : _branchData(branchData)
    , _driver(driver)
    , _recordManager(recordManager)
    , _settings(settings)
    , _dialModel(dialModel)
    , _logger(logger)
{ }

MeasurementDevice DisplayMonitorAmbientPageModel::device() const
{
    // A negative supportedDevice falls back to DeviceKeloD3.
    return _branchData.supportedDevice >= 0 ? MeasurementDevice(_branchData.supportedDevice)
                                            : DeviceKeloD3;
}

bool DisplayMonitorAmbientPageModel::shouldShowPage(PageAction)
{
    const AmbientMonitoringMode mode
        = _recordManager.getAmbientMonitoringMode(_branchData.deviceName);
    // Skipped for projectors and when the record manager reports monitoring off for this device
    // name.
    return _branchData.monitorType != PROJECTOR && mode != AmbientMonitoringOff;
}

void DisplayMonitorAmbientPageModel::registerPageShownListeners()
{
    // Made once per showing, removed when the page is left.
    unregisterPageShownListeners();
    _focusConnection = connect(
        qApp, &QApplication::focusChanged, this, &DisplayMonitorAmbientPageModel::onFocusChanged);
    // A string-based connection is used because only the interface is known; without a QObject
    // behind it, no device signal is heard.
    if (auto *driver = dynamic_cast<QObject *>(&_driver))
        _deviceConnection = connect(driver, SIGNAL(sgDeviceState()), this, SLOT(onDeviceState()));
}

void DisplayMonitorAmbientPageModel::unregisterPageShownListeners()
{
    // Disconnecting an empty handle does nothing, so this can run before any registration.
    disconnect(_focusConnection);
    disconnect(_deviceConnection);
}

void DisplayMonitorAmbientPageModel::onPageShown(PageAction)
{
    registerPageShownListeners();
    onDeviceState();
}

void DisplayMonitorAmbientPageModel::onDeviceState()
{
    const MeasurementDevice instrument = device();
    // A calibration status of 0 is treated like a missing instrument.
    if (_driver.isDeviceConnected(instrument) && _driver.getCalibrationStatus(instrument) != 0) {
        if (_driver.isDeviceInAmbientMode(instrument)) {
            // Wrong position is cleared once the diffuser covers the lens, and set while it does
            // not.
            _driver.endWrongPosition();
            emit sgReady();
        } else {
            _driver.beginWrongPosition();
            emit sgErrorDeviceMode();
        }
        return;
    }
    // With no usable instrument there is no position to warn about, so the flag is cleared.
    _driver.endWrongPosition();
    emit sgErrorDeviceNotConnected();
}

void DisplayMonitorAmbientPageModel::onFocusChanged(QWidget *oldWidget, QWidget *newWidget)
{
    // The program came back to the front: the instrument may have changed meanwhile.
    if (!oldWidget && newWidget)
        onDeviceState();
}

void DisplayMonitorAmbientPageModel::onNextPageClicked()
{
    unregisterPageShownListeners();
    // Runs before completion is reported, so the monitoring program is running when the branch
    // finishes.
    Utilities::getInstance()->ensureTrayRunning();
    emit sgPageCompleted(PageActionNext);
}

void DisplayMonitorAmbientPageModel::onPreviousPageClicked()
{
    unregisterPageShownListeners();
    emit sgPageCompleted(PageActionPrevious);
}
