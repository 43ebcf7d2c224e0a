#pragma once

#include "BaseWizardBranchData.h"
#include "IWizardPageModel.h"
#include "IWizardPageViewBase.h"
#include "WizardPageLauncher.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

// A page model whose answer the test sets, per direction.
class FakePageModel : public QObject, public IWizardPageModel
{
    Q_OBJECT
public:
    bool shownForward = true;
    bool shownBackward = true;
    void setShown(bool shown) { shownForward = shownBackward = shown; }

    bool shouldShowPage(PageAction pageAction) override
    {
        return pageAction == PageActionPrevious ? shownBackward : shownForward;
    }
    void onPageShown(PageAction) override { }
    void onPreviousPageClicked() override { emit sgPageCompleted(PageActionPrevious); }
    void onNextPageClicked() override { emit sgPageCompleted(PageActionNext); }

signals:
    void sgPageCompleted(PageAction pageAction);
    void sgRecalculatePageNumbers();
};

// A view that only records how it was shown.
class FakePageView : public IWizardPageViewBase
{
public:
    void showPage(PageAction pageAction) override { shown.append(pageAction); }
    QList<PageAction> shown;
};

// A node that refuses its own stop, as a branch root does.
class SelfRefusingLauncher : public WizardPageLauncher
{
public:
    using WizardPageLauncher::WizardPageLauncher;
    bool shouldShowSelf(PageAction) override { return false; }
};

// Builds a tree from a compact text: a name, optionally "(before|after)" with space-separated
// subtrees; a leading "*" makes the node refuse its own stop. "R(A(B|C) D|E)" has R with the
// children-before A (itself with B before and C after) and D, and the child-after E.
class FakeTree
{
public:
    FakeTree(const QString &text, const QString &hidden = QString())
        : _text(text)
    {
        int pos = 0;
        root = parseNode(pos);
        hide(hidden);
    }
    ~FakeTree() { delete root; }

    BaseWizardBranchData data;

    WizardPageLauncher *root = nullptr;
    QHash<QString, WizardPageLauncher *> nodes;
    QHash<QString, FakePageModel *> models;
    QHash<QString, FakePageView *> views;

    void hide(const QString &names)
    {
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            models.value(name)->setShown(false);
    }

    static QString nameOf(WizardPageLauncher *node)
    {
        return node ? node->objectName() : QString();
    }

private:
    WizardPageLauncher *parseNode(int &pos)
    {
        const bool refusesSelf = _text.at(pos) == QLatin1Char('*');
        if (refusesSelf)
            ++pos;
        QString name;
        while (pos < _text.size() && _text.at(pos).isLetterOrNumber())
            name += _text.at(pos++);
        auto *model = new FakePageModel;
        auto *view = new FakePageView;
        WizardPageLauncher *node = refusesSelf ? new SelfRefusingLauncher(model, view, data)
                                               : new WizardPageLauncher(model, view, data);
        node->setObjectName(name);
        nodes.insert(name, node);
        models.insert(name, model);
        views.insert(name, view);
        if (pos < _text.size() && _text.at(pos) == QLatin1Char('(')) {
            ++pos;
            parseList(pos, node, true);
            parseList(pos, node, false);
        }
        return node;
    }

    void parseList(int &pos, WizardPageLauncher *parent, bool before)
    {
        const QChar end = before ? QLatin1Char('|') : QLatin1Char(')');
        while (_text.at(pos) != end) {
            if (_text.at(pos) == QLatin1Char(' ')) {
                ++pos;
                continue;
            }
            WizardPageLauncher *child = parseNode(pos);
            if (before)
                parent->addChildBefore(child);
            else
                parent->addChildAfter(child);
        }
        ++pos;
    }

    QString _text;
};
