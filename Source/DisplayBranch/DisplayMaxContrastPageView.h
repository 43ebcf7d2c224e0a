#pragma once

#include "BasePreCalPageView.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class DisplayMaxContrastPageModel;
class QCheckBox;

// The maximum-contrast page over the black measured monitor: instructions in the panel and
// the box for a display without a contrast control.
class DisplayMaxContrastPageView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMaxContrastPageView(BaseWizardPageModel *parentModel, DisplayMaxContrastPageModel *model,
        const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;

private slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onChkDontHaveContrastStateChanged(int state);

private:
    BaseWizardPageModel *parentModel;
    DisplayMaxContrastPageModel *model;
    QCheckBox *noContrastCheckBox = nullptr;
};
