/*
 * Restates four of the base view's calls as pure overrides and adds this page's own: enabling the
 * Previous and Next buttons and showing a given ambient monitoring mode.
 */
#pragma once

#include "DeviceProfileTypes.h"
#include "IWizardPageView.h"

// The ambient-monitoring set-up page's view as the wizard sees it.
class IDisplayEnableAmbientMonitoringPageView : public IWizardPageView
{
public:
    void showPage(PageAction pageAction) override = 0;
    void setDeviceName(const QString &deviceName) override = 0;
    void setStepNumberText(const QString &stepNumberText) override = 0;
    void hidePage() override = 0;
    virtual void onSetWizardButtonState(bool previousEnabled, bool nextEnabled) = 0;
    virtual void onSetAmbient(AmbientMonitoringMode mode) = 0;
};
