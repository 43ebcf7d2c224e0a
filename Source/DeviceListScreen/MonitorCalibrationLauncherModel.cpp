/*
 * The display launcher model. The constructor passes everything to BaseLauncherModel and keeps its
 * own reference to the display branch data. getBranchData exposes that data, and startBranch
 * refreshes it and hands it to the controller together with the menu page.
 */
#include "MonitorCalibrationLauncherModel.h"

#include "DisplayBranchData.h"
#include "IBroltSettings.h"
#include "IUtilities.h"
#include "IWizardController.h"

MonitorCalibrationLauncherModel::MonitorCalibrationLauncherModel(IWizardPageModel *parentModel,
    IWizardControllerFactory *controllerFactory, DisplayBranchData &displayData,
    IBroltSettings *settings, IDeviceProfileRecordManager &recordManager, IUtilities &utilities,
    IProfileTargetGeneration &targetGeneration, IProfileDataExtraction &dataExtraction,
    IBroltDriver *driver, bool advanced)
    : BaseLauncherModel(parentModel, controllerFactory, displayData, settings, recordManager,
        utilities, targetGeneration, dataExtraction, driver)
    , _displayData(displayData)
{
    // At start-up no preset is chosen yet, so the choice has nowhere to go: the settings page
    // makes it when it sets the preset up.
    if (_displayData.hasCurrentPreset())
        _displayData.setAdvancedCalibration(advanced);
}

BaseWizardBranchData *MonitorCalibrationLauncherModel::getBranchData()
{
    return &_displayData;
}

void MonitorCalibrationLauncherModel::initApplicationSettings()
{
    // Without settings, no default gamma is configured.
    if (_settings)
        _settings->configureDefaultGamma();
}

bool MonitorCalibrationLauncherModel::startBranch()
{
    initApplicationSettings();
    // Read again on every start, since the same branch data serves each run.
    _displayData.supportedDevice = _utilities.getDeviceSupported();
    // Without a controller no branch starts, yet the call still reports true.
    if (_controller)
        _controller->startDisplayBranchWithMenu(_displayData);
    return true;
}
