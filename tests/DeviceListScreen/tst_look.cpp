// Every page of the display and projector runs and every dialog of the program, read with the
// program's look at the resolutions desktops give their fonts, scaled for them as the program
// scales its windows: each text fits its widget, is not cut by what holds it, keeps clear of the
// other controls and stands out from its background, and nothing to click stands on a page's
// picture.
#include "../Common/HangGuard.h"
#include "../Common/LookCheck.h"
#include "../Common/TestDesktop.h"
#include "../Common/TestHome.h"
#include "AppModel.h"
#include "BaseLauncherView.h"
#include "BranchSelectorPageView.h"
#include "DisplayBeforeAndAfterPageView.h"
#include "DisplayBranchData.h"
#include "DisplayMeasureAmbientPageView.h"
#include "DisplayMeasurePatchesView.h"
#include "DisplayMeasurePreCalBrightnessModel.h"
#include "DisplayMeasurePreCalContrastModel.h"
#include "DisplayMultipleMonitorAndOrDevicesPageView.h"
#include "DisplayPreset.h"
#include "DisplaySavePageModel.h"
#include "DisplaySavePageView.h"
#include "FancyButtonWidget.h"
#include "HelpWindowPlacement.h"
#include "LauncherRig.h"
#include "Logger.h"
#include "ProfileFileUtility.h"
#include "ScreenPatchesPainter.h"
#include "SettingsStore.h"
#include "WelcomeScreenView.h"
#include "WizardController.h"
#include "WizardPageLauncher.h"
#include "WizardViewWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPair>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {
using TestDesktop::describe;

// Whether this process's screen is as large as the smallest display the program is for, 1280 by
// 720, in the screen's own pixels. The offscreen screen (800 by 600) is not, and no window has
// to fit it.
bool screenOfADisplay()
{
    const QSize smallest(1280, 720);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    return pixels.width() >= smallest.width() && pixels.height() >= smallest.height();
}

// What the user cannot reach on a screen of a display's size: a window not whole on the screen
// it is on, a button of it off that screen.
QStringList outOfReach(const QList<QWidget *> &windows)
{
    QStringList faults;
    if (!screenOfADisplay())
        return faults;
    for (QWidget *window : windows) {
        const QScreen *screen = window->screen();
        // A window that fills its screen may cover the desktop's panels.
        const QRect area
            = window->isFullScreen() ? screen->geometry() : screen->availableGeometry();
        if (!area.contains(window->frameGeometry()))
            faults << QStringLiteral("window \"%1\" at %2 leaves its screen %3")
                          .arg(window->objectName(), describe(window->frameGeometry()),
                              describe(area));
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->window() != window)
                continue;
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (!area.contains(place))
                faults << QStringLiteral("\"%1\" (%2) at %3 off the screen %4")
                              .arg(button->objectName(), button->text(), describe(place),
                                  describe(area));
        }
    }
    return faults;
}

FancyButtonWidget *menuButton(QWidget &window, const QString &name)
{
    for (FancyButtonWidget *button : window.findChildren<FancyButtonWidget *>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// Every page of the tree below the launcher, in the order the user meets them.
void collectPages(WizardPageLauncher *launcher, QList<WizardPageLauncher *> &pages)
{
    for (WizardPageLauncher *child : launcher->childrenBefore())
        collectPages(child, pages);
    pages << launcher;
    for (WizardPageLauncher *child : launcher->childrenAfter())
        collectPages(child, pages);
}

// The run of the menu button `device` started: every page of its tree, in the order the user
// meets them.
bool startRun(LauncherRig &rig, const QString &device, QList<WizardPageLauncher *> &pages)
{
    QTest::mouseClick(menuButton(rig.window, device), Qt::LeftButton);
    auto *controller = dynamic_cast<WizardController *>(rig.launcherModel.controller());
    if (!controller || !controller->currentLauncher())
        return false;
    WizardPageLauncher *root = controller->currentLauncher();
    while (root->parentLauncher())
        root = root->parentLauncher();
    collectPages(root, pages);
    return true;
}

// The windows a page shows: the main window and any window of its own on the measured display.
QList<QWidget *> shownWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<QMenu *>(widget))
            windows << widget;
    }
    return windows;
}

