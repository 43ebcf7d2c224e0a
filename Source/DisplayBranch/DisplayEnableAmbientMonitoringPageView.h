/*
 * Declares the ambient-monitoring page widget. It is built from a designer form held by value, and
 * it reads and writes its state through DisplayEnableAmbientMonitoringPageModel. The
 * on_..._released slots are connected explicitly in initPage, not by name.
 */
#pragma once

#include "IDisplayEnableAmbientMonitoringPageView.h"
#include "WizardViewWidget.h"
#include "ui_DisplayEnableAmbientMonitoringPage.h"

class BaseWizardPageModel;
class DisplayBranchData;
class DisplayEnableAmbientMonitoringPageModel;

// The ambient-monitoring set-up page: monitoring on or off, how often, correct or notify. Every
// release of a choice writes it at once.
class DisplayEnableAmbientMonitoringPageView : public WizardViewWidget,
                                               public IDisplayEnableAmbientMonitoringPageView
{
    Q_OBJECT
public:
    DisplayEnableAmbientMonitoringPageView(BaseWizardPageModel *baseModel,
        DisplayEnableAmbientMonitoringPageModel *model, const BaseWizardPageComponentAreas &areas,
        DisplayBranchData &branchData);

    void showPage(PageAction pageAction) override;
    void setDeviceName(const QString &deviceName) override;
    void setStepNumberText(const QString &stepNumberText) override;
    void hidePage() override;
    void pageShowSetup() override;
    void pageHideTeardown() override;

public slots:
    void onSetWizardButtonState(bool previousEnabled, bool nextEnabled) override;
    void onSetAmbient(AmbientMonitoringMode mode) override;
    void on_chkAmbientMonitoring_released();
    void on_rbAmbientAuto_released();
    void on_rbAmbientNotify_released();
    void onSettingsChanged();
    void onCloseMainWindow();
    void onNextPageClicked();
    void onPreviousPageClicked();
    // Clears and refills the period list. Calling it again drops the current selection until
    // onSettingsChanged runs.
    void populateAmbientLight();

private:
    void initPage();
    void setHelpFileName();
    void commitToModel();
    void enableChoices(bool enabled);

    // The generated form. Its widgets exist only after initPage calls setupUi in the constructor.
    Ui_DisplayEnableAmbientMonitoringPage _form;
    // Held by reference and not owned. It is read in initPage for the projector default.
    DisplayBranchData &_branchData;
    // Not owned, and dereferenced without a null check, so it must not be null.
    DisplayEnableAmbientMonitoringPageModel *_model;
};
