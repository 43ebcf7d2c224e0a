// Runs the patch-series page once, as a user would, with the waits the program really makes
// and the instrument's own integration time, and reports where the time went.
//
//   patch_series [world.json]
//
// Without an argument the shipped world is used. The run gets a temporary home and state
// folder, so nothing of the user's is touched. With DISPLAY set the patches are read back
// from the X server; otherwise the offscreen platform is used.
#include <BaseWizardPageModel.h>
#include <BroltSettings.h>
#include <ColorTransform.h>
#include <DeviceProfileRecordManager.h>
#include <DeviceProfileRecordWriter.h>
#include <DisplayBranchData.h>
#include <DisplayMeasurePatchesModel.h>
#include <DisplayMeasurePatchesView.h>
#include <KeloD3Driver.h>
#include <KeloD3PatchesMeasurementModel.h>
#include <KeloD3SDKWrapper.h>
#include <Logger.h>
#include <MeasurementLogger.h>
#include <MonitorInfo.h>
#include <ScreenPatchesPainter.h>
#include <Utilities.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Creates the folder, with any missing parents, before pointing the variable at it, so whatever
// reads the variable finds a directory that exists; the path goes through QFile::encodeName
// because environment values are bytes.
void setPath(const char *name, const QString &path)
{
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
}

// Reads instrument.integrationTimeMs from the world file. An unreadable file gives -1; a file that
// opens but is not valid JSON, or lacks the key, gives 0, since fromJson then yields an empty
// object and toInt falls back to 0.
int integrationTimeMs(const QString &worldPath)
{
    QFile file(worldPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QJsonObject world = QJsonDocument::fromJson(file.readAll()).object();
    return world.value(QStringLiteral("instrument"))
        .toObject()
        .value(QStringLiteral("integrationTimeMs"))
        .toInt(0);
}

} // namespace

