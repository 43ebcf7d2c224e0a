/*
 * Tests the simulated system services, whose state lives under an isolated environment and is
 * shared with a separate helper program, system_probe, started for each check. Each test gets a
 * fresh environment loaded with a three-display world file, plus a new SimulatedServices. Changes
 * made here are read back through the probe, and the other way round, for displays, gamma tables,
 * default profiles, sleep inhibits and the backlight; USB devices and recorded launches are
 * checked in this process. Other tests cover how TINTORO_PLATFORM chooses the backend and how
 * install and instance replace the services.
 */
#include "IBacklight.h"
#include "IDisplayList.h"
#include "IGammaTables.h"
#include "IProcesses.h"
#include "IProfileStore.h"
#include "ISleepInhibitor.h"
#include "IUsbDevices.h"
#include "IsolatedEnvironment.h"
#include "SimulatedServices.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

class TestSimulatedServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backendFollowsTheEnvironment_data();
    void backendFollowsTheEnvironment();
    void installReplacesTheServices();
    void displaysArePrimaryFirstAndMappedToScreens();
    void anotherProcessSeesTheSameDisplays();
    void programWithoutGuiListsDisplays();
    void gammaTableCrossesProcesses();
    void gammaTableIsRefusedForNoDisplay();
    void defaultProfileCrossesProcesses();
    void defaultProfileMustBeAProfile();
    void defaultProfileIsNeverADeviceOrPipe();
    void inhibitCrossesProcesses();
    void eachProcessHoldsItsOwnInhibit();
    void inhibitEndsWithItsHolder();
    void backlightOnlyWhereTheWorldHasOne();
    void usbDevicesComeFromTheWorld();
    void launchesAndUrlsAreRecorded();
    void missingWorldGivesNoDisplays();

private:
    QString probe(const QStringList &arguments, int *exitCode = nullptr);
    std::unique_ptr<IsolatedEnvironment> m_environment;
    std::unique_ptr<SimulatedServices> m_services;
};

void TestSimulatedServices::init()
{
    // Each test gets its own environment, so state written by one test never reaches the next.
    m_environment = std::make_unique<IsolatedEnvironment>();
    QVERIFY(m_environment->isValid());
    m_environment->useWorld(QStringLiteral(SYSTEM_FIXTURES "/three-displays.json"));
    // The variable is set before the probe processes are started; they inherit it and therefore
    // also use the simulated backend.
    qputenv("TINTORO_PLATFORM", "sim");
    m_services = std::make_unique<SimulatedServices>();
    QCOMPARE(m_services->world().displays().size(), 3);
}

void TestSimulatedServices::cleanup()
{
    // The services are destroyed while the environment they were created in still exists.
    m_services.reset();
    m_environment.reset();
}

// Runs system_probe with the given arguments and closes its standard input, allowing up to 60 s.
// It returns the trimmed standard output. On a timeout or crash it returns an empty string and
// sets exitCode to -1, which callers need because empty output can also be a valid answer.
QString TestSimulatedServices::probe(const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/system_probe"), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning("system_probe %s did not finish", qPrintable(arguments.join(QLatin1Char(' '))));
        if (exitCode)
            *exitCode = -1;
        return QString();
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void TestSimulatedServices::backendFollowsTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("linux");
    // Only "linux", in any letter case, selects Linux. Unset, "sim" and unknown values select
    // Simulated, and an unknown value also warns.
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("sim") << QByteArray("sim") << false;
    QTest::newRow("linux") << QByteArray("linux") << true;
    QTest::newRow("upper case") << QByteArray("LINUX") << true;
    QTest::newRow("unknown stays simulated") << QByteArray("macos") << false;
}

void TestSimulatedServices::backendFollowsTheEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, linux);
    // A null array means the variable is unset, which is different from being set to an empty
    // value.
    if (value.isNull())
        qunsetenv("TINTORO_PLATFORM");
    else
        qputenv("TINTORO_PLATFORM", value);
    if (value == "macos")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown")));
    const SystemServices::Backend backend = SystemServices::backendFromEnvironment();
    QCOMPARE(backend == SystemServices::Backend::Linux, linux);
    // create builds services that report the backend they were asked for.
    QCOMPARE(SystemServices::create(backend)->backend(), backend);
}

