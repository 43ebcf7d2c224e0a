// Every page of the display and projector runs and every dialog of the program, read at 96 dpi
// with the program's look: each text fits its widget and stands out from its background.
#include "../Common/LookCheck.h"
#include "../Common/TestHome.h"
#include "AppModel.h"
#include "BaseLauncherView.h"
#include "BranchSelectorPageView.h"
#include "DisplayBranchData.h"
#include "DisplayMeasureAmbientPageView.h"
#include "DisplayMeasurePatchesView.h"
#include "DisplayMultipleMonitorAndOrDevicesPageView.h"
#include "DisplayPreset.h"
#include "FancyButtonWidget.h"
#include "HelpWindowPlacement.h"
#include "LauncherRig.h"
#include "Logger.h"
#include "ScreenPatchesPainter.h"
#include "SettingsStore.h"
#include "WelcomeScreenView.h"
#include "WizardController.h"
#include "WizardPageLauncher.h"
#include "WizardViewWidget.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPair>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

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

// Whether the page paints anything of its own (an illustration) under the widget: the page drawn
// without its children is one colour there.
bool onPlainGround(QWidget *page, QWidget *widget)
{
    QPixmap ground(page->size());
    ground.fill(Qt::transparent);
    page->render(&ground, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage picture = ground.toImage();
    const QRect place = QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()) & picture.rect();
    const QRgb first = picture.pixel(place.topLeft());
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            if (picture.pixel(x, y) != first)
                return false;
        }
    return true;
}

// Reads what the page shows and keeps its pictures.
void readPage(const QString &name, const QString &picture, QWidget *mainWindow, QStringList &faults)
{
    for (QWidget *window : shownWindows())
        for (auto *page : window->findChildren<BaseViewWidget *>()) {
            auto *link = page->findChild<QWidget *>(QStringLiteral("videoLink"));
            if (page->isVisible() && link && link->isVisible() && !onPlainGround(page, link))
                faults << name + QStringLiteral(": the video link stands on the page's picture");
        }
    for (const QString &fault : LookCheck::read(shownWindows()))
        faults << name + QStringLiteral(": ") + fault;
    int windowNumber = 0;
    for (QWidget *window : shownWindows())
        LookCheck::keepPicture(window,
            picture
                + (window == mainWindow ? QString() : QStringLiteral("-%1").arg(++windowNumber)));
}

// The other looks a page takes as the user works on it, each with a name for its picture.
QList<QPair<QString, std::function<void()>>> otherStates(QWidget *view)
{
    QList<QPair<QString, std::function<void()>>> states;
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
        if (!read && !dialog && waited.elapsed() > 10000) {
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
        faults = LookCheck::read({dialog});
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
    const bool shown = QTest::qWaitFor([&read] { return read; }, 10000);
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
    void dialogsReadWhole();
    void helpWindowOpensBesideTheMainWindow_data();
    void helpWindowOpensBesideTheMainWindow();
};

void LookTest::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varnex"));
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
    BroltSettings::getInstance()->setCheckUpdatesAtStartup(false);
    // The desktop the texts are laid out for.
    // Offscreen, the desktop the texts were first laid out for; on X, whatever the server says.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    }
    AppModel::setStyleSheet();
}

void LookTest::pagesReadWhole_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("display") << "displayButton";
    QTest::newRow("projector") << "projectorButton";
}

void LookTest::pagesReadWhole()
{
    QFETCH(QString, device);
    LauncherRig rig;
    rig.start();
    QStringList faults = LookCheck::read({&rig.window});
    LookCheck::keepPicture(&rig.window, QStringLiteral("menu"));
    QTest::mouseClick(menuButton(rig.window, device), Qt::LeftButton);
    auto *controller = dynamic_cast<WizardController *>(rig.launcherModel.controller());
    QVERIFY(controller && controller->currentLauncher());
    WizardPageLauncher *root = controller->currentLauncher();
    while (root->parentLauncher())
        root = root->parentLauncher();
    QList<WizardPageLauncher *> pages;
    collectPages(root, pages);
    QStringList walked;
    for (WizardPageLauncher *page : pages) {
        auto *view = dynamic_cast<BaseViewWidget *>(page->view());
        if (!view || qobject_cast<BranchSelectorPageView *>(view))
            continue;
        const QString name = pageName(page);
        walked << name;
        // Shown as the controller shows it. A page that does not apply passes the run on: the
        // page is read all the same, alone.
        page->showPage(PageActionNext);
        QTest::qWait(100);
        showAlone(view, pages);
        readPage(name, device + QLatin1Char('-') + name, &rig.window, faults);
        for (const auto &state : otherStates(view)) {
            state.second();
            QTest::qWait(50);
            showAlone(view, pages);
            readPage(name + QLatin1Char(' ') + state.first,
                device + QLatin1Char('-') + name + QLatin1Char('-') + state.first, &rig.window,
                faults);
        }
        view->hide();
    }
    QVERIFY2(walked.size() >= 17, qPrintable(walked.join(QLatin1String(", "))));
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::stepListReadsWhole_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("steps");
    // Advanced settings with flare correction: every page that has a title shows it.
    QTest::newRow("display") << "displayButton" << 10;
    QTest::newRow("projector") << "projectorButton" << 5;
}

