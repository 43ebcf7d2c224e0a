#pragma once

#include "IWizardPageModel.h"

// What the advanced settings page's view asks of its model.
class IDisplayCalibrationAdvancedSettingsPageModel : public IWizardPageModel
{
public:
    virtual void onFlareChanged(bool on) = 0;
    virtual void onAmbientChanged(bool on) = 0;
};
