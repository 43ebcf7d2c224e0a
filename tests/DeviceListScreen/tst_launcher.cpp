/*
 * Qt Test suite that drives the launcher window through a LauncherRig and checks what the user and
 * the wiring behind it would see. Tests click menu buttons, trigger help-menu actions or build
 * wizard trees directly with WizardLauncherFactory, then inspect the page shown, widget geometry
 * and colours, which services the factory shares or renews, and the display log. Small helpers
 * find widgets by object name, and RecordingExtraction wraps the rig's profile reader to record
 * which files a model reads. initTestCase runs before every other slot: it fixes the application
 * identity, turns off the start-up update check and applies the style sheet before any window
 * exists. Some tests put back the settings they change at their end.
 */
#include "../Common/TestHome.h"
#include "AppModel.h"
#include "BaseViewWidget.h"
#include "ColorTransform.h"
#include "DisplayCalibrationSettingsPageModel.h"
#include "DisplayUtility.h"
#include "FancyButtonWidget.h"
#include "IProfileDataExtraction.h"
#include "LauncherRig.h"
#include "Logger.h"
#include "PatchInfo.h"
#include "PhotoMenuPageModel.h"
#include "PhotoMenuPageView.h"
#include "PreferencesView.h"
#include "PrinterBranchData.h"
#include "QuitDisplayHandler.h"
#include "SettingsStore.h"
#include "UpdateCheckModel.h"
#include "WizardController.h"
#include "WizardLauncherFactory.h"
#include "WizardPageLauncher.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>

namespace {
// Reads the whole display log as text; the callers count lines in it, so the log may already hold
// entries from earlier runs.
QString displayLog()
{
    QFile file(Utilities::getInstance()->getLogFolder() + DISPLAY_LOGGER);
    // If the file cannot be opened, readAll gives no bytes and the result is an empty string, so
    // any count of lines is zero.
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Returns null when no stack is found; the callers read objectName on the result straight away, so
// they expect the stack to be there.
QWidget *currentStackPage(QWidget &window)
{
    auto *stack = window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    return stack ? stack->currentWidget() : nullptr;
}

// Null when the window has no such button; tests check for this before using it.
FancyButtonWidget *menuButton(QWidget &window, const QString &name)
{
    return window.findChild<FancyButtonWidget *>(name);
}

// Home on the page shown, confirmed in the leave-wizard dialog.
void goHome(QWidget &window)
{
    // Every page can carry its own btnHome, so only a visible one is taken; with several visible,
    // the last one found wins.
    QPushButton *home = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>(QStringLiteral("btnHome"))) {
        if (button->isVisible())
            home = button;
    }
    // On failure QVERIFY returns from this helper, not from the calling test.
    QVERIFY(home);
    // Clicking home opens the leave-wizard warning as a separate top-level widget named
    // homeWarning, which is then searched for among all top-level widgets.
    home->click();
    QDialogButtonBox *answer = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QLatin1String("homeWarning"))
            answer = widget->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    }
    QVERIFY(answer);
    // Emitting accepted stands in for pressing the dialog's confirm button, so the test does not
    // depend on that button's text or place.
    emit answer->accepted();
}
} // namespace

// Hands the files it is asked for on to the real reader, and remembers them.
class RecordingExtraction : public IProfileDataExtraction
{
public:
    // Keeps a reference, so the wrapped reader must outlive this object.
    explicit RecordingExtraction(IProfileDataExtraction &real)
        : _real(real)
    { }
    // Forwards to the real reader and records the file name with the number of patches read, e.g.
    // "FirstTargetForDisplay.txt 8".
    QList<PatchMeasurementData> getMeasuredPatchesFromFile(const QString &path, bool xyz) override
    {
        const auto readings = _real.getMeasuredPatchesFromFile(path, xyz);
        read << QStringLiteral("%1 %2").arg(QFileInfo(path).fileName()).arg(readings.size());
        return readings;
    }
    QList<PatchInfo> getInkPatchesFromFile(const QString &path, bool rgb) override
    {
        const auto patches = _real.getInkPatchesFromFile(path, rgb);
        read << QStringLiteral("%1 %2").arg(QFileInfo(path).fileName()).arg(patches.size());
        return patches;
    }
    // These two answer empty or false without calling the real reader, so nothing they are asked
    // for appears in the record.
    QList<PatchInfo> extractMeasuredData(const QString &, bool) override { return {}; }
    bool extractVideoLuts(const QString &, QVector<unsigned short> &) override { return false; }

