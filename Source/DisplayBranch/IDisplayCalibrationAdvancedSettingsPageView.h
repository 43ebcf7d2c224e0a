#pragma once

#include "IWizardPageView.h"

#include <QString>

// The advanced settings page's view as its model's page sees it.
class IDisplayCalibrationAdvancedSettingsPageView : public IWizardPageView
{
public:
    virtual void setBranchName(QString name) = 0;
    virtual void setDevicePixmap(QString name) = 0;
};
