// The automatic monitor-adjustment page against the simulated world: a monitor adjusted over
// DDC/CI by the DDC library on its worker thread, a display with a built-in backlight brought
// to the target by its brightness, and the ways a run ends.

#include "../Common/HangGuard.h"
#include "../Common/MonitorOffers.h"
#include "../VessondDDC/DdcTestWorld.h"
#include "../Wizard/WizardTestWindow.h"
#include "MeasuringRig.h"

#include <AppleDisplayController.h>
#include <BroltDDCCalibratorThread.h>
#include <CalTargetDisplayBrolt.h>
#include <DDCBlockedDisplays.h>
#include <DeviceCenter.h>
#include <DisplayDDCPageModel.h>
#include <DisplayDDCPageView.h>
#include <DisplayOriginals.h>
#include <DisplayOriginalsRecord.h>
#include <DisplayUtility.h>
#include <FileUtility.h>
#include <IDisplayList.h>
#include <IVessondDDCWrapper.h>
#include <KeloD3MeasureThread.h>
#include <NoDataExtraction.h>
#include <PreCalBrightnessModel.h>
#include <QuitDisplayHandler.h>
#include <SimulatedMccsMonitor.h>
#include <SimulatedServices.h>
#include <SystemServices.h>
#include <VessondDDCCalibratorThread.h>
#include <VessondDDCWrapper.h>
#include <VessondDisplayController.h>
#include <WizardLauncherFactory.h>
#include <WorldState.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <utility>

namespace {

// The shipped world's monitor controls on the instrument's display, which speaks DDC/CI with
// an E-EDID the library reads and also has a built-in backlight.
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
    // A run of this test on a monitor that offers only some controls.
    MonitorOffers::apply(world);
}

// The DDC library's records of the monitors it discovered, one file each.
QDir discoveries()
{
    const QString dataHome = qEnvironmentVariable(
        "XDG_DATA_HOME", qEnvironmentVariable("HOME") + QStringLiteral("/.local/share"));
    return QDir(dataHome + QStringLiteral("/Varnex/Tintoro/DDC"));
}

QStringList discoveryFiles()
{
    return discoveries().entryList({QStringLiteral("* DDC.dat")}, QDir::Files);
}

// The library forgets what it discovered of every monitor: the next adjustment discovers
// afresh, as the first on this machine.
bool forgetDiscoveries()
{
    bool removed = true;
    for (const QString &name : discoveryFiles())
        removed = discoveries().remove(name) && removed;
    return removed && discoveryFiles().isEmpty();
}

struct Light
{
    double Y = 0.0;
    double x = 0.0;
    double y = 0.0;
};

// A colour of the monitor as the world stands now, without the instrument.
PatchInfo patchNow(const SimulatedWorldFixture &world, const QColor &colour)
{
    InstrumentWorld instrumentWorld;
    DisplaySimulation simulation;
    PatchInfo patch(colour);
    if (!instrumentWorld.load(world.worldPath(), world.stateFolder(), nullptr)
        || !instrumentWorld.displaySimulation(QStringLiteral("lcd"), simulation, nullptr))
        return patch;
    const auto xyz = simulation.radiance(colour.red(), colour.green(), colour.blue()).tristimulus();
    PatchMeasurementData reading;
    reading.xyz[0] = xyz.X;
    reading.xyz[1] = xyz.Y;
    reading.xyz[2] = xyz.Z;
    patch.setMeasuredColor(reading);
    return patch;
}

Light whiteNow(const SimulatedWorldFixture &world)
{
    const PatchMeasurementData white = patchNow(world, Qt::white).measurement;
    const double sum = white.xyz[0] + white.xyz[1] + white.xyz[2];
    Light light;
    light.Y = white.xyz[1];
    light.x = sum > 0 ? white.xyz[0] / sum : 0.0;
    light.y = sum > 0 ? white.xyz[1] / sum : 0.0;
    return light;
}

// The DDC library as a script: the statuses it gives and the thread each call came on. Its
// pre-calibration shows one patch and takes one reading through the callbacks.
class ScriptedLibrary : public IVessondDDCWrapper
{
public:
    bool vessondDDCInit(
        CalTargetDisplayBrolt *display, BroltDDCCalibratorThread *calibrator) override
    {
        note("init");
        patchDisplay = display;
        instrument = calibrator;
        return true;
    }
    int vessondDoPrecalibration(int, int, float luminance, float x, float y) override
    {
        note("precal");
        targets = {luminance, x, y};
        patchDisplay->m_sPatchRed = 255;
        patchDisplay->m_sPatchGreen = 255;
        patchDisplay->m_sPatchBlue = 255;
        patchDisplay->DisplayPatchColor(false);
        dYxy reading {0, 0, 0};
        readingGiven = instrument->MeasureYxy(&reading, 1);
        readY = reading.Y;
        // Without its reading the library's run ends as "other failure".
        return readingGiven ? precal : 0;
    }
    int vessondDiscoverMonitor(int, int, float, float) override
    {
        note("discover");
        return discovery;
    }
    int vessondDDCCheckMonitor(int, int) override
    {
        note("check");
        return check;
    }
    int vessondDDCIsMonitorSupported(int, int) override { return check; }
    int vessondDDCGetMonitorName(int, int, char *) override { return 0; }
    bool vessondDDCGetMonitorDirectDeviceID(int, int, unsigned long *) override { return false; }
    bool vessondDDCFindMonitor(const QString &output, const QByteArray &, int &x, int &y) override
    {
        note("find");
        outputs.append(output);
        x = 10;
        y = 10;
        return true;
    }

    void note(const char *call)
    {
        QMutexLocker lock(&mutex);
        calls.append(QString::fromLatin1(call));
        threads.append(QThread::currentThread());
    }

    int check = 1;
    int discovery = 1;
    int precal = 1;
    QMutex mutex;
    QStringList calls;
    QList<QThread *> threads;
    QStringList outputs; // the displays the run asked the library for
    QList<float> targets;
    int readingGiven = -1;
    double readY = 0.0;
    CalTargetDisplayBrolt *patchDisplay = nullptr;
    BroltDDCCalibratorThread *instrument = nullptr;
};

// A DDC library with a small monitor: its discovery sets the monitor's brightness and
// contrast, reporting each write to the run's calibrator before and after as the library does,
// then holds the worker until the test lets it go, or until the program asks it to stop when
// it honours stops. Several wrappers may share one, as the program's run and its writer of
// controls share the one library.
struct HeldLibraryState
{
    QMutex mutex;
    QWaitCondition changed;
    bool honoursStop = true;
    bool letGo = false;
    bool stopAsked = false;
    bool inDiscovery = false;
    // The check of the monitor waits for a stop (a slow monitor) and then fails, as the halted
    // library's does.
    bool holdInCheck = false;
    bool inCheck = false;
    int stops = 0;
    // The monitor's controls, and what discovery sets them to.
    QMap<int, quint16> monitor {{0x10, 70}, {0x12, 45}};
    QVector<QPair<int, quint16>> runSets {{0x10, 20}, {0x12, 60}};
    // Discovery ends (as the program would, crashing) after setting this many controls, the
    // last one before its value is read back; -1: it sets all.
    int crashAfter = -1;
    // Called on the worker between a control's write and its read-back.
    std::function<void(int code)> betweenWriteAndReadBack;
    // Called on the worker while the run's start reads the controls.
    std::function<void()> duringRead;
    // A monitor that takes each write only once let go, as a slow one; inWrite while it holds.
    bool holdWrites = false;
    bool inWrite = false;
    BroltDDCCalibratorThread *calibrator = nullptr; // as the library keeps it from its start
    QList<QVector<QPair<int, quint16>>> writes;
    bool wroteDuringDiscovery = false;

    // Every control written, in turn, whichever write it went in.
    QVector<QPair<int, quint16>> written()
    {
        QMutexLocker lock(&mutex);
        QVector<QPair<int, quint16>> all;
        for (const auto &write : qAsConst(writes))
            all += write;
        return all;
    }

    void release()
    {
        QMutexLocker lock(&mutex);
        letGo = true;
        changed.wakeAll();
    }
    bool discovering()
    {
        QMutexLocker lock(&mutex);
        return inDiscovery;
    }
};

class HeldLibrary : public IVessondDDCWrapper
{
public:
    explicit HeldLibrary(std::shared_ptr<HeldLibraryState> state)
        : state(std::move(state))
    { }

    // The monitor's controls before any run.
    static const QVector<QPair<int, quint16>> &controls()
    {
        static const QVector<QPair<int, quint16>> userSettings {{0x10, 70}, {0x12, 45}};
        return userSettings;
    }

