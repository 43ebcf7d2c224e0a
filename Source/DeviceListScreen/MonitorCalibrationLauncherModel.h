#pragma once

#include "BaseLauncherModel.h"

class DisplayBranchData;

// The display launcher: starts the display branch with its menu page, again after every run.
class MonitorCalibrationLauncherModel : public BaseLauncherModel
{
    Q_OBJECT
public:
    MonitorCalibrationLauncherModel(IWizardPageModel *parentModel,
        IWizardControllerFactory *controllerFactory, DisplayBranchData &displayData,
        IBroltSettings *settings, IDeviceProfileRecordManager &recordManager, IUtilities &utilities,
        IProfileTargetGeneration &targetGeneration, IProfileDataExtraction &dataExtraction,
        IBroltDriver *driver, bool advanced);

    BaseWizardBranchData *getBranchData() override;
    bool startBranch() override;
    void initApplicationSettings();

private:
    DisplayBranchData &_displayData;
};
