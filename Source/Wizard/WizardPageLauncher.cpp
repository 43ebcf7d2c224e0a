/*
 * Builds one node of a page tree. The node owns its page's model, view and optional presenter, and
 * its children on both sides. Signals from the model and from the view's home button are turned
 * into a single sgPageCompleted per showing. A guard flag is set by showPage and cleared by the
 * first completion. The node also answers the visibility questions of the iterator and controller
 * and forwards first, last and branch marks to the view. Children unlink themselves from their
 * parent on destruction, and a parent deleting its children unlinks them first.
 */
#include "WizardPageLauncher.h"

#include "BaseViewWidget.h"
#include "BaseWizardBranchData.h"
#include "BranchSelectorPageModel.h"
#include "BranchSelectorPageView.h"
#include "IWizardPageModel.h"
#include "IWizardPagePresenter.h"
#include "IWizardPageViewBase.h"
#include "WizardViewWidget.h"

WizardPageLauncher::WizardPageLauncher(
    IWizardPageModel *model, IWizardPageViewBase *view, BaseWizardBranchData &branchData)
    : WizardPageLauncher(nullptr, model, view, branchData)
{ }

// With this constructor the node owns presenter, model and view; the shorter constructor passes a
// null presenter.
WizardPageLauncher::WizardPageLauncher(IWizardPagePresenter *presenter, IWizardPageModel *model,
    IWizardPageViewBase *view, BaseWizardBranchData &branchData)
    : _presenter(presenter)
    , _model(model)
    , _view(view)
    , _branchData(branchData)
    , _viewObject(dynamic_cast<QObject *>(view))
    , _viewIsObject(_viewObject)
{
    connectPage();
}

WizardPageLauncher::~WizardPageLauncher()
{
    if (_parent)
        _parent->removeNode(this);
    destroyChildren(_childrenBefore);
    destroyChildren(_childrenAfter);
    delete _presenter;
    // A view that is not a QObject is always deleted. A QObject view is deleted only while it
    // still exists.
    if (!_viewIsObject || _viewObject)
        delete _view;
    delete _model;
}

void WizardPageLauncher::destroyChildren(QList<WizardPageLauncher *> &children)
{
    while (!children.isEmpty()) {
        WizardPageLauncher *child = children.first();
        // Cleared before delete, so the child's destructor does not call removeNode on the list
        // being emptied here.
        child->_parent = nullptr;
        delete child;
        children.removeAll(child);
    }
}

void WizardPageLauncher::connectPage()
{
    // The model is an interface, so its signals are connected by name at run time. A model that is
    // not a QObject stays unconnected.
    if (QObject *modelObject = dynamic_cast<QObject *>(_model)) {
        connect(modelObject, SIGNAL(sgPageCompleted(PageAction)), this,
            SLOT(onPageCompeted(PageAction)));
        // Forwarded signal to signal, so the controller hears the model's request through this
        // node.
        connect(modelObject, SIGNAL(sgRecalculatePageNumbers()), this,
            SIGNAL(sgRecalculatePageNumbers()));
    }
    if (auto *wizardView = dynamic_cast<WizardViewWidget *>(_view))
        connect(wizardView, &WizardViewWidget::sgBVHomeClicked, this,
            &WizardPageLauncher::onHomeRequested);
}

bool WizardPageLauncher::shouldShowPage(PageAction pageAction)
{
    // This call changes what is on screen: the page list's title follows the answer each time it
    // is asked.
    const bool show = _model->shouldShowPage(pageAction);
    if (auto *wizardView = dynamic_cast<WizardViewWidget *>(_view))
        wizardView->setPageTitleVisible(show);
    return show;
}

bool WizardPageLauncher::shouldShowSelf(PageAction pageAction)
{
    // A branch selector never stops the walk on itself, but the iterator still enters its children
    // through shouldShowPage.
    if (dynamic_cast<BranchSelectorPageView *>(_view))
        return false;
    return shouldShowPage(pageAction);
}

void WizardPageLauncher::refresh(bool) { }