    bool vessondDDCInit(CalTargetDisplayBrolt *, BroltDDCCalibratorThread *calibrator) override
    {
        QMutexLocker lock(&state->mutex);
        state->calibrator = calibrator;
        return true;
    }
    int vessondDoPrecalibration(int, int, float, float, float) override { return 1; }
    int vessondDiscoverMonitor(int, int, float, float) override
    {
        // The calibrator is called without the state held, as the program's stop may wait for
        // the state while it holds the calibrator's.
        QVector<QPair<int, quint16>> sets;
        BroltDDCCalibratorThread *calibrator = nullptr;
        std::function<void(int)> between;
        int crashAfter = -1;
        {
            QMutexLocker lock(&state->mutex);
            // As the library: a run stopped before it began does nothing.
            if (state->stopAsked)
                return 0;
            sets = state->runSets;
            calibrator = state->calibrator;
            between = state->betweenWriteAndReadBack;
            crashAfter = state->crashAfter;
        }
        for (int i = 0; i < sets.size(); ++i) {
            const int code = sets.at(i).first;
            // As the library: a refused write is asked again with the monitor's value, and if
            // still refused it does not go out and the run ends.
            if (calibrator && !calibrator->MonitorControlWriteAllowed(code, sets.at(i).second, -1)
                && !calibrator->MonitorControlWriteAllowed(
                    code, sets.at(i).second, monitorValue(code)))
                return 0;
            quint16 now = 0;
            {
                QMutexLocker lock(&state->mutex);
                state->monitor[code] = sets.at(i).second;
                now = state->monitor[code];
            }
            if (between)
                between(code);
            if (i + 1 == crashAfter)
                return 0;
            if (calibrator)
                calibrator->MonitorControlWritten(code, now);
        }
        QMutexLocker lock(&state->mutex);
        state->inDiscovery = true;
        state->changed.wakeAll();
        while (!state->letGo && !(state->honoursStop && state->stopAsked))
            state->changed.wait(&state->mutex);
        state->inDiscovery = false;
        return 0;
    }
    int vessondDDCCheckMonitor(int, int) override
    {
        QMutexLocker lock(&state->mutex);
        if (!state->holdInCheck)
            return 1;
        state->inCheck = true;
        state->changed.wakeAll();
        while (!state->letGo && !state->stopAsked)
            state->changed.wait(&state->mutex);
        state->inCheck = false;
        return state->stopAsked ? 12 : 1;
    }
    int vessondDDCIsMonitorSupported(int, int) override { return 1; }
    int vessondDDCGetMonitorName(int, int, char *) override { return 0; }
    bool vessondDDCGetMonitorDirectDeviceID(int, int, unsigned long *) override { return false; }
    bool vessondDDCFindMonitor(const QString &, const QByteArray &, int &x, int &y) override
    {
        x = 10;
        y = 10;
        return true;
    }
    bool vessondDDCReadMonitorControls(
        int, int, QVector<QPair<int, quint16>> &read, QVector<int> &unreadable) override
    {
        std::function<void()> during;
        {
            QMutexLocker lock(&state->mutex);
            during = state->duringRead;
        }
        if (during)
            during();
        QMutexLocker lock(&state->mutex);
        read.clear();
        unreadable.clear();
        for (auto it = state->monitor.cbegin(); it != state->monitor.cend(); ++it)
            read.append(qMakePair(it.key(), it.value()));
        return true;
    }
    bool vessondDDCWriteMonitorControls(
        int, int, const QVector<QPair<int, quint16>> &written) override
    {
        QMutexLocker lock(&state->mutex);
        state->inWrite = state->holdWrites;
        state->changed.wakeAll();
        while (state->holdWrites && !state->letGo)
            state->changed.wait(&state->mutex);
        state->inWrite = false;
        state->writes.append(written);
        state->wroteDuringDiscovery = state->wroteDuringDiscovery || state->inDiscovery;
        for (const auto &control : written)
            state->monitor[control.first] = control.second;
        return true;
    }
    void vessondDDCRequestStop(bool stop) override
    {
        QMutexLocker lock(&state->mutex);
        state->stopAsked = stop;
        if (stop)
            ++state->stops;
        state->changed.wakeAll();
    }

    std::shared_ptr<HeldLibraryState> state;

private:
    int monitorValue(int code)
    {
        QMutexLocker lock(&state->mutex);
        return state->monitor.value(code);
    }
};

// The DDC library linked with the program, with every call noted as "call argument -> result".
class RecordingLibrary : public VessondDDCWrapper
{
public:
    bool vessondDDCInit(
        CalTargetDisplayBrolt *display, BroltDDCCalibratorThread *calibrator) override
    {
        return note(QStringLiteral("init"), VessondDDCWrapper::vessondDDCInit(display, calibrator));
    }
    bool vessondDDCFindMonitor(
        const QString &output, const QByteArray &edid, int &x, int &y) override
    {
        const bool found = VessondDDCWrapper::vessondDDCFindMonitor(output, edid, x, y);
        {
            QMutexLocker lock(&mutex);
            points.append(found ? QPoint(x, y) : QPoint());
        }
        return note(QStringLiteral("find ") + output, found);
    }
    int vessondDDCCheckMonitor(int x, int y) override
    {
        return note(QStringLiteral("check"), VessondDDCWrapper::vessondDDCCheckMonitor(x, y));
    }
    int vessondDiscoverMonitor(int x, int y, float xTarget, float yTarget) override
    {
        return note(QStringLiteral("discover"),
            VessondDDCWrapper::vessondDiscoverMonitor(x, y, xTarget, yTarget));
    }
    int vessondDoPrecalibration(
        int x, int y, float luminance, float xTarget, float yTarget) override
    {
        return note(QStringLiteral("precal"),
            VessondDDCWrapper::vessondDoPrecalibration(x, y, luminance, xTarget, yTarget));
    }
    bool vessondDDCReadMonitorControls(
        int x, int y, QVector<QPair<int, quint16>> &controls, QVector<int> &unreadable) override
    {
        return note(QStringLiteral("read"),
            VessondDDCWrapper::vessondDDCReadMonitorControls(x, y, controls, unreadable));
    }
    bool vessondDDCWriteMonitorControls(
        int x, int y, const QVector<QPair<int, quint16>> &controls) override
    {
        return note(QStringLiteral("write"),
            VessondDDCWrapper::vessondDDCWriteMonitorControls(x, y, controls));
    }

    QStringList takeCalls()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }

    QMutex mutex;
    QStringList calls;
    QList<QPoint> points; // what each find gave

private:
    template<typename Result> Result note(const QString &call, Result result)
    {
        QMutexLocker lock(&mutex);
        calls.append(QStringLiteral("%1 -> %2").arg(call).arg(result));
        return result;
    }
};

// Every display on an X screen of its own, as under X with one screen per monitor: each lies
// at 0,0 in the display list, wherever the DDC library lays it out.
class OwnScreensDisplayList : public IDisplayList
{
public:
    explicit OwnScreensDisplayList(const IDisplayList &inner)
        : m_inner(inner)
    { }
    QList<DisplayDescription> displays() const override
    {
        QList<DisplayDescription> list = m_inner.displays();
        for (DisplayDescription &display : list) {
            display.geometry.moveTopLeft(QPoint(0, 0));
            display.screenNumber = display.id;
        }
        return list;
    }

private:
    const IDisplayList &m_inner;
};

class OwnScreensServices : public SimulatedServices
{
public:
    IDisplayList &displayList() override { return m_ownScreens; }

private:
    OwnScreensDisplayList m_ownScreens {SimulatedServices::displayList()};
};

// The monitor control `code` as the record at `path` keeps it; code 0 when it keeps none.
DisplayOriginalsRecord::Control keptControl(const QString &path, int code)
{
    DisplayOriginalsRecord::Contents contents;
    QStringList refused;
    QString problem;
    DisplayOriginalsRecord::read(path, contents, refused, problem);
    for (const DisplayOriginalsRecord::Entry &entry : qAsConst(contents.entries)) {
        for (const DisplayOriginalsRecord::Control &control : entry.controls) {
            if (control.code == code)
                return control;
        }
    }
    DisplayOriginalsRecord::Control none;
    none.code = 0;
    return none;
}

QString displayLog()
{
    QFile file(FileUtility::getInstance()->getLoggerPath() + QStringLiteral("DisplayLogger.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The calibrator's own end, for a test to call.
class ExposedCalibrator : public VessondDDCCalibratorThread
{
public:
    using VessondDDCCalibratorThread::endWorker;
    using VessondDDCCalibratorThread::VessondDDCCalibratorThread;
};

// Counts its ticks on the GUI thread, and those that came while a worker was running.
struct GuiTicker
{
    explicit GuiTicker(std::function<bool()> workerRunning)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, workerRunning] {
            ++ticks;
            if (workerRunning())
                ++ticksWhileWorking;
        });
        timer.start(1);
    }
    QTimer timer;
    int ticks = 0;
    int ticksWhileWorking = 0;
};

} // namespace