void TestSimulatedServices::installReplacesTheServices()
{
    auto services = std::make_unique<SimulatedServices>();
    SystemServices *installed = services.get();
    SystemServices::install(std::move(services));
    // Calling instance twice returns the same installed object both times.
    QCOMPARE(&SystemServices::instance(), installed);
    QCOMPARE(&SystemServices::instance(), installed);

    // Once removed, the next use makes the services TINTORO_PLATFORM names.
    SystemServices::install(nullptr);
    SystemServices &created = SystemServices::instance();
    QCOMPARE(created.backend(), SystemServices::Backend::Simulated);
    QCOMPARE(created.displayList().displays().size(), 3);
    SystemServices::install(nullptr);
}

void TestSimulatedServices::displaysArePrimaryFirstAndMappedToScreens()
{
    const QList<DisplayDescription> displays = m_services->displayList().displays();
    QCOMPARE(displays.size(), 3);
    // The expected order puts the primary display first; the ids are consecutive, and each EDID
    // comes from the world entry of the same name.
    const QStringList order
        = {QStringLiteral("main"), QStringLiteral("side"), QStringLiteral("copy")};
    for (int id = 0; id < displays.size(); ++id) {
        QCOMPARE(displays.at(id).id, id);
        QCOMPARE(displays.at(id).outputName, order.at(id));
        QCOMPARE(displays.at(id).edid, m_services->world().display(order.at(id))->edid);
    }
    const DisplayDescription &main = displays.at(0);
    QVERIFY(main.primary);
    QVERIFY(!main.mirrored);
    QCOMPARE(main.name, QStringLiteral("Main Monitor"));
    // Painted through the application's first screen: its place and name, not the file's.
    QScreen *screen = QGuiApplication::screens().at(0);
    QCOMPARE(main.geometry, screen->geometry());
    QCOMPARE(main.screenName, screen->name());

    // No such screen here: the world's geometry stands.
    const DisplayDescription &side = displays.at(1);
    QVERIFY(!side.primary);
    QCOMPARE(side.geometry, QRect(-1280, 0, 1280, 1024));
    QVERIFY(side.screenName.isEmpty());
    // Both mirrored displays are marked, and so is the display they copy.
    QVERIFY2(side.mirrored, "a mirrored display's source is in the mirror set too");
    QVERIFY(displays.at(2).mirrored);
}

void TestSimulatedServices::anotherProcessSeesTheSameDisplays()
{
    QStringList expected;
    // The probe's "displays" command prints one line per display, in the same form that
    // TestSupport::describe produces.
    for (const DisplayDescription &d : m_services->displayList().displays()) {
        expected.append(TestSupport::describe(d));
    }
    QCOMPARE(probe({QStringLiteral("displays")}), expected.join(QLatin1Char('\n')));
}

void TestSimulatedServices::programWithoutGuiListsDisplays()
{
    int exitCode = -1;
    // With "core", the probe lists the displays as a program without a GUI, and it must still exit
    // with 0 and print one line per display.
    const QStringList lines = probe({QStringLiteral("core"), QStringLiteral("displays")}, &exitCode)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(exitCode, 0);
    QCOMPARE(lines.size(), m_services->displayList().displays().size());
}

