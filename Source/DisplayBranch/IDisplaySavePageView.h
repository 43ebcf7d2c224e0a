#pragma once

#include "IWizardPageView.h"

#include <QString>

// What the save page's presenter tells its view.
class IDisplaySavePageView : public IWizardPageView
{
public:
    void showPage(PageAction pageAction) override = 0;
    void setDeviceName(const QString &deviceName) override = 0;
    void setStepNumberText(const QString &stepNumberText) override = 0;
    void hidePage() override = 0;
    virtual void onSetWizardButtonState(bool previousEnabled, bool nextEnabled) = 0;
    virtual void onShowProfileCreationError(const QString &message, bool projector) = 0;
    // The profile was saved but not activated: the error panel with the message and the reason,
    // without the measuring-fault texts.
    virtual void onShowProfileActivationError(const QString &message, const QString &reason) = 0;
    virtual void onShowPostSaveOptions() = 0;
    // The profile was made but its file could not be written: the page is ready for another
    // name, with the message.
    virtual void onShowProfileFileError(const QString &message) = 0;
    // Days; 0 or less shows the reminder switched off.
    virtual void onSetReminder(int days) = 0;
    virtual void onShowCalibrateButton(bool show) = 0;
};