// The page's view shown and every other page's hidden, as the controller leaves them; pages of a
// tree the run has started since go too.
void showAlone(QWidget *view, const QList<WizardPageLauncher *> &pages)
{
    QCoreApplication::processEvents();
    QList<QWidget *> others;
    for (WizardPageLauncher *other : pages)
        others << dynamic_cast<QWidget *>(other->view());
    for (QWidget *window : QApplication::topLevelWidgets())
        for (BaseViewWidget *other : window->findChildren<BaseViewWidget *>())
            others << other;
    for (QWidget *other : others) {
        if (other && other != view && other->isVisible())
            other->hide();
    }
    if (!view->isVisible())
        view->show();
    // Laid out anew, with no timer of the run given a chance to show another page; each pass of
    // a nested layout asks its parent for one more.
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Where the page paints a picture of its own (an illustration): the rectangle round whatever
// it paints, drawn without its children, apart from its ground. Empty for a plain page.
QRect pictureOf(QWidget *page)
{
    QPixmap ground(page->size());
    ground.fill(Qt::transparent);
    page->render(&ground, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage picture = ground.toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    const auto plain = std::max_element(counts.cbegin(), counts.cend());
    QRect painted;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != plain.key())
                painted |= QRect(x, y, 1, 1);
        }
    return painted;
}

// Reads what the page shows and keeps its pictures.
void readPage(const QString &name, const QString &picture, QWidget *mainWindow, QStringList &faults)
{
    const QList<QWidget *> windows = shownWindows();
    // What the user clicks keeps clear of the picture the page paints itself.
    for (QWidget *window : windows)
        for (auto *page : window->findChildren<BaseViewWidget *>()) {
            if (!page->isVisible())
                continue;
            QList<QWidget *> clickable;
            for (QPushButton *button : page->findChildren<QPushButton *>())
                clickable << button;
            if (auto *link = page->findChild<QWidget *>(QStringLiteral("videoLink")))
                clickable << link;
            const QRect picture = pictureOf(page);
            for (QWidget *widget : qAsConst(clickable)) {
                const QRect place(widget->mapTo(page, QPoint(0, 0)), widget->size());
                if (widget->isVisible() && place.intersects(picture))
                    faults << name
                            + QStringLiteral(": \"%1\" stands on the page's picture")
                                  .arg(widget->objectName());
            }
        }
    for (const QString &fault : LookCheck::read(windows) + outOfReach(windows))
        faults << name + QStringLiteral(": ") + fault;
    int windowNumber = 0;
    for (QWidget *window : windows)
        LookCheck::keepPicture(window,
            picture
                + (window == mainWindow ? QString() : QStringLiteral("-%1").arg(++windowNumber)));
}

// The other looks a page takes as the user works on it, each with a name for its picture.
QList<QPair<QString, std::function<void()>>> otherStates(
    WizardPageLauncher *page, QWidget *view, bool displaySized)
{
    QList<QPair<QString, std::function<void()>>> states;
    // The measuring panels while the user adjusts are at their tallest: read on a screen of a
    // display's size.
    auto *brightness = dynamic_cast<DisplayMeasurePreCalBrightnessModel *>(page->model());
    if (brightness && displaySized) {
        // Measured: the instructions to adjust, the luminance box with both values, the arrow.
        states.append({QStringLiteral("adjusting"), [brightness] {
                           emit brightness->sgUpdateTargetLuminance(120);
                           emit brightness->sgEnableNextButton(true);
                           emit brightness->sgUpdateCurrentLuminance(125);
                           emit brightness->sgUpdateBrightnessIndicator(0.25);
                       }});
    }
    auto *contrast = dynamic_cast<DisplayMeasurePreCalContrastModel *>(page->model());
    if (contrast && displaySized) {
        states.append({QStringLiteral("adjusting"),
            [contrast] { emit contrast->sgUpdateContrastIndicator(-0.4); }});
    }
    if (auto *choice = qobject_cast<DisplayMultipleMonitorAndOrDevicesPageView *>(view)) {
        // A display profiled before: the match box with the values it would take over.
        states.append({QStringLiteral("match"), [choice] {
                           choice->onMatchableDispays({QStringLiteral("Built-in Display")});
                           auto *match = choice->findChild<QAbstractButton *>(
                               QStringLiteral("chkMatchDisplay"));
                           if (match && !match->isChecked())
                               match->click();
                           choice->onMatchInfoWhitePoint(QStringLiteral("D65"));
                           choice->onMatchInfoMeasuredAmbient(249.56);
                           choice->onMatchInfoTargetLuminance(120.0);
                           choice->onMatchInfoCorvelle(true);
                           choice->onMatchInfoAmbientMonitoring(true);
                       }});
    }
    if (auto *save = qobject_cast<DisplaySavePageView *>(view)) {
        // Built: the check mark, "Profile Complete!" and the reminder.
        states.append({QStringLiteral("complete"), [save] { save->onShowPostSaveOptions(); }});
    }
    if (auto *ambient = qobject_cast<DisplayMeasureAmbientPageView *>(view)) {
        // Ready to measure: the video link is shown, beside the illustration.
        states.append({QStringLiteral("ready"), [ambient] { ambient->onReady(); }});
    }
    if (auto *presets = view->findChild<QComboBox *>(QStringLiteral("_cbxDisplaySetting"))) {
        for (int index = 0; index < presets->count(); ++index)
            states.append({QStringLiteral("preset%1").arg(index),
                [presets, index] { presets->setCurrentIndex(index); }});
    }
    return states;
}