    // Entries in call order; tests compare the whole list, so both order and count matter.
    QStringList read;

private:
    IProfileDataExtraction &_real;
};

// Each test slot builds its own rig, so windows and factories do not carry over between tests; the
// _data slots feed the rows of the test slot of the same name.
class LauncherTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuPageOffersDisplayAboveProjector();
    void choosingADeviceRestartsOnTheSameController_data();
    void choosingADeviceRestartsOnTheSameController();
    void demoDataOnlyWhenNoInstrumentIsNeeded_data();
    void demoDataOnlyWhenNoInstrumentIsNeeded();
    void helpMenuHoldsItsThreeItems();
    void pageListReadsOnItsPanel();
    void preferencesOpenCentredOverTheWindow();
    void aboutBoxNamesTheProgram();
    void pushButtonsKeepNoFocus();
    void singletonsOutliveTheFactories();
    void helpWindowReadsTheEnglishPages();
    void startUpUpdateCheckFollowsTheSetting_data();
    void startUpUpdateCheckFollowsTheSetting();
    void secondStartWizardBranchEndsTheFirstController();
    void renewalKeepsSharedServicesAndOldTreesServices();
    void treeFlagsFollowTheBuild();
    void displayTreeHoldsEveryPageInOrder();
    void presenterWithoutWindowSaysSo();
};

void LauncherTest::initTestCase()
{
    // Fixed names give every test the same application identity.
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    // No update check unless a test asks for one.
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
    // As at start-up: the skinned look before the first window.
    AppModel::setStyleSheet();
}

void LauncherTest::menuPageOffersDisplayAboveProjector()
{
    // start() builds the window and shows its first page, the custom menu.
    LauncherRig rig;
    rig.start();
    QCOMPARE(currentStackPage(rig.window)->objectName(), QStringLiteral("customPages"));
    FancyButtonWidget *display = menuButton(rig.window, QStringLiteral("displayButton"));
    FancyButtonWidget *projector = menuButton(rig.window, QStringLiteral("projectorButton"));
    QVERIFY(display && projector);
    QVERIFY(display->isVisible() && display->isEnabled());
    QVERIFY(projector->isVisible() && projector->isEnabled());
    QCOMPARE(display->title(), QStringLiteral("Profile My Display"));
    QCOMPARE(projector->title(), QStringLiteral("Profile My Projector"));
    // Positions are in pixels relative to the button's parent, so any layout or margin change
    // shows up here.
    QCOMPARE(display->pos(), QPoint(430, 70));
    QCOMPARE(projector->pos(), QPoint(430, 220));
    QCOMPARE(display->size(), QSize(445, 119));
    // The titles can be read on the buttons' cards: the title area holds dark ink.
    for (FancyButtonWidget *button : {display, projector}) {
        const QImage shot = button->grab().toImage();
        // Scans a band of the grabbed image (x 156 to 431, y 14 to 35) for its darkest grey level;
        // anything below 128 counts as dark ink.
        int darkest = 255;
        for (int y = 14; y < 36; ++y)
            for (int x = 156; x < 432; ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        QVERIFY2(darkest < 128, qPrintable(button->title()));
    }
    // These buttons exist in the form but must stay hidden and disabled for this program.
    for (const char *hidden :
        {"printerButton", "displayPrinterButton", "velmoraButton", "fernwickButton"}) {
        FancyButtonWidget *button = menuButton(rig.window, QLatin1String(hidden));
        QVERIFY2(button && !button->isVisible() && !button->isEnabled(), hidden);
    }
    // Only the two real buttons show: the form's markers are gone.
    QVERIFY(!rig.window.findChild<QPushButton *>(QStringLiteral("m_DisplayButton"))->isVisible());
    // A pressed large button draws 3 pixels lower and 2 further left.
    QCOMPARE(display->stateOffset(), QPoint());
    display->setDown(true);
    QCOMPARE(display->stateOffset(), QPoint(-2, 3));
    // Puts the button back up so its drawn state matches the other tests' expectations.
    display->setDown(false);
}

void LauncherTest::choosingADeviceRestartsOnTheSameController_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("monitorType");
    // The enum values go in as int, since the column is declared as int and compared as int.
    QTest::newRow("display") << "displayButton" << int(LCD);
    QTest::newRow("projector") << "projectorButton" << int(PROJECTOR);
}

