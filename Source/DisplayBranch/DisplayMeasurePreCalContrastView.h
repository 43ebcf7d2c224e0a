#pragma once

#include "BasePreCalPageView.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class DisplayMeasurePreCalContrastModel;
class QLabel;
class ScreenPatchesPainter;

// The contrast page over the measured monitor: white and grey in turn, and in the panel the
// contrast indicator.
class DisplayMeasurePreCalContrastView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMeasurePreCalContrastView(BaseWizardPageModel *parentModel,
        DisplayMeasurePreCalContrastModel *model, ScreenPatchesPainter *painter,
        const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;

protected:
    // Closing the window leaves the page at once.
    void onWindowClosed() override;

private slots:
    void onHidePage();
    void onDisplayColor(QColor color);
    void onUpdateContrastIndicator(double indicator);
    void onPreviousPageClicked();
    void onNextPageClicked();

private:
    BaseWizardPageModel *parentModel;
    DisplayMeasurePreCalContrastModel *model;
    QLabel *instructionLabel = nullptr;
};
