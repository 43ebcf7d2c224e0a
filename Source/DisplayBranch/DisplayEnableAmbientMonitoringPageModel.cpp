/*
 * Decides whether the ambient-monitoring page appears, and stores the user's monitoring mode and
 * reminder period in the device profile record. Reads look the record up by the branch's device
 * name, while writes go under the active monitor's display name. Showing the page only emits
 * sgSettingsChanged, which asks the view to reload the stored values. Navigation only emits
 * sgPageCompleted, so the wizard moves on.
 */
#include "DisplayEnableAmbientMonitoringPageModel.h"

#include "DisplayBranchData.h"
#include "IDeviceProfileRecordManager.h"
#include "MonitorInfo.h"

DisplayEnableAmbientMonitoringPageModel::DisplayEnableAmbientMonitoringPageModel(
    IWizardPageModel *baseModel, DisplayBranchData &branchData,
    IDeviceProfileRecordManager &recordManager, IUtilities *utilities, IMeasurementLogger *logger)
    : _baseModel(baseModel)
    , _branchData(branchData)
    , _recordManager(recordManager)
    , _utilities(utilities)
    , _logger(logger)
{
    emit sgSettingsChanged();
}

// Worked cases: a matched display, LCD_MARSK, LAPTOP_MARSK or PROJECTOR hides the page. Otherwise
// basic calibration always shows it. Advanced calibration shows it only with print simulation or
// flare correction.
bool DisplayEnableAmbientMonitoringPageModel::shouldShowPage(PageAction)
{
    // Settings taken over from another display's profile bring their monitoring along.
    if (_branchData.displayMatched)
        return false;
    const MonitorType type = _branchData.monitorType;
    if (type == LCD_MARSK || type == LAPTOP_MARSK || type == PROJECTOR)
        return false;
    if (!_branchData.advancedCalibration())
        return true;
    if (_branchData.printSimulation())
        return true;
    return _branchData.doFlareCorrection();
}

void DisplayEnableAmbientMonitoringPageModel::onVisualCheck(int) { }

// Nothing is left to save on quit, because the view writes each choice as it is made.
void DisplayEnableAmbientMonitoringPageModel::handleQuitApplication() { }

// The view reads this back in onSettingsChanged to restore the check box and the radio buttons.
AmbientMonitoringMode DisplayEnableAmbientMonitoringPageModel::ambientMonitoringMode() const
{
    return _recordManager.getAmbientMonitoringMode(_branchData.deviceName);
}

AmbientLightReminderPeriod DisplayEnableAmbientMonitoringPageModel::reminder() const
{
    return _recordManager.getAmbientMonitoringPeriod(_branchData.deviceName);
}

// The mode is stored as its integer value. With no active monitor nothing is stored, but page
// numbers are still recalculated.
void DisplayEnableAmbientMonitoringPageModel::onSetAmbientMonitoringMode(AmbientMonitoringMode mode)
{
    if (MonitorInfo *monitor = _branchData.getActiveMonitorInfo())
        _recordManager.updateDisplaySpecificSetting(QStringLiteral("AmbientMonitoringMode"),
            QVariant(int(mode)), monitor->monitorDisplayName);
    // The monitor-ambient page is counted or skipped with the mode.
    emit sgRecalculatePageNumbers();
}

// The period is stored as an integer and is skipped without notice when there is no active
// monitor. Unlike the mode, it leaves page numbering alone.
void DisplayEnableAmbientMonitoringPageModel::onSetReminder(AmbientLightReminderPeriod period)
{
    if (MonitorInfo *monitor = _branchData.getActiveMonitorInfo())
        _recordManager.updateDisplaySpecificSetting(QStringLiteral("PerformAmbientLightPeriod"),
            QVariant(int(period)), monitor->monitorDisplayName);
}

// Each showing makes the view reload the period and mode from the record.
void DisplayEnableAmbientMonitoringPageModel::onPageShown(PageAction)
{
    emit sgSettingsChanged();
}

void DisplayEnableAmbientMonitoringPageModel::onNextPageClicked()
{
    emit sgPageCompleted(PageActionNext);
}

void DisplayEnableAmbientMonitoringPageModel::onPreviousPageClicked()
{
    emit sgPageCompleted(PageActionPrevious);
}