void TestSimulatedServices::gammaTableCrossesProcesses()
{
    // Written here, read there.
    const GammaTable mine = TestSupport::powerTable(2.2, 1.8, 1.0);
    QVERIFY(m_services->gammaTables().setGammaTable(1, mine));
    QStringList numbers;
    for (quint16 v : mine)
        numbers.append(QString::number(v));
    QCOMPARE(
        probe({QStringLiteral("get-gamma"), QStringLiteral("1")}), numbers.join(QLatin1Char(' ')));

    // Written there, read here.
    int exitCode = -1;
    // The probe builds its table with the same powerTable from the three numbers given, so the
    // table read back here must equal powerTable(0.5, 1.2, 3.0).
    probe({QStringLiteral("set-gamma"), QStringLiteral("2"), QStringLiteral("0.5"),
              QStringLiteral("1.2"), QStringLiteral("3")},
        &exitCode);
    QCOMPARE(exitCode, 0);
    GammaTable table;
    QVERIFY(m_services->gammaTables().gammaTable(2, table));
    QCOMPARE(table, TestSupport::powerTable(0.5, 1.2, 3.0));
    // Writes to one display leave the others alone: display 0 stays at identity, and display 1
    // keeps the table written here.
    QVERIFY(m_services->gammaTables().gammaTable(0, table));
    QCOMPARE(table, GammaTables::identity());
    QVERIFY(m_services->gammaTables().gammaTable(1, table));
    QCOMPARE(table, mine);
}

void TestSimulatedServices::gammaTableIsRefusedForNoDisplay()
{
    GammaTable table;
    // -1 and 3 both lie outside the world's ids 0 to 2, so each read and each write is refused
    // with a warning.
    for (int id : {-1, 3}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no display")));
        QVERIFY(!m_services->gammaTables().gammaTable(id, table));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no display")));
        QVERIFY(!m_services->gammaTables().setGammaTable(id, GammaTables::identity()));
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("768 entries")));
    // A table of the wrong size is refused even for a display that exists.
    QVERIFY(!m_services->gammaTables().setGammaTable(0, GammaTable(256, 0)));
}

void TestSimulatedServices::defaultProfileCrossesProcesses()
{
    IProfileStore &store = m_services->profileStore();
    // The user's profile folder is the environment's ICC folder, and it exists before any profile
    // is written.
    QCOMPARE(store.userProfileFolder(), m_environment->iccFolder());
    QVERIFY(QFileInfo(store.userProfileFolder()).isDir());
    const QString first = store.userProfileFolder() + QStringLiteral("/main.icc");
    const QString second = store.userProfileFolder() + QStringLiteral("/side.icc");
    QVERIFY(TestSupport::writeProfile(first, 1));
    QVERIFY(TestSupport::writeProfile(second, 2));

    QVERIFY(store.defaultProfile(0).isEmpty());
    QVERIFY(store.setDefaultProfile(0, first));
    QCOMPARE(probe({QStringLiteral("get-profile"), QStringLiteral("0")}), first);
    QCOMPARE(probe({QStringLiteral("get-profile"), QStringLiteral("1")}), QString());

    int exitCode = -1;
    probe({QStringLiteral("set-profile"), QStringLiteral("1"), second}, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(store.defaultProfile(1), second);
    QCOMPARE(store.defaultProfile(0), first);

    // Cleared there, gone here.
    probe({QStringLiteral("set-profile"), QStringLiteral("0"), QString()}, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(store.defaultProfile(0).isEmpty());
}

void TestSimulatedServices::defaultProfileMustBeAProfile()
{
    IProfileStore &store = m_services->profileStore();
    const QString good = store.userProfileFolder() + QStringLiteral("/good.icc");
    QVERIFY(TestSupport::writeProfile(good, 3));
    QVERIFY(store.setDefaultProfile(0, good));

    // The check is on content, not on the extension: 200 bytes of 'x' under an .icc name are
    // refused as not being an ICC profile.
    const QString text = store.userProfileFolder() + QStringLiteral("/notes.icc");
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200, 'x'));
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no ICC profile")));
    QVERIFY(!store.setDefaultProfile(0, text));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
    QVERIFY(!store.setDefaultProfile(0, store.userProfileFolder() + QStringLiteral("/gone.icc")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no display 9")));
    QVERIFY(!store.setDefaultProfile(9, good));
    QCOMPARE(store.defaultProfile(0), good); // refused changes leave the default as it was
}

void TestSimulatedServices::defaultProfileIsNeverADeviceOrPipe()
{
    // Neither may stall the caller: a device is endless, a pipe's open waits for a writer.
    IProfileStore &store = m_services->profileStore();
    const QString good = store.userProfileFolder() + QStringLiteral("/good.icc");
    QVERIFY(TestSupport::writeProfile(good, 3));
    QVERIFY(store.setDefaultProfile(0, good));
    const QString pipe = store.userProfileFolder() + QStringLiteral("/pipe.icc");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A device and a FIFO are both refused as not regular files, with the default for display 0
    // left unchanged.
    for (const QString &path : {QStringLiteral("/dev/zero"), pipe}) {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("not a regular file")));
        QVERIFY2(!store.setDefaultProfile(0, path), qPrintable(path));
    }
    // A link to a profile is a profile: distributions link theirs.
    const QString link = store.userProfileFolder() + QStringLiteral("/link.icc");
    // The link goes on display 1, so the final check shows that display 0 still has good.icc.
    QVERIFY(QFile::link(good, link));
    QVERIFY(store.setDefaultProfile(1, link));
    QCOMPARE(store.defaultProfile(0), good);
}

