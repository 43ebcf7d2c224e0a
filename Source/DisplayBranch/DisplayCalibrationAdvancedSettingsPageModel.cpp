/*
 * Keeps the advanced page's two switches and the display's ambient monitoring mode in step. Every
 * showing clears the recalibrate flag and reads the display's current ambient monitoring mode into
 * _savedAmbientMonitoringMode. Only the first showing also loads the stored device record and
 * pushes its flare and print simulation values to the view through sgSetFlare and
 * sgSetPrintOptimization. Each switch change, and Next, writes the mode back: the saved mode while
 * either switch is on, AmbientMonitoringOff when both are off.
 */
#include "DisplayCalibrationAdvancedSettingsPageModel.h"

#include "BaseWizardPageModel.h"
#include "DisplayBranchData.h"
#include "IDeviceProfileRecordManager.h"

DisplayCalibrationAdvancedSettingsPageModel::DisplayCalibrationAdvancedSettingsPageModel(
    IWizardPageModel *baseModel, DisplayBranchData &branchData, IBroltSettings *settings,
    IUtilities *utilities, IDeviceProfileRecordManager &recordManager, IMarskDriver *marskDriver)
    : _baseModel(baseModel)
    , _branchData(branchData)
    , _settings(settings)
    , _utilities(utilities)
    , _marskDriver(marskDriver)
    , _recordManager(recordManager)
{
    // The page launcher listens to this model for completions.
    if (auto *base = dynamic_cast<BaseWizardPageModel *>(baseModel))
        connect(base, &BaseWizardPageModel::sgPageCompleted, this,
            &DisplayCalibrationAdvancedSettingsPageModel::sgPageCompleted);
}

bool DisplayCalibrationAdvancedSettingsPageModel::shouldShowPage(PageAction pageAction)
{
    // Hidden unless the settings pages are on and the run is advanced; laptop and projector
    // displays skip it as well. Otherwise the base model decides, and with no base model the page
    // shows.
    if (!_branchData.settingsShown || !_branchData.advancedCalibration())
        return false;
    if (_branchData.monitorType == LAPTOP_MARSK || _branchData.monitorType == PROJECTOR)
        return false;
    return _baseModel ? _baseModel->shouldShowPage(pageAction) : true;
}

void DisplayCalibrationAdvancedSettingsPageModel::onPageShown(PageAction)
{
    _branchData.recalibrate = false;
    // Read again at every showing, so this is the mode that a switch turned back on restores.
    _savedAmbientMonitoringMode = _recordManager.getAmbientMonitoringMode(_branchData.deviceName);
    // Runs once per model, so later showings keep what the user set rather than reloading the
    // record.
    if (_needsInit) {
        initialise();
        _needsInit = false;
    }
}

void DisplayCalibrationAdvancedSettingsPageModel::initialise()
{
    _storedRecord = _recordManager.getDeviceProfileRecord(
        DeviceTypeDisplay, _branchData.deviceName, QString());
    _branchData.setFlareCorrection(_storedRecord.flareCorrection);
    _branchData.setPrintSimulation(_storedRecord.printSimulation);
    // The view sets its checkboxes from these. A checkbox whose state really changes emits
    // stateChanged, which comes back here through onAmbientChanged or onFlareChanged and writes
    // the ambient monitoring mode.
    emit sgSetPrintOptimization(_branchData.printSimulation());
    emit sgSetFlare(_branchData.doFlareCorrection());
}

void DisplayCalibrationAdvancedSettingsPageModel::onFlareChanged(bool on)
{
    _branchData.setFlareCorrection(on);
    updateAmbientMonitoringMode();
}

void DisplayCalibrationAdvancedSettingsPageModel::onAmbientChanged(bool on)
{
    _branchData.setPrintSimulation(on);
    updateAmbientMonitoringMode();
}

void DisplayCalibrationAdvancedSettingsPageModel::updateAmbientMonitoringMode()
{
    // A switch changed before the first showing has no mode read yet to fall back on.
    if (_savedAmbientMonitoringMode < 0)
        _savedAmbientMonitoringMode
            = _recordManager.getAmbientMonitoringMode(_branchData.deviceName);
    // Example: the saved mode was read as some on-mode and flare is on while print simulation is
    // off, so that mode is written back. With both switches off, AmbientMonitoringOff is written,
    // while _savedAmbientMonitoringMode still holds the earlier mode for when a switch comes on
    // again.
    if (_branchData.printSimulation() || _branchData.doFlareCorrection())
        _recordManager.setAmbientMonitoringMode(
            _branchData.deviceName, AmbientMonitoringMode(_savedAmbientMonitoringMode));
    else
        _recordManager.setAmbientMonitoringMode(_branchData.deviceName, AmbientMonitoringOff);
    emit sgRecalculatePageNumbers();
}

void DisplayCalibrationAdvancedSettingsPageModel::onNextPageClicked()
{
    // Writes the mode once more even if no switch changed, so the stored mode matches the switches
    // as the page is left; Back does not write it.
    updateAmbientMonitoringMode();
    emit sgPageCompleted(PageActionNext);
}

void DisplayCalibrationAdvancedSettingsPageModel::onPreviousPageClicked()
{
    emit sgPageCompleted(PageActionPrevious);
}