QString pageName(WizardPageLauncher *page)
{
    auto *view = dynamic_cast<QObject *>(page->view());
    return view ? QString::fromLatin1(view->metaObject()->className()) : QString();
}

// Reads the modal dialog that the action opens, then closes it as Escape would.
QStringList readModal(
    const std::function<void()> &action, const QString &picture, QString *title = nullptr)
{
    QStringList faults;
    bool read = false;
    QTimer reader;
    reader.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!read && !dialog && waited.elapsed() > kHangGuardMs) {
            // Never seen as the modal one: whatever dialog did open is closed, so the action
            // returns and the fault is reported instead of the test hanging.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *open = qobject_cast<QDialog *>(widget); open && open->isVisible())
                    open->reject();
            }
            return;
        }
        if (!dialog || read)
            return;
        read = true;
        // Let it take its final size before it is read.
        QTest::qWait(50);
        faults = LookCheck::read({dialog}) + outOfReach({dialog});
        LookCheck::keepPicture(dialog, picture);
        if (title)
            *title = dialog->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            QAbstractButton *no = box->button(QMessageBox::No);
            if (no)
                no->click();
            else
                box->reject();
        } else if (auto *plain = qobject_cast<QDialog *>(dialog)) {
            plain->reject();
        }
    });
    reader.start();
    action();
    const bool shown = QTest::qWaitFor([&read] { return read; }, kHangGuardMs);
    reader.stop();
    if (!shown)
        faults << picture + QStringLiteral(": no dialog was shown");
    return faults;
}

} // namespace

class LookTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesReadWhole_data();
    void pagesReadWhole();
    void stepListReadsWhole_data();
    void stepListReadsWhole();
    void patchWindowStatusReadsOnEveryPatch_data();
    void patchWindowStatusReadsOnEveryPatch();
    void dialogsReadWhole_data();
    void dialogsReadWhole();
    void saveMessagesReadWhole_data();
    void saveMessagesReadWhole();
    void readerFindsWhatCannotBeRead_data();
    void readerFindsWhatCannotBeRead();
    void helpWindowOpensBesideTheMainWindow_data();
    void helpWindowOpensBesideTheMainWindow();
    void smallScreensShowEveryPageWhole_data();
    void smallScreensShowEveryPageWhole();
};

void LookTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
    // A resolution asked for is the one the texts are laid out at; without one, offscreen lays
    // them out at 96 dpi and X at whatever the server says.
    if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
        QCOMPARE(LookCheck::desktopDpi(), qEnvironmentVariableIntValue("QT_FONT_DPI"));
    else if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QCOMPARE(LookCheck::desktopDpi(), 96);
    AppModel::setStyleSheet();
}

void LookTest::pagesReadWhole_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("dpi");
    // The windows on the measured display fill its screen: at 144 dpi the offscreen screen is
    // 533 by 400 of the scaled pixels, smaller than any display, and they are read only on a
    // screen of a display's size.
    QTest::addColumn<bool>("ownWindowsNeedADisplay");
    for (const char *device : {"display", "projector"}) {
        const QString button = QLatin1String(device) + QStringLiteral("Button");
        QTest::addRow("%s 96 dpi", device) << button << 96 << false;
        QTest::addRow("%s 120 dpi", device) << button << 120 << false;
        QTest::addRow("%s 144 dpi", device) << button << 144 << true;
    }
}

