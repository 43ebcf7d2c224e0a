#include "WizardPageLauncherIterator.h"

#include "WizardPageLauncher.h"

WizardPageLauncherIterator::WizardPageLauncherIterator(WizardPageLauncher *root)
    : _root(root)
    , _current(root)
{ }

WizardPageLauncherIterator::VisitationState WizardPageLauncherIterator::state(
    WizardPageLauncher *node) const
{
    return _states.value(node, VisitNone);
}

void WizardPageLauncherIterator::restart()
{
    _states.clear();
    _current = _root;
}

// A step that cannot move leaves the walk exactly as it was, marks included: otherwise Back on the
// first page would make the next Next stop on that same page again.
WizardPageLauncher *WizardPageLauncherIterator::toNext(bool visibleOnly)
{
    const auto states = _states;
    WizardPageLauncher *reached = stepForward(visibleOnly, PageActionNext);
    if (!reached)
        _states = states;
    return reached;
}

WizardPageLauncher *WizardPageLauncherIterator::toPrev(bool visibleOnly)
{
    const auto states = _states;
    WizardPageLauncher *reached = stepBackward(visibleOnly, PageActionPrevious);
    if (!reached)
        _states = states;
    return reached;
}

WizardPageLauncher *WizardPageLauncherIterator::enter(WizardPageLauncher *from,
    WizardPageLauncher *node, bool visibleOnly, PageAction action, bool forward)
{
    _current = node;
    _states.insert(node, VisitNone);
    if (visibleOnly && !node->shouldShowPage(action)) {
        // Skipped with its whole subtree: marked as already walked through in this direction.
        _states.insert(node, forward ? VisitAfterChildren : VisitBeforeChildren);
        WizardPageLauncher *reached = step(visibleOnly, action, forward);
        if (!reached)
            _current = from;
        return reached;
    }
    return step(visibleOnly, action, forward);
}

WizardPageLauncher *WizardPageLauncherIterator::step(
    bool visibleOnly, PageAction action, bool forward)
{
    return forward ? stepForward(visibleOnly, action) : stepBackward(visibleOnly, action);
}

WizardPageLauncher *WizardPageLauncherIterator::stepForward(bool visibleOnly, PageAction action)
{
    WizardPageLauncher *node = _current;
    if (!node)
        return nullptr;
    // The root counts as parentless: the walk never moves on to the root's siblings.
    WizardPageLauncher *parent = node == _root ? nullptr : node->parentLauncher();
    switch (state(node)) {
    case VisitNone:
    case VisitLeftBackward:
        if (!node->childrenBefore().isEmpty()) {
            _states.insert(node, VisitBeforeChildren);
            return enter(node, node->childrenBefore().first(), visibleOnly, action, true);
        }
        Q_FALLTHROUGH();
    case VisitBeforeChildren:
        if (!visibleOnly || node->shouldShowSelf(action)) {
            _states.insert(node, VisitSelf);
            return node;
        }
        Q_FALLTHROUGH();
    case VisitSelf:
        if (!node->childrenAfter().isEmpty()) {
            _states.insert(node, VisitAfterChildren);
            return enter(node, node->childrenAfter().first(), visibleOnly, action, true);
        }
        Q_FALLTHROUGH();
    case VisitAfterChildren:
        if (!parent)
            return nullptr;
        if (WizardPageLauncher *sibling = parent->siblingAfter(node)) {
            _states.insert(node, VisitLeftForward);
            return enter(node, sibling, visibleOnly, action, true);
        }
        Q_FALLTHROUGH();
    case VisitLeftForward:
        if (!parent)
            return nullptr;
        _current = parent;
        if (WizardPageLauncher *reached = stepForward(visibleOnly, action))
            return reached;
        _current = node;
        return nullptr;
    }
    return nullptr;
}

WizardPageLauncher *WizardPageLauncherIterator::stepBackward(bool visibleOnly, PageAction action)
{
    WizardPageLauncher *node = _current;
    if (!node)
        return nullptr;
    WizardPageLauncher *parent = node == _root ? nullptr : node->parentLauncher();
    switch (state(node)) {
    case VisitNone:
    case VisitLeftForward:
        if (!node->childrenAfter().isEmpty()) {
            _states.insert(node, VisitAfterChildren);
            return enter(node, node->childrenAfter().last(), visibleOnly, action, false);
        }
        Q_FALLTHROUGH();
    case VisitAfterChildren:
        if (!visibleOnly || node->shouldShowSelf(action)) {
            _states.insert(node, VisitSelf);
            return node;
        }
        Q_FALLTHROUGH();
    case VisitSelf:
        if (!node->childrenBefore().isEmpty()) {
            _states.insert(node, VisitBeforeChildren);
            return enter(node, node->childrenBefore().last(), visibleOnly, action, false);
        }
        Q_FALLTHROUGH();
    case VisitBeforeChildren:
        if (!parent)
            return nullptr;
        if (WizardPageLauncher *sibling = parent->siblingBefore(node)) {
            _states.insert(node, VisitLeftBackward);
            return enter(node, sibling, visibleOnly, action, false);
        }
        Q_FALLTHROUGH();
    case VisitLeftBackward:
        if (!parent)
            return nullptr;
        _current = parent;
        if (WizardPageLauncher *reached = stepBackward(visibleOnly, action))
            return reached;
        _current = node;
        return nullptr;
    }
    return nullptr;
}

// Both ends start afresh from the root so that a page inside a refused subtree is never taken
// for the first or last page; both ask with PageActionNext, as the marks are for a forward walk:
// the last page is where a walk forwards ends, even one never entered backwards (the patch
// series), and even when hidden pages follow it.
WizardPageLauncher *WizardPageLauncherIterator::toFirst(bool visibleOnly)
{
    restart();
    WizardPageLauncher *reached = stepForward(visibleOnly, PageActionNext);
    if (!reached)
        restart();
    return reached;
}

WizardPageLauncher *WizardPageLauncherIterator::toLast(bool visibleOnly)
{
    restart();
    WizardPageLauncher *reached = stepBackward(visibleOnly, PageActionNext);
    if (!reached)
        restart();
    return reached;
}

WizardPageLauncher *WizardPageLauncherIterator::toNextSibling(bool visibleOnly)
{
    if (_current)
        _states.insert(_current, VisitAfterChildren);
    return toNext(visibleOnly);
}

WizardPageLauncher *WizardPageLauncherIterator::toPrevSibling(bool visibleOnly)
{
    if (_current)
        _states.insert(_current, VisitBeforeChildren);
    return toPrev(visibleOnly);
}
