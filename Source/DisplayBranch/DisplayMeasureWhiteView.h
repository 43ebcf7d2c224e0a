#pragma once

#include "BasePreCalPageView.h"
#include "IWizardPageViewBase.h"

class BaseWizardPageModel;
class DisplayMeasureWhiteModel;
class ScreenPatchesPainter;

// The white page over the measured monitor: full white while the one reading is taken.
class DisplayMeasureWhiteView : public BasePreCalPageView, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMeasureWhiteView(BaseWizardPageModel *parentModel, DisplayMeasureWhiteModel *model,
        ScreenPatchesPainter *painter, const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;

public slots:
    void onDisplayColor(QColor color);
    void onHidePage();
    void onMeasurementFailed();

protected:
    void onWindowClosed() override;

private:
    BaseWizardPageModel *parentModel;
    DisplayMeasureWhiteModel *model;
};