void LookTest::pagesReadWhole()
{
    QFETCH(QString, device);
    QFETCH(int, dpi);
    QFETCH(bool, ownWindowsNeedADisplay);
    READ_AT_DPI(dpi);
    const bool readOwnWindows = !ownWindowsNeedADisplay || screenOfADisplay();
    const QString pictures = QStringLiteral("%1dpi-%2-").arg(dpi).arg(device);
    LauncherRig rig;
    rig.start();
    QStringList faults;
    faults << LookCheck::read({&rig.window}) << outOfReach({&rig.window});
    LookCheck::keepPicture(&rig.window, QStringLiteral("%1dpi-menu").arg(dpi));
    QList<WizardPageLauncher *> pages;
    QVERIFY(startRun(rig, device, pages));
    QStringList walked;
    for (WizardPageLauncher *page : pages) {
        auto *view = dynamic_cast<BaseViewWidget *>(page->view());
        if (!view || qobject_cast<BranchSelectorPageView *>(view))
            continue;
        if (!readOwnWindows && view->window() != &rig.window)
            continue;
        const QString name = pageName(page);
        walked << name;
        // Shown as the controller shows it. A page that does not apply passes the run on: the
        // page is read all the same, alone.
        page->showPage(PageActionNext);
        QTest::qWait(100);
        showAlone(view, pages);
        readPage(name, pictures + name, &rig.window, faults);
        for (const auto &state : otherStates(page, view, screenOfADisplay())) {
            state.second();
            QTest::qWait(50);
            showAlone(view, pages);
            readPage(name + QLatin1Char(' ') + state.first,
                pictures + name + QLatin1Char('-') + state.first, &rig.window, faults);
        }
        view->hide();
    }
    // Seven of the pages are drawn on the measured display.
    QVERIFY2(
        walked.size() >= (readOwnWindows ? 17 : 10), qPrintable(walked.join(QLatin1String(", "))));
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::stepListReadsWhole_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("dpi");
    // Advanced settings with flare correction: every page that has a title shows it.
    for (int dpi : {96, 120, 144}) {
        QTest::addRow("display %d dpi", dpi) << "displayButton" << 10 << dpi;
        QTest::addRow("projector %d dpi", dpi) << "projectorButton" << 5 << dpi;
    }
}

