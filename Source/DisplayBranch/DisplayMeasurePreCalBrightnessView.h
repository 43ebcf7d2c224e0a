#pragma once

#include "BasePreCalPageView.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class DisplayMeasurePreCalBrightnessModel;
class QLabel;
class ScreenPatchesPainter;

// The brightness page over the measured monitor: the white patch, and in the panel the
// brightness indicator with the target and measured luminance.
class DisplayMeasurePreCalBrightnessView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMeasurePreCalBrightnessView(BaseWizardPageModel *parentModel,
        DisplayMeasurePreCalBrightnessModel *model, ScreenPatchesPainter *painter,
        const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;

protected:
    // Closing the window leaves the page at once.
    void onWindowClosed() override;

private slots:
    void onHidePage();
    void onDisplayColor(QColor color);
    void onUpdateBrightnessIndicator(double indicator);
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onEnableNextButton(bool enable);

private:
    QWidget *makeLuminanceBox();

    BaseWizardPageModel *parentModel;
    DisplayMeasurePreCalBrightnessModel *model;
    QLabel *instructionLabel = nullptr;
    QWidget *luminanceBox = nullptr;
    QLabel *targetLuminanceLabel = nullptr;
    QLabel *measuredLuminanceLabel = nullptr;
};
