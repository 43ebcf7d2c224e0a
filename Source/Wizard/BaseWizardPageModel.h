#pragma once

#include "IWizardPageModel.h"

#include <QObject>
#include <QString>

class BaseWizardBranchData;

// The parent model every page view receives: it reports the header texts and turns Back and Next
// into completions, hiding the page first.
class BaseWizardPageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    // The branch data is shared by the whole tree and outlives it.
    explicit BaseWizardPageModel(BaseWizardBranchData &branchData);

    bool shouldShowPage(PageAction pageAction) override;
    virtual QString getBranchName();
    virtual QString getDeviceName();
    virtual QString getStepNumberText();

signals:
    void sgHidePage();
    void sgInitializeDeviceAndStep(const QString &deviceName, const QString &stepNumberText);
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);

public slots:
    void onPageShown(PageAction pageAction = PageActionNext) override;
    void onPreviousPageClicked() override;
    void onNextPageClicked() override;

protected:
    BaseWizardBranchData &_branchData;
};
