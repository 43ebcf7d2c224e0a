// Every page that measures on the calibrated display, against every way its loop can be cut
// short: a failed reading, a reading never answered, the instrument unplugged, its window closed
// by the window manager, and the user's Cancel, Back and Next. Each run must end in bounded
// time, on a page the wizard knows, having told the user what happened, with no full-screen
// window, timer or worker left behind and the display's curves untouched.

#include "../Common/HangGuard.h"
#include "../VessondDDC/DdcTestWorld.h"
#include "../Wizard/WizardTestWindow.h"
#include "BoxOnScreenWatch.h"
#include "MeasuringRig.h"
#include "StartedOnXScreen.h"
#include "XWindowCheck.h"

#include <AppleDisplayController.h>
#include <BroltDDCCalibratorThread.h>
#include <CalTargetDisplayBrolt.h>
#include <DeviceCenter.h>
#include <DisplayContrastClipTestModel.h>
#include <DisplayContrastClipTestView.h>
#include <DisplayDDCPageModel.h>
#include <DisplayDDCPageView.h>
#include <DisplayMaxContrastPageModel.h>
#include <DisplayMaxContrastPageView.h>
#include <DisplayMeasureAmbientPageModel.h>
#include <DisplayMeasureAmbientPageView.h>
#include <DisplayMeasureFlarePageModel.h>
#include <DisplayMeasureFlarePageView.h>
#include <DisplayMeasurePatchesModel.h>
#include <DisplayMeasurePatchesView.h>
#include <DisplayMeasurePreCalBrightnessModel.h>
#include <DisplayMeasurePreCalBrightnessView.h>
#include <DisplayMeasurePreCalContrastModel.h>
#include <DisplayMeasurePreCalContrastView.h>
#include <DisplayMeasureWhiteModel.h>
#include <DisplayMeasureWhiteView.h>
#include <DisplayProjectorAngleFinderPageModel.h>
#include <DisplayProjectorAngleFinderPageView.h>
#include <DisplayScreens.h>
#include <DisplayUtility.h>
#include <KeloD3MeasureThread.h>
#include <ModelConfiguration.h>
#include <MonitorCalibrationIndicatorWindow.h>
#include <NoDataExtraction.h>
#include <PreCalBrightnessModel.h>
#include <PreCalConstrastModel.h>
#include <SimulatedKeloDisplay3.h>
#include <SystemServices.h>
#include <VessondDDCCalibratorThread.h>
#include <VessondDisplayController.h>
#include <World.h>
#include <WorldState.h>

#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

enum Fault { FailedReading, NoAnswer, Unplugged, WindowClosed, Cancel, Back, Next };

// The instrument's display speaks DDC/CI and has a backlight, so the automatic adjustment
// has something to adjust; the other pages see an ordinary monitor.
void adjustableMonitor(QJsonObject &world)
{
    const QJsonObject shipped = DdcTestWorld::defaultWorld();
    const QJsonObject controls = shipped.value(QStringLiteral("displays"))
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value(QStringLiteral("controls"))
                                     .toObject();
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject lcd = displays.at(0).toObject();
    lcd.insert(QStringLiteral("controls"), controls);
    lcd.insert(QStringLiteral("ddc"), true);
    lcd.insert(QStringLiteral("backlight"), true);
    displays[0] = lcd;
    world.insert(QStringLiteral("displays"), displays);
    DdcTestWorld::useEdid13(world);
}

// The launcher's windows every page is built with: the main window, shown on the X screen of
// the display that is not measured (where the user keeps the wizard), and the dark full-screen
// window that covers the measured screen while a page measures.
struct LauncherWindows
{
    // The screen the test puts the wizard on, numbered as the world numbers its displays' screens.
    static int wizardScreen;

    LauncherWindows()
        : backdrop(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        backdrop.setObjectName(QStringLiteral("fullScreenWindow"));
        backdrop.setBackgroundRole(QPalette::Dark);
        backdrop.setAutoFillBackground(true);
        mainWindow.setObjectName(QStringLiteral("mainWindow"));
        mainWindow.areas.fullScreenWindow = &backdrop;
        mainWindow.resize(960, 720);
        if (QScreen *screen = DisplayScreens::screen(wizardScreen)) {
            mainWindow.createWinId();
            mainWindow.windowHandle()->setScreen(screen);
            mainWindow.move(screen->geometry().topLeft() + QPoint(100, 100));
        }
        mainWindow.show();
    }
    const BaseWizardPageComponentAreas &areas() const { return mainWindow.areas; }

    QWidget backdrop;
    WizardTestWindow mainWindow;
};

int LauncherWindows::wizardScreen = 1;

