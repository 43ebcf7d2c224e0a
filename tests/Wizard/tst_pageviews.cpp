/*
 * Qt Test cases that drive wizard pages through their presenters, views and launchers and check
 * what becomes visible, enabled or emitted. Before each test `init` builds a fresh
 * `WizardTestWindow` and waits until it is exposed, and `cleanup` drops it again, so each test
 * works on clean page areas. `RecordingView` stands in for a real view so the presenter's calls
 * can be checked in order. `ViewTypeReset` restores the static device types that the header test
 * changes. Later tests build `TestPageView` and `BranchSelectorPageView` pages inside
 * `WizardPageLauncher` objects and check the nesting, ownership and visibility of their title
 * blocks.
 */
#include "../Common/TestHome.h"
#include "BaseWizardBranchData.h"
#include "BaseWizardPagePresenter.h"
#include "BranchSelectorPageModel.h"
#include "BranchSelectorPageView.h"
#include "CustomViewWidget.h"
#include "IWizardPageView.h"
#include "LookResources.h"
#include "SharedHelpWindow.h"
#include "WizardPageLauncher.h"
#include "WizardStepPaneHeader.h"
#include "WizardTestWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

namespace {
// A presenter-driven view that records the calls it receives, in order.
class RecordingView : public QObject, public IWizardPageView
{
    Q_OBJECT
public:
    // Each call appends one string, and the tests compare the whole list, so both the order of
    // calls and the exact text count.
    QStringList calls;
    // The action is ignored; only the fact that a show happened is recorded.
    void showPage(PageAction) override { calls << QStringLiteral("show"); }
    // The "device " and "step " prefixes keep the two kinds of text apart in the recorded list.
    void setDeviceName(const QString &name) override { calls << QStringLiteral("device ") + name; }
    void setStepNumberText(const QString &text) override
    {
        calls << QStringLiteral("step ") + text;
    }
    // The completion handler reads the last recorded call, so "hide" here is how the test proves
    // the page was hidden before it completed.
    void hidePage() override { calls << QStringLiteral("hide"); }
signals:
    // The test emits these directly to play the part of a real view and drive the presenter.
    void sgPageShown(PageAction pageAction);
    void sgPreviousPageClicked();
    void sgNextPageClicked();
};

// The destructor puts the static view types back to none and LCD, so a data row that changes them
// cannot affect later rows or tests, even when a check returns early.
struct ViewTypeReset
{
    ~ViewTypeReset()
    {
        BaseViewWidget::theSolutionType = SolutionNone;
        BaseViewWidget::theMonitorType = LCD;
    }
};
} // namespace

class TestPageViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registering the enums lets `QSignalSpy` and other `QVariant`-based code carry these
        // signal arguments.
        qRegisterMetaType<PageAction>();
        qRegisterMetaType<WizardBranch>();
    }
    void init()
    {
        _window.reset(new WizardTestWindow);
        _window->show();
        // Several tests check `isVisible`, which only turns true once the top-level window is
        // really shown, so each test waits for it to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(_window.data()));
    }
    // Dropping the window after each test keeps page state from one test out of the next.
    void cleanup() { _window.reset(); }

    // Shown, the page reports its texts; Next and Back hide it before completing.
    void presenterCarriesAPageThroughItsBaseModel_data()
    {
        QTest::addColumn<int>("currentStep");
        QTest::addColumn<int>("stepCount");
        QTest::addColumn<QString>("stepText");
        // The expected text is always "Step current/count" as given, so even the -1 values of
        // fresh branch data appear unchanged.
        QTest::newRow("running branch") << 0 << 0 << "Step 0/0";
        QTest::newRow("fresh branch data") << -1 << -1 << "Step -1/-1";
    }
    void presenterCarriesAPageThroughItsBaseModel()
    {
        QFETCH(int, currentStep);
        QFETCH(int, stepCount);
        QFETCH(QString, stepText);
        BaseWizardBranchData data;
        data.deviceName = QStringLiteral("Panel_One");
        data.currentStep = currentStep;
        data.stepCount = stepCount;
        BaseWizardPageModel model(data);
        RecordingView view;
        // The presenter links the model to the recording view, so the view's signals reach the
        // model and the model's data reaches the view.
        BaseWizardPagePresenter presenter(&model, &view);
        QVERIFY(model.shouldShowPage(PageActionPrevious));

        QStringList order;
        // The lambda runs at the moment of completion and records the view's last call followed by
        // the action number.
        connect(&model, &BaseWizardPageModel::sgPageCompleted, this,
            [&](PageAction action) { order << view.calls.last() << QString::number(action); });
        // Each of the three actions produces the same device and step pair, so the presenter
        // refreshes both texts on every show, whatever the action.
        for (PageAction action : {PageActionNext, PageActionPrevious, PageActionStart})
            emit view.sgPageShown(action);
        const QString device = QStringLiteral("device Panel_One");
        const QString step = QStringLiteral("step ") + stepText;
        QCOMPARE(view.calls, (QStringList {device, step, device, step, device, step}));

        emit view.sgNextPageClicked();
        emit view.sgPreviousPageClicked();
        // Next completes with action 1 and Previous with 0, and each completion comes only after a
        // hide.
        QCOMPARE(order, (QStringList {"hide", "1", "hide", "0"}));
    }

    void defaultButtonReturnsToNext()
    {
        BaseWizardBranchData data;
        TestPageModel model(data);
        TestPageView view(_window->areas, &model, QStringLiteral("A"));
        // The Next button is found inside the footer by its object name `btnNext`.
        QPushButton *next = view.footer()->findChild<QPushButton *>(QStringLiteral("btnNext"));
        QPushButton own;
        // Setting another default button takes the default away from Next, and passing `nullptr`
        // gives it back.
        view.setDefaultButton(&own);
        QVERIFY(own.isDefault());
        QVERIFY(!next->isDefault());
        view.setDefaultButton(nullptr);
        QVERIFY(!own.isDefault());
        QVERIFY(next->isDefault());
    }

    void stepPaneFollowsThePage()
    {
        BaseWizardBranchData data;
        TestPageModel model(data);
        TestPageView view(_window->areas, &model, QStringLiteral("A"));
        // Before `showPage`, the page, its header and its footer are hidden and the footer is
        // disabled.
        QVERIFY(!view.isVisible());
        QVERIFY(!view.footer()->isVisible());
        QVERIFY(!view.footer()->isEnabled());
        QVERIFY(!view.header()->isVisible());
        // Until the page is shown, its title label is drawn in the palette's Light colour; once
        // shown it uses the normal WindowText colour.
        const QColor light = QApplication::palette().color(QPalette::Light);
        QCOMPARE(view.pageTitleLabel()->palette().color(QPalette::WindowText), light);

        view.showPage(PageActionNext);
        QVERIFY(view.footer()->isVisible());
        QVERIFY(view.footer()->isEnabled());
        QVERIFY(view.header()->isVisible());
        QCOMPARE(view.pageTitleLabel()->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));
        // A standard page shows in the first page of the stack.
        QCOMPARE(_window->areas.pageStack->currentIndex(), 0);

        view.hide();
        QVERIFY(!view.footer()->isVisible());
        QVERIFY(!view.header()->isVisible());
    }

    // Header title and device picture by the device type the menu page chose.
    void headerFollowsTheChosenDeviceType_data()
    {
        QTest::addColumn<int>("solution");
        QTest::addColumn<int>("monitor");
        QTest::addColumn<bool>("holdsPicture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("picture");
        QTest::newRow("nothing chosen")
            << int(SolutionNone) << int(LCD) << true << "Page's own title"
            << "TintoroBlue";
        QTest::newRow("display chosen")
            << int(SolutionTintoroDisplay) << int(LCD) << true << "Profile My Display"
            << "LCD_Monitor";
        QTest::newRow("projector chosen")
            << int(SolutionTintoroDisplay) << int(PROJECTOR) << true << "Profile My Projector"
            << "Projector";
        QTest::newRow("projector, page without picture")
            << int(SolutionTintoroDisplay) << int(PROJECTOR) << false << "Profile My Projector"
            << "";
    }
    void headerFollowsTheChosenDeviceType()
    {
        QFETCH(int, solution);
        QFETCH(int, monitor);
        QFETCH(bool, holdsPicture);
        QFETCH(QString, title);
        QFETCH(QString, picture);
        ViewTypeReset reset;
        BaseWizardBranchData data;
        TestPageModel model(data);
        TestPageView view(_window->areas, &model, QStringLiteral("A"));
        // The header picture is cleared both before and after the page sets its own picture, so
        // whatever shows after `showPage` was placed by `showPage` itself.
        _window->areas.headerDevicePicture->clear();
        view.setBranchTitleText(QStringLiteral("Page's own title"));
        if (holdsPicture)
            view.setDevicePixmap(QStringLiteral("TintoroBlue"));
        _window->areas.headerDevicePicture->clear();

        // The static types are set only after the view is built, so only `showPage` can read them.
        BaseViewWidget::theSolutionType = SolutionEnum(solution);
        BaseViewWidget::theMonitorType = MonitorType(monitor);
        view.showPage(PageActionNext);
        QCOMPARE(
            view.header()->findChild<QLabel *>(QStringLiteral("lblBranchName"))->text(), title);
        const QPixmap shown = _window->areas.headerDevicePicture->pixmap(Qt::ReturnByValue);
        // A page that never set a picture shows none, even when a projector is chosen.
        if (picture.isEmpty()) {
            QVERIFY(shown.isNull());
        } else if (solution == SolutionTintoroDisplay) {
            QPixmap expected;
            // The expected image is loaded through `LookResources`; if it cannot be loaded, the
            // test fails.
            QVERIFY(LookResources::loadImagePixmapFromFile(expected, picture));
            QCOMPARE(shown.toImage(), expected.toImage());
        }
    }

    void helpAndClosingReachTheMainWindow()
    {
        BaseWizardBranchData data;
        TestPageModel model(data);
        TestPageView view(_window->areas, &model, QStringLiteral("A"));
        view.showPage(PageActionNext);
        QPushButton *help = view.footer()->findChild<QPushButton *>(QStringLiteral("btnHelp"));
        help->click(); // no help window registered yet: nothing happens

        QTextBrowser browser;
        // The browser is registered as the shared help widget and unregistered right after the
        // check, so later tests start with no help window.
        SharedHelpWindow::setHelpWidget(&browser);
        view.setHelpPageName(QStringLiteral("Settings.htm"));
        help->click();
        QVERIFY(browser.isVisible());
        // The help page name becomes the browser's source URL as it stands.
        QCOMPARE(browser.source(), QUrl(QStringLiteral("Settings.htm")));
        SharedHelpWindow::setHelpWidget(nullptr);

        // The window's close request must reach the view's `sgBVCloseMainWindow` signal exactly
        // once.
        QSignalSpy closing(&view, &WizardViewWidget::sgBVCloseMainWindow);
        emit _window->sgCloseMainWindow();
        QCOMPARE(closing.count(), 1);
    }

    // The menu page's kind of view fills the second page of the stack, without a step pane.
    void customViewFillsTheSecondPage()
    {
        // The full-screen window is shown first so the test can see that showing the custom view
        // hides it and clears its full-screen state.
        _window->areas.fullScreenWindow = new QWidget(_window.data(), Qt::Window);
        _window->areas.fullScreenWindow->showFullScreen();
        CustomViewWidget view(_window->areas);
        // The custom view lives in the second stack page and has no footer at all.
        QCOMPARE(view.parentWidget(), _window->areas.pageStack->widget(1));
        QVERIFY(!view.footer());
        view.show();
        QCOMPARE(_window->areas.pageStack->currentIndex(), 1);
        QVERIFY(!_window->areas.fullScreenWindow->isVisible());
        QCOMPARE(_window->areas.fullScreenWindow->windowState(), Qt::WindowNoState);

        BaseWizardBranchData data;
        TestPageModel model(data);
        // Showing a standard page afterwards switches the stack back to the first page.
        TestPageView standard(_window->areas, &model, QStringLiteral("A"));
        standard.showPage(PageActionNext);
        QCOMPARE(_window->areas.pageStack->currentIndex(), 0);
    }

    // The page list nests titles as the walk does; hiding a block hides the titles inside it.
    void titleBlocksNestAndHideTogether()
    {
        BaseWizardBranchData data;
        // The models and views are not deleted here; as the next test shows, destroying a launcher
        // also destroys its view's title label.
        auto *parentModel = new TestPageModel(data);
        auto *childModel = new TestPageModel(data);
        auto *parentView = new TestPageView(_window->areas, parentModel, QStringLiteral("P"));
        auto *childView = new TestPageView(_window->areas, childModel, QStringLiteral("C"));
        WizardPageLauncher parent(parentModel, parentView, data);
        // `addChildAfter` places the child's title inside the parent's after-container, so hiding
        // the parent's block also hides the child's title.
        parent.addChildAfter(new WizardPageLauncher(childModel, childView, data));
        QVERIFY(parentView->afterContainer()->isAncestorOf(childView->pageTitleLabel()));
        QVERIFY(childView->pageTitleLabel()->isVisible());

        // `shown` decides what `shouldShowPage` reports. With it false, the parent's title and the
        // nested child's title are both hidden; with it true, the child's title shows again.
        parentModel->shown = false;
        parent.shouldShowPage(PageActionNext);
        QVERIFY(!parentView->pageTitleLabel()->isVisible());
        QVERIFY(!childView->pageTitleLabel()->isVisible());
        parentModel->shown = true;
        parent.shouldShowPage(PageActionNext);
        QVERIFY(childView->pageTitleLabel()->isVisible());
    }

    void titlesLeaveThePageListWithTheirPages()
    {
        BaseWizardBranchData data;
        // `QPointer` becomes null when the label is destroyed, and the check after the inner scope
        // depends on that.
        QPointer<QLabel> title;
        {
            auto *model = new TestPageModel(data);
            auto *view = new TestPageView(_window->areas, model, QStringLiteral("A"));
            title = view->pageTitleLabel();
            WizardPageLauncher launcher(model, view, data);
            QVERIFY(title);
        }
        QVERIFY(!title);
    }

    void branchSelectorIncludesItsBranchOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("included");
        QTest::newRow("included") << true;
        QTest::newRow("left out") << false;
    }
    void branchSelectorIncludesItsBranchOnlyWhenAsked()
    {
        QFETCH(bool, included);
        BaseWizardBranchData data;
        // `isIncluded` alone decides whether the branch root shows, for both Next and Previous.
        data.isIncluded = included;
        // The `true` argument makes the launcher a branch root; the plain model built later with
        // `false` does not.
        auto *model = new BranchSelectorPageModel(data, true);
        auto *view = new BranchSelectorPageView(_window->areas, model);
        WizardPageLauncher root(model, view, data);
        QVERIFY(root.isBranchRoot());
        QCOMPARE(root.shouldShowPage(PageActionNext), included);
        QCOMPARE(root.shouldShowPage(PageActionPrevious), included);
        // Even when its branch is included, the branch root never shows as a page of its own, and
        // it has no header or footer.
        QVERIFY(!root.shouldShowSelf(PageActionNext));
        QVERIFY(!view->header());
        QVERIFY(!view->footer());

        // The spy uses the string-based `SIGNAL` form to count completions.
        QSignalSpy completed(model, SIGNAL(sgPageCompleted(PageAction)));
        root.showPage(PageActionNext);
        emit view->sgBVNextPageClicked();
        emit view->sgBVPreviousPageClicked();
        QVERIFY(!view->isVisible());
        // Next and Back clicks on a branch selector view neither show it nor complete the page.
        QCOMPARE(completed.count(), 0);

        auto *plainModel = new BranchSelectorPageModel(data, false);
        WizardPageLauncher plain(
            plainModel, new BranchSelectorPageView(_window->areas, plainModel), data);
        QVERIFY(!plain.isBranchRoot());
    }

    // Which parts of a branch root's title block show, by the branch's place in the run.
    void branchSelectorTitleBlock_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("containers");
        QTest::addColumn<bool>("title");
        // Columns: first, last and active describe the branch; asked is passed to
        // `setPageTitleVisible`; containers and title are the expected results. For example, in
        // "inactive branch" asked is true but the branch is not active, so the containers stay
        // hidden while the title and marker show.
        QTest::newRow("only branch") << true << true << false << true << true << false;
        QTest::newRow("only branch, hidden") << true << true << true << false << false << false;
        QTest::newRow("active branch") << true << false << true << true << true << true;
        QTest::newRow("inactive branch") << true << false << false << true << false << true;
        QTest::newRow("inactive branch, hidden")
            << false << true << false << false << false << false;
    }
    void branchSelectorTitleBlock()
    {
        QFETCH(bool, first);
        QFETCH(bool, last);
        QFETCH(bool, active);
        QFETCH(bool, asked);
        QFETCH(bool, containers);
        QFETCH(bool, title);
        BaseWizardBranchData data;
        data.branchName = QStringLiteral("Profile My Display");
        data.isFirstBranch = first;
        data.isLastBranch = last;
        data.isBranchActive = active;
        BranchSelectorPageModel model(data, true);
        BranchSelectorPageView view(_window->areas, &model);
        // The branch root's title label shows the branch name.
        QCOMPARE(view.pageTitleLabel()->text(), data.branchName);

        view.setPageTitleVisible(asked);
        QCOMPARE(view.beforeContainer()->isVisible(), containers);
        QCOMPARE(view.afterContainer()->isVisible(), containers);
        QCOMPARE(view.pageTitleLabel()->isVisible(), title);
        QCOMPARE(view.pageTitleMarker()->isVisible(), title);
    }

private:
    // Recreated for each test by `init`.
    QScopedPointer<WizardTestWindow> _window;
};

// The macro supplies `main` for this test class.
TINTORO_GUI_TEST_MAIN(TestPageViews)

#include "tst_pageviews.moc"
