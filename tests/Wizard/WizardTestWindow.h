/*
 * Builds a test window with a side column holding the page-list area and a centre column stacking
 * the header, device picture, page stack and footer. It fills a BaseWizardPageComponentAreas with
 * those widgets so page views can place their parts into them. TestPageModel lets a test set
 * whether a page shows, and emit completion or renumbering signals directly. TestPageView records
 * each showPage call and becomes visible. It forwards its Next and Previous clicks to its model
 * and hides itself when the model emits sgHidePage.
 */
#pragma once

#include "BaseWizardPageComponentAreas.h"
#include "BaseWizardPageModel.h"
#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

// A stand-in main window with the areas that page views place their parts into.
class WizardTestWindow : public QWidget
{
    Q_OBJECT
public:
    WizardTestWindow()
    {
        auto *columns = new QHBoxLayout(this);
        auto *side = new QWidget(this);
        auto *sideLayout = new QVBoxLayout(side);
        areas.pageListArea = new QWidget(side);
        sideLayout->addWidget(areas.pageListArea);
        columns->addWidget(side);
        auto *centre = new QWidget(this);
        auto *centreLayout = new QVBoxLayout(centre);
        areas.headerArea = new QWidget(centre);
        areas.headerDevicePicture = new QLabel(centre);
        areas.pageStack = new QStackedWidget(centre);
        // Created without a parent; adding it to the stack below reparents it to pageStack.
        areas.branchWidget = new QWidget;
        areas.pageStack->addWidget(areas.branchWidget);
        areas.pageStack->addWidget(new QWidget);
        areas.footerArea = new QWidget(centre);
        for (QWidget *part : {areas.headerArea, static_cast<QWidget *>(areas.headerDevicePicture),
                 static_cast<QWidget *>(areas.pageStack), areas.footerArea})
            centreLayout->addWidget(part);
        columns->addWidget(centre);
        // Both page-list fields point at the same widget.
        areas.pageListArea2 = areas.pageListArea;
        // The window itself serves as the launcher view.
        areas.launcherView = this;
        resize(900, 600);
    }

    BaseWizardPageComponentAreas areas;

signals:
    void sgCloseMainWindow();
};

// A page model whose visibility the test sets.
class TestPageModel : public BaseWizardPageModel
{
    Q_OBJECT
public:
    using BaseWizardPageModel::BaseWizardPageModel;
    bool shown = true;
    // The same answer is given for every direction.
    bool shouldShowPage(PageAction) override { return shown; }
    // Lets a test report a page action the way a page's own logic would.
    void complete(PageAction pageAction) { emit sgPageCompleted(pageAction); }
    void requestRecalculation() { emit sgRecalculatePageNumbers(); }
};

// A standard page view driven by its parent model, as the display pages are.
class TestPageView : public WizardViewWidget, public IWizardPageViewBase
{
    Q_OBJECT
public:
    TestPageView(
        const BaseWizardPageComponentAreas &areas, TestPageModel *model, const QString &title)
        : WizardViewWidget(areas)
    {
        setObjectName(title);
        setPageTitleText(title);
        connect(this, &BaseViewWidget::sgBVNextPageClicked, model,
            &BaseWizardPageModel::onNextPageClicked);
        connect(this, &BaseViewWidget::sgBVPreviousPageClicked, model,
            &BaseWizardPageModel::onPreviousPageClicked);
        connect(model, &BaseWizardPageModel::sgHidePage, this, &QWidget::hide);
    }
    void showPage(PageAction pageAction) override
    {
        // Each action is recorded in order, so a test can check which direction the page was shown
        // in.
        shownWith.append(pageAction);
        setVisible(true);
    }
    QList<PageAction> shownWith;
};