void LookTest::stepListReadsWhole()
{
    QFETCH(QString, device);
    QFETCH(int, steps);
    QFETCH(int, dpi);
    READ_AT_DPI(dpi);
    LauncherRig rig;
    rig.start();
    QTest::mouseClick(menuButton(rig.window, device), Qt::LeftButton);
    auto *controller = dynamic_cast<WizardController *>(rig.launcherModel.controller());
    auto *branch = dynamic_cast<DisplayBranchData *>(rig.launcherModel.getBranchData());
    QVERIFY(controller && controller->currentLauncher() && branch);
    QVERIFY(!branch->getDisplayPresetList().isEmpty());
    branch->setDisplayPreset(branch->getDisplayPresetList().first()->keyName);
    branch->setAdvancedCalibration(true);
    branch->setFlareCorrection(true);
    controller->onRecalculatePageNumbers();
    WizardPageLauncher *root = controller->currentLauncher();
    while (root->parentLauncher())
        root = root->parentLauncher();
    QList<WizardPageLauncher *> pages;
    collectPages(root, pages);
    auto *list = rig.window.findChild<QWidget *>(QStringLiteral("pageListArea"));
    QVERIFY(list);
    QStringList faults;
    for (WizardPageLauncher *page : pages) {
        auto *view = dynamic_cast<WizardViewWidget *>(page->view());
        if (!view || !view->pageTitleLabel()->isVisibleTo(list))
            continue;
        // Each page highlighted in turn, the list as long as it gets.
        showAlone(view, pages);
        QStringList titles;
        for (WizardPageLauncher *other : pages) {
            auto *titled = dynamic_cast<WizardViewWidget *>(other->view());
            if (titled && titled->pageTitleLabel()->isVisible())
                titles << titled->pageTitleLabel()->text();
        }
        QVERIFY2(titles.size() == steps, qPrintable(titles.join(QLatin1String(", "))));
        // The pages themselves are read by the walk through the run.
        const QString name = pageName(page);
        for (const QString &fault : LookCheck::readWithin(&rig.window, list))
            faults << name + QStringLiteral(": ") + fault;
        // The titles stand one under the other, none over another.
        QRect last;
        for (WizardPageLauncher *other : pages) {
            auto *titled = dynamic_cast<WizardViewWidget *>(other->view());
            if (!titled || !titled->pageTitleLabel()->isVisible())
                continue;
            QLabel *label = titled->pageTitleLabel();
            const QRect place(label->mapTo(&rig.window, QPoint(0, 0)), label->size());
            if (place.intersects(last) || !rig.window.rect().contains(place))
                faults << name + QStringLiteral(": title \"") + label->text()
                        + QStringLiteral("\" overlaps the one before or leaves the window");
            last = place;
        }
        QTest::qWait(50);
        LookCheck::keepPicture(
            &rig.window, QStringLiteral("%1dpi-steps-%2-%3").arg(dpi).arg(device, name));
        view->hide();
    }
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::patchWindowStatusReadsOnEveryPatch_data()
{
    QTest::addColumn<QColor>("patch");
    QTest::addColumn<int>("dpi");
    QTest::newRow("black") << QColor(Qt::black) << 96;
    QTest::newRow("dark blue") << QColor(0, 0, 64) << 96;
    QTest::newRow("middle grey") << QColor(128, 128, 128) << 96;
    QTest::newRow("yellow") << QColor(255, 255, 0) << 96;
    QTest::newRow("white") << QColor(Qt::white) << 96;
    // The status grows with its font; the window is the whole screen.
    QTest::newRow("middle grey 120 dpi") << QColor(128, 128, 128) << 120;
    QTest::newRow("middle grey 144 dpi") << QColor(128, 128, 128) << 144;
}

void LookTest::patchWindowStatusReadsOnEveryPatch()
{
    QFETCH(QColor, patch);
    QFETCH(int, dpi);
    READ_AT_DPI(dpi);
    ScreenPatchesPainter painter(Logger::getInstance(DISPLAY_LOGGER));
    BaseWizardPageComponentAreas areas;
    DisplayMeasurePatchesView view(nullptr, nullptr, &painter, areas);
    view.setSleeper([](unsigned long) {});
    view.resize(1280, 800);
    view.show();
    view.onDisplayColor(patch);
    view.onStatusMessage(QStringLiteral("Approximately 4 minutes remaining..."));
    QTest::qWait(20);
    const QStringList faults = LookCheck::read({&view});
    LookCheck::keepPicture(
        &view, QStringLiteral("%1dpi-patch-%2").arg(dpi).arg(patch.name().mid(1)));
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::dialogsReadWhole_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("120 dpi") << 120;
    QTest::newRow("144 dpi") << 144;
}

void LookTest::dialogsReadWhole()
{
    QFETCH(int, dpi);
    READ_AT_DPI(dpi);
    const QString pictures = QStringLiteral("%1dpi-").arg(dpi);
    LauncherRig rig;
    rig.start();
    QStringList faults;
    // Preferences and welcome, from the window's own menu and start.
    rig.window.onPreferences();
    QWidget *preferences = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("PreferencesClass") && widget->isVisible())
            preferences = widget;
    }
    QVERIFY(preferences);
    // Read once the instrument's technologies, the boxes' longest entries, are in.
    auto *technologies = preferences->findChild<QComboBox *>(QStringLiteral("comboDispTechType1"));
    QVERIFY(technologies);
    QTRY_VERIFY_WITH_TIMEOUT(technologies->count() > 1, kHangGuardMs);
    faults << LookCheck::read({preferences}) << outOfReach({preferences});
    LookCheck::keepPicture(preferences, pictures + QStringLiteral("preferences"));
    preferences->hide();

    WelcomeScreenView *welcome = rig.window.welcomeView();
    QVERIFY(welcome);
    welcome->showPage();
    QTest::qWait(50);
    faults << LookCheck::read({welcome->window()}) << outOfReach({welcome->window()});
    LookCheck::keepPicture(welcome->window(), pictures + QStringLiteral("welcome"));
    welcome->window()->hide();

    // Into the display run: the leave-wizard question, the help window.
    QTest::mouseClick(menuButton(rig.window, QStringLiteral("displayButton")), Qt::LeftButton);
    auto *controller = dynamic_cast<WizardController *>(rig.launcherModel.controller());
    QVERIFY(controller);
    QPushButton *home = nullptr;
    for (QPushButton *button : rig.window.findChildren<QPushButton *>(QStringLiteral("btnHome")))
        home = button->isVisible() ? button : home;
    QVERIFY(home);
    faults << readModal([home] { QTest::mouseClick(home, Qt::LeftButton); },
        pictures + QStringLiteral("leave-wizard"));

    QPushButton *help = nullptr;
    for (QPushButton *button : rig.window.findChildren<QPushButton *>(QStringLiteral("btnHelp")))
        help = button->isVisible() ? button : help;
    QVERIFY(help);
    QTest::mouseClick(help, Qt::LeftButton);
    QTextBrowser *helpWindow = BaseLauncherView::helpWidget();
    QVERIFY(helpWindow && helpWindow->isVisible());
    faults << LookCheck::read({helpWindow}) << outOfReach({helpWindow});
    LookCheck::keepPicture(helpWindow, pictures + QStringLiteral("help"));
    helpWindow->hide();

    // The save page's messages and the before-and-after page's custom image.
    WizardPageLauncher *root = controller->currentLauncher();
    while (root->parentLauncher())
        root = root->parentLauncher();
    QList<WizardPageLauncher *> pages;
    collectPages(root, pages);
    for (WizardPageLauncher *page : pages) {
        auto *view = dynamic_cast<WizardViewWidget *>(page->view());
        const QString name = pageName(page);
        if (name == QLatin1String("DisplaySavePageView")) {
            page->showPage(PageActionNext);
            QTest::qWait(50);
            showAlone(view, pages);
            auto *profileName = view->findChild<QLineEdit *>(QStringLiteral("txtProfileName"));
            QVERIFY(profileName);
            // An empty name: the message under the field.
            profileName->setText(QStringLiteral("x"));
            profileName->clear();
            auto *message = view->findChild<QLabel *>(QStringLiteral("lblProfileNameErrorMsg"));
            QVERIFY(message && message->isVisible());
            for (const QString &fault : LookCheck::read({&rig.window}))
                faults << name + QStringLiteral(": ") + fault;
            LookCheck::keepPicture(&rig.window, pictures + QStringLiteral("save-invalid-name"));
            // A name with characters a file cannot have: the question offering a clean one.
            profileName->setText(QStringLiteral("Studio: left/right"));
            auto *save = view->findChild<QPushButton *>(QStringLiteral("btnSave"));
            QVERIFY(save);
            faults << readModal(
                [save] { save->click(); }, pictures + QStringLiteral("save-question"));
            auto *cancel = view->findChild<QPushButton *>(QStringLiteral("btnCancel"));
            if (cancel && cancel->isVisible())
                faults << readModal(
                    [cancel] { cancel->click(); }, pictures + QStringLiteral("save-leave"));
            view->hide();
        } else if (name == QLatin1String("DisplayBeforeAndAfterPageView")) {
            page->showPage(PageActionNext);
            QTest::qWait(50);
            showAlone(view, pages);
            auto *images = view->findChild<QComboBox *>(QStringLiteral("cmbSelectImage"));
            QVERIFY(images);
            QString title;
            const QStringList dialogFaults
                = readModal([images] { images->setCurrentIndex(images->count() - 1); },
                    pictures + QStringLiteral("custom-image"), &title);
            QCOMPARE(title, QStringLiteral("Select image to load"));
            // Kept whole on a screen smaller than any display (offscreen, scaled for 144 dpi),
            // Qt's file dialog has too little room for its path: it is read on displays' screens.
            if (screenOfADisplay())
                faults << dialogFaults;
            // A picture refused with one of the longer reasons.
            QTemporaryDir folder;
            const QString gray = folder.filePath(QStringLiteral("gray.tif"));
            QImage grayPicture(QSize(6, 4), QImage::Format_Grayscale8);
            grayPicture.fill(128);
            QVERIFY(grayPicture.save(gray, "TIFF"));
            auto *comparison = dynamic_cast<DisplayBeforeAndAfterPageView *>(view);
            QVERIFY(comparison);
            comparison->setFileChooser([gray](QWidget *, const QString &, const QString &,
                                           const QString &) { return gray; });
            faults << readModal([images] { images->setCurrentIndex(images->count() - 1); },
                pictures + QStringLiteral("image-refused"), &title);
            QCOMPARE(title, QStringLiteral("Warning"));
            view->hide();
        }
    }
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::saveMessagesReadWhole_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("message"); // which of the save's messages
    for (int dpi : {96, 120, 144})
        for (const char *message : {"name too long", "full disk", "activation refused"})
            QTest::addRow("%d dpi, %s", dpi, message) << dpi << QString::fromLatin1(message);
}

