/*
 * Declares the menu page view. It owns its form through a scoped pointer and only points at the
 * model, which it does not own.
 */
#pragma once

#include "CommonTypes.h"
#include "CustomViewWidget.h"
#include "IWizardPageViewBase.h"

#include <QScopedPointer>

class FancyButtonWidget;
class PhotoMenuPageModel;
class Ui_PhotoMenuPage;

// The menu page as the user sees it: two large buttons, display above projector.
class PhotoMenuPageView : public CustomViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    PhotoMenuPageView(PhotoMenuPageModel *model, const BaseWizardPageComponentAreas &areas);
    ~PhotoMenuPageView() override;

    void pageShowSetup() override;
    void pageHideTeardown() override;
    void showPage(PageAction pageAction) override;

public slots:
    void onPreviousPageClicked();
    void onNextPageClicked();
    void onDeviceTypeSelected(SolutionEnum solution, MonitorType monitorType);

private:
    void initPage();
    void registerListeners();

    // The form is freed with the view; the buttons it builds are children of the view.
    QScopedPointer<Ui_PhotoMenuPage> _ui;
    PhotoMenuPageModel *_model;
    // The button pointers are null until initPage sets each of them once, inside the constructor.
    FancyButtonWidget *_displayButton = nullptr;
    FancyButtonWidget *_printerButton = nullptr;
    FancyButtonWidget *_displayPrinterButton = nullptr;
    FancyButtonWidget *_projectorButton = nullptr;
    FancyButtonWidget *_velmoraButton = nullptr;
    FancyButtonWidget *_fernwickButton = nullptr;
};