class TestAutoAdjust : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;
    NoDataExtraction _extraction;
    std::unique_ptr<SimulatedWorldFixture> _world;

    // One page on the rig, with the shared objects the launcher gives it.
    struct Page
    {
        Page(MeasuringRig &rig, DisplayUtility &utility,
            const BaseWizardPageComponentAreas &areas = BaseWizardPageComponentAreas())
            : measureThread(*rig.driver)
            , brightness(&rig.branch, utility)
            , model(rig.branch, rig.driver.get(), &measureThread, &rig.transform, nullptr,
                  &brightness)
            , view(&rig.parentModel, &model, &rig.painter, areas)
        {
            QObject::connect(&model, &DisplayDDCPageModel::sgDisplayPatchForDDC,
                [this](int r, int g, int b) { patches.append(QColor(r, g, b)); });
            QObject::connect(&model, &DisplayDDCPageModel::sgPageCompleted,
                [this](PageAction action) { completed.append(action); });
        }

        // Short waits for the controller the page will use.
        void quicken(int monitorIndex)
        {
            BaseDisplayController *controller = model.controllerFor(monitorIndex);
            if (auto *ddc = qobject_cast<VessondDisplayController *>(controller))
                ddc->patchDisplay()->setSettleInterval(0);
            if (auto *apple = qobject_cast<AppleDisplayController *>(controller)) {
                apple->setSettleInterval(0);
                apple->setPatchSettleInterval(0);
            }
        }

        KeloD3MeasureThread measureThread;
        PreCalBrightnessModel brightness;
        DisplayDDCPageModel model;
        DisplayDDCPageView view;
        QList<QColor> patches;
        QList<PageAction> completed;
    };

    void resetWorld(double backlight = 1.0)
    {
        _world->updateState(
            QStringLiteral("controls"), [](QJsonObject &s) { s.remove(QStringLiteral("lcd")); });
        WorldState(_world->stateFolder()).setBacklight(QStringLiteral("lcd"), backlight);
        _world->updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("display"), QStringLiteral("lcd"));
            s.insert(QStringLiteral("failures"), QJsonArray());
            s.insert(QStringLiteral("connected"), true);
        });
        VnxOpaqueDeviceCenter::instance().reload();
    }

    void prepare(MeasuringRig &rig, int whitePoint, double target)
    {
        rig.monitor.isEnableTavrel = true;
        rig.branch.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_ADVANCED);
        rig.branch.setWhitePoint(WhitePoint(whitePoint));
        rig.branch.setNativeLuminance(false);
        rig.branch.setTargetLuminance(target);
    }

    // A page that adjusts the instrument's display through the DDC library to D65 and
    // 120 cd/m2, and a record for the controls it keeps.
    struct LibraryPage
    {
        explicit LibraryPage(TestAutoAdjust &test)
            : test(test)
            , rig(*test._utilities)
            , utility(test._extraction, nullptr)
            , page(rig, utility)
        {
            test.prepare(rig, WhitePointD65, 120.0);
            page.quicken(0);
        }
        // The monitor answers again, and no owner keeps what a run changes.
        ~LibraryPage()
        {
            VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
            test.injectDdcFaults({});
        }

        TestAutoAdjust &test;
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("originals.json"));
        VessondDDCWrapper writer;
        MeasuringRig rig;
        DisplayUtility utility;
        Page page;
    };

    // The monitor settings of the instrument's display that an adjustment changes, the world's
    // own where the state holds none.
    QJsonObject lcdControls() const
    {
        QJsonObject controls {{"brightness", 80}, {"contrast", 50},
            {"gains", QJsonArray {100, 100, 100}}, {"preset", QString()}, {"backlight", 100}};
        const QJsonObject changed
            = _world->readState(QStringLiteral("controls")).value(QStringLiteral("lcd")).toObject();
        for (auto it = controls.begin(); it != controls.end(); ++it)
            it.value()
                = changed.value(it.key()).isUndefined() ? it.value() : changed.value(it.key());
        return controls;
    }

    // Faults of the instrument's display's monitor, as another program would set them.
    void injectDdcFaults(const QJsonArray &faults)
    {
        _world->updateState(QStringLiteral("ddc"), [&faults](QJsonObject &all) {
            QJsonObject mine = all.value(QStringLiteral("lcd")).toObject();
            mine.insert(QStringLiteral("faults"), faults);
            all.insert(QStringLiteral("lcd"), mine);
        });
    }

    // One adjustment on the page: 1 when the monitor counts as adjusted, 0 when not, -1 when
    // the page did not move on. The page keeps its controller, so that a second adjustment
    // finds the library with that controller's callbacks and its monitor inventory.
    static int adjust(Page &page, MeasuringRig &rig)
    {
        page.completed.clear();
        rig.branch.ddcSucceeded = false;
        MessageBoxCloser closer;
        page.view.showPage(PageActionNext);
        // A hang guard only.
        if (!QTest::qWaitFor([&page] { return !page.completed.isEmpty(); }, 120000)
            || page.completed != QList<PageAction> {PageActionNext} || !closer.boxes.isEmpty())
            return -1;
        return rig.branch.ddcSucceeded ? 1 : 0;
    }

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
        PatchInfo::registerMetaType();
        // The library's own waits between DDC/CI messages pass on a virtual clock.
        qputenv("TINTORO_SIM_DDC_CLOCK", "virtual");
        // The library keeps the world it first saw: one world for the whole test.
        _world = std::make_unique<SimulatedWorldFixture>(&adjustableMonitor);
        QVERIFY(_world->isValid());
        SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
    }

    void cleanupTestCase()
    {
        _world.reset();
        delete _utilities;
    }

    void init() { resetWorld(); }

    void shouldShowPage_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<bool>("enableTavrel");
        QTest::addColumn<bool>("apple");
        QTest::addColumn<bool>("nativeLuminance");
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("blockedLine");
        QTest::addColumn<bool>("shown");
        const int next = PageActionNext;
        const int d65 = WhitePointD65;
        const int native = WhitePointNative;
        QTest::newRow("LCD marked for DDC")
            << int(LCD) << true << false << false << d65 << next << QString() << true;
        QTest::newRow("not marked")
            << int(LCD) << false << false << false << d65 << next << QString() << false;
        QTest::newRow("going back") << int(LCD) << true << false << false << d65
                                    << int(PageActionPrevious) << QString() << false;
        for (int type : {int(CRT), int(LCD_MARSK), int(LAPTOP), int(PROJECTOR)})
            QTest::addRow("type %d", type)
                << type << true << false << false << d65 << next << QString() << false;
        QTest::newRow("native luminance and white")
            << int(LCD) << true << false << true << native << next << QString() << false;
        QTest::newRow("native white, set luminance")
            << int(LCD) << true << false << false << native << next << QString() << true;
        QTest::newRow("native luminance, D65")
            << int(LCD) << true << false << true << d65 << next << QString() << true;
        QTest::newRow("backlight display, native luminance")
            << int(LCD) << true << true << true << d65 << next << QString() << false;
        QTest::newRow("backlight display, set luminance")
            << int(LCD) << true << true << false << d65 << next << QString() << true;
        QTest::newRow("blocked") << int(LCD) << true << false << false << d65 << next
                                 << QStringLiteral("ColorView 24") << false;
        QTest::newRow("blocked with other capitals")
            << int(LCD) << true << false << false << d65 << next << QStringLiteral("colorview 24")
            << true;
    }

    void shouldShowPage()
    {
        QFETCH(int, monitorType);
        QFETCH(bool, enableTavrel);
        QFETCH(bool, apple);
        QFETCH(bool, nativeLuminance);
        QFETCH(int, whitePoint);
        QFETCH(int, action);
        QFETCH(QString, blockedLine);
        QFETCH(bool, shown);
        const QString folder = FileUtility::getInstance()->getApplicationDataPath();
        QVERIFY(FileUtility::getInstance()->createDirIfDoesNotExist(folder));
        const QString blockedFile = folder + DDCBlockedDisplays::FILE_NAME;
        QFile file(blockedFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(QByteArrayLiteral("Some Other Display\n") + blockedLine.toUtf8() + '\n');
        file.close();
        MeasuringRig rig(*_utilities);
        prepare(rig, whitePoint, 120.0);
        rig.branch.setNativeLuminance(nativeLuminance);
        rig.branch.monitorType = MonitorType(monitorType);
        rig.monitor.isEnableTavrel = enableTavrel;
        rig.monitor.isAppleDisplay = apple;
        DisplayUtility utility(_extraction, nullptr);
        Page page(rig, utility);
        rig.branch.ddcSucceeded = true;
        QCOMPARE(page.model.shouldShowPage(PageAction(action)), shown);
        QVERIFY(rig.branch.ddcSucceeded); // asking changes nothing
        QFile::remove(blockedFile);
    }

    void textColourFollowsThePatch_data()
    {
        QTest::addColumn<QColor>("patch");
        QTest::addColumn<QColor>("text");
        QTest::newRow("white") << QColor(255, 255, 255) << QColor(Qt::black);
        QTest::newRow("sum 387") << QColor(129, 129, 129) << QColor(Qt::black);
        QTest::newRow("sum 386") << QColor(128, 129, 129) << QColor(Qt::white);
        QTest::newRow("blue") << QColor(0, 0, 255) << QColor(Qt::white);
    }

    void textColourFollowsThePatch()
    {
        QFETCH(QColor, patch);
        QFETCH(QColor, text);
        MeasuringRig rig(*_utilities);
        DisplayUtility utility(_extraction, nullptr);
        Page page(rig, utility);
        page.view.onDisplayPatchForDDC(patch.red(), patch.green(), patch.blue());
        auto *label = page.view.findChild<QLabel *>(QStringLiteral("ddcTextLabel"));
        QVERIFY(label);
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), text);
        QCOMPARE(label->palette().color(QPalette::Inactive, QPalette::WindowText), text);
        QCOMPARE(page.view.patchColor(), patch);
    }

    // The library's statuses as the run reports them, with every library call on the worker.
    void libraryStatuses_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("discovery");
        QTest::addColumn<int>("precal");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("calls");
        const QStringList all {"init", "find", "check", "discover", "precal"};
        QTest::newRow("done") << 1 << 1 << 1 << "adjusted" << all;
        QTest::newRow("too bright") << 1 << 1 << 8 << "adjusted" << all;
        QTest::newRow("luminance unreachable") << 1 << 1 << 9 << "adjusted" << all;
        QTest::newRow("no luminance control") << 1 << 1 << 10 << "adjusted" << all;
        QTest::newRow("not supported in pre-calibration") << 1 << 1 << 4 << "not adjusted" << all;
        QTest::newRow("instrument off in pre-calibration") << 1 << 1 << 7 << "off screen" << all;
        QTest::newRow("instrument off in discovery")
            << 1 << 7 << 0 << "off screen" << QStringList {"init", "find", "check", "discover"};
        QTest::newRow("monitor not supported")
            << 4 << 1 << 1 << "not adjusted" << QStringList {"init", "find", "check"};
    }

    void libraryStatuses()
    {
        QFETCH(int, check);
        QFETCH(int, discovery);
        QFETCH(int, precal);
        QFETCH(QString, outcome);
        QFETCH(QStringList, calls);
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 110.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        auto library = std::make_unique<ScriptedLibrary>();
        ScriptedLibrary *script = library.get();
        script->check = check;
        script->discovery = discovery;
        script->precal = precal;
        VessondDisplayController controller(
            rig.branch, rig.driver.get(), &measureThread, &rig.transform, std::move(library));
        controller.patchDisplay()->setSettleInterval(0);
        QSignalSpy finished(&controller, &BaseDisplayController::sgFinished);
        QSignalSpy offScreen(&controller, &BaseDisplayController::sgDeviceOffScreen);
        QSignalSpy patches(&controller, &BaseDisplayController::sgDisplayPatchForDDC);
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        QVERIFY(controller.initializeController());
        controller.startCalibration();
        QVERIFY(QTest::qWaitFor(
            [&] { return !finished.isEmpty() || !offScreen.isEmpty(); }, kHangGuardMs));
        QVERIFY(!controller.calibratorThread()->isRunning());
        QCOMPARE(script->calls, calls);
        // The monitor is asked for by the display's output, not by a point of the display list.
        QCOMPARE(script->outputs, QStringList {QStringLiteral("lcd")});
        for (QThread *thread : qAsConst(script->threads)) {
            QVERIFY(thread != QThread::currentThread());
            QCOMPARE(thread, static_cast<QThread *>(controller.calibratorThread()));
        }
        if (outcome == QLatin1String("off screen")) {
            QVERIFY(finished.isEmpty());
        } else {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toBool(), outcome == QLatin1String("adjusted"));
        }
        if (calls.contains(QStringLiteral("precal"))) {
            // The patch reached the GUI thread and the reading came from the instrument.
            QCOMPARE(patches.size(), 1);
            QCOMPARE(script->readingGiven, 1);
            QCOMPARE(readings.size(), 1);
            const auto measured = readings.first().first().value<QList<PatchMeasurementData>>();
            QCOMPARE(script->readY, measured.first().xyz[1]);
            QCOMPARE(script->targets.value(0), 110.0f);
            QVERIFY(std::abs(script->targets.value(1) - 0.3127f) < 1e-4);
            QVERIFY(std::abs(script->targets.value(2) - 0.3290f) < 1e-3);
        }
    }

    void resultsAreResetForEachRun()
    {
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointNative, 110.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        auto library = std::make_unique<ScriptedLibrary>();
        ScriptedLibrary *script = library.get();
        VessondDisplayController controller(
            rig.branch, rig.driver.get(), &measureThread, &rig.transform, std::move(library));
        controller.patchDisplay()->setSettleInterval(0);
        QSignalSpy finished(&controller, &BaseDisplayController::sgFinished);
        QVERIFY(controller.initializeController());
        controller.startCalibration();
        QVERIFY(finished.wait(kHangGuardMs));
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        // The native white: the library gets no white target.
        QCOMPARE(script->targets.mid(1), QList<float>({-1.0f, -1.0f}));
        // The monitor no longer answers: the second run must not report the first's success.
        script->check = 0;
        controller.startCalibration();
        QVERIFY(finished.wait(kHangGuardMs));
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        QCOMPARE(script->calls.count(QStringLiteral("init")), 1);
    }

    void readingThatNeverComesEndsTheRun()
    {
        _world->updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "unanswered"}}});
        });
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 110.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        auto library = std::make_unique<ScriptedLibrary>();
        ScriptedLibrary *script = library.get();
        VessondDisplayController controller(
            rig.branch, rig.driver.get(), &measureThread, &rig.transform, std::move(library));
        controller.patchDisplay()->setSettleInterval(0);
        controller.calibratorThread()->setReadingTimeout(100);
        QSignalSpy finished(&controller, &BaseDisplayController::sgFinished);
        QVERIFY(controller.initializeController());
        controller.startCalibration();
        QVERIFY(finished.wait(kHangGuardMs));
        QCOMPARE(script->readingGiven, 0);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!controller.calibratorThread()->isRunning());
    }

    // The patch display on a worker: it returns once the GUI thread has taken the patch, and
    // in bounded time when the GUI thread does not or the run was stopped.
    void patchDisplayWaitsForTheGuiThread_data()
    {
        QTest::addColumn<QString>("guiThread");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("sent"); // the patch went to the GUI thread
        QTest::newRow("running") << "running" << true << true;
        // Sent, but taken only after the worker gave up on it.
        QTest::newRow("held up") << "held up" << false << true;
        QTest::newRow("stopped run") << "aborted" << false << false;
    }

    void patchDisplayWaitsForTheGuiThread()
    {
        QFETCH(QString, guiThread);
        QFETCH(bool, shown);
        QFETCH(bool, sent);
        CalTargetDisplayBrolt display;
        display.setSettleInterval(0);
        // A GUI thread that runs takes the patch however long the worker would wait; one held
        // up is waited for a moment only.
        display.setAcknowledgeTimeout(guiThread == QLatin1String("held up") ? 100 : kHangGuardMs);
        if (guiThread == QLatin1String("aborted"))
            display.abort();
        QList<QColor> taken;
        connect(&display, &CalTargetDisplayBrolt::sgDisplayPatchForDDC, this,
            [&](int r, int g, int b) { taken.append(QColor(r, g, b)); });
        display.m_sPatchRed = 255;
        display.m_sPatchGreen = 0;
        display.m_sPatchBlue = 255;
        std::atomic<int> result {-1};
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = display.DisplayPatchColor(false) ? 1 : 0; }));
        worker->start();
        if (guiThread == QLatin1String("held up"))
            QVERIFY(worker->wait(kHangGuardMs)); // no events on this thread meanwhile
        QVERIFY(QTest::qWaitFor([&] { return result >= 0; }, kHangGuardMs));
        QCOMPARE(result == 1, shown);
        QCoreApplication::processEvents();
        QCOMPARE(taken, sent ? QList<QColor>({QColor(255, 0, 255)}) : QList<QColor>());
        worker->wait();
    }

    void pageAdjustsDdcMonitor_data()
    {
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("D65, 120") << int(WhitePointD65) << 120.0 << 0.3127 << 0.3290;
        QTest::newRow("D75, 100") << int(WhitePointD75) << 100.0 << 0.2990 << 0.3149;
        QTest::newRow("native white, 90") << int(WhitePointNative) << 90.0 << -1.0 << -1.0;
    }

    void pageAdjustsDdcMonitor()
    {
        QFETCH(int, whitePoint);
        QFETCH(double, target);
        QFETCH(double, x);
        QFETCH(double, y);
        MeasuringRig rig(*_utilities);
        prepare(rig, whitePoint, target);
        DisplayUtility utility(_extraction, nullptr);
        Page page(rig, utility);
        page.quicken(0);
        auto *controller = qobject_cast<VessondDisplayController *>(page.model.controllerFor(0));
        QVERIFY(controller);
        QVERIFY(page.model.shouldShowPage(PageActionNext));
        const Light before = whiteNow(*_world);
        const QMap<int, int> writesNotOffered
            = SimulatedMccsMonitor::writesNotOffered(_world->stateFolder(), "lcd");
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        GuiTicker ticker([controller] { return controller->calibratorThread()->isRunning(); });
        QString textWhileRunning;
        connect(&page.model, &DisplayDDCPageModel::sgDisplayPatchForDDC, this, [&] {
            if (!textWhileRunning.isEmpty())
                return;
            textWhileRunning
                = page.view.findChild<QLabel *>(QStringLiteral("ddcTextLabel"))->text();
            if (!qEnvironmentVariableIsEmpty("TINTORO_SHOT_DIR"))
                page.view.grab().save(QDir(QString::fromLocal8Bit(qgetenv("TINTORO_SHOT_DIR")))
                                          .filePath(QStringLiteral("autoadjust.png")));
        });
        MessageBoxCloser closer;
        page.view.showPage(PageActionNext);
        QVERIFY(page.view.isVisible());
        QVERIFY(QTest::qWaitFor([&] { return !page.completed.isEmpty(); }, 50000));
        QVERIFY(closer.boxes.isEmpty());
        QCOMPARE(page.completed, QList<PageAction>({PageActionNext}));
        QVERIFY(rig.branch.ddcSucceeded);
        QVERIFY(!page.view.isVisible());
        QCOMPARE(textWhileRunning,
            QStringLiteral("Varnex Tavrel (Automatic Display Control) is now optimizing the "
                           "color temperature, contrast, and luminance of your display."));
        // The GUI thread went on with its own work while the library ran.
        QVERIFY(ticker.ticksWhileWorking > 0);
        QVERIFY(!page.patches.isEmpty());
        // The monitor leaves its white where the profile's curves, once they bring it to the
        // target white, give the target luminance.
        const Light after = whiteNow(*_world);
        double indicator = 0.0;
        double corrected = 0.0;
        QVERIFY(
            page.brightness.calculateIndicator(indicator, corrected, patchNow(*_world, Qt::white),
                {patchNow(*_world, Qt::red), patchNow(*_world, Qt::green),
                    patchNow(*_world, Qt::blue)}));
        // A monitor without gains cannot move its white: it reaches the luminance at its own
        // white, and the profile's curves take what the target white costs.
        const bool gains = MonitorOffers::offers(0x16) && MonitorOffers::offers(0x18)
            && MonitorOffers::offers(0x1A);
        const double reached = gains ? corrected : after.Y;
        QVERIFY2(std::abs(reached / target - 1.0) < 0.03,
            qPrintable(QStringLiteral("white %1 cd/m2 (%2, %3), %4 at the target white")
                           .arg(after.Y)
                           .arg(after.x)
                           .arg(after.y)
                           .arg(corrected)));
        if (x < 0)
            QCOMPARE(corrected, after.Y);
        // Nothing the monitor does not offer was sent to it in the whole adjustment.
        QCOMPARE(
            SimulatedMccsMonitor::writesNotOffered(_world->stateFolder(), "lcd"), writesNotOffered);
        qInfo("DDC monitor to %.0f cd/m2 at (%.4f, %.4f): white %.1f cd/m2 (%.4f, %.4f) -> "
              "%.1f cd/m2 (%.4f, %.4f), %.1f cd/m2 at the target white; %d patches, %d "
              "readings",
            target, x, y, before.Y, before.x, before.y, after.Y, after.x, after.y, corrected,
            int(page.patches.size()), int(readings.size()));
    }

    // The program quits while the library works: the page stops the run at once, no longer
    // covers the monitor and does not move on, and the worker leaves the library with at most
    // the reading and patch under way.
    void closingTheMainWindowStopsTheAdjustment()
    {
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        DisplayUtility utility(_extraction, nullptr);
        WizardTestWindow window;
        Page page(rig, utility, window.areas);
        page.quicken(0);
        auto *controller = qobject_cast<VessondDisplayController *>(page.model.controllerFor(0));
        QVERIFY(controller);
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        int asked = 0; // patches the library asked for, counted here
        connect(controller->patchDisplay(), &CalTargetDisplayBrolt::sgDisplayPatchForDDC, this,
            [&asked] { ++asked; });
        MessageBoxCloser closer;
        page.view.showPage(PageActionNext);
        // Well into discovery.
        QVERIFY(QTest::qWaitFor([&] { return readings.size() >= 3; }, 50000));
        QVERIFY(controller->calibratorThread()->isRunning());
        emit window.sgCloseMainWindow();
        QVERIFY(!page.view.isVisible());
        const int readingsAtClose = readings.size();
        const int patchesAtClose = asked;
        QVERIFY(QTest::qWaitFor(
            [&] { return !controller->calibratorThread()->isRunning(); }, kHangGuardMs));
        QCoreApplication::processEvents();
        // At most the reading and patch already under way.
        QVERIFY2(
            readings.size() <= readingsAtClose + 1, qPrintable(QString::number(readings.size())));
        QVERIFY2(asked <= patchesAtClose + 1, qPrintable(QString::number(asked)));
        QVERIFY(page.completed.isEmpty());
        QVERIFY(closer.boxes.isEmpty());
    }

    // Home or quit during a run: the run is stopped before the monitor's controls go back, and
    // they go back only once it has left the library. A library that never lets go costs a
    // bounded wait: the controls stay in the record for the next start, and the launcher
    // factory still goes at once.
    void controlsGoBackOnlyOnceTheRunHasLeft_data()
    {
        QTest::addColumn<bool>("honoursStop");
        QTest::newRow("library that stops when asked") << true;
        QTest::newRow("library that never lets go") << false;
    }

    void controlsGoBackOnlyOnceTheRunHasLeft()
    {
        QFETCH(bool, honoursStop);
        // A run that stops when asked leaves the library at once: the write waits for it however
        // long that takes. One that never lets go is waited for a moment only.
        const int writeWait = honoursStop ? kHangGuardMs : 300;
        auto library = std::make_shared<HeldLibraryState>();
        library->honoursStop = honoursStop;
        auto releaseLibrary = qScopeGuard([library] { library->release(); });
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("originals.json"));
        DisplayOriginals originals(record);
        // As at a branch start: the displays are seen before a run keeps anything of them.
        QVERIFY(originals.restoreAll());
        HeldLibrary writer(library);
        VessondDDCCalibratorThread::setWriteWait(writeWait);
        VessondDDCCalibratorThread::keepControlsIn(&originals, &writer);
        auto noOwner = qScopeGuard([] {
            VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
            VessondDDCCalibratorThread::setWriteWait(
                BroltDDCCalibratorThread::DEFAULT_STOP_WAIT_MS);
        });

        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        auto controller = std::make_unique<VessondDisplayController>(rig.branch, rig.driver.get(),
            &measureThread, &rig.transform, std::make_unique<HeldLibrary>(library));
        controller->calibratorThread()->setStopWait(writeWait);
        QSignalSpy finished(controller.get(), &BaseDisplayController::sgFinished);
        QVERIFY(controller->initializeController());
        controller->startCalibration();
        QVERIFY(QTest::qWaitFor([&] { return library->discovering(); }, kHangGuardMs));
        QVERIFY(originals.controlsKept(0));

        // The profiles at once; the controls in the background, once the run has left.
        QVERIFY(originals.restoreAll());
        QVERIFY(originals.waitForControls(kHangGuardMs));
        QVERIFY(library->stops > 0);
        if (honoursStop) {
            QCOMPARE(library->written(), HeldLibrary::controls());
            QVERIFY(!library->wroteDuringDiscovery);
            QVERIFY(!originals.controlsKept(0));
            QVERIFY(finished.wait(kHangGuardMs));
            QCOMPARE(finished.first().first().toBool(), false);
            return;
        }
        // Bounded by the write wait: the writer gave up while the library still holds the run.
        QVERIFY(library->writes.isEmpty());
        QVERIFY(originals.controlsKept(0));

        // The launcher factory goes while the library is still held, as at the end of the
        // program.
        auto factory
            = std::make_unique<WizardLauncherFactory>(BaseWizardPageComponentAreas(), nullptr);
        factory->initSharedObjects();
        // Only hang guards: each goes while the library still holds the run.
        QElapsedTimer clock;
        clock.start();
        factory.reset();
        QVERIFY2(clock.elapsed() < kHangGuardMs, qPrintable(QString::number(clock.elapsed())));
        // So does the controller: it hands its worker over to its own end.
        QPointer<VessondDDCCalibratorThread> worker = controller->calibratorThread();
        clock.restart();
        controller.reset();
        QVERIFY2(clock.elapsed() < kHangGuardMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(worker && worker->isRunning());
        library->release();
        QVERIFY(QTest::qWaitFor([&] { return worker.isNull(); }, kHangGuardMs));

        // The next start finds the controls in the record and puts them back.
        DisplayOriginals nextStart(record);
        VessondDDCCalibratorThread::keepControlsIn(&nextStart, &writer);
        QVERIFY(nextStart.restoreAll());
        QVERIFY(nextStart.waitForControls(kHangGuardMs));
        QCOMPARE(library->written(), HeldLibrary::controls());
    }

    void eachWriteOfAPutBackAsksToGoOn_data()
    {
        QTest::addColumn<QString>("withdrawnBy"); // "a run" or "a save"
        QTest::newRow("withdrawn for a run") << QStringLiteral("a run");
        QTest::newRow("withdrawn at a save") << QStringLiteral("a save");
    }

    // The program's own writer puts a run's brightness and contrast back through the DDC
    // library, one control at a time. The put-back is withdrawn while the monitor holds the
    // brightness: that write, already on its way, is waited for, and the contrast is never
    // sent.
    void eachWriteOfAPutBackAsksToGoOn()
    {
        QFETCH(QString, withdrawnBy);
        auto library = std::make_shared<HeldLibraryState>();
        auto releaseLibrary = qScopeGuard([library] { library->release(); });
        QTemporaryDir folder;
        DisplayOriginals originals(folder.filePath(QStringLiteral("originals.json")));
        QVERIFY(originals.restoreAll());
        HeldLibrary writer(library);
        VessondDDCCalibratorThread::keepControlsIn(&originals, &writer);
        auto noOwner = qScopeGuard([&originals, library] {
            library->release();
            originals.waitForControls(kHangGuardMs);
            VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
        });
        // What a run left on the monitor over its own 70 and 45.
        const QString output = SystemServices::instance().displayList().displays().at(0).outputName;
        QVERIFY(originals.keepMonitorControls(0, output, HeldLibrary::controls()));
        const DisplayOriginals::MonitorControls left {{0x10, 20}, {0x12, 60}};
        QVERIFY(originals.noteControlsLeaving(0, output, left));
        {
            QMutexLocker lock(&library->mutex);
            library->monitor = {{0x10, 20}, {0x12, 60}};
            library->holdWrites = true;
        }
        originals.noteControlsLeft(0, output, left);

        QVERIFY(originals.restoreAll());
        QVERIFY(QTest::qWaitFor(
            [library] {
                QMutexLocker lock(&library->mutex);
                return library->inWrite;
            },
            kHangGuardMs));
        if (withdrawnBy == QLatin1String("a run")) {
            originals.withdrawControls();
        } else {
            QVERIFY(originals.keep(0));
            originals.adoptCurrent(0);
        }
        QObject run;
        bool goesOn = false;
        originals.whenControlsBack(&run, [&goesOn] { goesOn = true; });
        QCoreApplication::processEvents();
        QVERIFY(!goesOn);
        library->release();
        QVERIFY(QTest::qWaitFor([&goesOn] { return goesOn; }, kHangGuardMs));
        QCOMPARE(library->written(), DisplayOriginals::MonitorControls({{0x10, 70}}));
    }

    // The controller goes (Home, the page closed) while the library holds its worker on a
    // monitor that never answers: it does not wait for that worker on the GUI thread beyond its
    // own stop wait, but hands it over to its own end. The order: the controller gone, then the
    // library lets go, then the worker ends. How long the end took is judged only against the
    // end of a controller in the same test whose run let go when asked.
    void controllerEndHandsAHeldWorkerOver()
    {
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        QMutex eventsMutex;
        QStringList events;
        const auto note = [&](const QString &event) {
            QMutexLocker lock(&eventsMutex);
            events << event;
        };
        const auto end = [&](bool honoursStop, std::shared_ptr<HeldLibraryState> library,
                             QPointer<VessondDDCCalibratorThread> &worker, qint64 &took) {
            library->honoursStop = honoursStop;
            auto controller
                = std::make_unique<VessondDisplayController>(rig.branch, rig.driver.get(),
                    &measureThread, &rig.transform, std::make_unique<HeldLibrary>(library));
            // Its stop wait is the program's: only a run that stops when asked is waited for.
            controller->calibratorThread()->setStopWait(honoursStop ? kHangGuardMs : 0);
            worker = controller->calibratorThread();
            connect(
                worker, &QThread::finished, this, [&note] { note(QStringLiteral("worker ended")); },
                Qt::DirectConnection);
            QVERIFY(controller->initializeController());
            controller->startCalibration();
            QVERIFY(QTest::qWaitFor([&] { return library->discovering(); }, kHangGuardMs));
            QElapsedTimer clock;
            clock.start();
            controller.reset();
            took = clock.elapsed();
            note(QStringLiteral("controller gone"));
        };

        auto letGo = std::make_shared<HeldLibraryState>();
        QPointer<VessondDDCCalibratorThread> plainWorker;
        qint64 plainMs = 0;
        end(true, letGo, plainWorker, plainMs);
        QVERIFY(plainWorker.isNull());
        {
            QMutexLocker lock(&eventsMutex);
            QCOMPARE(events, QStringList({"worker ended", "controller gone"}));
            events.clear();
        }

        auto held = std::make_shared<HeldLibraryState>();
        auto releaseLibrary = qScopeGuard([held] { held->release(); });
        QPointer<VessondDDCCalibratorThread> worker;
        qint64 heldMs = 0;
        end(false, held, worker, heldMs);
        QVERIFY(worker && worker->isRunning());
        note(QStringLiteral("library let go"));
        held->release();
        // A hang guard only.
        QVERIFY(QTest::qWaitFor([&] { return worker.isNull(); }, kHangGuardMs));
        {
            QMutexLocker lock(&eventsMutex);
            QCOMPARE(events, QStringList({"controller gone", "library let go", "worker ended"}));
        }
        // Well below a wait for the worker on the GUI thread: a plain end and then some.
        QVERIFY2(heldMs < plainMs + 10000,
            qPrintable(QStringLiteral("%1 ms, a plain end %2 ms").arg(heldMs).arg(plainMs)));
    }

    // What the adjustment writes is in the record before each write goes out and, read back,
    // after it: a program that ends in between (a crash) leaves the next start knowing the
    // run's values, so that it puts those back and leaves what the user set since.
    void adjustmentLeavesItsValuesInTheRecord_data()
    {
        QTest::addColumn<int>("crashAfter"); // controls the run sets; -1: all, read back
        QTest::addColumn<int>("userBrightness"); // set with the monitor's buttons after; -1: none
        QTest::addColumn<QString>("putBack"); // "code=value ..." the next start writes
        QTest::newRow("ended after the run") << -1 << -1 << "16=70 18=45";
        QTest::newRow("crash between a write and its read-back") << 1 << -1 << "16=70";
        QTest::newRow("user set the brightness since") << -1 << 33 << "18=45";
    }

    void adjustmentLeavesItsValuesInTheRecord()
    {
        QFETCH(int, crashAfter);
        QFETCH(int, userBrightness);
        QFETCH(QString, putBack);
        auto library = std::make_shared<HeldLibraryState>();
        library->letGo = true;
        library->crashAfter = crashAfter;
        QTemporaryDir folder;
        const QString record = folder.filePath(QStringLiteral("originals.json"));
        DisplayOriginalsRecord::Control whileWriting;
        library->betweenWriteAndReadBack = [&](int code) {
            if (code == 0x10)
                whileWriting = keptControl(record, 0x10);
        };
        auto noOwner
            = qScopeGuard([] { VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr); });
        {
            DisplayOriginals originals(record);
            QVERIFY(originals.restoreAll());
            HeldLibrary writer(library);
            VessondDDCCalibratorThread::keepControlsIn(&originals, &writer);
            MeasuringRig rig(*_utilities);
            prepare(rig, WhitePointD65, 120.0);
            KeloD3MeasureThread measureThread(*rig.driver);
            VessondDisplayController controller(rig.branch, rig.driver.get(), &measureThread,
                &rig.transform, std::make_unique<HeldLibrary>(library));
            QSignalSpy finished(&controller, &BaseDisplayController::sgFinished);
            QVERIFY(controller.initializeController());
            controller.startCalibration();
            QVERIFY(finished.wait(kHangGuardMs));
            QVERIFY(!controller.calibratorThread()->isRunning());
            // The brightness the run was writing, before the monitor read it back.
            QCOMPARE(whileWriting.code, 0x10);
            QCOMPARE(whileWriting.original, quint16(70));
            QCOMPARE(whileWriting.leaving, 20);
            QCOMPARE(whileWriting.left, 70);
            const DisplayOriginalsRecord::Control after = keptControl(record, 0x10);
            QCOMPARE(after.left, crashAfter == 1 ? 70 : 20);
            QCOMPARE(after.leaving, crashAfter == 1 ? 20 : -1);
            VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
            // The program ends here without putting anything back.
        }
        {
            QMutexLocker lock(&library->mutex);
            if (userBrightness >= 0)
                library->monitor[0x10] = quint16(userBrightness);
            library->writes.clear();
        }
        DisplayOriginals nextStart(record);
        HeldLibrary writer(library);
        VessondDDCCalibratorThread::keepControlsIn(&nextStart, &writer);
        QVERIFY(nextStart.restoreAll());
        QVERIFY(nextStart.waitForControls(kHangGuardMs));
        QVector<QPair<int, quint16>> expected;
        for (const QString &control : putBack.split(QLatin1Char(' ')))
            expected.append(qMakePair(control.section(QLatin1Char('='), 0, 0).toInt(),
                quint16(control.section(QLatin1Char('='), 1).toInt())));
        QCOMPARE(library->written(), expected);
        QCOMPARE(int(library->monitor.value(0x10)), userBrightness >= 0 ? userBrightness : 70);
        QCOMPARE(int(library->monitor.value(0x12)), 45);
    }

    // A run stopped while its start reads the monitor's controls (Home, the page closed) keeps
    // nothing and changes nothing: there is nothing of it to put back.
    void runStoppedAtItsStartKeepsNothing()
    {
        auto library = std::make_shared<HeldLibraryState>();
        library->letGo = true;
        QTemporaryDir folder;
        DisplayOriginals originals(folder.filePath(QStringLiteral("originals.json")));
        QVERIFY(originals.restoreAll());
        HeldLibrary writer(library);
        VessondDDCCalibratorThread::keepControlsIn(&originals, &writer);
        auto noOwner
            = qScopeGuard([] { VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr); });
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        VessondDisplayController controller(rig.branch, rig.driver.get(), &measureThread,
            &rig.transform, std::make_unique<HeldLibrary>(library));
        // As Home does, while the worker reads.
        library->duringRead = [&controller] { controller.calibratorThread()->requestAbort(); };
        QVERIFY(controller.initializeController());
        controller.startCalibration();
        QVERIFY(QTest::qWaitFor(
            [&] { return !controller.calibratorThread()->isRunning(); }, kHangGuardMs));
        QVERIFY(!originals.controlsKept(0));
        QCOMPARE(library->monitor, (QMap<int, quint16> {{0x10, 70}, {0x12, 45}}));
        QVERIFY(originals.restoreAll());
        QVERIFY(originals.waitForControls(10000));
        QVERIFY(library->writes.isEmpty());
    }

    // A control the monitor did not answer for at the run's start is read again before the
    // run changes it: kept then, it goes back later; still unreadable, it is never changed,
    // and the run ends saying so.
    void controlUnreadAtTheStartIsNeverLost_data()
    {
        QTest::addColumn<QJsonArray>("faults"); // the brightness's, from the second run on
        QTest::addColumn<bool>("adjusted");
        const QJsonObject drifting {{"kind", "unstable"}, {"code", "0x10"}};
        QJsonObject fourTimes = drifting;
        fourTimes.insert(QStringLiteral("count"), 4);
        QTest::newRow("drifting at the start only") << QJsonArray {fourTimes} << true;
        QTest::newRow("drifting throughout") << QJsonArray {drifting} << false;
    }

    void controlUnreadAtTheStartIsNeverLost()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(bool, adjusted);
        LibraryPage run(*this);
        DisplayOriginals originals(run.record);
        QVERIFY(originals.restoreAll());
        VessondDDCCalibratorThread::keepControlsIn(&originals, &run.writer);
        // A first run takes the monitor's inventory and its discovery; its controls go back.
        const QJsonObject before = lcdControls();
        QCOMPARE(adjust(run.page, run.rig), 1);
        QVERIFY(lcdControls() != before);
        QVERIFY(originals.restoreAll());
        QVERIFY(originals.waitForControls(30000));
        QCOMPARE(lcdControls(), before);

        injectDdcFaults(faults);
        const int logBefore = displayLog().size();
        QCOMPARE(adjust(run.page, run.rig), adjusted ? 1 : 0);
        const QString log = displayLog().mid(logBefore);
        const auto said = [&log](const char *what) {
            return log.contains(QRegularExpression(
                QStringLiteral("Controls 0x10 of display 0, [^\\n]*, could not be read %1")
                    .arg(QLatin1String(what))));
        };
        const DisplayOriginalsRecord::Control brightness = keptControl(run.record, 0x10);
        if (adjusted) {
            // Read again before its first change, and kept as it was.
            QCOMPARE(brightness.code, 0x10);
            QCOMPARE(int(brightness.original), 80);
        } else {
            QCOMPARE(brightness.code, 0);
            QCOMPARE(lcdControls().value(QStringLiteral("brightness")),
                before.value(QStringLiteral("brightness")));
            QVERIFY2(said("to be kept for putting back"), qPrintable(log));
        }
        injectDdcFaults({});
        QVERIFY(originals.restoreAll());
        QVERIFY(originals.waitForControls(30000));
        QCOMPARE(lcdControls(), before);
        QVERIFY2(said("before the adjustment"), qPrintable(log));
    }

    // The next start reads the monitor before it puts the kept controls back: a control it
    // gets no good answer for stays in the record and goes back at a later try, also when the
    // quit of that run cannot read it either. Only a monitor that does not take what is written
    // back, at two starts, has it given up, aloud and with the value to set by hand.
    void controlUnreadAtThePutBackStaysKept_data()
    {
        QTest::addColumn<QJsonArray>("faults"); // the monitor's, at the next start
        QTest::addColumn<bool>("quitToo"); // that run's quit tries again, the faults still there
        QTest::addColumn<bool>("clearedAfter"); // the faults are gone by the start after
        QTest::addColumn<bool>("givenUp"); // at the start after
        const QJsonObject unanswered {{"kind", "null"}, {"code", "0x10"}};
        QJsonObject unansweredFiveTimes = unanswered;
        unansweredFiveTimes.insert(QStringLiteral("count"), 5);
        QTest::newRow("unanswered") << QJsonArray {unansweredFiveTimes} << false << false << false;
        QTest::newRow("drifting") << QJsonArray {QJsonObject {
            {"kind", "unstable"}, {"code", "0x10"}, {"count", 4}}}
                                  << false << false << false;
        QTest::newRow("every write ignored")
            << QJsonArray {QJsonObject {{"kind", "ignoreSet"}, {"code", "0x10"}}} << false << false
            << true;
        QTest::newRow("unanswered at the start and at its quit")
            << QJsonArray {unanswered} << true << true << false;
        QTest::newRow("nothing answered at the start and at its quit")
            << QJsonArray {QJsonObject {{"kind", "null"}}} << true << true << false;
        QTest::newRow("every write ignored, also at the quit")
            << QJsonArray {QJsonObject {{"kind", "ignoreSet"}, {"code", "0x10"}}} << true << false
            << true;
    }

    void controlUnreadAtThePutBackStaysKept()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(bool, quitToo);
        QFETCH(bool, clearedAfter);
        QFETCH(bool, givenUp);
        const bool brightnessOnly = faults.at(0).toObject().contains(QStringLiteral("code"));
        // The library keeps this page's callbacks: the next start takes no new inventory.
        LibraryPage run(*this);
        const QJsonObject before = lcdControls();
        {
            DisplayOriginals originals(run.record);
            QVERIFY(originals.restoreAll());
            VessondDDCCalibratorThread::keepControlsIn(&originals, &run.writer);
            QCOMPARE(adjust(run.page, run.rig), 1);
            VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
            // The program ends here without putting anything back.
        }
        const QJsonObject adjustedControls = lcdControls();
        QVERIFY(adjustedControls.value(QStringLiteral("brightness"))
            != before.value(QStringLiteral("brightness")));

        injectDdcFaults(faults);
        {
            DisplayOriginals nextStart(run.record);
            VessondDDCCalibratorThread::keepControlsIn(&nextStart, &run.writer);
            nextStart.restoreAll();
            QVERIFY(nextStart.waitForControls(kHangGuardMs));
            // Not back at this try: kept, left as the run left it, and told.
            QCOMPARE(keptControl(run.record, 0x10).code, 0x10);
            QCOMPARE(keptControl(run.record, 0x10).original, quint16(80));
            QCOMPARE(lcdControls().value(QStringLiteral("brightness")),
                adjustedControls.value(QStringLiteral("brightness")));
            const QString message = nextStart.takeStartMessage();
            QVERIFY2(
                !message.contains(QLatin1String("Put back as they were")), qPrintable(message));
            if (brightnessOnly) {
                // The controls that did answer are back, and only the brightness is named.
                QCOMPARE(keptControl(run.record, 0x12).code, 0);
                QCOMPARE(lcdControls().value(QStringLiteral("contrast")),
                    before.value(QStringLiteral("contrast")));
                QVERIFY2(message.contains(QLatin1String("could not be put back yet: brightness;")),
                    qPrintable(message));
            } else {
                QVERIFY2(message.contains(QLatin1String("could not be put back yet: brightness, "
                                                        "contrast")),
                    qPrintable(message));
            }
            if (quitToo) {
                QuitDisplayHandler quit(&run.rig.branch, nullptr, nullptr, &nextStart);
                quit.setControlsWaits(kHangGuardMs, kHangGuardMs);
                quit.aboutToQuit();
                QVERIFY(nextStart.waitForControls(kHangGuardMs));
                // The quit's failed read gives nothing up.
                QCOMPARE(keptControl(run.record, 0x10).original, quint16(80));
                QCOMPARE(keptControl(run.record, 0x10).givenUp, false);
                QCOMPARE(lcdControls().value(QStringLiteral("brightness")),
                    adjustedControls.value(QStringLiteral("brightness")));
            }
            VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
        }
        if (clearedAfter)
            injectDdcFaults({});

        // The start after reads it and puts it back, or gives it up aloud.
        DisplayOriginals thirdStart(run.record);
        VessondDDCCalibratorThread::keepControlsIn(&thirdStart, &run.writer);
        auto noOwner
            = qScopeGuard([] { VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr); });
        QVERIFY(thirdStart.restoreAll());
        QVERIFY(thirdStart.waitForControls(kHangGuardMs));
        QCOMPARE(keptControl(run.record, 0x10).code, 0);
        const QString message = thirdStart.takeStartMessage();
        if (givenUp) {
            QCOMPARE(lcdControls().value(QStringLiteral("brightness")),
                adjustedControls.value(QStringLiteral("brightness")));
            QVERIFY2(message.contains(QLatin1String(
                         "could not be put back: brightness 80; please set them on the monitor")),
                qPrintable(message));
        } else {
            QCOMPARE(lcdControls(), before);
            QCOMPARE(lcdControls().value(QStringLiteral("brightness")), QJsonValue(80));
            QVERIFY2(message.contains(QLatin1String("Put back as they were")), qPrintable(message));
            QVERIFY2(
                !message.contains(QLatin1String("could not be put back")), qPrintable(message));
        }
    }

    // The first adjustment on a monitor discovers it and keeps what it found; every later one
    // (the next start, the same user) restores the controls discovery saved before it adjusts.
    // On a monitor that lacks some controls (no backlight control, no gains) the later one ends
    // as the first did, never refused for a control the monitor does not offer; each time the
    // monitor's own settings come back at Home, at quit and at the start after a kill.
    void laterAdjustmentEndsAsTheFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Home") << QStringLiteral("Home");
        QTest::newRow("kill") << QStringLiteral("kill");
        QTest::newRow("quit") << QStringLiteral("quit");
    }

    void laterAdjustmentEndsAsTheFirst()
    {
        QFETCH(QString, way);
        QVERIFY(forgetDiscoveries());
        LibraryPage run(*this);
        const QJsonObject before = lcdControls();
        auto originals = std::make_unique<DisplayOriginals>(run.record);
        QVERIFY(originals->restoreAll());
        VessondDDCCalibratorThread::keepControlsIn(originals.get(), &run.writer);
        for (int adjustment = 1; adjustment <= 2; ++adjustment) {
            const int logBefore = displayLog().size();
            const int adjusted = adjust(run.page, run.rig);
            const QString log = displayLog().mid(logBefore);
            QVERIFY2(adjusted == 1,
                qPrintable(QStringLiteral("adjustment %1: %2\n%3")
                               .arg(adjustment)
                               .arg(adjusted)
                               .arg(log)));
            QVERIFY2(!log.contains(QLatin1String("could not be read")), qPrintable(log));
            // The first discovered the monitor and kept it for the second.
            QCOMPARE(discoveryFiles().size(), 1);
            QVERIFY(lcdControls() != before);
            if (way == QLatin1String("Home")) {
                QVERIFY(originals->restoreAll());
                QVERIFY(originals->waitForControls(kHangGuardMs));
            } else {
                if (way == QLatin1String("quit")) {
                    QuitDisplayHandler quit(&run.rig.branch, nullptr, nullptr, originals.get());
                    quit.setControlsWaits(kHangGuardMs, kHangGuardMs);
                    quit.aboutToQuit();
                    QVERIFY(originals->waitForControls(kHangGuardMs));
                }
                // The program ends here; the next start puts back what the record holds.
                VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr);
                originals.reset();
                originals = std::make_unique<DisplayOriginals>(run.record);
                VessondDDCCalibratorThread::keepControlsIn(originals.get(), &run.writer);
                QVERIFY(originals->restoreAll());
                QVERIFY(originals->waitForControls(kHangGuardMs));
            }
            QCOMPARE(lcdControls(), before);
            QVERIFY(!originals->controlsKept(0));
        }
    }

    // Two displays, each on an X screen of its own, so both start at 0,0 in the display list;
    // the laptop, which has no DDC monitor, is profiled with its automatic adjustment ticked.
    // The run finds no monitor of the laptop to adjust, says so and writes to no monitor.
    void laptopWithoutDdcMonitorIsLeftAlone()
    {
        SystemServices::install(std::make_unique<OwnScreensServices>());
        auto usualServices = qScopeGuard([] {
            SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
        });
        DisplayDescription laptop;
        for (const DisplayDescription &d : SystemServices::instance().displayList().displays()) {
            if (d.outputName == QLatin1String("laptop"))
                laptop = d;
        }
        QCOMPARE(laptop.id, 1);
        QCOMPARE(laptop.geometry.topLeft(), QPoint(0, 0)); // where the monitor's corner is

        QTemporaryDir folder;
        DisplayOriginals originals(folder.filePath(QStringLiteral("originals.json")));
        QVERIFY(originals.restoreAll());
        RecordingLibrary writer;
        VessondDDCCalibratorThread::keepControlsIn(&originals, &writer);
        auto noOwner
            = qScopeGuard([] { VessondDDCCalibratorThread::keepControlsIn(nullptr, nullptr); });

        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        rig.monitor.monitorIndex = laptop.id;
        rig.monitor.monitorDisplayName = laptop.name;
        rig.branch.setMonitorIndex(laptop.id);
        rig.branch.deviceName = laptop.name;
        KeloD3MeasureThread measureThread(*rig.driver);
        auto library = std::make_unique<RecordingLibrary>();
        RecordingLibrary *calls = library.get();
        VessondDisplayController controller(
            rig.branch, rig.driver.get(), &measureThread, &rig.transform, std::move(library));
        controller.patchDisplay()->setSettleInterval(0);
        const QJsonObject controlsBefore = _world->readState(QStringLiteral("controls"));
        const QJsonObject ddcBefore = _world->readState(QStringLiteral("ddc"));
        const int logBefore = displayLog().size();
        QSignalSpy finished(&controller, &BaseDisplayController::sgFinished);
        QVERIFY(controller.initializeController());
        controller.startCalibration();
        QVERIFY(finished.wait(kHangGuardMs));
        QCOMPARE(finished.first().first().toBool(), false);

        // The library has the laptop, where it lays the laptop out, and it cannot be adjusted.
        QCOMPARE(calls->takeCalls(), QStringList({"init -> 1", "find laptop -> 1", "check -> 3"}));
        const QRect laptopInWorld(1920, 0, 1920, 1080);
        QVERIFY2(laptopInWorld.contains(calls->points.value(0)),
            qPrintable(QStringLiteral("%1,%2")
                           .arg(calls->points.value(0).x())
                           .arg(calls->points.value(0).y())));
        // Not a single write reached the monitor, nor was any control kept for putting back.
        QCOMPARE(_world->readState(QStringLiteral("controls")), controlsBefore);
        QCOMPARE(_world->readState(QStringLiteral("ddc")), ddcBefore);
        QVERIFY(!originals.controlsKept(0));
        QVERIFY(!originals.controlsKept(1));
        QVERIFY(originals.restoreAll());
        QCOMPARE(writer.takeCalls(), QStringList());
        const QString log = displayLog().mid(logBefore);
        QVERIFY2(log.contains(QLatin1String("Display 1, Built-in Display (laptop), has no DDC "
                                            "monitor that can be adjusted")),
            qPrintable(log));
    }

    // A calibrator's end never ends its worker by force: one held inside the library runs on,
    // and once the library lets it go the library is free for the next run.
    void stuckWorkerIsNeverEndedByForce()
    {
        auto library = std::make_shared<HeldLibraryState>();
        library->honoursStop = false;
        auto releaseLibrary = qScopeGuard([library] { library->release(); });
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        KeloD3MeasureThread measureThread(*rig.driver);
        HeldLibrary held(library);
        ExposedCalibrator stuck(&measureThread, &rig.transform, rig.branch);
        stuck.setStopWait(100);
        stuck.startThread(&held, 0, 120.0, 0.3127, 0.3290);
        QVERIFY(QTest::qWaitFor([&] { return library->discovering(); }, kHangGuardMs));
        QVERIFY(!stuck.endWorker());
        QVERIFY(stuck.isRunning());
        library->release();
        QVERIFY(stuck.wait(kHangGuardMs));
        QVERIFY(stuck.endWorker());

        ScriptedLibrary next;
        next.discovery = 0;
        ExposedCalibrator following(&measureThread, &rig.transform, rig.branch);
        following.startThread(&next, 0, 120.0, 0.3127, 0.3290);
        QVERIFY(following.wait(kHangGuardMs));
        QCOMPARE(next.calls, QStringList({"init", "find", "check", "discover"}));
    }

    void instrumentOffTheMonitorGoesBack()
    {
        // The instrument lies on the other display: discovery sees no light from the patches.
        _world->updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("display"), QStringLiteral("laptop")); });
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        DisplayUtility utility(_extraction, nullptr);
        Page page(rig, utility);
        page.quicken(0);
        MessageBoxCloser closer;
        page.view.showPage(PageActionNext);
        QVERIFY(QTest::qWaitFor([&] { return !page.completed.isEmpty(); }, 50000));
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        QVERIFY(closer.boxes.isEmpty());
        QVERIFY(!rig.branch.ddcSucceeded);
        QVERIFY(!page.view.isVisible());
    }

    void instrumentErrorGoesBackWithTheMessage_data()
    {
        QTest::addColumn<bool>("backlightDisplay");
        QTest::newRow("DDC monitor") << false;
        QTest::newRow("backlight display") << true;
    }

    void instrumentErrorGoesBackWithTheMessage()
    {
        QFETCH(bool, backlightDisplay);
        resetWorld(0.7);
        _world->updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "error"}, {"code", 8}}});
        });
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        rig.monitor.isAppleDisplay = backlightDisplay;
        DisplayUtility utility(_extraction, nullptr);
        Page page(rig, utility);
        page.quicken(0);
        MessageBoxCloser closer;
        page.view.showPage(PageActionNext);
        QVERIFY(QTest::qWaitFor([&] { return !page.completed.isEmpty(); }, 50000));
        QCOMPARE(page.completed, QList<PageAction>({PageActionPrevious}));
        QCOMPARE(closer.boxes.size(), 1);
        QCOMPARE(closer.boxes.first(),
            qMakePair(QStringLiteral("TintoroDisplay"),
                QStringLiteral("The device encountered an error while taking measurements. "
                               "Please try again.")));
        QVERIFY(!rig.branch.ddcSucceeded);
        QVERIFY(!page.view.isVisible());
        if (auto *ddc = qobject_cast<VessondDisplayController *>(page.model.controllerFor(0)))
            QVERIFY(!ddc->calibratorThread()->isRunning());
        // The backlight is back where it was before the run.
        double level = -1.0;
        QVERIFY(WorldState(_world->stateFolder()).backlight(QStringLiteral("lcd"), level));
        QCOMPARE(level, 0.7);
    }

    void instrumentUnpluggedGoesBack_data()
    {
        QTest::addColumn<bool>("backlightDisplay");
        QTest::newRow("DDC monitor") << false;
        QTest::newRow("backlight display") << true;
    }

    void instrumentUnpluggedGoesBack()
    {
        QFETCH(bool, backlightDisplay);
        resetWorld(0.7);
        _world->updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonObject {{"command", "Measure"}, {"kind", "unplug"}}});
        });
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        rig.monitor.isAppleDisplay = backlightDisplay;
        DisplayUtility utility(_extraction, nullptr);
        auto page = std::make_unique<Page>(rig, utility);
        page->quicken(0);
        MessageBoxCloser closer;
        page->view.showPage(PageActionNext);
        QVERIFY(QTest::qWaitFor([&] { return !page->completed.isEmpty(); }, 50000));
        QCOMPARE(page->completed, QList<PageAction>({PageActionPrevious}));
        QVERIFY(!rig.branch.ddcSucceeded);
        QVERIFY(!page->view.isVisible());
        if (backlightDisplay) {
            double level = -1.0;
            QVERIFY(WorldState(_world->stateFolder()).backlight(QStringLiteral("lcd"), level));
            QCOMPARE(level, 0.7);
        }
        // The page goes while the library may still be winding down on its worker.
        page.reset();
    }

    void backlightSearch_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<bool>("adjusted");
        QTest::addColumn<double>("endLevel"); // -1: anywhere
        QTest::newRow("120") << 120.0 << true << -1.0;
        QTest::newRow("60") << 60.0 << true << -1.0;
        // Out of range: the search stops at the end it read.
        QTest::newRow("above the maximum") << 400.0 << false << 1.0;
        QTest::newRow("below the minimum") << 3.0 << false << 0.2;
    }

    void backlightSearch()
    {
        QFETCH(double, target);
        QFETCH(bool, adjusted);
        QFETCH(double, endLevel);
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, target);
        rig.monitor.isAppleDisplay = true;
        DisplayUtility utility(_extraction, nullptr);
        Page page(rig, utility);
        page.quicken(0);
        // A short settle after each backlight change, spent in the event loop: the GUI
        // thread's own timer goes on firing while the search waits.
        qobject_cast<AppleDisplayController *>(page.model.controllerFor(0))->setSettleInterval(20);
        bool waiting = false;
        connect(rig.driver.get(), &BroltDriver::sgDeviceMeasuring, this, [&] { waiting = false; });
        connect(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived, this,
            [&] { waiting = true; });
        GuiTicker ticker([&] { return waiting; });
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        const Light before = whiteNow(*_world);
        waiting = true;
        MessageBoxCloser closer;
        page.view.showPage(PageActionNext);
        auto *label = page.view.findChild<QLabel *>(QStringLiteral("ddcTextLabel"));
        QCOMPARE(label->text(),
            QStringLiteral("Varnex Tavrel (Automatic Display Control) is now optimizing the "
                           "luminance of your display."));
        QVERIFY(QTest::qWaitFor([&] { return !page.completed.isEmpty(); }, 50000));
        QVERIFY(closer.boxes.isEmpty());
        QCOMPARE(page.completed, QList<PageAction>({PageActionNext}));
        QCOMPARE(rig.branch.ddcSucceeded, adjusted);
        QVERIFY(ticker.ticksWhileWorking > 0);
        double level = -1.0;
        QVERIFY(WorldState(_world->stateFolder()).backlight(QStringLiteral("lcd"), level));
        const Light after = whiteNow(*_world);
        if (adjusted) {
            QVERIFY2(std::abs(after.Y - target) < 2.0,
                qPrintable(QStringLiteral("white %1 cd/m2").arg(after.Y)));
            // Red, green, blue and white were read at the first search's result.
            QCOMPARE(
                page.patches.mid(1, 4), QList<QColor>({Qt::red, Qt::green, Qt::blue, Qt::white}));
        } else {
            QCOMPARE(level, endLevel);
        }
        qInfo("Backlight display to %.0f cd/m2: white %.1f -> %.1f cd/m2 at level %.3f; "
              "%d readings, %.0f s with the 5000 ms and 200 ms waits",
            target, before.Y, after.Y, level, int(readings.size()),
            adjusted ? (readings.size() - 4) * 5.0 + 4 * 0.2 : readings.size() * 5.0);
    }

    // The program quits while a run is in the library and no control waits to be put back:
    // the library is halted all the same, so that the worker leaves it before the program's
    // end. The run was checking the monitor: that check fails as the library is halted, and the
    // log says the program stopped the run, not that the display has no monitor to adjust.
    // Last of all: a halt lasts as long as the process.
    void quitHaltsARunWithNothingToPutBack()
    {
        auto library = std::make_shared<HeldLibraryState>();
        library->holdInCheck = true;
        auto releaseLibrary = qScopeGuard([library] { library->release(); });
        QTemporaryDir folder;
        DisplayOriginals originals(folder.filePath(QStringLiteral("originals.json")));
        QVERIFY(originals.restoreAll());
        MeasuringRig rig(*_utilities);
        prepare(rig, WhitePointD65, 120.0);
        QuitDisplayHandler quit(&rig.branch, nullptr, nullptr, &originals);
        KeloD3MeasureThread measureThread(*rig.driver);
        VessondDisplayController controller(rig.branch, rig.driver.get(), &measureThread,
            &rig.transform, std::make_unique<HeldLibrary>(library));
        QVERIFY(controller.initializeController());
        const int logBefore = displayLog().size();
        controller.startCalibration();
        QVERIFY(QTest::qWaitFor(
            [&] {
                QMutexLocker lock(&library->mutex);
                return library->inCheck;
            },
            kHangGuardMs));
        QCOMPARE(library->stops, 0);
        quit.aboutToQuit();
        QVERIFY(library->stops > 0);
        // A hang guard only.
        QVERIFY(QTest::qWaitFor(
            [&] { return !controller.calibratorThread()->isRunning(); }, kHangGuardMs));
        QVERIFY(!VessondDDCCalibratorThread::workersStillRunning());
        const QString log = displayLog().mid(logBefore);
        QVERIFY2(log.contains(QLatin1String("stopped by the program before its monitor was "
                                            "checked")),
            qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("has no DDC monitor")), qPrintable(log));
    }
};

TINTORO_GUI_TEST_MAIN(TestAutoAdjust)
#include "tst_autoadjust.moc"
