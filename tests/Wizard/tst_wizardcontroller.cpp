/*
 * Tests for WizardController as it drives trees of WizardPageLauncher pages that are shown in a
 * WizardTestWindow. The Branch helper builds one tree from test pages, lets a test hide pages
 * through their models, and finds the single visible view. NoFactory builds no tree, so those
 * tests hand a ready root to startBranch. TreeFactory builds a Branch on demand and records which
 * display tree the controller asked for. Each test gets a fresh, exposed window in init, and
 * cleanup runs pending deferred deletions before that window is dropped.
 */
#include "../Common/TestHome.h"
#include "BaseWizardBranchData.h"
#include "BranchSelectorPageModel.h"
#include "BranchSelectorPageView.h"
#include "BroltSettings.h"
#include "DisplayBranchData.h"
#include "HomeWarningView.h"
#include "IWizardLauncherFactory.h"
#include "Utilities.h"
#include "WizardController.h"
#include "WizardPageLauncher.h"
#include "WizardStepPaneFooter.h"
#include "WizardTestWindow.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// A factory whose four builders all return null; tests that use it build their own tree and start
// it with startBranch.
class NoFactory : public IWizardLauncherFactory
{
public:
    IWizardPageLauncher *buildPrinterAndDisplayBranchLaunchers(
        PrinterBranchData &, DisplayBranchData &) override
    {
        return nullptr;
    }
    IWizardPageLauncher *buildPrinterBranchLaunchers(PrinterBranchData &) override
    {
        return nullptr;
    }
    IWizardPageLauncher *buildDisplayBranchLaunchers(DisplayBranchData &) override
    {
        return nullptr;
    }
    IWizardPageLauncher *buildDisplayBranchWithMenuLaunchers(DisplayBranchData &) override
    {
        return nullptr;
    }
};

// One branch as the display trees build it: an optional menu page on top, the invisible branch
// root, and standard pages after it.
struct Branch
{
    // Top of the tree given to the controller: the Menu page's launcher when withMenu is set,
    // otherwise the branch root.
    WizardPageLauncher *root = nullptr;
    // Page models by name; tests flip their shown flag to hide or reveal a page.
    QMap<QString, TestPageModel *> models;
    // Guarded pointers, so an entry reads null once the controller's tree teardown destroys that
    // view; shownView skips such entries.
    QMap<QString, QPointer<TestPageView>> views;

    // Pages are attached to the branch root with addChildAfter in list order, and only then is the
    // root placed under a Menu page. With withMenu and {"A", "B"} the tree is Menu, then the
    // branch root, then A and B.
    Branch(WizardTestWindow &window, BaseWizardBranchData &data, const QStringList &pages,
        bool withMenu)
    {
        // The selector page is not entered in models or views, so shownView and shownName never
        // report the invisible root.
        auto *selectorModel = new BranchSelectorPageModel(data, true);
        auto *branchRoot = new WizardPageLauncher(
            selectorModel, new BranchSelectorPageView(window.areas, selectorModel), data);
        for (const QString &page : pages)
            branchRoot->addChildAfter(makePage(window, data, page));
        root = branchRoot;
        if (withMenu) {
            root = makePage(window, data, QStringLiteral("Menu"));
            root->addChildAfter(branchRoot);
        }
    }

    // Registers the page's model and view under its name, which is also the view's object name; a
    // repeated name would replace the earlier map entries.
    WizardPageLauncher *makePage(
        WizardTestWindow &window, BaseWizardBranchData &data, const QString &name)
    {
        auto *model = new TestPageModel(data);
        auto *view = new TestPageView(window.areas, model, name);
        models.insert(name, model);
        views.insert(name, view);
        return new WizardPageLauncher(model, view, data);
    }

    // Takes a space-separated list, so "A D" sets shown to false on the models of A and D, and an
    // empty string hides nothing.
    void hide(const QString &names)
    {
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            models.value(name)->shown = false;
    }

    // Returns the one visible tracked view, or null when no tracked view is visible or more than
    // one is.
    TestPageView *shownView() const
    {
        TestPageView *shown = nullptr;
        for (TestPageView *view : views) {
            if (view && view->isVisible()) {
                if (shown)
                    return nullptr; // two pages at once is a fault
                shown = view;
            }
        }
        return shown;
    }
    // An empty result means no single page is on screen; tests use it to check that a branch has
    // ended.
    QString shownName() const { return shownView() ? shownView()->objectName() : QString(); }
};

// Looks the button up by object name among the footer's children; the tests use btnPrevious,
// btnNext and btnHome.
QPushButton *footerButton(TestPageView *view, const char *name)
{
    return view->footer()->findChild<QPushButton *>(QLatin1String(name));
}

