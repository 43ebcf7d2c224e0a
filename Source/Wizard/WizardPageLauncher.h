/*
 * Declares the page-tree node that the controller walks and drives. The node owns its page objects
 * and child nodes and keeps a non-owning link to its parent. It shares one branch data object with
 * every other node of its tree, and relays page completion to the controller at most once per
 * showing.
 */
#pragma once

#include "IWizardPageLauncher.h"

#include <QList>
#include <QObject>
#include <QPointer>

class BaseWizardBranchData;
class IWizardPageModel;
class IWizardPagePresenter;
class IWizardPageViewBase;

// A node of a branch's page tree: owns one page (model, view, optional presenter) and the child
// nodes walked before and after it.
class WizardPageLauncher : public QObject, public IWizardPageLauncher
{
    Q_OBJECT
public:
    WizardPageLauncher(
        IWizardPageModel *model, IWizardPageViewBase *view, BaseWizardBranchData &branchData);
    WizardPageLauncher(IWizardPagePresenter *presenter, IWizardPageModel *model,
        IWizardPageViewBase *view, BaseWizardBranchData &branchData);
    ~WizardPageLauncher() override;

    bool shouldShowPage(PageAction pageAction) override;
    // Whether a walk may stop on this node itself, as opposed to entering its subtree.
    virtual bool shouldShowSelf(PageAction pageAction);
    virtual void refresh(bool);
    void showPage(PageAction pageAction) override;
    void setFirstPage(bool firstPage) override;
    void setLastPage(bool lastPage) override;
    virtual bool isBranchRoot();
    virtual void setFirstBranchPage(bool firstBranchPage);
    virtual void addChildBefore(WizardPageLauncher *child);
    virtual void addChildAfter(WizardPageLauncher *child);
    virtual void setIsBranchActive(bool active);

    WizardPageLauncher *siblingBefore(WizardPageLauncher *child) const;
    WizardPageLauncher *siblingAfter(WizardPageLauncher *child) const;
    // Removes child from both child lists without deleting it.
    void removeNode(WizardPageLauncher *child);

    WizardPageLauncher *parentLauncher() const { return _parent; }
    const QList<WizardPageLauncher *> &childrenBefore() const { return _childrenBefore; }
    const QList<WizardPageLauncher *> &childrenAfter() const { return _childrenAfter; }
    IWizardPageModel *model() const { return _model; }
    IWizardPageViewBase *view() const { return _view; }
    // The same object for every node of a tree; it must outlive the node.
    BaseWizardBranchData &branchData() const { return _branchData; }
    // True from showPage until the first completion.
    bool isCurrent() const { return _isCurrent; }

signals:
    void sgRecalculatePageNumbers();
    void sgPageCompleted(PageAction pageAction);
    // The wizard shows this node's page now.
    void sgPageShown();

public slots:
    // Receives the model's completion; the name is matched by string in connectPage.
    void onPageCompeted(PageAction pageAction);
    void onHomeRequested();

private:
    void connectPage();
    void adoptChild(WizardPageLauncher *child, bool before);
    void destroyChildren(QList<WizardPageLauncher *> &children);

    IWizardPagePresenter *_presenter = nullptr;
    IWizardPageModel *_model = nullptr;
    IWizardPageViewBase *_view = nullptr;
    BaseWizardBranchData &_branchData;
    bool _isCurrent = false;
    // Not owned; null for a root or for a child being deleted by its parent.
    WizardPageLauncher *_parent = nullptr;
    // Owned and deleted with this node; walked before and after its own page.
    QList<WizardPageLauncher *> _childrenBefore;
    QList<WizardPageLauncher *> _childrenAfter;
    // A view lives in a main-window area that may be torn down before the tree.
    QPointer<QObject> _viewObject;
    // Tells a view that was never a QObject apart from one already destroyed, since both leave
    // _viewObject null.
    bool _viewIsObject = false;
};
