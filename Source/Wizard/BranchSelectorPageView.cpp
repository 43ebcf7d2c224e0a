/*
 * Implements the view of a branch's root page. The widget is hidden on construction, on every show
 * and on each click before the call goes on to the model, so the model reacts while nothing
 * appears. Its visible work is the branch title: the branch name is set as the title, made one
 * point larger, and setPageTitleVisible chooses which title parts and surrounding containers show
 * from the branch's first, last and active flags.
 */
#include "BranchSelectorPageView.h"

#include "BaseWizardBranchData.h"
#include "BranchSelectorPageModel.h"
#include "ui_BranchSelectorPage.h"

#include <QLabel>

BranchSelectorPageView::BranchSelectorPageView(
    const BaseWizardPageComponentAreas &areas, BranchSelectorPageModel *model)
    : WizardViewWidget(areas)
    , _model(model)
    , _ui(new Ui_BranchSelectorPage)
{
    // The step pane goes before the widget is hidden and the form is built, so the root never
    // carries a step of its own.
    dropStepPane();
    hide();
    initPage();
    // The base widget's click signals are routed to this view's slots, which hide the widget and
    // then tell the model.
    connect(this, &BaseViewWidget::sgBVPreviousPageClicked, this,
        &BranchSelectorPageView::onPreviousPageClicked);
    connect(this, &BaseViewWidget::sgBVNextPageClicked, this,
        &BranchSelectorPageView::onNextPageClicked);
}

BranchSelectorPageView::~BranchSelectorPageView() = default;

void BranchSelectorPageView::initPage()
{
    _ui->setupUi(this);
    setPageTitleText(_model->branchData().branchName);
    if (_titleLabel) {
        QFont font = _titleLabel->font();
        // One point above whatever point size the form gave the title label.
        font.setPointSizeF(font.pointSizeF() + 1);
        _titleLabel->setFont(font);
    }
}

void BranchSelectorPageView::showPage(PageAction pageAction)
{
    // Hidden before the model hears of the show, so anything the model triggers runs with this
    // page already out of sight.
    hide();
    _model->onPageShown(pageAction);
}

void BranchSelectorPageView::pageShowSetup()
{
    hide();
}

void BranchSelectorPageView::pageHideTeardown() { }

void BranchSelectorPageView::onPreviousPageClicked()
{
    hide();
    _model->onPreviousPageClicked();
}

void BranchSelectorPageView::onNextPageClicked()
{
    hide();
    _model->onNextPageClicked();
}

void BranchSelectorPageView::setPageTitleVisible(bool visible)
{
    // Called from the base constructor too, before the model is known: the plain rule then.
    if (!_model) {
        WizardViewWidget::setPageTitleVisible(visible);
        return;
    }
    const BaseWizardBranchData &data = _model->branchData();
    bool containers = visible;
    bool title = visible;
    // A branch that is both first and last is the only one, so its title and marker hide while the
    // containers keep the requested visibility. Otherwise an inactive branch hides its containers
    // and keeps its title. Example: visible true on an inactive middle branch gives containers
    // false and title true.
    if (data.isFirstBranch && data.isLastBranch)
        title = false;
    else if (!data.isBranchActive)
        containers = false;
    // Null parts are skipped, so a form without one of these widgets still works.
    for (QWidget *part : {_beforeContainer.data(), _afterContainer.data()}) {
        if (part)
            part->setVisible(containers);
    }
    for (QWidget *part : {static_cast<QWidget *>(_titleLabel.data()), _marker.data()}) {
        if (part)
            part->setVisible(title);
    }
}