// Searches the application's top-level widgets for a visible HomeWarningView and returns the first
// one found, or null.
HomeWarningView *visibleHomeWarning()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<HomeWarningView *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The QVERIFY checks return only from this helper on failure, so the caller keeps running while
// the failure is still recorded.
void confirmHomeWarning()
{
    HomeWarningView *dialog = visibleHomeWarning();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
}
} // namespace

// Builds the display trees on the data it is given and notes which tree was asked for.
class TreeFactory : public NoFactory
{
public:
    // Keeps a reference to the window, so the window must outlive the factory and any Branch it
    // builds.
    explicit TreeFactory(WizardTestWindow &window)
        : _window(window)
    { }
    // Records the request before building, so it appears in asked even when buildNothing makes the
    // build return null.
    IWizardPageLauncher *buildDisplayBranchLaunchers(DisplayBranchData &data) override
    {
        asked << QStringLiteral("display");
        return build(data, false);
    }
    IWizardPageLauncher *buildDisplayBranchWithMenuLaunchers(DisplayBranchData &data) override
    {
        asked << QStringLiteral("with menu");
        return build(data, true);
    }
    // When set, both display builders return null after recording the request.
    bool buildNothing = false;
    QStringList asked;
    // Holds the most recent Branch; a new build replaces the Branch object, but that does not
    // delete its page widgets.
    QScopedPointer<Branch> branch;

private:
    // Always builds pages A and B, under a Menu page when withMenu is set.
    IWizardPageLauncher *build(BaseWizardBranchData &data, bool withMenu)
    {
        if (buildNothing)
            return nullptr;
        branch.reset(new Branch(_window, data, {"A", "B"}, withMenu));
        return branch->root;
    }
    WizardTestWindow &_window;
};

