#pragma once

#include "IWizardPageViewBase.h"

#include <QString>

// A view driven by a presenter; implementations are QObjects that declare the signals
// sgPageShown(PageAction), sgPreviousPageClicked() and sgNextPageClicked().
class IWizardPageView : public IWizardPageViewBase
{
public:
    void showPage(PageAction pageAction) override = 0;
    virtual void setDeviceName(const QString &deviceName) = 0;
    virtual void setStepNumberText(const QString &stepNumberText) = 0;
    virtual void hidePage() = 0;
};
