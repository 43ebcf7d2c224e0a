#pragma once

#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

#include <QScopedPointer>

class BranchSelectorPageModel;
class Ui_BranchSelectorPage;

// View of a branch's invisible root: never shown; it contributes the branch's block of titles to
// the page list and decides when that block is open.
class BranchSelectorPageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    BranchSelectorPageView(
        const BaseWizardPageComponentAreas &areas, BranchSelectorPageModel *model);
    ~BranchSelectorPageView() override;

    void showPage(PageAction pageAction) override;
    void pageShowSetup() override;
    void pageHideTeardown() override;
    void setPageTitleVisible(bool visible) override;

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();

private:
    void initPage();

    BranchSelectorPageModel *_model;
    QScopedPointer<Ui_BranchSelectorPage> _ui;
};
