#pragma once

#include "BaseWizardPageComponentAreas.h"

// What the launcher presenter asks of the launcher model.
class IBaseLauncherModel
{
public:
    virtual ~IBaseLauncherModel() = default;
    virtual void startWizardBranch(BaseWizardPageComponentAreas areas) = 0;
};
