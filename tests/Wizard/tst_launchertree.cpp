/*
 * Checks the wizard's page-launcher tree and its iterator on fake trees written in a short text
 * form. In that form, names before "|" in brackets come before their parent in a walk and names
 * after it follow, so "R(A|B)" walks A R B. One shared table lists, for each tree and set of
 * hidden names, the walk over all nodes and the walk over visible pages, and three tests replay it
 * forwards, backwards and turning round. Other tests cover visibility asked per direction, the
 * last-page mark, sibling lookup, deletion and the signals a launcher passes on.
 */
#include "BaseWizardBranchData.h"
#include "FakePages.h"
#include "WizardPageLauncherIterator.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestLauncherTree : public QObject
{
    Q_OBJECT

private:
    // Steps from the node toFirst or toLast returned until a step yields null, joining the names.
    // A null start gives "", which is what the row with every page hidden expects.
    static QString walk(
        WizardPageLauncherIterator &it, WizardPageLauncher *start, bool forward, bool visibleOnly)
    {
        QStringList names;
        for (WizardPageLauncher *node = start; node;
             node = forward ? it.toNext(visibleOnly) : it.toPrev(visibleOnly))
            names << FakeTree::nameOf(node);
        return names.join(QLatin1Char(' '));
    }

    // Gives the backward order of a forward one, so "R A B" becomes "B A R"; SkipEmptyParts keeps
    // "" empty.
    static QString reversed(const QString &order)
    {
        QStringList names = order.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::reverse(names.begin(), names.end());
        return names.join(QLatin1Char(' '));
    }

    void addWalkTable()
    {
        // In every row, a name marked "*" appears in allNodes but never in visiblePages. A hidden
        // name drops out of visiblePages with everything below it: in "hidden subtree", hiding B
        // also removes C and D, while the full walk still gives R A C B D E.
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("allNodes");
        QTest::addColumn<QString>("visiblePages");

        QTest::newRow("branch root, pages after") << "*R(|A B C)"
                                                  << ""
                                                  << "R A B C"
                                                  << "A B C";
        QTest::newRow("hidden page") << "*R(|A B C)"
                                     << "B"
                                     << "R A B C"
                                     << "A C";
        QTest::newRow("hidden subtree") << "*R(|A B(C|D) E)"
                                        << "B"
                                        << "R A C B D E"
                                        << "A E";
        QTest::newRow("before and after children") << "R(A(B|C) D|E F(|G H))"
                                                   << ""
                                                   << "B A C D R E F G H"
                                                   << "B A C D R E F G H";
        QTest::newRow("hidden subtree at the start") << "R(A(B|)|C)"
                                                     << "A"
                                                     << "B A R C"
                                                     << "R C";
        QTest::newRow("hidden subtree at the end") << "*R(|A B(|C))"
                                                   << "B"
                                                   << "R A B C"
                                                   << "A";
        QTest::newRow("hidden nodes around visible ones") << "*R(|A B C D E)"
                                                          << "A C E"
                                                          << "R A B C D E"
                                                          << "B D";
        QTest::newRow("every page hidden") << "*R(|A B)"
                                           << "A B"
                                           << "R A B"
                                           << "";
        QTest::newRow("branch under a menu page") << "M(|*R(|A B))"
                                                  << ""
                                                  << "M R A B"
                                                  << "M A B";
        QTest::newRow("excluded branch under a menu page") << "M(|*R(|A B))"
                                                           << "R"
                                                           << "M R A B"
                                                           << "M";
        QTest::newRow("root refusing, children before and after") << "*R(A|B)"
                                                                  << ""
                                                                  << "A R B"
                                                                  << "A B";
        // Hiding D removes D and its after-child E, but none of C B A before it and not F.
        QTest::newRow("deep nesting") << "*R(|A(B(C|)|D(|E)) F)"
                                      << "D"
                                      << "R C B A D E F"
                                      << "C B A F";
    }

private slots:
    void walksOverAllNodesBothWays_data() { addWalkTable(); }
    void walksOverAllNodesBothWays()
    {
        QFETCH(QString, tree);
        QFETCH(QString, hidden);
        QFETCH(QString, allNodes);
        FakeTree fake(tree, hidden);

        WizardPageLauncherIterator forward(fake.root);
        // Each direction gets a fresh iterator. The full walk ignores hiding, so allNodes must
        // come out whatever the hidden column holds.
        QCOMPARE(walk(forward, forward.toFirst(false), true, false), allNodes);
        WizardPageLauncherIterator backward(fake.root);
        QCOMPARE(walk(backward, backward.toLast(false), false, false), reversed(allNodes));
    }

    void walksOverVisiblePagesBothWays_data() { addWalkTable(); }
    void walksOverVisiblePagesBothWays()
    {
        QFETCH(QString, tree);
        QFETCH(QString, hidden);
        QFETCH(QString, visiblePages);
        FakeTree fake(tree, hidden);
        // With no visible page, as in "every page hidden", the list is empty and the checks below
        // expect the iterator to stay on root R.
        const QStringList pages = visiblePages.split(QLatin1Char(' '), Qt::SkipEmptyParts);

        WizardPageLauncherIterator it(fake.root);
        QCOMPARE(walk(it, it.toFirst(true), true, true), visiblePages);
        // A step past the end leaves the last page current.
        QCOMPARE(
            FakeTree::nameOf(it.current()), pages.isEmpty() ? QStringLiteral("R") : pages.last());

        WizardPageLauncherIterator back(fake.root);
        QCOMPARE(walk(back, back.toLast(true), false, true), reversed(visiblePages));
        QCOMPARE(FakeTree::nameOf(back.current()),
            pages.isEmpty() ? QStringLiteral("R") : pages.first());
    }

    // Turning round on any page leads back to where the walk came from.
    void turnsRoundOnEveryPage_data() { addWalkTable(); }
    void turnsRoundOnEveryPage()
    {
        QFETCH(QString, tree);
        QFETCH(QString, hidden);
        QFETCH(QString, visiblePages);
        FakeTree fake(tree, hidden);
        const QStringList pages = visiblePages.split(QLatin1Char(' '), Qt::SkipEmptyParts);

        WizardPageLauncherIterator it(fake.root);
        it.toFirst(true);
        // From page i, a step back must reach page i-1 and a step forwards must return to i. On
        // the first page, a step back gives null and leaves that page current.
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(FakeTree::nameOf(it.current()), pages.at(i));
            if (i > 0) {
                QCOMPARE(FakeTree::nameOf(it.toPrev(true)), pages.at(i - 1));
                QCOMPARE(FakeTree::nameOf(it.toNext(true)), pages.at(i));
            } else {
                QVERIFY(!it.toPrev(true));
                QCOMPARE(FakeTree::nameOf(it.current()), pages.at(i));
            }
            it.toNext(true);
        }
    }

    void asksVisibilityWithTheDirection()
    {
        FakeTree fake(QStringLiteral("*R(|A B C)"));
        // B refuses only backward entry: the forward walk passes through it, but stepping back
        // from C must skip it and land on A.
        fake.models.value(QStringLiteral("B"))->shownBackward = false;

        WizardPageLauncherIterator it(fake.root);
        QCOMPARE(walk(it, it.toFirst(true), true, true), QStringLiteral("A B C"));
        QCOMPARE(FakeTree::nameOf(it.toPrev(true)), QStringLiteral("A"));
    }

    // The last-page mark goes to the page where a walk forwards ends, also when that page is
    // never entered backwards (the patch series) or pages after it are hidden.
    void lastPageIsWhereAForwardWalkEnds_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("forwardOnly"); // pages that refuse to be entered backwards
        QTest::addColumn<QString>("last");
        QTest::newRow("forward-only page at the end") << "*R(|A P)"
                                                      << ""
                                                      << "P"
                                                      << "P";
        QTest::newRow("forward-only page before a hidden one") << "*R(|A P H)"
                                                               << "H"
                                                               << "P"
                                                               << "P";
        QTest::newRow("forward-only page in a subtree before a hidden one") << "*R(|A B(|P) H(|C))"
                                                                            << "H"
                                                                            << "P"
                                                                            << "P";
        // C is visible itself but lies inside hidden B, so A is the last page.
        QTest::newRow("visible page inside a hidden subtree") << "*R(|A B(|C))"
                                                              << "B"
                                                              << ""
                                                              << "A";
    }

    void lastPageIsWhereAForwardWalkEnds()
    {
        QFETCH(QString, tree);
        QFETCH(QString, hidden);
        QFETCH(QString, forwardOnly);
        QFETCH(QString, last);
        FakeTree fake(tree, hidden);
        for (const QString &name : forwardOnly.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            fake.models.value(name)->shownBackward = false;

        WizardPageLauncherIterator forward(fake.root);
        const QStringList pages
            = walk(forward, forward.toFirst(true), true, true).split(QLatin1Char(' '));
        QCOMPARE(pages.last(), last);
        WizardPageLauncherIterator ends(fake.root);
        // A fresh toLast(true) must land where the forward walk ended, even on a page that refuses
        // backward entry.
        QCOMPARE(FakeTree::nameOf(ends.toLast(true)), last);
    }

    void siblingsStayWithinOneList()
    {
        // A and B are R's before-children, C and D its after-children. Lookups never cross the two
        // lists, so nothing follows B and nothing precedes C, although C follows B in a walk; R
        // itself has no sibling.
        FakeTree fake(QStringLiteral("R(A B|C D)"));
        auto node = [&](const char *name) { return fake.nodes.value(QLatin1String(name)); };

        QCOMPARE(fake.root->siblingAfter(node("A")), node("B"));
        QVERIFY(!fake.root->siblingAfter(node("B")));
        QVERIFY(!fake.root->siblingBefore(node("C")));
        QCOMPARE(fake.root->siblingBefore(node("D")), node("C"));
        QVERIFY(!fake.root->siblingAfter(fake.root));
    }

    void destroyingANodeTakesItsSubtreeAndLeavesItsParent()
    {
        FakeTree fake(QStringLiteral("R(|A(B|C) D)"));
        // A QPointer turns null when its model is destroyed, which shows which models went with
        // the deleted node.
        QPointer<FakePageModel> modelA = fake.models.value(QStringLiteral("A"));
        QPointer<FakePageModel> modelB = fake.models.value(QStringLiteral("B"));
        QPointer<FakePageModel> modelD = fake.models.value(QStringLiteral("D"));

        // Deleting A destroys its own model and its child B's and leaves one after-child, D, so a
        // full walk then gives R D.
        delete fake.nodes.value(QStringLiteral("A"));
        QVERIFY(!modelA && !modelB);
        QVERIFY(modelD);
        QCOMPARE(fake.root->childrenAfter().size(), 1);
        WizardPageLauncherIterator it(fake.root);
        QCOMPARE(walk(it, it.toFirst(false), true, false), QStringLiteral("R D"));

        delete fake.root;
        // Cleared so fake holds no pointer to the freed root; D's model must have gone with it.
        fake.root = nullptr;
        QVERIFY(!modelD);
    }

    void completionsPassOnlyWhileThePageIsCurrent()
    {
        FakeTree fake(QStringLiteral("R"));
        QSignalSpy completed(fake.root, &WizardPageLauncher::sgPageCompleted);
        FakePageModel *model = fake.models.value(QStringLiteral("R"));

        // The page has not been shown yet, so neither the completion nor the home request may
        // pass.
        emit model->sgPageCompleted(PageActionNext);
        fake.root->onHomeRequested();
        QCOMPARE(completed.count(), 0);

        // After showPage hands its action to the view, only the first completion, Previous,
        // passes. The later Next and the home request are dropped, which leaves the count at 1.
        fake.root->showPage(PageActionNext);
        QCOMPARE(fake.views.value(QStringLiteral("R"))->shown, QList<PageAction> {PageActionNext});
        emit model->sgPageCompleted(PageActionPrevious);
        emit model->sgPageCompleted(PageActionNext);
        fake.root->onHomeRequested();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).value<PageAction>(), PageActionPrevious);

        // Once shown again, a home request completes the page with PageActionHome, and the
        // repeated request is dropped.
        fake.root->showPage(PageActionPrevious);
        fake.root->onHomeRequested();
        fake.root->onHomeRequested();
        QCOMPARE(completed.count(), 2);
        QCOMPARE(completed.at(1).at(0).value<PageAction>(), PageActionHome);
    }

    void relaysRecalculationRequests()
    {
        FakeTree fake(QStringLiteral("R"));
        QSignalSpy recalculate(fake.root, &WizardPageLauncher::sgRecalculatePageNumbers);
        emit fake.models.value(QStringLiteral("R"))->sgRecalculatePageNumbers();
        QCOMPARE(recalculate.count(), 1);
    }

    void setsTheBranchActiveFlag()
    {
        FakeTree fake(QStringLiteral("R"));
        // The flag is written through to the branch data the fake tree holds.
        fake.root->setIsBranchActive(true);
        QVERIFY(fake.data.isBranchActive);
        fake.root->setIsBranchActive(false);
        QVERIFY(!fake.data.isBranchActive);
    }
};

int main(int argc, char **argv)
{
    // Registered before any test runs, so that QSignalSpy can store PageAction arguments and
    // value<PageAction>() can read them back; this is why main is written out.
    qRegisterMetaType<PageAction>();
    QCoreApplication app(argc, argv);
    TestLauncherTree tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_launchertree.moc"
