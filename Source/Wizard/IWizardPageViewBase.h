#pragma once

#include "WizardTypes.h"

// What the launcher asks of every page view.
class IWizardPageViewBase
{
public:
    virtual ~IWizardPageViewBase() = default;
    virtual void showPage(PageAction pageAction) = 0;
};