// A page on the rig as the launcher builds it, seen as the user and the wizard see it.
struct Harness : LauncherWindows
{
    virtual ~Harness() = default;
    virtual void show() = 0;
    // Readings the loop has asked for so far: the fault comes once the loop is under way.
    virtual int progress() const = 0;
    // The window over the measured screen that a window manager would close.
    virtual QWidget *window() = 0;
    // The user's button for that action, enabled now; null while there is none.
    virtual QAbstractButton *button(Fault) { return nullptr; }
    // The page has finished with the run: the wizard has been told where to go.
    virtual bool ended() const { return !completed.isEmpty(); }
    // What the page itself says, for pages that say it on the page rather than in a box.
    virtual QString pageText() const { return QString(); }
    // The wizard's Next, for pages in the main window.
    QAbstractButton *wizardNext() { return mainWindow.findChild<QPushButton *>("btnNext"); }
    // Objects whose timers must be still once the page has ended.
    virtual QList<QObject *> owners() = 0;
    // A worker of the page that must have ended.
    virtual QThread *worker() { return nullptr; }

    QList<PageAction> completed;
    int colours = 0;
    // The colour the page shows for its reading now; invalid before the first.
    QColor shown;
};

QAbstractButton *enabled(QAbstractButton *button)
{
    return button && button->isEnabled() ? button : nullptr;
}

