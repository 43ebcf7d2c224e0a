#pragma once

#include "WizardTypes.h"

// The deciding part of a page. Implementations are QObjects that declare the signals
// sgPageCompleted(PageAction) and sgRecalculatePageNumbers(), and sgHidePage() and
// sgInitializeDeviceAndStep(QString,QString) where a presenter drives their view.
class IWizardPageModel
{
public:
    virtual ~IWizardPageModel() = default;
    virtual bool shouldShowPage(PageAction pageAction) = 0;
    virtual void onPageShown(PageAction pageAction) = 0;
    virtual void onPreviousPageClicked() = 0;
    virtual void onNextPageClicked() = 0;
};
