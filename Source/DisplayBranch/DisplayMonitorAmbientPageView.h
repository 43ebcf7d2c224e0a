#pragma once

#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"
#include "ui_DisplayMonitorAmbientPage.h"

#include <QPixmap>

class BaseWizardPageModel;
class DisplayMonitorAmbientPageModel;

// The monitor-ambient page: tells the user where the instrument goes and what is still wrong,
// with a picture of it in the bottom-left corner.
class DisplayMonitorAmbientPageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    DisplayMonitorAmbientPageView(BaseWizardPageModel *baseModel,
        DisplayMonitorAmbientPageModel *model, const BaseWizardPageComponentAreas &areas);

    void showPage(PageAction pageAction) override;
    void pageShowSetup() override;
    void pageHideTeardown() override;

    // The picture painted in the bottom-left corner now.
    const QPixmap &currentPicture() const { return _currentPicture; }

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onReady();
    void onErrorDeviceNotConnected();
    void onErrorDeviceMode();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initPage();
    void registerListeners();

    BaseWizardPageModel *_baseModel;
    DisplayMonitorAmbientPageModel *_model;
    Ui_DisplayMonitorAmbientPage _form;
    QPixmap _readyPicture;
    QPixmap _noDevicePicture;
    QPixmap _diffuserPicture;
    QPixmap _currentPicture;
};
