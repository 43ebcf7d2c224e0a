/*
 * Implements the branch root's model. Only shouldShowPage decides anything, by reading the shared
 * branch data's isIncluded flag on every call. The shown and click callbacks are empty.
 */
#include "BranchSelectorPageModel.h"

#include "BaseWizardBranchData.h"

BranchSelectorPageModel::BranchSelectorPageModel(
    BaseWizardBranchData &branchData, bool isBranchRoot)
    : _branchData(branchData)
    , _isBranchRoot(isBranchRoot)
{ }

bool BranchSelectorPageModel::shouldShowPage(PageAction)
{
    // Read on each call rather than cached, so a flag changed after construction takes effect on
    // the next walk.
    return _branchData.isIncluded;
}

void BranchSelectorPageModel::onPageShown(PageAction) { }

void BranchSelectorPageModel::onPreviousPageClicked() { }

void BranchSelectorPageModel::onNextPageClicked() { }