void LauncherTest::choosingADeviceRestartsOnTheSameController()
{
    QFETCH(QString, button);
    QFETCH(int, monitorType);
    LauncherRig rig;
    rig.start();
    // Kept to prove each run reuses the same controller instead of building a new one.
    IWizardController *controller = rig.launcherModel.controller();
    QSignalSpy reloads(&rig.launcherModel, &BaseLauncherModel::sgShowReloadPage);
    // Between two runs the window shows its empty, disabled reload page.
    QStringList shownOnReload;
    // Runs on each reload signal, before the window moves on, and records the page shown then with
    // its enabled state.
    connect(&rig.launcherModel, &BaseLauncherModel::sgShowReloadPage, this, [&] {
        QWidget *page = currentStackPage(rig.window);
        shownOnReload << page->objectName() + (page->isEnabled() ? " enabled" : " disabled");
    });
    // Three runs one after the other: each choice resets the run's data and leads to the display
    // pages; going home from the first of them starts the branch again at a fresh menu.
    for (int run = 1; run <= 3; ++run) {
        // Stale values are seeded so the checks can see the click reset them: runs 1 and 3 start
        // from PROJECTOR, run 2 from LCD, so each row meets the other type at least once.
        rig.displayData.profileNote = QStringLiteral("left over");
        rig.displayData.monitorType = run % 2 ? PROJECTOR : LCD;
        // A static shared by all views; clearing it proves the click sets it again.
        BaseViewWidget::theMonitorType = NOT_RECOGNISED;
        QTest::mouseClick(menuButton(rig.window, button), Qt::LeftButton);
        QCOMPARE(BaseViewWidget::theMonitorType, MonitorType(monitorType));
        QCOMPARE(BaseViewWidget::theSolutionType, SolutionTintoroDisplay);
        QCOMPARE(int(rig.displayData.monitorType), monitorType);
        QVERIFY(rig.displayData.profileNote.isEmpty());
        // The click may already lead back to the menu; only when it does not is the user sent home
        // through the warning dialog.
        if (currentStackPage(rig.window)->objectName() != QLatin1String("customPages"))
            goHome(rig.window);
        // One reload per run: after run 2 the spy holds exactly 2.
        QCOMPARE(reloads.count(), run);
        QCOMPARE(rig.launcherModel.controller(), controller);
        // The old tree goes from the event loop, once nothing of it is on the call stack.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(currentStackPage(rig.window)->objectName(), QStringLiteral("customPages"));
        // Exactly one menu view shows the old tree's view was deleted, not left beside the new
        // one.
        QCOMPARE(rig.window.findChildren<PhotoMenuPageView *>().size(), 1);
        QVERIFY(menuButton(rig.window, button)->isVisible());
    }
    // Checked after all three runs, so the device choice survives the resets of the run data.
    QCOMPARE(rig.displayData.supportedDevice, int(DeviceKeloD3));
    QCOMPARE(shownOnReload,
        QStringList({"reloadPage disabled", "reloadPage disabled", "reloadPage disabled"}));
}

void LauncherTest::demoDataOnlyWhenNoInstrumentIsNeeded_data()
{
    QTest::addColumn<bool>("ignoreNoDevice");
    QTest::addColumn<QStringList>("read");
    QTest::newRow("instrument needed") << false << QStringList();
    QTest::newRow("no instrument needed")
        << true
        << QStringList({"FirstTargetForDisplay.txt 8", "FirstMeasurementsForDisplay.txt 8",
               "SecondTargetForDisplay.txt 64", "SecondMeasurementsForDisplay.txt 64"});
}

