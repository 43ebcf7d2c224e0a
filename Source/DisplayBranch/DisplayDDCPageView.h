#pragma once

#include "BasePreCalPageView.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class DisplayDDCPageModel;
class QLabel;
class ScreenPatchesPainter;

// The automatic-adjustment page: covers the monitor being adjusted with the patches the
// adjustment asks for and one line of text near the bottom of the screen.
class DisplayDDCPageView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayDDCPageView(BaseWizardPageModel *parentModel, DisplayDDCPageModel *model,
        ScreenPatchesPainter *painter, const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;
    void setVisible(bool visible) override;
    QColor patchColor() const { return currentColor; }

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onDisplayPatchForDDC(int red, int green, int blue);
    void onShowWizardPage();
    void onMeasurementError();
    void onMeasurementDone(bool ok);
    void onIsAppleDisplay(bool apple);
    void onCloseMainWindow();

protected:
    void onWindowClosed() override;
    void hideEvent(QHideEvent *event) override;

private:
    BaseWizardPageModel *parentModel;
    DisplayDDCPageModel *model;
    QLabel *textLabel = nullptr;
};
