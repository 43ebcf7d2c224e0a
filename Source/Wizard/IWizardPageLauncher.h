#pragma once

#include "WizardTypes.h"

// One node of a branch's page tree, as the launcher factories hand it out.
class IWizardPageLauncher
{
public:
    virtual ~IWizardPageLauncher() = default;
    virtual bool shouldShowPage(PageAction pageAction) = 0;
    virtual void showPage(PageAction pageAction) = 0;
    virtual void setFirstPage(bool firstPage) = 0;
    virtual void setLastPage(bool lastPage) = 0;
};
