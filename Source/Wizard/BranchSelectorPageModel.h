/*
 * Declares the model of a branch's root page and exposes its branch data and root flag so the view
 * can build its title. The branch data is held by reference, so it must outlive the model, and
 * changes to it are seen at once. The signals are the ones IWizardPageModel asks its
 * implementations to declare.
 */
#pragma once

#include "IWizardPageModel.h"

#include <QObject>

class BaseWizardBranchData;

// Model of a branch's invisible root page: lets the walk into the branch while it is included.
class BranchSelectorPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    BranchSelectorPageModel(BaseWizardBranchData &branchData, bool isBranchRoot);

    bool shouldShowPage(PageAction pageAction) override;
    void onPageShown(PageAction pageAction) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

    bool isBranchRoot() const { return _isBranchRoot; }
    BaseWizardBranchData &branchData() const { return _branchData; }

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);

private:
    // Bound in the constructor and never reseated; the same object the view reads through
    // branchData().
    BaseWizardBranchData &_branchData;
    bool _isBranchRoot;
};