class TestWizardController : public QObject
{
    Q_OBJECT

private slots:
    // Registers the enums so QSignalSpy can store them in its QVariant arguments and tests can
    // read them back with value<WizardBranch>().
    void initTestCase()
    {
        qRegisterMetaType<PageAction>();
        qRegisterMetaType<WizardBranch>();
    }
    // Waits for the window to be exposed, so the isVisible checks on pages reflect what is on
    // screen.
    void init()
    {
        _window.reset(new WizardTestWindow);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.data()));
    }
    // Runs the deletions the controller scheduled while the window and its page areas still exist,
    // and only then destroys the window.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _window.reset();
    }

    // Marks of each visible page: Back enabled, Next text, Back asking to leave.
    void marksTheFirstBranchAndLastPages_data()
    {
        // In the rows, first is the page shown at start, firstOfBranch is the first visible page
        // after the branch root, and last is the page whose Next reads Finish. With hidden "A D",
        // B and C take the marks. Under a menu the Menu page is first, but the branch still starts
        // at A or B.
        QTest::addColumn<bool>("withMenu");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstOfBranch");
        QTest::addColumn<QString>("last");

        QTest::newRow("branch alone") << false << ""
                                      << "A"
                                      << "A"
                                      << "D";
        QTest::newRow("hidden first and last") << false << "A D"
                                               << "B"
                                               << "B"
                                               << "C";
        QTest::newRow("under a menu") << true << ""
                                      << "Menu"
                                      << "A"
                                      << "D";
        QTest::newRow("under a menu, hidden ends") << true << "A D"
                                                   << "Menu"
                                                   << "B"
                                                   << "C";
    }
    // The start shows the first page once with PageActionNext and leaves currentStep and stepCount
    // at 0. Each visible page is then checked for Back enabled, Next text, and the first-of-branch
    // flag.
    void marksTheFirstBranchAndLastPages()
    {
        QFETCH(bool, withMenu);
        QFETCH(QString, hidden);
        QFETCH(QString, first);
        QFETCH(QString, firstOfBranch);
        QFETCH(QString, last);
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B", "C", "D"}, withMenu);
        branch.hide(hidden);
        NoFactory factory;
        WizardController controller(factory);
        controller.startBranch(WizardBranchDisplay, branch.root, data);

        QCOMPARE(branch.shownName(), first);
        QCOMPARE(branch.views.value(first)->shownWith, QList<PageAction> {PageActionNext});
        QCOMPARE(data.currentStep, 0);
        QCOMPARE(data.stepCount, 0);
        // An empty hidden string splits into one empty entry, which matches no page name, so every
        // page is checked.
        for (TestPageView *view : branch.views) {
            if (hidden.split(QLatin1Char(' ')).contains(view->objectName()))
                continue;
            const QString name = view->objectName();
            // Hidden pages have their whole footer disabled; the mark is on the button itself.
            QCOMPARE(footerButton(view, "btnPrevious")->isEnabledTo(view->footer()), name != first);
            QCOMPARE(footerButton(view, "btnNext")->text(),
                name == last ? QStringLiteral("Finish") : QStringLiteral("Next"));
            QCOMPARE(view->isFirstBranchPage(), name == firstOfBranch);
        }
    }

    // Next through the branch, Back once, Next to the end: the branch completes once.
    void walksForwardAndBackWithTheFooter()
    {
        // With B hidden, Next walks Menu, A, C, D, and the loop presses Next on the first three.
        // isBranchActive is false on Menu (i == 0) and true from A on.
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B", "C", "D"}, true);
        branch.hide(QStringLiteral("B"));
        NoFactory factory;
        WizardController controller(factory);
        QSignalSpy completed(&controller, &WizardController::sgBranchCompleted);
        controller.startBranch(WizardBranchDisplay, branch.root, data);

        const QStringList route {"Menu", "A", "C", "D"};
        for (int i = 0; i + 1 < route.size(); ++i) {
            QCOMPARE(branch.shownName(), route.at(i));
            // Active from the first move on; the start itself only shows the page.
            QCOMPARE(data.isBranchActive, i > 0);
            footerButton(branch.shownView(), "btnNext")->click();
        }
        QCOMPARE(branch.shownName(), QStringLiteral("D"));
        // Back from D lands on C, not on the hidden B, and C records PageActionPrevious.
        footerButton(branch.shownView(), "btnPrevious")->click();
        QCOMPARE(branch.shownName(), QStringLiteral("C"));
        QCOMPARE(branch.views.value("C")->shownWith.last(), PageActionPrevious);
        footerButton(branch.shownView(), "btnNext")->click();
        // D has now been shown twice, once on the way in and once after returning from C.
        QCOMPARE(branch.views.value("D")->shownWith.size(), 2);

        // Next on D, the last page, completes the branch: one sgBranchCompleted with
        // WizardBranchDisplay, D is not shown a third time, and no page stays visible.
        footerButton(branch.shownView(), "btnNext")->click();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).value<WizardBranch>(), WizardBranchDisplay);
        QCOMPARE(branch.views.value("D")->shownWith.size(), 2);
        QVERIFY(branch.shownName().isEmpty());
    }

    void startsTheDisplayBranchesThroughTheFactory_data()
    {
        QTest::addColumn<bool>("withMenu");
        QTest::addColumn<bool>("buildNothing");
        QTest::addColumn<QString>("firstPage");
        QTest::newRow("display branch") << false << false << "A";
        QTest::newRow("with the menu page") << true << false << "Menu";
        // When the factory returns null, the controller still records the branch and the Start
        // action but has no current launcher.
        QTest::newRow("factory builds nothing") << true << true << "";
    }
    void startsTheDisplayBranchesThroughTheFactory()
    {
        QFETCH(bool, withMenu);
        QFETCH(bool, buildNothing);
        QFETCH(QString, firstPage);
        // DisplayBranchData is built from the two application singletons.
        DisplayBranchData data(BroltSettings::getInstance(), Utilities::getInstance());
        TreeFactory factory(*_window);
        factory.buildNothing = buildNothing;
        WizardController controller(factory);
        if (withMenu)
            controller.startDisplayBranchWithMenu(data);
        else
            controller.startDisplayBranch(data);
        // Exactly one entry shows that the controller asked the factory once, and for the tree
        // matching the start call.
        QCOMPARE(factory.asked, QStringList {withMenu ? "with menu" : "display"});
        QCOMPARE(controller.branch(), WizardBranchDisplay);
        QCOMPARE(controller.lastAction(), PageActionStart);
        if (buildNothing) {
            QVERIFY(!controller.currentLauncher());
            // With no tree, the run leaves the data's stepCount at -1.
            QCOMPARE(data.stepCount, -1);
            return;
        }
        QCOMPARE(factory.branch->shownName(), firstPage);
        // The tree's branch data is the one the run was started with.
        QCOMPARE(data.stepCount, 0);
        QCOMPARE(data.currentStep, 0);
    }

    // Back on the first page shows that same page again, recording PageActionPrevious after the
    // initial PageActionNext, and the branch becomes active.
    void backOnTheFirstPageShowsItAgain()
    {
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B"}, false);
        NoFactory factory;
        WizardController controller(factory);
        controller.startBranch(WizardBranchDisplay, branch.root, data);

        branch.models.value("A")->onPreviousPageClicked();
        QCOMPARE(branch.shownName(), QStringLiteral("A"));
        QCOMPARE(branch.views.value("A")->shownWith,
            (QList<PageAction> {PageActionNext, PageActionPrevious}));
        QVERIFY(data.isBranchActive);
    }

    // After moving to B, a completion with PageActionStart keeps B on screen and shows it again
    // with Start.
    void startActionShowsTheCurrentPageAgain()
    {
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B"}, false);
        NoFactory factory;
        WizardController controller(factory);
        controller.startBranch(WizardBranchDisplay, branch.root, data);
        footerButton(branch.shownView(), "btnNext")->click();

        branch.models.value("B")->complete(PageActionStart);
        QCOMPARE(branch.shownName(), QStringLiteral("B"));
        QCOMPARE(branch.views.value("B")->shownWith.last(), PageActionStart);
    }

    // PageActionComplete on A ends the branch at once: sgBranchCompleted fires and B is never
    // shown even though it follows A.
    void completeActionEndsTheBranch()
    {
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B", "C"}, false);
        NoFactory factory;
        WizardController controller(factory);
        QSignalSpy completed(&controller, &WizardController::sgBranchCompleted);
        controller.startBranch(WizardBranchDisplay, branch.root, data);
        branch.models.value("A")->complete(PageActionComplete);
        QCOMPARE(completed.count(), 1);
        QVERIFY(branch.views.value("B")->shownWith.isEmpty());
    }

    // With Menu, A and B all hidden, the controller settles on the tree's root launcher and shows
    // the Menu page with PageActionNext.
    void everyPageRefusingShowsTheRoot()
    {
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B"}, true);
        branch.hide(QStringLiteral("Menu A B"));
        NoFactory factory;
        WizardController controller(factory);
        controller.startBranch(WizardBranchDisplay, branch.root, data);
        QCOMPARE(controller.currentLauncher(), branch.root);
        QCOMPARE(branch.views.value("Menu")->shownWith, QList<PageAction> {PageActionNext});
    }

    // C starts hidden, so B carries Finish. Revealing C and asking A to recalculate moves Finish
    // to C, while A stays on screen.
    void aPageAppearingMovesTheLastMark()
    {
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B", "C"}, false);
        branch.hide(QStringLiteral("C"));
        NoFactory factory;
        WizardController controller(factory);
        controller.startBranch(WizardBranchDisplay, branch.root, data);
        QPushButton *nextOnB = footerButton(branch.views.value("B"), "btnNext");
        QCOMPARE(nextOnB->text(), QStringLiteral("Finish"));

        branch.models.value("C")->shown = true;
        branch.models.value("A")->requestRecalculation();
        QCOMPARE(nextOnB->text(), QStringLiteral("Next"));
        QCOMPARE(
            footerButton(branch.views.value("C"), "btnNext")->text(), QStringLiteral("Finish"));
        QCOMPARE(branch.shownName(), QStringLiteral("A"));

        // A page that wants Back keeps it disabled while first, and gets it once it is not.
        branch.views.value("A")->setPrevButtonEnabled(true);
        QPushButton *backOnA = footerButton(branch.views.value("A"), "btnPrevious");
        QVERIFY(!backOnA->isEnabledTo(branch.views.value("A")->footer()));
        // Hiding A makes B the first page, so A's Back becomes enabled on the button and B's Back
        // is disabled.
        branch.models.value("A")->shown = false;
        branch.models.value("A")->requestRecalculation();
        QVERIFY(backOnA->isEnabledTo(branch.views.value("A")->footer()));
        QPushButton *backOnB = footerButton(branch.views.value("B"), "btnPrevious");
        QVERIFY(!backOnB->isEnabledTo(branch.views.value("B")->footer()));
    }

    // Home and Back on the first page of the branch ask first; one confirmation goes home once.
    void leavingAsksThroughTheDialog_data()
    {
        // Home is pressed on B after two Next clicks (Menu, A, B). Back is pressed on A, the
        // branch's first page, after one Next.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("nextClicks");
        QTest::newRow("Home on a later page") << "btnHome" << 2;
        QTest::newRow("Back on the first page of the branch") << "btnPrevious" << 1;
    }
    void leavingAsksThroughTheDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, nextClicks);
        BaseWizardBranchData data;
        Branch branch(*_window, data, {"A", "B", "C"}, true);
        NoFactory factory;
        WizardController controller(factory);
        QSignalSpy home(&controller, &WizardController::sgBranchHome);
        QSignalSpy completed(&controller, &WizardController::sgBranchCompleted);
        controller.startBranch(WizardBranchDisplay, branch.root, data);
        for (int i = 0; i < nextClicks; ++i)
            footerButton(branch.shownView(), "btnNext")->click();
        TestPageView *page = branch.shownView();
        QVERIFY(page);
        QPushButton *leave = footerButton(page, button.toLatin1().constData());

        // Cancel hides the dialog, emits no home signal, and leaves the same page on screen.
        leave->click();
        HomeWarningView *dialog = visibleHomeWarning();
        QVERIFY(dialog);
        dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(home.count(), 0);
        QCOMPARE(branch.shownView(), page);

        // Two clicks before one confirmation still emit sgBranchHome only once, and the branch
        // does not count as completed.
        leave->click();
        leave->click();
        confirmHomeWarning();
        QVERIFY(!visibleHomeWarning());
        QCOMPARE(home.count(), 1);
        QCOMPARE(home.at(0).at(0).value<WizardBranch>(), WizardBranchDisplay);
        QCOMPARE(controller.lastAction(), PageActionHome);
        QCOMPARE(completed.count(), 0);
        // A second confirmation of a page that already left does nothing.
        emit dialog->sgBVHomeClicked();
        QCOMPARE(home.count(), 1);
    }

    // The receiver restarts the branch from inside the signal that ended it, as the launcher
    // does: the old pages are still on the call stack and must outlive it.
    void restartsTheBranchFromInsideItsEnd_data()
    {
        QTest::addColumn<bool>("home");
        QTest::newRow("finished with Next") << false;
        QTest::newRow("left with Home") << true;
    }
    // Next twice reaches B, the last page. Finishing there, or leaving with Home and confirming,
    // runs restart inside the ending signal, which builds a second tree on the same data and
    // starts it.
    void restartsTheBranchFromInsideItsEnd()
    {
        QFETCH(bool, home);
        BaseWizardBranchData data;
        QScopedPointer<Branch> first(new Branch(*_window, data, {"A", "B"}, true));
        QScopedPointer<Branch> second;
        NoFactory factory;
        WizardController controller(factory);
        auto restart = [&] {
            second.reset(new Branch(*_window, data, {"A", "B"}, true));
            controller.startBranch(WizardBranchDisplay, second->root, data);
        };
        connect(&controller, &WizardController::sgBranchCompleted, this, restart);
        connect(&controller, &WizardController::sgBranchHome, this, restart);
        controller.startBranch(WizardBranchDisplay, first->root, data);
        footerButton(first->shownView(), "btnNext")->click();
        footerButton(first->shownView(), "btnNext")->click();
        QCOMPARE(first->shownName(), QStringLiteral("B"));
        QPointer<TestPageView> oldLast = first->views.value("B");

        if (home) {
            footerButton(oldLast, "btnHome")->click();
            confirmHomeWarning();
        } else {
            footerButton(oldLast, "btnNext")->click();
        }
        // The second tree starts on Menu, and its marks (Finish on B, A as first branch page) are
        // set. The old B view is still alive at this point.
        QVERIFY(second);
        QCOMPARE(second->shownName(), QStringLiteral("Menu"));
        QCOMPARE(controller.currentLauncher(), second->root);
        // The recomputation after the signal applies to the new tree.
        QCOMPARE(
            footerButton(second->views.value("B"), "btnNext")->text(), QStringLiteral("Finish"));
        QVERIFY(second->views.value("A")->isFirstBranchPage());
        QVERIFY(oldLast);

        // A late completion from the old tree no longer reaches the controller.
        first->models.value("B")->complete(PageActionNext);
        QCOMPARE(second->shownName(), QStringLiteral("Menu"));

        // The old pages go only when deferred deletions run; the new tree's views survive them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!oldLast);
        QVERIFY(second->views.value("Menu"));
    }

    // Starting a second tree on the same controller, then leaving the scope, must destroy the
    // pages of both trees. Each Branch outlives the controller, and its guarded views read null
    // afterwards.
    void destroyingTheControllerDestroysItsTrees()
    {
        BaseWizardBranchData data;
        Branch first(*_window, data, {"A"}, false);
        Branch second(*_window, data, {"A"}, false);
        QPointer<TestPageView> firstView = first.views.value("A");
        QPointer<TestPageView> secondView = second.views.value("A");
        {
            NoFactory factory;
            WizardController controller(factory);
            controller.startBranch(WizardBranchDisplay, first.root, data);
            controller.startBranch(WizardBranchDisplay, second.root, data);
        }
        QVERIFY(!firstView);
        QVERIFY(!secondView);
    }

private:
    // Recreated in init and released in cleanup for each test.
    QScopedPointer<WizardTestWindow> _window;
};

TINTORO_GUI_TEST_MAIN(TestWizardController)

#include "tst_wizardcontroller.moc"