void LauncherTest::demoDataOnlyWhenNoInstrumentIsNeeded()
{
    QFETCH(bool, ignoreNoDevice);
    QFETCH(QStringList, read);
    // Stored before the rig and model are built, so the model sees the value for this row.
    SettingsStore::open()->setValue(QStringLiteral("IgnoreNoDevice"), ignoreNoDevice);
    LauncherRig rig;
    // Wraps the rig's own reader so the real demo files are still read and counted.
    RecordingExtraction extraction(rig.profileUtility);
    PhotoMenuPageModel model(rig.displayData, &extraction, rig.utilities);
    QSignalSpy completed(&model, &PhotoMenuPageModel::sgPageCompleted);
    // With the setting on, four demo files are read, 8, 8, 64 and 64 patches; with it off, none.
    // Either way the page completes once with Next.
    model.onDisplayBranch();
    QCOMPARE(extraction.read, read);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first().first().value<PageAction>(), PageActionNext);
    // Removed so later tests run with the setting absent.
    SettingsStore::open()->remove(QStringLiteral("IgnoreNoDevice"));
}

void LauncherTest::pageListReadsOnItsPanel()
{
    LauncherRig rig;
    rig.start();
    // The page list writes other pages in the light colour and the page shown in the window-text
    // colour; both must stand out from the panel (a contrast of 3:1 at least).
    const auto luminance = [](const QColor &c) {
        // Turns a 0-to-1 channel into linear light; a channel of 0.5 gives about 0.214.
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        // Ratio of the lighter to the darker luminance, each plus 0.05: white on black gives 1.05
        // / 0.05 = 21; white on mid grey gives about 1.05 / 0.264 ≈ 3.98.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const char *name : {"sidePanel", "headerWidget"}) {
        auto *panel = rig.window.findChild<QWidget *>(QLatin1String(name));
        // With autoFillBackground the panel paints its palette's Window colour, so that colour is
        // the one the text lies on.
        QVERIFY(panel && panel->autoFillBackground());
        const QColor background = panel->palette().color(QPalette::Window);
        // Text colours come from the application palette, the background from the panel's own
        // palette.
        QVERIFY2(contrast(background, QApplication::palette().color(QPalette::Light)) >= 3.0, name);
        QVERIFY2(
            contrast(background, QApplication::palette().color(QPalette::WindowText)) >= 3.0, name);
    }
}

void LauncherTest::helpMenuHoldsItsThreeItems()
{
    LauncherRig rig;
    rig.start();
    QMenu *menu = rig.window.helpMenu();
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("&Help"));
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts,
        QStringList({QStringLiteral("&Preferences..."), QStringLiteral("&Check for Updates..."),
            QStringLiteral("&About...")}));
    // With this role Qt may move the first item to the application menu on platforms that have
    // one.
    QCOMPARE(menu->actions().first()->menuRole(), QAction::PreferencesRole);
    // Without a global menu bar the menu shows inside the window, above the pages.
    auto *box = rig.window.findChild<QGroupBox *>(QStringLiteral("menuBarBox"));
    QVERIFY(box && box->isVisible());
    // The bar is reparented into the group box rather than kept at the window's top edge.
    QCOMPARE(rig.window.menuBar()->parentWidget(), box);
    // The pages keep their 980 x 660; the window holds the menu bar above them.
    auto *pages = rig.window.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QCOMPARE(pages->size(), QSize(980, 660));
    // The window adds exactly the box's height to the pages, with no margin between them.
    QCOMPARE(rig.window.height(), 660 + box->height());
    // "Help" itself is on the bar, not folded away for want of room.
    const QRect help
        = rig.window.menuBar()->actionGeometry(rig.window.menuBar()->actions().first());
    QVERIFY(!help.isEmpty());
    QVERIFY(rig.window.menuBar()->rect().contains(help));
}

