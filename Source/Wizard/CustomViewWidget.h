#pragma once

#include "BaseViewWidget.h"

// A page that fills the second page of the main window's page stack, without the step pane.
class CustomViewWidget : public BaseViewWidget
{
    Q_OBJECT
public:
    explicit CustomViewWidget(const BaseWizardPageComponentAreas &areas);

    void pageShowSetup() override;
    void pageHideTeardown() override;

public slots:
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
