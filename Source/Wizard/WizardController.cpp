/*
 * Drives one wizard branch over a tree of page launchers. A start call installs the tree and
 * connects every node's signals to this controller. It then recomputes the page marks and shows
 * the first visible page. Each page completion moves a WizardPageLauncherIterator forward or back,
 * or ends the branch through a signal. A replaced tree is not deleted at once: it is disconnected
 * and handed to the event loop, because the replacement can happen inside a signal sent by one of
 * its own pages.
 */
#include "WizardController.h"

#include "BaseWizardBranchData.h"
#include "IWizardLauncherFactory.h"
#include "WizardPageLauncher.h"
#include "WizardPageLauncherIterator.h"

#include <functional>

namespace {
void forEachNode(WizardPageLauncher *root, const std::function<void(WizardPageLauncher *)> &visit)
{
    // A null root means there is nothing to walk.
    if (!root)
        return;
    WizardPageLauncherIterator walk(root);
    // A walk with visibleOnly false reaches every node, hidden pages included.
    for (WizardPageLauncher *node = walk.toFirst(false); node; node = walk.toNext(false))
        visit(node);
}
} // namespace

WizardController::WizardController(IWizardLauncherFactory &launcherFactory)
    : _launcherFactory(launcherFactory)
{ }

WizardController::~WizardController()
{
    // Nothing of ours is on the call stack any more: the trees go now.
    delete _root;
    _root = nullptr;
    // A retired tree that the event loop already deleted leaves a null QPointer, and deleting null
    // does nothing.
    for (const QPointer<WizardPageLauncher> &retired : qAsConst(_retiredTrees))
        delete retired.data();
}

void WizardController::startPrinterBranch(PrinterBranchData &) { }

void WizardController::startDisplayAndPrinterBranch(DisplayBranchData &, PrinterBranchData &) { }

void WizardController::startDisplayBranch(DisplayBranchData &displayData)
{
    _branch = WizardBranchDisplay;
    startFromFactory(_launcherFactory.buildDisplayBranchLaunchers(displayData));
}

void WizardController::startDisplayBranchWithMenu(DisplayBranchData &displayData)
{
    _branch = WizardBranchDisplay;
    startFromFactory(_launcherFactory.buildDisplayBranchWithMenuLaunchers(displayData));
}

void WizardController::startFromFactory(IWizardPageLauncher *builtRoot)
{
    // Only WizardPageLauncher trees can be walked. Anything else the factory returns is deleted,
    // and the branch does not start.
    auto *root = dynamic_cast<WizardPageLauncher *>(builtRoot);
    if (!root) {
        delete builtRoot;
        return;
    }
    // Every node of a tree shares the branch data the tree was built for.
    startBranch(_branch, root, root->branchData());
}

void WizardController::startBranch(
    WizardBranch branch, WizardPageLauncher *root, BaseWizardBranchData &data)
{
    _branch = branch;
    _branchData = &data;
    // This must come first: it replaces the iterator and the tree that the following steps read.
    setCurrentLaunchers(root);
    _lastAction = PageActionStart;
    onRecalculatePageNumbers();
    // Without a root there is no iterator and no page to show.
    if (!_iterator)
        return;
    _iterator->toFirst(true);
    _iterator->current()->showPage(PageActionNext);
}

void WizardController::handleBranchCompletion()
{
    emit sgBranchCompleted(_branch);
}

WizardPageLauncher *WizardController::currentLauncher() const
{
    return _iterator ? _iterator->current() : nullptr;
}

void WizardController::retireTree(WizardPageLauncher *root)
{
    // A branch is restarted from inside the completion signal of one of the old tree's pages:
    // the old pages must stay valid until control has left them.
    forEachNode(root, [this](WizardPageLauncher *node) { node->disconnect(this); });
    // Drops entries whose trees the event loop has already deleted, so the list does not grow with
    // each restart.
    _retiredTrees.removeAll(QPointer<WizardPageLauncher>());
    _retiredTrees.append(root);
    root->deleteLater();
}

void WizardController::setCurrentLaunchers(WizardPageLauncher *root)
{
    // The iterator is dropped before the old tree is retired, so it never points into a dead tree.
    _iterator.reset();
    if (_root)
        retireTree(_root);
    _root = root;
    if (!_root)
        return;
    _iterator.reset(new WizardPageLauncherIterator(_root));
    _iterator->toFirst(true);
    if (_branchData) {
        // A new tree starts its step count from zero.
        _branchData->currentStep = 0;
        _branchData->stepCount = 0;
    }
    // Only nodes in the tree at this moment are connected.
    forEachNode(_root, [this](WizardPageLauncher *node) {
        connect(node, &WizardPageLauncher::sgRecalculatePageNumbers, this,
            &WizardController::onRecalculatePageNumbers);
        connect(
            node, &WizardPageLauncher::sgPageCompleted, this, &WizardController::onPageCompleted);
    });
    onRecalculatePageNumbers();
}

void WizardController::onRecalculatePageNumbers()
{
    if (!_root)
        return;
    BaseWizardBranchData *const data = _branchData;
    // The earlier flag is saved and restored, so a nested call does not switch counting off under
    // an outer one.
    const bool wasCounting = data && data->countingSteps;
    if (data) {
        data->stepCount = 0;
        data->countingSteps = true;
    }
    // All marks are cleared first, so a page that is no longer first or last loses its mark.
    forEachNode(_root, [](WizardPageLauncher *node) {
        node->setFirstPage(false);
        node->setFirstBranchPage(false);
        node->setLastPage(false);
    });
    forEachNode(_root, [](WizardPageLauncher *node) {
        // Asking also shows or hides each page's title in the page list.
        node->shouldShowPage(PageActionNext);
        if (node->isBranchRoot()) {
            WizardPageLauncherIterator branchWalk(node);
            // A fresh walk from the branch root marks the first visible page of its subtree in
            // walk order.
            if (WizardPageLauncher *first = branchWalk.toNext(true))
                first->setFirstBranchPage(true);
        }
    });
    WizardPageLauncherIterator ends(_root);
    // Both ends are found by fresh walks from the root, independent of _iterator's position.
    if (WizardPageLauncher *first = ends.toFirst(true))
        first->setFirstPage(true);
    if (WizardPageLauncher *last = ends.toLast(true))
        last->setLastPage(true);
    if (data)
        data->countingSteps = wasCounting;
}

void WizardController::onPageCompleted(PageAction pageAction)
{
    _lastAction = pageAction;
    if (!_iterator)
        return;
    WizardPageLauncher *node = _iterator->current();
    // The page being left is marked inactive before the iterator moves.
    node->setIsBranchActive(false);
    switch (pageAction) {
    case PageActionPrevious:
        // If there is no earlier page, the iterator stays put and the same page is shown again.
        _iterator->toPrev(true);
        break;
    case PageActionNext:
        if (!_iterator->toNext(true)) {
            // The receiver may start the branch again from here, replacing the tree.
            emit sgBranchCompleted(_branch);
            onRecalculatePageNumbers();
            return;
        }
        break;
    case PageActionHome:
        emit sgBranchHome(_branch);
        onRecalculatePageNumbers();
        return;
    case PageActionComplete:
        emit sgBranchCompleted(_branch);
        onRecalculatePageNumbers();
        return;
    case PageActionStart:
        // The iterator does not move, so the current page is shown again.
        break;
    }
    node = _iterator->current();
    node->setIsBranchActive(true);
    // The page is shown with the action that reached it, so it can tell a Next arrival from a
    // Previous one.
    node->showPage(_lastAction);
    onRecalculatePageNumbers();
}