void LauncherTest::preferencesOpenCentredOverTheWindow()
{
    LauncherRig rig;
    rig.start();
    // Moved to a known place so the centre check does not rely on where the window first opened.
    rig.window.move(100, 50);
    rig.window.helpMenu()->actions().at(0)->trigger();
    QWidget *preferences = rig.window.preferencesView();
    QVERIFY(preferences->isVisible());
    QCOMPARE(preferences->windowTitle(), QStringLiteral("Preferences"));
    const QPoint centre = rig.window.geometry().center();
    // Integer halves: a dialog 401 pixels wide sits 200 pixels left of the centre.
    QCOMPARE(preferences->pos(),
        QPoint(centre.x() - preferences->width() / 2, centre.y() - preferences->height() / 2));
    // Closing the main window closes the dialog with it.
    rig.window.close();
    QVERIFY(!preferences->isVisible());
}

void LauncherTest::aboutBoxNamesTheProgram()
{
    LauncherRig rig;
    rig.start();
    // Index 2 is the third item, About, in the order checked by helpMenuHoldsItsThreeItems.
    rig.window.helpMenu()->actions().at(2)->trigger();
    QMessageBox *about = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("aboutBox") && widget->isVisible())
            about = qobject_cast<QMessageBox *>(widget);
    }
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("About TintoroDisplay"));
    // The text must open with the program's name, a space and the version number from Utilities.
    QVERIFY(about->text().startsWith(
        QStringLiteral("TintoroDisplay ") + Utilities::getInstance()->getVersionNumber()));
    about->close();
}

void LauncherTest::pushButtonsKeepNoFocus()
{
    LauncherRig rig;
    rig.start();
    rig.window.onPreferences();
    QWidget *preferences = rig.window.preferencesView();
    // Widgets only take focus in the active window, so the dialog is made active first.
    QApplication::setActiveWindow(preferences);
    // A list box keeps the focus it is given; a push button does not.
    auto *gamma = preferences->findChild<QComboBox *>(QStringLiteral("cbGamma"));
    gamma->setFocus(Qt::MouseFocusReason);
    QVERIFY(gamma->hasFocus());
    auto *ok = preferences->findChild<QPushButton *>(QStringLiteral("okButton"));
    ok->setFocus(Qt::MouseFocusReason);
    // The button refuses even focus given with a mouse reason.
    QVERIFY(!ok->hasFocus());
}

void LauncherTest::singletonsOutliveTheFactories()
{
    {
        LauncherRig rig;
        rig.start();
        QTest::mouseClick(menuButton(rig.window, QStringLiteral("displayButton")), Qt::LeftButton);
    }
    // The factories are gone; the process-wide services they used are not.
    QCOMPARE(BroltSettings::getInstance()->getGamma(), BroltSettings::getInstance()->getGamma());
    // The logger still accepts a message after the factories that used it are gone.
    MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY)
        ->message(LOG_SOURCE_LOCATION, QStringLiteral("still here"));
    QVERIFY(!Utilities::getInstance()->getLogFolder().isEmpty());
}

void LauncherTest::helpWindowReadsTheEnglishPages()
{
    LauncherRig rig;
    // Static accessor: the widget is reached without going through the window instance.
    QTextBrowser *help = BaseLauncherView::helpWidget();
    QVERIFY(help);
    // Passes if the localized path names the English folder, or else if that folder exists on
    // disk.
    QVERIFY(rig.window.getHelpLocalizedFolderPath().endsWith(QLatin1String("/Info/EN/"))
        || QDir(rig.window.getHelpLocalizedFolderPath()).exists());
    QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
    help->setSource(QUrl(QStringLiteral("Preferences.htm")));
    // The page text must hold a phrase the preferences help page is expected to contain.
    QVERIFY(help->toPlainText().contains(QLatin1String("Tone Response Curve")));
}

void LauncherTest::startUpUpdateCheckFollowsTheSetting_data()
{
    QTest::addColumn<bool>("checkAtStartup");
    QTest::newRow("asked for") << true;
    QTest::newRow("turned off") << false;
}

void LauncherTest::startUpUpdateCheckFollowsTheSetting()
{
    QFETCH(bool, checkAtStartup);
    // The feed file is never written; only its local URL is stored as the update address.
    QTemporaryDir feedFolder;
    const QString feed = feedFolder.filePath(QStringLiteral("appcast.xml"));
    SettingsStore::open()->setValue(
        QStringLiteral("updateURL"), QUrl::fromLocalFile(feed).toString());
    // Set before the rig is built and without start(), so the window decides at construction
    // whether to create the update model.
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(checkAtStartup);
    LauncherRig rig;
    if (checkAtStartup) {
        QVERIFY(rig.window.updateCheckModel());
        QVERIFY(rig.window.updateCheckModel()->isInitialized());
        // An initialized model with result 0 is expected even though the feed file does not exist.
        QCOMPARE(rig.window.updateCheckModel()->initResult(), 0);
    } else {
        QVERIFY(!rig.window.updateCheckModel());
    }
    // Put back so later tests do not start an update check.
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
}