struct PatchSeriesHarness : Harness
{
    explicit PatchSeriesHarness(MeasuringRig &rig)
        : model(rig.branch, rig.driver.get(), BroltSettings::getInstance(),
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), Utilities::getInstance(),
            rig.measurer.get())
        , view(&rig.parentModel, &model, &rig.painter, areas())
    {
        view.setSleeper([](unsigned long) {});
        QObject::connect(&model, &DisplayMeasurePatchesModel::sgDisplayColor, &view,
            [this](const QColor &colour) {
                ++colours;
                shown = colour;
            });
        QObject::connect(&model, &DisplayMeasurePatchesModel::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override { view.showPage(PageActionNext); }
    int progress() const override { return colours; }
    QWidget *window() override { return &view; }
    QAbstractButton *button(Fault fault) override
    {
        return fault == Cancel ? enabled(view.findChild<QPushButton *>("cancelButton")) : nullptr;
    }
    QList<QObject *> owners() override { return {&model, &view}; }

    DisplayMeasurePatchesModel model;
    DisplayMeasurePatchesView view;
};

// The pages drawn over the measured monitor with the panel's Back and Next.
template<typename Model, typename View> struct PanelHarness : Harness
{
    template<typename... Args>
    PanelHarness(MeasuringRig &rig, Args &&...args)
        : model(std::forward<Args>(args)...)
        , view(&rig.parentModel, &model, &rig.painter, areas())
    {
        QObject::connect(&model, &Model::sgDisplayColor, &view, [this](QColor colour) {
            ++colours;
            shown = colour;
        });
        QObject::connect(&model, &Model::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override { view.showPage(PageActionNext); }
    int progress() const override { return colours; }
    QWidget *window() override { return &view; }
    QAbstractButton *button(Fault fault) override
    {
        MonitorCalibrationIndicatorWindow *panel = view.indicatorWindow();
        if (!panel || !panel->isVisible())
            return nullptr;
        if (fault == Back)
            return enabled(panel->backButton());
        if (fault == Next)
            return enabled(panel->nextButton());
        return nullptr;
    }
    QList<QObject *> owners() override { return {&model, &view}; }

    Model model;
    View view;
};

// The shared objects the launcher makes before the page: bases, so they exist first.
struct BrightnessParts
{
    BrightnessParts(MeasuringRig &rig, DisplayUtility &utility)
        : brightness(&rig.branch, utility)
    { }
    PreCalBrightnessModel brightness;
};

struct ContrastParts
{
    PreCalConstrastModel contrast;
};

struct BrightnessHarness
    : BrightnessParts,
      PanelHarness<DisplayMeasurePreCalBrightnessModel, DisplayMeasurePreCalBrightnessView>
{
    BrightnessHarness(MeasuringRig &rig, DisplayUtility &utility)
        : BrightnessParts(rig, utility)
        , PanelHarness(rig, rig.branch, rig.driver.get(), BroltSettings::getInstance(),
              &rig.transform, MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), &brightness,
              nullptr)
    {
        model.setSleeper([](unsigned long) {});
    }
};

struct ContrastHarness
    : ContrastParts,
      PanelHarness<DisplayMeasurePreCalContrastModel, DisplayMeasurePreCalContrastView>
{
    explicit ContrastHarness(MeasuringRig &rig)
        : PanelHarness(rig, rig.branch, rig.driver.get(), BroltSettings::getInstance(),
            &rig.transform, &contrast)
    {
        model.setPatchWaitInterval(0);
    }
};

struct ClipTestHarness : ContrastParts,
                         PanelHarness<DisplayContrastClipTestModel, DisplayContrastClipTestView>
{
    explicit ClipTestHarness(MeasuringRig &rig)
        : PanelHarness(rig, rig.branch, rig.driver.get(), BroltSettings::getInstance(),
            &rig.transform, &contrast)
    {
        model.setPatchWaitInterval(0);
    }
};

struct WhiteHarness : Harness
{
    explicit WhiteHarness(MeasuringRig &rig)
        : model(rig.branch, rig.driver.get(), &rig.transform)
        , view(&rig.parentModel, &model, &rig.painter, areas())
    {
        model.setPatchWaitInterval(0);
        QObject::connect(&model, &DisplayMeasureWhiteModel::sgDisplayColor, &view,
            [this](QColor) { ++colours; });
        QObject::connect(&model, &DisplayMeasureWhiteModel::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override { view.showPage(PageActionNext); }
    int progress() const override { return colours; }
    QWidget *window() override { return &view; }
    QList<QObject *> owners() override { return {&model, &view}; }

    DisplayMeasureWhiteModel model;
    DisplayMeasureWhiteView view;
};

struct ProjectorAimHarness : Harness
{
    ProjectorAimHarness(MeasuringRig &rig, Utilities &utilities)
        : model(rig.branch, rig.driver.get(), BroltSettings::getInstance(), &rig.transform,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY), nullptr, &utilities,
            new ModelConfiguration, rig.measurer.get())
        , view(&rig.parentModel, &model, areas())
    {
        using Model = DisplayProjectorAngleFinderPageModel;
        QObject::connect(&model, &Model::sgDisplayColor, &view, [this](QColor) { ++colours; });
        QObject::connect(
            &model, &Model::sgShowNextBarState, &view, [this](Model::Position) { ++colours; });
        QObject::connect(&model, &Model::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override { view.showPage(PageActionNext); }
    int progress() const override { return colours; }
    QWidget *window() override { return &view; }
    QList<QObject *> owners() override { return {&model, &view}; }

    DisplayProjectorAngleFinderPageModel model; // owns its configuration
    DisplayProjectorAngleFinderPageView view;
};

// Nothing measured: the user turns the contrast up and goes on or back.
struct MaxContrastHarness : Harness
{
    explicit MaxContrastHarness(MeasuringRig &rig)
        : model(rig.branch, BroltSettings::getInstance())
        , view(&rig.parentModel, &model, areas())
    {
        QObject::connect(&model, &DisplayMaxContrastPageModel::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override { view.showPage(PageActionNext); }
    int progress() const override { return 0; }
    QWidget *window() override { return &view; }
    QAbstractButton *button(Fault fault) override
    {
        MonitorCalibrationIndicatorWindow *panel = view.indicatorWindow();
        if (!panel || !panel->isVisible())
            return nullptr;
        return enabled(fault == Back ? panel->backButton() : panel->nextButton());
    }
    QList<QObject *> owners() override { return {&model, &view}; }

    DisplayMaxContrastPageModel model;
    DisplayMaxContrastPageView view;
};

// The ambient page stays in the main window and says on the page what its one reading gave.
struct AmbientHarness : Harness
{
    explicit AmbientHarness(MeasuringRig &rig)
        : model(rig.branch, *rig.driver, BroltSettings::getInstance(), dial,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY))
        , view(&rig.parentModel, &model, areas())
    {
        QObject::connect(
            &model, &DisplayMeasureAmbientPageModel::sgMeasuring, &model, [this] { ++colours; });
        QObject::connect(&model, &DisplayMeasureAmbientPageModel::sgPageCompleted, &model,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override
    {
        view.showPage(PageActionNext);
        settleInstrument();
        QTest::mouseClick(view.findChild<QPushButton *>("btnMeasure"), Qt::LeftButton);
    }
    int progress() const override { return colours; }
    QWidget *window() override { return &mainWindow; }
    QAbstractButton *button(Fault fault) override
    {
        return fault == Back ? enabled(mainWindow.findChild<QPushButton *>("btnPrevious"))
                             : nullptr;
    }
    bool ended() const override
    {
        return !completed.isEmpty()
            || (colours > 0 && !pageText().contains(QLatin1String("is measuring")));
    }
    QString pageText() const override
    {
        return view.findChild<QLabel *>("lblMeasureButtonLabel")->text();
    }
    QList<QObject *> owners() override { return {&model, &view}; }

    FakeDialModel dial;
    DisplayMeasureAmbientPageModel model;
    DisplayMeasureAmbientPageView view;
};

// The flare page stays in the main window: a run that ends leaves it ready to measure again.
struct FlareHarness : Harness
{
    explicit FlareHarness(MeasuringRig &rig)
        : model(rig.branch, *rig.driver, BroltSettings::getInstance(), dial,
            MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY))
        , view(&rig.parentModel, &model, areas())
    {
        rig.branch.setFlareCorrection(true);
        QObject::connect(&model, &DisplayMeasureFlarePageModel::sgMeasureInProgress, &model,
            [this](int, int) { ++colours; });
        QObject::connect(&model, &DisplayMeasureFlarePageModel::sgPageCompleted, &model,
            [this](PageAction action) { completed.append(action); });
    }
    void show() override
    {
        view.showPage(PageActionNext);
        QTest::mouseClick(view.findChild<QPushButton *>("btnMeasure"), Qt::LeftButton);
    }
    int progress() const override { return colours; }
    QWidget *window() override { return &backdrop; }
    bool ended() const override { return !model.isMeasuring() && !backdrop.isVisible(); }
    QString pageText() const override
    {
        return view.findChild<QLabel *>("lblMeasureButtonLabel")->text() + QLatin1Char('\n')
            + view.findChild<QLabel *>("lblNotConnectedString")->text();
    }
    QList<QObject *> owners() override { return {&model, &view}; }

    FakeDialModel dial;
    DisplayMeasureFlarePageModel model;
    DisplayMeasureFlarePageView view;
};

struct AdjustmentHarness : Harness
{
    AdjustmentHarness(MeasuringRig &rig, DisplayUtility &utility)
        : measureThread(*rig.driver)
        , brightness(&rig.branch, utility)
        , model(rig.branch, rig.driver.get(), &measureThread, &rig.transform, nullptr, &brightness)
        , view(&rig.parentModel, &model, &rig.painter, areas())
    {
        // A reading is waited for however long the machine takes: one never answered is given
        // up by the driver's re-sends.
        measureThread.setReadingTimeout(kHangGuardMs);
        QObject::connect(&model, &DisplayDDCPageModel::sgDisplayPatchForDDC, &view,
            [this](int, int, int) { ++colours; });
        QObject::connect(&model, &DisplayDDCPageModel::sgPageCompleted, &view,
            [this](PageAction action) { completed.append(action); });
        BaseDisplayController *controller = model.controllerFor(0);
        if (auto *ddc = qobject_cast<VessondDisplayController *>(controller)) {
            ddc->patchDisplay()->setSettleInterval(0);
            ddc->calibratorThread()->setReadingTimeout(kHangGuardMs);
            calibrator = ddc->calibratorThread();
        }
        if (auto *apple = qobject_cast<AppleDisplayController *>(controller)) {
            apple->setSettleInterval(0);
            apple->setPatchSettleInterval(0);
            apple->setReadingTimeout(kHangGuardMs);
        }
    }
    void show() override { view.showPage(PageActionNext); }
    int progress() const override { return colours; }
    QWidget *window() override { return &view; }
    QList<QObject *> owners() override { return {&model, &view}; }
    QThread *worker() override { return calibrator; }

    KeloD3MeasureThread measureThread;
    PreCalBrightnessModel brightness;
    DisplayDDCPageModel model;
    DisplayDDCPageView view;
    QThread *calibrator = nullptr;
};

bool fullScreenWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](QWidget *w) {
        return w->isVisible() && w->windowState().testFlag(Qt::WindowFullScreen);
    });
}

// The active timers of the objects; with `spinning`, only those that fire again and again
// without a pause.
QStringList runningTimers(const QList<QObject *> &owners, bool spinning = false)
{
    QStringList running;
    for (QObject *owner : owners)
        for (QTimer *timer : owner->findChildren<QTimer *>())
            if (timer->isActive()
                && (!spinning || (timer->interval() == 0 && !timer->isSingleShot())))
                running.append(QStringLiteral("%1 %2 ms")
                                   .arg(owner->metaObject()->className())
                                   .arg(timer->interval()));
    return running;
}

} // namespace

class TestMeasureFaults : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;
    NoDataExtraction _extraction;
    std::unique_ptr<SimulatedWorldFixture> _world;

    void resetWorld()
    {
        _world->updateState(
            QStringLiteral("controls"), [](QJsonObject &s) { s.remove(QStringLiteral("lcd")); });
        WorldState(_world->stateFolder()).setBacklight(QStringLiteral("lcd"), 0.7);
        WorldState(_world->stateFolder()).setBacklight(QStringLiteral("laptop"), 0.7);
        _world->updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("display"), QStringLiteral("lcd"));
            s.insert(QStringLiteral("failures"), QJsonArray());
            s.insert(QStringLiteral("connected"), true);
            s.insert(QStringLiteral("dial"), QStringLiteral("display"));
        });
        VnxOpaqueDeviceCenter::instance().reload();
    }

    // Never answered, by default: not the first try, nor the driver's re-sends.
    void inject(const QString &kind, int count = 5)
    {
        _world->updateState(InstrumentWorld::kSection, [&](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", kind}, {"code", 8},
                    {"count", kind == QLatin1String("unanswered") ? count : 1}}});
        });
    }

    // The number of the screen the world paints the display through.
    int screenOf(const QString &key) const
    {
        World world;
        if (!World::load(_world->worldPath(), world, nullptr))
            return -1;
        const World::Display *display = world.display(key);
        return display ? display->screen : -1;
    }

    // The instrument on the measured display (0 the primary, 1 the second) and the wizard on
    // the other one's screen; the measured display's key.
    QString putInstrumentOn(int measured)
    {
        const QString measuredKey
            = measured == 0 ? QStringLiteral("lcd") : QStringLiteral("laptop");
        _world->updateState(InstrumentWorld::kSection,
            [&](QJsonObject &s) { s.insert(QStringLiteral("display"), measuredKey); });
        VnxOpaqueDeviceCenter::instance().reload();
        LauncherWindows::wizardScreen
            = screenOf(measured == 0 ? QStringLiteral("laptop") : QStringLiteral("lcd"));
        return measuredKey;
    }

    // The run measuring that display, chosen from the display list as the program has it: the
    // primary first.
    static void chooseDisplay(MeasuringRig &rig, int measured, MonitorInfo &primary)
    {
        primary.monitorDisplayName = QStringLiteral("ColorView 24");
        primary.monitorIndex = 0;
        if (measured == 1) {
            rig.monitor.monitorDisplayName = QStringLiteral("Built-in Display");
            rig.monitor.monitorIndex = 1;
            rig.branch.monitorsInfo = {&primary, &rig.monitor};
            rig.branch.setMonitorIndex(1);
            rig.branch.deviceName = rig.monitor.monitorDisplayName;
        }
        rig.branch.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_ADVANCED);
        rig.branch.setWhitePoint(WhitePointD65);
        rig.branch.setNativeLuminance(false);
        rig.branch.setTargetLuminance(120.0);
        rig.branch.deviceReady = true;
        rig.monitor.isEnableTavrel = true;
    }

    // Sends of a reading the instrument has still to leave unanswered.
    int unansweredLeft() const
    {
        const QJsonArray failures = _world->readState(InstrumentWorld::kSection)
                                        .value(QStringLiteral("failures"))
                                        .toArray();
        return failures.isEmpty()
            ? 0
            : failures.first().toObject().value(QStringLiteral("count")).toInt();
    }

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
        PatchInfo::registerMetaType();
        qputenv("TINTORO_SIM_DDC_CLOCK", "virtual");
        // The DDC library keeps the world it first saw: one world for every row.
        _world = std::make_unique<SimulatedWorldFixture>(&adjustableMonitor);
        QVERIFY(_world->isValid());
        SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
        // The boxes are checked where the user meets them: on the X server, the wizard on
        // another screen than the one measured.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(QGuiApplication::screens().size() >= 2);
    }

    void cleanupTestCase()
    {
        _world.reset();
        delete _utilities;
    }

    void init() { resetWorld(); }

    void everyPageEndsOnEveryFault_data()
    {
        QTest::addColumn<int>("measured"); // the display measured: 0 the primary, 1 the other
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("after"); // readings asked for before the fault
        QTest::addColumn<int>("action"); // where the wizard goes; -1: the page stays
        QTest::addColumn<QString>("told"); // what the user reads; empty: nothing

        struct Row
        {
            QString name;
            QString page;
            Fault fault;
            int after;
            int action;
            QString told;
        };
        QList<Row> rows;
        const int back = PageActionPrevious;
        // What the user reads for a fault of the driver, naming the measurement it cost.
        const auto failed = [](const char *what) {
            return QStringLiteral("could not take a reading: %1 was stopped").arg(what);
        };
        const auto silent = [](const char *what) {
            return QStringLiteral("did not answer: %1 was stopped").arg(what);
        };
        const auto unplugged = [](const char *what) {
            return QStringLiteral("was unplugged: %1 was lost").arg(what);
        };
        const auto add = [&rows](const QString &page, const char *fault, Fault kind, int after,
                             int action, const QString &told = QString()) {
            rows.append({page + QLatin1String(": ") + QLatin1String(fault), page, kind, after,
                action, told});
        };
        struct Page
        {
            const char *name;
            int after;
            bool back; // the panel's Back
            bool next; // the panel's Next, once the page has something to go on with
            bool cancel;
            const char *what; // the words naming the measurement in its messages
        };
        const QList<Page> pages = {
            {"patch series", 3, false, false, true, "the patch series"},
            {"brightness", 2, true, true, false, "the brightness measurement"},
            {"contrast", 2, true, true, false, "the contrast measurement"},
            {"clip test", 2, true, false, false, "the contrast clip test"},
        };
        for (const Page &p : pages) {
            const QString name = QString::fromLatin1(p.name);
            add(name, "failed reading", FailedReading, p.after, back, failed(p.what));
            add(name, "no answer", NoAnswer, p.after, back, silent(p.what));
            add(name, "unplugged", Unplugged, p.after, back, unplugged(p.what));
            add(name, "window closed", WindowClosed, p.after, back);
            if (p.cancel)
                add(name, "Cancel", Cancel, p.after, back);
            if (p.back)
                add(name, "Back", Back, p.after, back);
            if (p.next)
                add(name, "Next", Next, p.after, PageActionNext);
        }
        const QString maximum = QStringLiteral("maximum contrast");
        add(maximum, "window closed", WindowClosed, 0, back);
        add(maximum, "Back", Back, 0, back);
        add(maximum, "Next", Next, 0, PageActionNext);
        const char *room = "the ambient light measurement";
        const QString ambient = QStringLiteral("ambient");
        add(ambient, "failed reading", FailedReading, 0, -1, failed(room));
        add(ambient, "no answer", NoAnswer, 0, -1, silent(room));
        add(ambient, "unplugged", Unplugged, 0, -1, QStringLiteral("not connected"));
        add(ambient, "Back", Back, 1, back);
        const char *aim = "the projector aiming";
        const QString aiming = QStringLiteral("projector aiming");
        add(aiming, "failed reading", FailedReading, 2, back, failed(aim));
        add(aiming, "no answer", NoAnswer, 2, back, silent(aim));
        add(aiming, "unplugged", Unplugged, 2, back, unplugged(aim));
        add(aiming, "window closed", WindowClosed, 2, back);
        // A single reading: the fault is there before the page asks.
        const char *white = "the white measurement";
        const QString whitePage = QStringLiteral("white");
        add(whitePage, "failed reading", FailedReading, 0, back,
            QStringLiteral("could not measure the white of your display"));
        add(whitePage, "no answer", NoAnswer, 0, back, silent(white));
        add(whitePage, "unplugged", Unplugged, 0, back, unplugged(white));
        add(whitePage, "window closed", WindowClosed, 0, back);
        // The flare page stays, ready to measure again, and says why on the page.
        const char *flare = "the flare measurement";
        const QString flarePage = QStringLiteral("flare");
        add(flarePage, "failed reading", FailedReading, 2, -1,
            QStringLiteral("Error encountered while taking flare measurements"));
        add(flarePage, "no answer", NoAnswer, 2, -1, silent(flare));
        add(flarePage, "unplugged", Unplugged, 2, -1, unplugged(flare));
        add(flarePage, "window closed", WindowClosed, 2, -1,
            QStringLiteral("window was closed: the flare measurement was cancelled"));
        for (const char *display : {"DDC monitor", "backlight display"}) {
            const QString adjustment = QStringLiteral("adjustment, %1").arg(display);
            const char *what = "the automatic adjustment";
            add(adjustment, "failed reading", FailedReading, 1, back,
                QStringLiteral("encountered an error while taking measurements"));
            add(adjustment, "no answer", NoAnswer, 1, back, silent(what));
            add(adjustment, "unplugged", Unplugged, 1, back, unplugged(what));
            add(adjustment, "window closed", WindowClosed, 1, back);
        }

        // The wizard on the other screen; and the other screen measured, the wizard on the
        // primary one (the second display speaks no DDC/CI).
        for (int measured : {0, 1}) {
            for (const Row &row : qAsConst(rows)) {
                if (measured == 1 && row.page.contains(QLatin1String("DDC")))
                    continue;
                QTest::addRow("%s, %s", measured == 0 ? "primary measured" : "second measured",
                    qPrintable(row.name))
                    << measured << row.page << int(row.fault) << row.after << row.action
                    << row.told;
            }
        }
    }

    void everyPageEndsOnEveryFault()
    {
        QFETCH(int, measured);
        QFETCH(QString, page);
        QFETCH(int, fault);
        QFETCH(int, after);
        QFETCH(int, action);
        QFETCH(QString, told);

        const QString measuredKey = putInstrumentOn(measured);
        MeasuringRig rig(*_utilities);
        MonitorInfo primary;
        chooseDisplay(rig, measured, primary);
        // An unanswered reading is given up quickly, as the driver would after its re-sends;
        // but a closed window must not wait for that.
        if (fault != WindowClosed) {
            rig.wrapper->setResponseTimeout(200);
            rig.wrapper->setMaximumResends(1);
        }
        rig.monitor.isAppleDisplay = page.endsWith(QLatin1String("backlight display"));
        DisplayUtility utility(_extraction, nullptr);

        std::unique_ptr<Harness> harness;
        if (page == QLatin1String("patch series"))
            harness = std::make_unique<PatchSeriesHarness>(rig);
        else if (page == QLatin1String("brightness"))
            harness = std::make_unique<BrightnessHarness>(rig, utility);
        else if (page == QLatin1String("contrast"))
            harness = std::make_unique<ContrastHarness>(rig);
        else if (page == QLatin1String("clip test"))
            harness = std::make_unique<ClipTestHarness>(rig);
        else if (page == QLatin1String("white"))
            harness = std::make_unique<WhiteHarness>(rig);
        else if (page == QLatin1String("projector aiming"))
            harness = std::make_unique<ProjectorAimHarness>(rig, *_utilities);
        else if (page == QLatin1String("maximum contrast"))
            harness = std::make_unique<MaxContrastHarness>(rig);
        else if (page == QLatin1String("ambient"))
            harness = std::make_unique<AmbientHarness>(rig);
        else if (page == QLatin1String("flare"))
            harness = std::make_unique<FlareHarness>(rig);
        else
            harness = std::make_unique<AdjustmentHarness>(rig, utility);

        QVector<quint16> curvesBefore;
        QVERIFY(WorldState(_world->stateFolder()).gammaTable(measuredKey, curvesBefore));
        const QHash<int, QString> kinds
            = {{FailedReading, "error"}, {NoAnswer, "unanswered"}, {Unplugged, "unplug"}};

        if (page == QLatin1String("ambient"))
            _world->updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
                s.insert(QStringLiteral("dial"), QStringLiteral("ambient"));
            });
        QVERIFY(QTest::qWaitForWindowExposed(&harness->mainWindow, kHangGuardMs));
        BoxOnScreenWatch watch(&harness->mainWindow);
        // The window is closed while a reading is on its way that would never be answered.
        const int neverAnswered = 50;
        if (after == 0 && kinds.contains(fault))
            inject(kinds.value(fault));
        else if (after == 0 && fault == WindowClosed)
            inject(QStringLiteral("unanswered"), neverAnswered);
        harness->show();
        QVERIFY2(QTest::qWaitFor(
                     [&] { return harness->progress() >= after || harness->ended(); }, 20000),
            "the loop never got under way");
        QVERIFY2(!harness->ended(), "the page ended before the fault");
        // What the instrument reads is the page, not the backdrop behind it.
        if (harness->backdrop.isVisible() && harness->window() != &harness->backdrop)
            QVERIFY(QTest::qWaitFor(
                [&] { return BoxOnScreenWatch::isAbove(harness->window(), &harness->backdrop); },
                kHangGuardMs));
        // Waiting for the instrument wakes the program only when there is something to do.
        const QStringList spinning = runningTimers(harness->owners(), true);
        QVERIFY2(spinning.isEmpty(), qPrintable(spinning.join(QLatin1String(", "))));
        switch (fault) {
        case FailedReading:
        case NoAnswer:
        case Unplugged:
            if (after > 0)
                inject(kinds.value(fault));
            break;
        case WindowClosed:
            if (after > 0)
                inject(QStringLiteral("unanswered"), neverAnswered);
            if (page != QLatin1String("maximum contrast"))
                QVERIFY2(QTest::qWaitFor([&] { return unansweredLeft() < neverAnswered; }, 20000),
                    "no reading went unanswered");
            // As a window manager asks, through the X server: the page decides what a close
            // means, and it means leaving now. A page that waited for the reading would end
            // only once it was given up: with a box, or after it was sent again (both checked
            // below), or not within this hang guard.
            BoxOnScreenWatch::askToClose(harness->window());
            QVERIFY2(QTest::qWaitFor([&] { return harness->ended(); }, kHangGuardMs),
                "closing the window did not end the page");
            break;
        default: {
            QAbstractButton *button = nullptr;
            QVERIFY2(
                QTest::qWaitFor([&] { return (button = harness->button(Fault(fault))); }, 20000),
                "the button never became usable");
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        }

        QVERIFY2(QTest::qWaitFor([&] { return harness->ended(); }, 30000), "the page never ended");
        // Whatever the instrument still had to say arrives and changes nothing.
        settleInstrument();
        QTest::qWait(20);
        if (fault == WindowClosed && page != QLatin1String("maximum contrast")) {
            // The reading the page left is given up: nothing waits to send it again.
            QVERIFY2(!rig.wrapper->queuedCommands(DeviceKeloD3).contains(QStringLiteral("Measure")),
                qPrintable(rig.wrapper->queuedCommands(DeviceKeloD3).join(QLatin1Char(' '))));
            QCOMPARE(unansweredLeft(), neverAnswered - 1);
        }

        if (action < 0)
            QVERIFY(harness->completed.isEmpty());
        else
            QCOMPARE(harness->completed, QList<PageAction>({PageAction(action)}));

        QStringList heard;
        for (const BoxOnScreenWatch::Box &box : qAsConst(watch.boxes)) {
            heard.append(box.text);
            QVERIFY2(box.problem.isEmpty(),
                qPrintable(QStringLiteral("the box \"%1\": %2").arg(box.text, box.problem)));
            // The series' error box stands alone; the others belong to the main window.
            QCOMPARE(box.parent,
                page == QLatin1String("patch series") ? QString() : QStringLiteral("mainWindow"));
        }
        if (!harness->pageText().trimmed().isEmpty())
            heard.append(harness->pageText());
        if (told.isEmpty()) {
            QVERIFY2(watch.boxes.isEmpty(), qPrintable(heard.join(QLatin1Char('|'))));
        } else {
            QVERIFY2(heard.join(QLatin1Char('|')).contains(told),
                qPrintable(QStringLiteral("heard: %1").arg(heard.join(QLatin1Char('|')))));
        }

        QVERIFY(!fullScreenWindowShown());
        // Without flare readings there is nothing to go on with.
        if (page == QLatin1String("flare"))
            QVERIFY(!harness->wizardNext()->isEnabled());
        if (page != QLatin1String("flare") && page != QLatin1String("ambient"))
            QVERIFY(!harness->window()->isVisible());
        if (QThread *worker = harness->worker())
            QVERIFY2(QTest::qWaitFor([&] { return !worker->isRunning(); }, 30000),
                "the adjustment's worker never ended");
        const QStringList timers = runningTimers(harness->owners());
        QVERIFY2(timers.isEmpty(), qPrintable(timers.join(QLatin1String(", "))));

        QVector<quint16> curvesAfter;
        QVERIFY(WorldState(_world->stateFolder()).gammaTable(measuredKey, curvesAfter));
        QCOMPARE(curvesAfter, curvesBefore);
    }

    void measuredOnItsOwnScreen_data()
    {
        QTest::addColumn<int>("started"); // the X screen the wizard is started on
        QTest::addColumn<int>("measured"); // the display measured: 0 the primary, 1 the other
        QTest::addColumn<QString>("page");
        for (int started : {0, 1})
            for (int measured : {0, 1})
                for (const char *page : {"patch series", "clip test", "brightness"})
                    QTest::addRow("wizard started on X screen %d, %s measured, %s", started,
                        measured == 0 ? "primary" : "second", page)
                        << started << measured << QString::fromLatin1(page);
    }

    // Wherever the wizard was started, the measured display's own X screen shows the page and
    // its colours, and the instrument reads that screen.
    void measuredOnItsOwnScreen()
    {
        QFETCH(int, started);
        QFETCH(int, measured);
        QFETCH(QString, page);
        TINTORO_ROW_ON_X_SCREEN(started);

        const QString measuredKey = putInstrumentOn(measured);
        const int measuredScreen = screenOf(measuredKey);
        QVERIFY(measuredScreen >= 0 && measuredScreen != LauncherWindows::wizardScreen);
        MeasuringRig rig(*_utilities);
        MonitorInfo primary;
        chooseDisplay(rig, measured, primary);
        // What a reading should be: the instrument's own model of the measured display showing
        // the colour, the screen not looked at.
        SimulatedKeloDisplay3 reference;
        QString error;
        QVERIFY2(
            reference.load(_world->worldPath(), _world->stateFolder(), &error), qPrintable(error));
        int readings = 0;
        QStringList faults;
        DisplayUtility utility(_extraction, nullptr);
        std::unique_ptr<Harness> harness;
        if (page == QLatin1String("patch series"))
            harness = std::make_unique<PatchSeriesHarness>(rig);
        else if (page == QLatin1String("clip test"))
            harness = std::make_unique<ClipTestHarness>(rig);
        else
            harness = std::make_unique<BrightnessHarness>(rig, utility);

        // Each reading as it reaches the driver, before the page has gone on to its next colour.
        QObject::connect(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived,
            &harness->mainWindow, [&](const QList<PatchMeasurementData> &set, MeasurementDevice) {
                const QColor shown = harness->shown;
                if (set.isEmpty() || !shown.isValid())
                    return;
                ++readings;
                const QColor atCentre = XWindowCheck::centreOfScreen(measuredScreen);
                if (atCentre != shown)
                    faults.append(QStringLiteral("%1 painted, X screen %2 shows %3")
                                      .arg(shown.name())
                                      .arg(measuredScreen)
                                      .arg(atCentre.name()));
                InstrumentReading expected;
                QString readError;
                if (!reference.readDisplay(measuredKey, shown, expected, &readError)) {
                    faults.append(readError);
                    return;
                }
                const double y = set.first().xyz[1];
                if (qAbs(y - expected.xyz.Y) > 1e-3 * qMax(1.0, expected.xyz.Y))
                    faults.append(QStringLiteral("%1 read as Y %2, the display gives %3")
                                      .arg(shown.name())
                                      .arg(y)
                                      .arg(expected.xyz.Y));
            });

        QVERIFY(QTest::qWaitForWindowExposed(&harness->mainWindow, kHangGuardMs));
        QCOMPARE(XWindowCheck::stateOf(&harness->mainWindow).screen, LauncherWindows::wizardScreen);
        harness->show();
        QVERIFY2(QTest::qWaitFor([&] { return readings >= 3 || harness->ended(); }, 20000),
            "the page took no readings");
        QVERIFY2(!harness->ended(), "the page ended before it had measured");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        const XWindowCheck::WindowState pageWindow = XWindowCheck::stateOf(harness->window());
        QVERIFY(pageWindow.viewable);
        QCOMPARE(pageWindow.screen, measuredScreen);
        // The dark window behind a page drawn over the measured display, where there is one.
        if (harness->backdrop.isVisible())
            QCOMPARE(XWindowCheck::stateOf(&harness->backdrop).screen, measuredScreen);

        // Left as the user leaves it.
        QAbstractButton *leave = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return (leave = harness->button(Cancel))
                             || (leave = harness->button(Back));
                     },
                     20000),
            "no way back from the page");
        QTest::mouseClick(leave, Qt::LeftButton);
        QVERIFY2(QTest::qWaitFor([&] { return harness->ended(); }, 30000), "the page never ended");
        settleInstrument();
        QCOMPARE(harness->completed, QList<PageAction>({PageActionPrevious}));
        QVERIFY(!fullScreenWindowShown());
    }
};

TINTORO_GUI_TEST_MAIN(TestMeasureFaults)
#include "tst_measurefaults.moc"