// The save page's messages after a failed save, at their longest: a display's name of 200
// characters, as the user's folder and the system put it.
void LookTest::saveMessagesReadWhole()
{
    QFETCH(int, dpi);
    QFETCH(QString, message);
    READ_AT_DPI(dpi);
    LauncherRig rig;
    rig.start();
    QList<WizardPageLauncher *> pages;
    QVERIFY(startRun(rig, QStringLiteral("displayButton"), pages));
    WizardPageLauncher *page = nullptr;
    for (WizardPageLauncher *candidate : qAsConst(pages)) {
        if (pageName(candidate) == QLatin1String("DisplaySavePageView"))
            page = candidate;
    }
    QVERIFY(page);
    auto *view = dynamic_cast<DisplaySavePageView *>(page->view());
    QVERIFY(view);
    page->showPage(PageActionNext);
    QTest::qWait(50);
    showAlone(view, pages);

    const QString display = QStringLiteral("\u00C9cran ")
        + QString::fromUtf8("\xE8\xA1\xA8\xE7\xA4\xBA").repeated(97);
    const QString rest = QStringLiteral("_Easy_D65_202612011200.icc");
    const QString folder = ProfileFileUtility::getProfileBasePath();
    QLabel *shown = nullptr;
    if (message == QLatin1String("name too long")) {
        // Pasted over the proposed name: a name no file system takes, refused by Save.
        auto *profileName = view->findChild<QLineEdit *>(QStringLiteral("txtProfileName"));
        QVERIFY(profileName);
        profileName->setText(
            QStringLiteral("Studio display for the print room, profiled at D65 ").repeated(20)
            + display);
        auto *save = view->findChild<QPushButton *>(QStringLiteral("btnSave"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        shown = view->findChild<QLabel *>(QStringLiteral("lblSaveErrorMsg"));
    } else if (message == QLatin1String("full disk")) {
        const QString path = folder + ProfileFileUtility::fittedFileName(display, rest);
        view->onShowProfileFileError(DisplaySavePageModel::fileErrorMessage(
            path, QStringLiteral("cannot write %1: %2").arg(path, qt_error_string(ENOSPC))));
        shown = view->findChild<QLabel *>(QStringLiteral("lblSaveErrorMsg"));
    } else {
        const QString path = folder + ProfileFileUtility::fittedFileName(display, rest);
        view->onShowProfileActivationError(
            QStringLiteral("Your profile has been successfully created, however there was a "
                           "problem activating your profile with the system."),
            QStringLiteral("Error Code: 76. The install tool vetrix_profile_install reported "
                           "success, but the new profile did not become the default profile of "
                           "display index 0; its default is %1.")
                .arg(path));
        shown = view->findChild<QLabel *>(QStringLiteral("lblErrorMsg"));
    }
    QVERIFY(shown);
    showAlone(view, pages);
    QVERIFY(shown->isVisible());
    QStringList faults = LookCheck::read({&rig.window}) + outOfReach({&rig.window});
    LookCheck::keepPicture(
        &rig.window, QStringLiteral("%1dpi-save-%2").arg(dpi).arg(message).replace(' ', '-'));
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

using WindowBuilder = std::function<void(QWidget &window)>;
Q_DECLARE_METATYPE(WindowBuilder)

void LookTest::readerFindsWhatCannotBeRead_data()
{
    QTest::addColumn<WindowBuilder>("build");
    QTest::addColumn<QString>("fault");
    const QString paragraph = QStringLiteral(
        "Flare light falling on the surface of your display can affect its contrast ratio.");
    QTest::newRow("a wrapped text with room of its own, cut by the widget that holds it")
        << WindowBuilder([paragraph](QWidget &window) {
               auto *holder = new QWidget(&window);
               holder->setObjectName(QStringLiteral("holder"));
               auto *label = new QLabel(paragraph, holder);
               label->setWordWrap(true);
               label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
               // In the font it is shown in.
               window.ensurePolished();
               label->ensurePolished();
               label->setGeometry(0, 0, 200, label->heightForWidth(200));
               holder->setGeometry(10, 10, 200, label->height() / 2);
           })
        << "cut by \"holder\"";
    QTest::newRow("a check box over a combo box's arrow") << WindowBuilder([](QWidget &window) {
        auto *box = new QComboBox(&window);
        box->addItem(QStringLiteral("LCD (CCFL)"));
        box->setGeometry(10, 10, 200, box->sizeHint().height());
        auto *check = new QCheckBox(&window);
        check->setObjectName(QStringLiteral("check"));
        check->move(box->geometry().right() - check->sizeHint().width() / 2, 10);
        check->resize(check->sizeHint());
    }) << "overlaps QCheckBox \"check\"";
    QTest::newRow("a panel narrower than what it holds") << WindowBuilder([](QWidget &window) {
        auto *panel = new QFrame(&window);
        panel->setObjectName(QStringLiteral("panel"));
        panel->setFrameStyle(QFrame::Box);
        panel->setGeometry(10, 10, 120, 60);
        auto *label = new QLabel(QStringLiteral("Target White Luminance:"), panel);
        label->setGeometry(1, 1, std::max(140, label->sizeHint().width()), 20);
    }) << "frame cut by QLabel";
    QTest::newRow("the same laid out: nothing to report") << WindowBuilder(
        [paragraph](QWidget &window) {
            auto *panel = new QFrame(&window);
            panel->setFrameStyle(QFrame::Box);
            auto *grid = new QGridLayout(panel);
            auto *label = new QLabel(paragraph, panel);
            label->setWordWrap(true);
            grid->addWidget(label, 0, 0, 1, 2);
            auto *box = new QComboBox(panel);
            box->addItem(QStringLiteral("LCD (CCFL)"));
            grid->addWidget(box, 1, 0);
            grid->addWidget(new QCheckBox(panel), 1, 1);
            (new QVBoxLayout(&window))->addWidget(panel);
        }) << QString();
}

// The reader's own rules, on windows made to break them: each is found and named, and a window
// that keeps them gives nothing to report.
void LookTest::readerFindsWhatCannotBeRead()
{
    QFETCH(WindowBuilder, build);
    QFETCH(QString, fault);
    QWidget window;
    window.setObjectName(QStringLiteral("fixture"));
    window.resize(400, 200);
    build(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = LookCheck::read({&window});
    if (fault.isEmpty()) {
        QVERIFY2(LookCheck::report(faults), "a window that reads whole has faults");
        return;
    }
    QVERIFY2(!faults.filter(fault).isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void LookTest::helpWindowOpensBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QSize>("help");
    QTest::addColumn<QRect>("expected");
    // The main window's frame, as the window manager reports it.
    QTest::newRow("room on the right") << QRect(0, 0, 1920, 1200) << QRect(100, 100, 1200, 730)
                                       << QSize(750, 400) << QRect(1310, 100, 600, 400);
    QTest::newRow("room on the left only") << QRect(0, 0, 1920, 1200) << QRect(900, 200, 1000, 730)
                                           << QSize(750, 400) << QRect(140, 200, 750, 400);
    QTest::newRow("second screen to the right")
        << QRect(1920, 0, 1920, 1080) << QRect(1940, 50, 1000, 730) << QSize(750, 400)
        << QRect(2950, 50, 750, 400);
    QTest::newRow("no room beside: below the header, at the right edge") << QRect(0, 0, 1280,
        800) << QRect(100, 20, 1100, 760) << QSize(750, 400) << QRect(520, 140, 750, 400);
}

void LookTest::helpWindowOpensBesideTheMainWindow()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, mainWindow);
    QFETCH(QSize, help);
    QFETCH(QRect, expected);
    const QRect placed = HelpWindowPlacement::beside(mainWindow, help, screen);
    QCOMPARE(placed, expected);
    QVERIFY(screen.contains(placed));
}

void LookTest::smallScreensShowEveryPageWhole_data()
{
    QTest::addColumn<QString>("screens"); // one per display, "WxH,WxH"
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("how"); // "resources" (as xrdb writes them), "env" (QT_FONT_DPI)
    // The smallest screen at the largest resolution, beside a large one; a laptop's alone.
    QTest::newRow("1280x720 beside 1920x1080 at 144 dpi")
        << "1280x720,1920x1080" << 144 << "resources";
    QTest::newRow("1366x768 alone at 120 dpi") << "1366x768" << 120 << "env";
}

// The walk through the display run and the dialogs, read on an X server of the row's own whose
// screens are those of a laptop: every window whole on its screen, every button on it, every
// text whole. In a test process of its own under worldx.
void LookTest::smallScreensShowEveryPageWhole()
{
    QFETCH(QString, screens);
    QFETCH(int, dpi);
    QFETCH(QString, how);
    // Once, from the run that has no X server of its own.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("read from the offscreen run, on X servers of its own");
    QTemporaryDir folder;
    QProcessEnvironment environment;
    environment.insert(how == QLatin1String("env") ? QStringLiteral("QT_FONT_DPI")
                                                   : QStringLiteral("TINTORO_TEST_DISPLAY_DPI"),
        QString::number(dpi));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The walk leaves pages as they are, also the monitor adjustment's: the monitor's controls
    // are still going back as the process ends.
    QVERIFY(TestDesktop::startInWorld(child, folder.path(), TestDesktop::sizes(screens),
        {QStringLiteral("pagesReadWhole:display %1 dpi").arg(dpi),
            QStringLiteral("dialogsReadWhole:%1 dpi").arg(dpi)},
        environment));
    QVERIFY2(child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit
            && child.exitCode() == 0,
        "the faults above");
}

TINTORO_LOOK_TEST_MAIN(LookTest, DesktopScaling::CALIBRATION_WINDOW)
#include "tst_look.moc"