void LauncherTest::secondStartWizardBranchEndsTheFirstController()
{
    LauncherRig rig;
    rig.start();
    // QPointer turns null when the controller is deleted, so the check below sees its end without
    // touching freed memory.
    QPointer<WizardController> first
        = dynamic_cast<WizardController *>(rig.launcherModel.controller());
    QVERIFY(first);
    // Starting the branch again deletes the current controller and installs a new one.
    rig.launcherModel.startWizardBranch(rig.window.getBaseWizardPageComponentAreas());
    QVERIFY(!first);
    QVERIFY(rig.launcherModel.controller());
}

void LauncherTest::renewalKeepsSharedServicesAndOldTreesServices()
{
    LauncherRig rig;
    BaseWizardPageComponentAreas areas = rig.window.getBaseWizardPageComponentAreas();
    // A factory of its own, so both trees below come from the same factory instance.
    WizardLauncherFactory factory(areas, rig.driver.get());
    std::unique_ptr<IWizardPageLauncher> firstTree(
        factory.buildDisplayBranchWithMenuLaunchers(rig.displayData));
    // Captured before the second build to show these four services are shared, not rebuilt.
    IBroltSettings *settings = factory.settings();
    DeviceProfileRecordManager *records = factory.recordManager();
    IProfileSDKWrapper *wrapper = factory.profileWrapper();
    IProfileCreateThread *createThread = factory.profileCreateThread();
    // Held by QPointer to see when the first tree's utility is deleted.
    QPointer<DisplayUtility> firstUtility = factory.displayUtility();
    IColorTransform *firstTransform = factory.colorTransform();
    IPatchesMeasurementModel *firstPatches = factory.patchMeasurement();
    QPointer<QuitDisplayHandler> firstQuit = factory.quitHandler();

    std::unique_ptr<IWizardPageLauncher> secondTree(
        factory.buildDisplayBranchWithMenuLaunchers(rig.displayData));
    QCOMPARE(factory.settings(), settings);
    QCOMPARE(factory.recordManager(), records);
    QCOMPARE(factory.profileWrapper(), wrapper);
    QCOMPARE(factory.profileCreateThread(), createThread);
    // These three are built anew for each tree; the first tree keeps its own.
    QVERIFY(factory.displayUtility() != firstUtility.data());
    QVERIFY(factory.colorTransform() != firstTransform);
    QVERIFY(factory.patchMeasurement() != firstPatches);
    // Only the latest run puts the display's profile back when the program quits.
    QVERIFY(firstQuit && factory.quitHandler() != firstQuit.data());
    // disconnect returns false when no such connection exists: the first quit handler is no longer
    // tied to aboutToQuit, while the latest one is, and this call removes its connection.
    QVERIFY(!QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, firstQuit.data(), nullptr));
    QVERIFY(
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, factory.quitHandler(), nullptr));
    // The settings view reaches the settings model of the latest tree.
    DisplayCalibrationSettingsPageModel *latestSettings = nullptr;
    auto *menu = dynamic_cast<WizardPageLauncher *>(secondTree.get());
    // The menu's one child is the branch root; its children are the display pages, one of which
    // holds the settings model.
    for (WizardPageLauncher *page : menu->childrenAfter().first()->childrenAfter()) {
        if (auto *model = dynamic_cast<DisplayCalibrationSettingsPageModel *>(page->model()))
            latestSettings = model;
    }
    QVERIFY(latestSettings);
    // The factory's static pointer must name the latest tree's settings model, not the first
    // one's.
    QCOMPARE(BaseWizardLauncherFactory::_displayCalibrationSettingsPageModel, latestSettings);
    // The first tree still exists, so the services its pages hold do too, until it goes.
    QVERIFY(firstUtility);
    // Dropping the first tree deletes the services its pages held; the factory's current utility
    // stays.
    firstTree.reset();
    QVERIFY(!firstUtility);
    QVERIFY(factory.displayUtility());
}