void WizardPageLauncher::showPage(PageAction pageAction)
{
    _isCurrent = true;
    // Sent before the view shows the page, with _isCurrent already set for completions that arrive
    // during showing.
    emit sgPageShown();
    _view->showPage(pageAction);
}

void WizardPageLauncher::setFirstPage(bool firstPage)
{
    if (auto *baseView = dynamic_cast<BaseViewWidget *>(_view))
        baseView->setFirstPage(firstPage);
}

void WizardPageLauncher::setLastPage(bool lastPage)
{
    if (auto *baseView = dynamic_cast<BaseViewWidget *>(_view))
        baseView->setLastPage(lastPage);
}

bool WizardPageLauncher::isBranchRoot()
{
    auto *selector = dynamic_cast<BranchSelectorPageModel *>(_model);
    return selector && selector->isBranchRoot();
}

void WizardPageLauncher::setFirstBranchPage(bool firstBranchPage)
{
    if (auto *baseView = dynamic_cast<BaseViewWidget *>(_view))
        baseView->setFirstBranchPage(firstBranchPage);
}

void WizardPageLauncher::adoptChild(WizardPageLauncher *child, bool before)
{
    // The child is only appended. It is not removed from any other list it may already be in.
    child->_parent = this;
    (before ? _childrenBefore : _childrenAfter).append(child);
    // The page list on screen nests and orders the titles as the walk does.
    auto *childView = dynamic_cast<WizardViewWidget *>(child->_view);
    auto *ownView = dynamic_cast<WizardViewWidget *>(_view);
    if (childView && ownView)
        childView->createPageTitle(before ? ownView->beforeContainer() : ownView->afterContainer());
}

void WizardPageLauncher::addChildBefore(WizardPageLauncher *child)
{
    adoptChild(child, true);
}

void WizardPageLauncher::addChildAfter(WizardPageLauncher *child)
{
    adoptChild(child, false);
}

void WizardPageLauncher::setIsBranchActive(bool active)
{
    _branchData.isBranchActive = active;
}

namespace {
// The neighbour of child within the one list that holds it; never across the two lists.
WizardPageLauncher *neighbour(const QList<WizardPageLauncher *> &before,
    const QList<WizardPageLauncher *> &after, WizardPageLauncher *child, int step)
{
    // A child that is in neither list falls back to the after list, where indexOf gives -1 and the
    // result is null.
    const QList<WizardPageLauncher *> &list = before.contains(child) ? before : after;
    const int index = list.indexOf(child);
    if (index < 0)
        return nullptr;
    const int other = index + step;
    // For example, with before holding a and b, siblingAfter(b) gives index 2, which equals the
    // size, so it returns null and not the first after child.
    return other >= 0 && other < list.size() ? list.at(other) : nullptr;
}
} // namespace

WizardPageLauncher *WizardPageLauncher::siblingBefore(WizardPageLauncher *child) const
{
    return neighbour(_childrenBefore, _childrenAfter, child, -1);
}

WizardPageLauncher *WizardPageLauncher::siblingAfter(WizardPageLauncher *child) const
{
    return neighbour(_childrenBefore, _childrenAfter, child, +1);
}

void WizardPageLauncher::removeNode(WizardPageLauncher *child)
{
    _childrenBefore.removeAll(child);
    // Called from a child's destructor, so the parent never keeps a dangling child pointer.
    _childrenAfter.removeAll(child);
}

void WizardPageLauncher::onPageCompeted(PageAction pageAction)
{
    // A page that completes twice while shown reaches the controller once.
    if (!_isCurrent)
        return;
    // Cleared before the emit, so a second completion during the same showing is ignored, even one
    // sent from a slot of this signal.
    _isCurrent = false;
    emit sgPageCompleted(pageAction);
}

void WizardPageLauncher::onHomeRequested()
{
    // The home button follows the same once-per-showing rule as the model's completion.
    if (!_isCurrent)
        return;
    _isCurrent = false;
    emit sgPageCompleted(PageActionHome);
}
