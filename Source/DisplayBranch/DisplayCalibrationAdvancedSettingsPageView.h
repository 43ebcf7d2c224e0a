/*
 * Declares the advanced options page widget. It fills the wizard's view interface on top of
 * WizardViewWidget and keeps the generated form in _ui, which is deleted together with the widget.
 */
#pragma once

#include "IDisplayCalibrationAdvancedSettingsPageView.h"
#include "WizardViewWidget.h"

#include <QScopedPointer>

class DisplayCalibrationAdvancedSettingsPageModel;
class Ui_DisplayCalibrationAdvancedSettingsPage;

// The "Advanced Options" page: two switches, each passed to the model as it changes.
class DisplayCalibrationAdvancedSettingsPageView
    : public WizardViewWidget,
      public IDisplayCalibrationAdvancedSettingsPageView
{
    Q_OBJECT
public:
    // The model is not owned.
    DisplayCalibrationAdvancedSettingsPageView(DisplayCalibrationAdvancedSettingsPageModel *model,
        const BaseWizardPageComponentAreas &areas);
    // Defined in the .cpp, where the form class is complete, because QScopedPointer must see the
    // full type to delete it.
    ~DisplayCalibrationAdvancedSettingsPageView() override;

    void showPage(PageAction pageAction) override;
    void setDeviceName(const QString &deviceName) override;
    void setStepNumberText(const QString &stepNumberText) override;
    void hidePage() override;
    void setBranchName(QString name) override;
    void setDevicePixmap(QString name) override;
    void pageShowSetup() override;
    void pageHideTeardown() override;

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    // Named in the by-name style, but connected by hand in setupPage.
    void on_cbAmbientLight_stateChanged(int);
    void on_cbCorvelle_stateChanged(int);
    void onSetPrintOptimization(bool usePrintOptimize);
    void onSetFlare(bool flameOn);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupPage();
    void fitToRoom();

    DisplayCalibrationAdvancedSettingsPageModel *_model;
    // Owns the generated form. Its widgets exist only after setupUi has run in setupPage.
    QScopedPointer<Ui_DisplayCalibrationAdvancedSettingsPage> _ui;
};