void TestSimulatedServices::inhibitCrossesProcesses()
{
    ISleepInhibitor &inhibitor = m_services->sleepInhibitor();
    QVERIFY(!inhibitor.isHeld());
    QCOMPARE(probe({QStringLiteral("is-held")}), QStringLiteral("0"));
    QVERIFY(inhibitor.inhibit(QStringLiteral("Calibrating")));
    QVERIFY(inhibitor.isHeld());
    QCOMPARE(probe({QStringLiteral("is-held")}), QStringLiteral("1"));
    // The world state records the hold's reason and the pid of the process that holds it.
    WorldState::SleepInhibit recorded;
    QVERIFY(m_services->state().sleepInhibit(recorded));
    QCOMPARE(recorded.reason, QStringLiteral("Calibrating"));
    QCOMPARE(recorded.pid, QCoreApplication::applicationPid());

    inhibitor.release();
    QVERIFY(!inhibitor.isHeld());
    QCOMPARE(probe({QStringLiteral("is-held")}), QStringLiteral("0"));
    inhibitor.release(); // harmless when nothing is held
}

void TestSimulatedServices::eachProcessHoldsItsOwnInhibit()
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With "hold", the probe prints "held" once it holds an inhibit, and keeps holding it until
    // its standard input closes.
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/system_probe"),
        {QStringLiteral("hold"), QStringLiteral("Measuring")});
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    ISleepInhibitor &inhibitor = m_services->sleepInhibitor();
    // isHeld is true here although this process holds nothing, because it reports a hold by any
    // process.
    QVERIFY(inhibitor.isHeld());
    inhibitor.release(); // this process holds nothing, so the other's hold stays
    QVERIFY(inhibitor.isHeld());

    // Both hold; the other one's release leaves this one's in place, and the other way round.
    QVERIFY(inhibitor.inhibit(QStringLiteral("Calibrating")));
    // Closing standard input makes the holder release its inhibit and exit; this process's own
    // hold remains.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(60000));
    QCOMPARE(holder.exitCode(), 0);
    QVERIFY(inhibitor.isHeld());
    QCOMPARE(probe({QStringLiteral("is-held")}), QStringLiteral("1"));
    inhibitor.release();
    QVERIFY(!inhibitor.isHeld());
    // Once both holds are released, no holder is left in the state.
    QList<WorldState::SleepInhibit> holders;
    QVERIFY(m_services->state().sleepInhibitHolders(holders));
    QVERIFY(holders.isEmpty());
}

void TestSimulatedServices::inhibitEndsWithItsHolder()
{
    int exitCode = -1;
    // With "hold-and-die", the probe takes a hold and exits without releasing it.
    QCOMPARE(probe({QStringLiteral("hold-and-die"), QStringLiteral("Measuring")}, &exitCode),
        QStringLiteral("held"));
    QCOMPARE(exitCode, 0);
    WorldState::SleepInhibit recorded;
    QVERIFY(m_services->state().sleepInhibit(recorded));
    // The record still says held, yet isHeld is false, because a hold whose process has exited
    // does not count.
    QVERIFY2(recorded.held, "the holder died without releasing");
    QVERIFY(!m_services->sleepInhibitor().isHeld());
}

