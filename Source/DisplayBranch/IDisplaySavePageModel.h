#pragma once

#include "IWizardPageModel.h"

#include <QString>

// What the save page's presenter asks of its model: the reminder, the build of the profile and
// leaving the page.
class IDisplaySavePageModel : public IWizardPageModel
{
public:
    bool shouldShowPage(PageAction pageAction) override = 0;
    void onPageShown(PageAction pageAction) override = 0;
    void onPreviousPageClicked() override = 0;
    void onNextPageClicked() override = 0;
    virtual void onVisualCheck(int state) = 0;
    // The index of the view's reminder list; -1 when the reminder is switched off.
    virtual void onSetReminder(int choice) = 0;
    virtual QString getDefaultProfileName() = 0;
    virtual void onCreateProfile(QString fullPath) = 0;
    virtual void handleQuitApplication() = 0;
    virtual void onPageHiding() = 0;
    virtual void onCalibrateButtonClicked() = 0;
};
