#pragma once

#include "WizardTypes.h"

#include <QHash>

class WizardPageLauncher;

// Walks a launcher tree in page order (children-before, the node, children-after), one page at a
// time, over every node or over the pages that want to be shown. A node that refuses to be shown
// is skipped with its whole subtree. The walk never leaves its root.
class WizardPageLauncherIterator
{
public:
    enum VisitationState {
        VisitNone = 0,
        VisitLeftBackward = 1,
        VisitBeforeChildren = 2,
        VisitSelf = 3,
        VisitAfterChildren = 4,
        VisitLeftForward = 5
    };

    explicit WizardPageLauncherIterator(WizardPageLauncher *root);
    WizardPageLauncherIterator(const WizardPageLauncherIterator &other) = default;
    WizardPageLauncherIterator &operator=(const WizardPageLauncherIterator &other) = default;
    virtual ~WizardPageLauncherIterator() = default;

    WizardPageLauncher *current() const { return _current; }
    WizardPageLauncher *root() const { return _root; }

    // One step; none when the walk cannot move, and then current stays where it was.
    WizardPageLauncher *toNext(bool visibleOnly);
    WizardPageLauncher *toPrev(bool visibleOnly);
    // The first / last page of the tree (asked with PageActionNext); none when no page of the tree
    // wants to be shown, and then current is the root.
    WizardPageLauncher *toFirst(bool visibleOnly);
    WizardPageLauncher *toLast(bool visibleOnly);
    WizardPageLauncher *toNextSibling(bool visibleOnly);
    WizardPageLauncher *toPrevSibling(bool visibleOnly);

private:
    VisitationState state(WizardPageLauncher *node) const;
    void restart();
    WizardPageLauncher *stepForward(bool visibleOnly, PageAction action);
    WizardPageLauncher *stepBackward(bool visibleOnly, PageAction action);
    WizardPageLauncher *step(bool visibleOnly, PageAction action, bool forward);
    // Enters node from the node from; a refused node is skipped with its subtree.
    WizardPageLauncher *enter(WizardPageLauncher *from, WizardPageLauncher *node, bool visibleOnly,
        PageAction action, bool forward);

    QHash<WizardPageLauncher *, VisitationState> _states;
    WizardPageLauncher *_root;
    WizardPageLauncher *_current;
};
