#pragma once

#include "BasePreCalPageView.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class DisplayContrastClipTestModel;
class QLabel;
class ScreenPatchesPainter;

// The contrast clip test over the measured monitor: white and grey in turn, and a panel that
// only offers Back.
class DisplayContrastClipTestView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayContrastClipTestView(BaseWizardPageModel *parentModel,
        DisplayContrastClipTestModel *model, ScreenPatchesPainter *painter,
        const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;

protected:
    // Closing the window leaves the page at once.
    void onWindowClosed() override;

private slots:
    void onHidePage();
    void onDisplayColor(QColor color);
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onClipTestComplete();

private:
    BaseWizardPageModel *parentModel;
    DisplayContrastClipTestModel *model;
    QLabel *instructionLabel = nullptr;
};