void TestSimulatedServices::backlightOnlyWhereTheWorldHasOne()
{
    IBacklight &backlight = m_services->backlight();
    // In the world file, only display 2 has a backlight, and display 3 does not exist.
    QVERIFY(!backlight.hasBacklight(0));
    QVERIFY(!backlight.hasBacklight(1));
    QVERIFY(backlight.hasBacklight(2));
    QVERIFY(!backlight.hasBacklight(3));

    double level = 0;
    QVERIFY(backlight.brightness(2, level));
    QCOMPARE(level, 1.0);
    int exitCode = -1;
    probe(
        {QStringLiteral("set-backlight"), QStringLiteral("2"), QStringLiteral("0.35")}, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(backlight.brightness(2, level));
    QCOMPARE(level, 0.35);

    // Reading a display without a backlight fails without a warning; only setting warns.
    QVERIFY(!backlight.brightness(0, level));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has none")));
    QVERIFY(!backlight.setBrightness(0, 0.5));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside 0..1")));
    // A level outside 0 to 1 is refused and leaves the level set through the probe in place.
    QVERIFY(!backlight.setBrightness(2, 1.5));
    QVERIFY(backlight.brightness(2, level));
    QCOMPARE(level, 0.35);
}

void TestSimulatedServices::usbDevicesComeFromTheWorld()
{
    const QList<UsbDeviceDescription> devices = m_services->usbDevices().devices();
    // The only USB device and its fields come from the world file.
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.at(0).vendorId, quint16(0x7A1D));
    QCOMPARE(devices.at(0).productId, quint16(0x0D03));
    QCOMPARE(devices.at(0).manufacturer, QStringLiteral("Varnex"));
    QCOMPARE(devices.at(0).product, QStringLiteral("Kelo Display 3"));
    QCOMPARE(devices.at(0).serialNumber, QStringLiteral("KD3-77"));
}

void TestSimulatedServices::launchesAndUrlsAreRecorded()
{
    // The marker contains a shell separator. The launch must be recorded with that string as one
    // unchanged argument.
    const QString marker = m_environment->path() + QStringLiteral("/ran; touch injected");
    int exitCode = -1;
    probe({QStringLiteral("start"), QStringLiteral("/usr/bin/touch"), marker}, &exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY(m_services->processes().openUrl(QUrl(QStringLiteral("https://example.org/a b"))));
    // An empty program is refused and not recorded, which is why exactly one launch appears below.
    QVERIFY(!m_services->processes().startDetached(QString(), {}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a valid address")));
    // An invalid URL is refused with a warning and is not recorded.
    QVERIFY(!m_services->processes().openUrl(QUrl()));

    QList<WorldState::Launch> launches;
    QVERIFY(m_services->state().launches(launches));
    QCOMPARE(launches.size(), 1);
    QCOMPARE(launches.at(0).program, QStringLiteral("/usr/bin/touch"));
    QCOMPARE(launches.at(0).arguments, QStringList {marker});
    QStringList urls;
    QVERIFY(m_services->state().openedUrls(urls));
    // URLs are recorded in encoded form, so the space becomes %20.
    QCOMPARE(urls, QStringList {QStringLiteral("https://example.org/a%20b")});
}

void TestSimulatedServices::missingWorldGivesNoDisplays()
{
    // The world path names a file that does not exist. Services made from it warn, have no
    // displays, and refuse every per-display request.
    m_environment->useWorld(m_environment->path() + QStringLiteral("/none.json"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not exist")));
    SimulatedServices services;
    QVERIFY(services.displayList().displays().isEmpty());
    GammaTable table;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no display 0")));
    QVERIFY(!services.gammaTables().gammaTable(0, table));
    QVERIFY(services.profileStore().defaultProfile(0).isEmpty());
    QVERIFY(!services.backlight().hasBacklight(0));
}

// QTEST_MAIN creates a QGuiApplication here, which the screen comparisons need.
QTEST_MAIN(TestSimulatedServices)
#include "tst_simulatedservices.moc"