int main(int argc, char **argv)
{
    // Every path below lives inside this folder, which QTemporaryDir removes when it goes out of
    // scope at the end of main; without a valid folder there is nowhere to run, so the exit status
    // is 1.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString root = home.path();
    setPath("HOME", root + QStringLiteral("/home"));
    setPath("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setPath("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setPath("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setPath("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // Qt expects the runtime folder to be readable, writable and searchable by its owner only
    // (0700) and warns otherwise.
    QFile::setPermissions(
        root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The simulator's state folder is new for each run, so no state from an earlier run carries
    // over.
    setPath("TINTORO_SIM_STATE", root + QStringLiteral("/runtime/tintoro-sim"));
    // An explicit QT_QPA_PLATFORM always wins; offscreen is chosen only when neither it nor
    // DISPLAY is set. This has to come before QApplication is built, since the platform is picked
    // then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    const QString world = app.arguments().size() > 1 ? app.arguments().at(1)
                                                     : QCoreApplication::applicationDirPath()
            + QStringLiteral("/share/World/default-world.json");
    // The world is copied into the temporary folder; the simulator is pointed at the copy and
    // integrationTimeMs later reads the same copy, so both see one file. QFile::copy fails when
    // the source is missing or unreadable.
    const QString worldCopy = root + QStringLiteral("/world.json");
    if (!QFile::copy(world, worldCopy)) {
        QTextStream(stderr) << "patch_series: cannot read the world " << world << '\n';
        return 1;
    }
    qputenv("TINTORO_SIM_WORLD", QFile::encodeName(worldCopy));

    Utilities *utilities = Utilities::getInstance();
    IBroltSettings *settings = BroltSettings::getInstance();
    // One made-up monitor at index 0. It is declared before branch, which keeps a pointer to it,
    // so it is destroyed after branch.
    MonitorInfo monitor;
    monitor.monitorDisplayName = QStringLiteral("Benchmark display");
    monitor.monitorIndex = 0;
    monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 9");
    DisplayBranchData branch(settings, utilities);
    branch.monitorsInfo.append(&monitor);
    branch.setMonitorIndex(0);
    branch.getDisplayPresetList();
    branch.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_DEFAULT);

    // The driver is initialised before the measurer and the page model are given it; the measurer
    // feeds the page model, and the view drives the page through the painter.
    auto driver = std::make_unique<KeloD3Driver>(
        new KeloD3SDKWrapper(BroltSettings::getInstance(), *utilities, &branch));
    driver->initializeDriver(DeviceKeloD3);
    DeviceProfileRecordManager records(new DeviceProfileRecordWriter);
    ColorTransform transform;
    IMeasurementLogger *log = MeasurementLogger::getInstance(MEASURE_LOGGER_DIRECTORY);
    KeloD3PatchesMeasurementModel measurer(
        branch, &records, driver.get(), &transform, log, utilities);
    DisplayMeasurePatchesModel model(branch, driver.get(), settings, log, utilities, &measurer);
    ScreenPatchesPainter painter(Logger::getInstance(DISPLAY_LOGGER));
    BaseWizardPageModel parentModel(branch);
    DisplayMeasurePatchesView view(&parentModel, &model, &painter, BaseWizardPageComponentAreas());

    // Paint, flush and pump of each patch: from the announcement to the start of the wait.
    QElapsedTimer paintClock;
    qint64 paintNs = 0;
    QObject::connect(&measurer, &PatchesMeasurementModel::sgDisplayColor, &measurer,
        [&] { paintClock.start(); });
    // The view's sleeper closes each patch's paint interval, which began when the measurer
    // announced the colour, and then still sleeps the full time, so the run keeps its real waits.
    view.setSleeper([&](unsigned long ms) {
        paintNs += paintClock.nsecsElapsed();
        Utilities::XSysSleep(ms);
    });
    // From the reading's request to its arrival: the integration time and the instrument
    // layer's command traffic and pumping.
    QElapsedTimer readingClock;
    qint64 readingNs = 0;
    // Each reading's time runs from the driver's sgDeviceMeasuring to its sgMeasurementSetReceived
    // and is summed over all patches.
    QObject::connect(
        driver.get(), &BroltDriver::sgDeviceMeasuring, driver.get(), [&] { readingClock.start(); });
    QObject::connect(driver.get(), &BroltDriver::sgMeasurementSetReceived, driver.get(),
        [&] { readingNs += readingClock.nsecsElapsed(); });
    // The patch count is the number of colours the page model announced; every per-patch figure
    // below divides by it.
    int patches = 0;
    QObject::connect(
        &model, &DisplayMeasurePatchesModel::sgDisplayColor, &model, [&] { ++patches; });
    // outcome stays PageActionHome unless the page completes, so a loop that ends any other way
    // reports failed. quit is queued rather than called so the completion handler returns before
    // the loop stops.
    PageAction outcome = PageActionHome;
    bool done = false;
    QObject::connect(
        &model, &DisplayMeasurePatchesModel::sgPageCompleted, &model, [&](PageAction action) {
            outcome = action;
            done = true;
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });

    QElapsedTimer wall;
    wall.start();
    // showPage is queued, so it runs inside the event loop below with the wall clock already
    // started; done only guards against the page having finished before the loop was entered.
    QTimer::singleShot(0, &view, [&] { view.showPage(PageActionNext); });
    if (!done)
        app.exec();
    const double wallMs = wall.nsecsElapsed() / 1e6;

    // Overhead is what is left of the wall time after the fixed waits and the instrument's
    // integration. For instance, 50 patches with a 100 ms wait, 200 ms settle and 300 ms
    // integration give 15000 ms of waits and 15000 ms of integration, so a wall time of 33000 ms
    // leaves 3000 ms, 60 ms a patch.
    const int settleMs = settings->getSettleTime();
    const int integrationMs = integrationTimeMs(worldCopy);
    const double waitsMs = double(patches) * (DisplayMeasurePatchesView::PATCH_WAIT_MS + settleMs);
    const double instrumentMs = double(patches) * integrationMs;
    const double overheadMs = wallMs - waitsMs - instrumentMs;
    std::printf("patch series on the simulated colorimeter (%s)\n",
        qPrintable(QGuiApplication::platformName()));
    std::printf("  outcome                    %s\n",
        outcome == PageActionNext ? "measured, on to the next page" : "failed");
    std::printf("  patches                    %d (estimate %d)\n", patches,
        DisplayMeasurePatchesModel::DEFAULT_TOTAL_PATCHES);
    std::printf("  total wall time            %.0f ms\n", wallMs);
    std::printf("  waits: %d x (%d + %d ms)   %.0f ms\n", patches,
        DisplayMeasurePatchesView::PATCH_WAIT_MS, settleMs, waitsMs);
    std::printf("  integration: %d x %d ms   %.0f ms\n", patches, integrationMs, instrumentMs);
    std::printf("  overhead                   %.0f ms, %.1f ms per patch\n", overheadMs,
        patches ? overheadMs / patches : 0.0);
    std::printf("    paint, flush and pump    %.1f ms per patch\n",
        patches ? paintNs / 1e6 / patches : 0.0);
    // The mean reading time less the integration time: what the instrument layer adds on top of
    // the light measurement for each patch.
    std::printf("    reading beyond integration %.1f ms per patch\n",
        patches ? readingNs / 1e6 / patches - integrationMs : 0.0);

    delete utilities;
    // Exit status 0 only when the page moved on to the next page.
    return outcome == PageActionNext ? 0 : 1;
}