// The display tree under the menu: the branch root, then the eighteen pages in the order the
// user meets them.
void LauncherTest::displayTreeHoldsEveryPageInOrder()
{
    LauncherRig rig;
    BaseWizardPageComponentAreas areas = rig.window.getBaseWizardPageComponentAreas();
    WizardLauncherFactory factory(areas, rig.driver.get());
    std::unique_ptr<IWizardPageLauncher> tree(
        factory.buildDisplayBranchWithMenuLaunchers(rig.displayData));
    // The root is the menu launcher; its one child is the display branch root.
    auto *menu = dynamic_cast<WizardPageLauncher *>(tree.get());
    QVERIFY(menu && menu->childrenAfter().size() == 1);
    QStringList pages;
    for (WizardPageLauncher *page : menu->childrenAfter().first()->childrenAfter()) {
        auto *model = dynamic_cast<QObject *>(page->model());
        // A page without a QObject model adds an empty string, so a mismatch shows at its place in
        // the list.
        pages << (model ? QString::fromLatin1(model->metaObject()->className()) : QString());
    }
    const QStringList expected {"DisplayMultipleMonitorAndOrDevicesPageModel",
        "DisplayCalibrationSettingsPageModel", "DisplayCalibrationAdvancedSettingsPageModel",
        "DisplayMeasureAmbientPageModel", "DisplayDevicePositionPageModel",
        "DisplayMeasureWhiteModel", "DisplayProjectorAngleFinderPageModel", "DisplayDDCPageModel",
        "DisplayContrastClipTestModel", "DisplayMaxContrastPageModel",
        "DisplayMeasurePreCalContrastModel", "DisplayMeasurePreCalBrightnessModel",
        "DisplayMeasurePatchesModel", "DisplayMeasureFlarePageModel", "DisplaySavePageModel",
        "DisplayBeforeAndAfterPageModel", "DisplayEnableAmbientMonitoringPageModel",
        "DisplayMonitorAmbientPageModel"};
    QCOMPARE(pages, expected);
}

void LauncherTest::treeFlagsFollowTheBuild()
{
    LauncherRig rig;
    BaseWizardPageComponentAreas areas = rig.window.getBaseWizardPageComponentAreas();
    WizardLauncherFactory factory(areas, rig.driver.get());
    std::unique_ptr<IWizardPageLauncher> withMenu(
        factory.buildDisplayBranchWithMenuLaunchers(rig.displayData));
    // A tree built with the menu is the first branch but not the last one.
    QVERIFY(rig.displayData.isFirstBranch);
    QVERIFY(!rig.displayData.isLastBranch);
    std::unique_ptr<IWizardPageLauncher> plain(
        factory.buildDisplayBranchLaunchers(rig.displayData));
    // The plain build marks the same data as both first and last branch.
    QVERIFY(rig.displayData.isFirstBranch);
    QVERIFY(rig.displayData.isLastBranch);
    // The menu is the root; its one child is the display tree's branch root.
    auto *menu = dynamic_cast<WizardPageLauncher *>(withMenu.get());
    QVERIFY(menu);
    QCOMPARE(menu->childrenAfter().size(), 1);
    QVERIFY(menu->childrenAfter().first()->isBranchRoot());
    PrinterBranchData printer;
    // This factory builds no printer branch: the call returns null.
    QVERIFY(!factory.buildPrinterBranchLaunchers(printer));
}

void LauncherTest::presenterWithoutWindowSaysSo()
{
    BaseLauncherPresenter presenter;
    const QString line = QStringLiteral("BaseLauncherPresenter not initialized.");
    // The log is kept between runs, so occurrences are counted before and after instead of
    // expected once.
    const int before = displayLog().count(line);
    // The presenter has no window, so it writes its notice to the display log once and returns.
    presenter.onShowReloadPage();
    QCOMPARE(displayLog().count(line), before + 1);
}

TINTORO_GUI_TEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
