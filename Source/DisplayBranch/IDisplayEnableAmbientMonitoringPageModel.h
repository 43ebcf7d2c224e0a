/*
 * Restates the base page model's four navigation calls as pure overrides and adds this page's own:
 * the visual-check state, quitting the program, and the ambient monitoring mode the user chose.
 */
#pragma once

#include "DeviceProfileTypes.h"
#include "IWizardPageModel.h"

// The ambient-monitoring set-up page's model as its view sees it.
class IDisplayEnableAmbientMonitoringPageModel : public IWizardPageModel
{
public:
    bool shouldShowPage(PageAction pageAction) override = 0;
    void onPageShown(PageAction pageAction) override = 0;
    void onPreviousPageClicked() override = 0;
    void onNextPageClicked() override = 0;
    virtual void onVisualCheck(int state) = 0;
    virtual void handleQuitApplication() = 0;
    virtual void onSetAmbientMonitoringMode(AmbientMonitoringMode mode) = 0;
};
