/*
 * Supplies header texts from the shared branch data, and turns Back and Next into sgHidePage
 * followed by sgPageCompleted with the matching action.
 */
#include "BaseWizardPageModel.h"

#include "BaseWizardBranchData.h"

BaseWizardPageModel::BaseWizardPageModel(BaseWizardBranchData &branchData)
    : _branchData(branchData)
{ }

bool BaseWizardPageModel::shouldShowPage(PageAction)
{
    // Every page shows unless a subclass decides otherwise.
    return true;
}

QString BaseWizardPageModel::getBranchName()
{
    return _branchData.branchName;
}

QString BaseWizardPageModel::getDeviceName()
{
    return _branchData.deviceName;
}

QString BaseWizardPageModel::getStepNumberText()
{
    // Example: currentStep 2 and stepCount 5 give "Step 2/5".
    return tr("Step %1/%2").arg(_branchData.currentStep).arg(_branchData.stepCount);
}

void BaseWizardPageModel::onPageShown(PageAction)
{
    emit sgInitializeDeviceAndStep(getDeviceName(), getStepNumberText());
}

void BaseWizardPageModel::onPreviousPageClicked()
{
    // The page is hidden before the controller shows the next one.
    emit sgHidePage();
    emit sgPageCompleted(PageActionPrevious);
}

void BaseWizardPageModel::onNextPageClicked()
{
    emit sgHidePage();
    emit sgPageCompleted(PageActionNext);
}