void LookTest::stepListReadsWhole()
{
    QFETCH(QString, device);
    QFETCH(int, steps);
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
            &rig.window, QStringLiteral("steps-") + device + QLatin1Char('-') + name);
        view->hide();
    }
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::patchWindowStatusReadsOnEveryPatch_data()
{
    QTest::addColumn<QColor>("patch");
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("dark blue") << QColor(0, 0, 64);
    QTest::newRow("middle grey") << QColor(128, 128, 128);
    QTest::newRow("yellow") << QColor(255, 255, 0);
    QTest::newRow("white") << QColor(Qt::white);
}

void LookTest::patchWindowStatusReadsOnEveryPatch()
{
    QFETCH(QColor, patch);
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
    LookCheck::keepPicture(&view, QStringLiteral("patch-") + patch.name().mid(1));
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
}

void LookTest::dialogsReadWhole()
{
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
    QTRY_VERIFY(technologies->count() > 1);
    faults << LookCheck::read({preferences});
    LookCheck::keepPicture(preferences, QStringLiteral("preferences"));
    preferences->hide();

    WelcomeScreenView *welcome = rig.window.welcomeView();
    QVERIFY(welcome);
    welcome->showPage();
    QTest::qWait(50);
    faults << LookCheck::read({welcome->window()});
    LookCheck::keepPicture(welcome->window(), QStringLiteral("welcome"));
    welcome->window()->hide();

    // Into the display run: the leave-wizard question, the help window.
    QTest::mouseClick(menuButton(rig.window, QStringLiteral("displayButton")), Qt::LeftButton);
    auto *controller = dynamic_cast<WizardController *>(rig.launcherModel.controller());
    QVERIFY(controller);
    QPushButton *home = nullptr;
    for (QPushButton *button : rig.window.findChildren<QPushButton *>(QStringLiteral("btnHome")))
        home = button->isVisible() ? button : home;
    QVERIFY(home);
    faults << readModal(
        [home] { QTest::mouseClick(home, Qt::LeftButton); }, QStringLiteral("leave-wizard"));

    QPushButton *help = nullptr;
    for (QPushButton *button : rig.window.findChildren<QPushButton *>(QStringLiteral("btnHelp")))
        help = button->isVisible() ? button : help;
    QVERIFY(help);
    QTest::mouseClick(help, Qt::LeftButton);
    QTextBrowser *helpWindow = BaseLauncherView::helpWidget();
    QVERIFY(helpWindow && helpWindow->isVisible());
    faults << LookCheck::read({helpWindow});
    LookCheck::keepPicture(helpWindow, QStringLiteral("help"));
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
            LookCheck::keepPicture(&rig.window, QStringLiteral("save-invalid-name"));
            // A name with characters a file cannot have: the question offering a clean one.
            profileName->setText(QStringLiteral("Studio: left/right"));
            auto *save = view->findChild<QPushButton *>(QStringLiteral("btnSave"));
            QVERIFY(save);
            faults << readModal([save] { save->click(); }, QStringLiteral("save-question"));
            auto *cancel = view->findChild<QPushButton *>(QStringLiteral("btnCancel"));
            if (cancel && cancel->isVisible())
                faults << readModal([cancel] { cancel->click(); }, QStringLiteral("save-leave"));
            view->hide();
        } else if (name == QLatin1String("DisplayBeforeAndAfterPageView")) {
            page->showPage(PageActionNext);
            QTest::qWait(50);
            showAlone(view, pages);
            auto *images = view->findChild<QComboBox *>(QStringLiteral("cmbSelectImage"));
            QVERIFY(images);
            QString title;
            faults << readModal([images] { images->setCurrentIndex(images->count() - 1); },
                QStringLiteral("custom-image"), &title);
            QCOMPARE(title, QStringLiteral("Select image to load"));
            view->hide();
        }
    }
    QVERIFY2(LookCheck::report(faults),
        qPrintable(QStringLiteral("%1 texts do not read whole").arg(faults.size())));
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

TINTORO_GUI_TEST_MAIN(LookTest)
#include "tst_look.moc"
