/*
 * Drives the worldctl tool as a child process against a fresh simulated world and checks the
 * effects from this process. It checks through InstrumentWorld, which reloads the world and state
 * files, and through the distributed device center, whose observer reports each change. worldctl()
 * always passes the fixture's world file and state folder, so the tool and the case's own checks
 * see the same files. deviceChanges() must be called after each tool command, because the change
 * only arrives when the center's run loop turns once.
 */
#include "SimulatedWorldFixture.h"

#include <DeviceCenter.h>
#include <DisplaySimulation.h>
#include <InstrumentWorld.h>
#include <VarnexDevice.h>

#include <QProcess>
#include <QtTest>

namespace {

struct Run
{
    // Stays -1 when the tool did not end within 60 s or did not exit normally, so a hung or
    // crashed tool fails every exit-code comparison.
    int exitCode = -1;
    QString out;
};

Run worldctl(const SimulatedWorldFixture &world, const QStringList &arguments)
{
    QProcess process;
    // The fixture's --world and --state options always come first, ahead of the case's command and
    // its arguments.
    process.start(QStringLiteral(WORLDCTL_PROGRAM),
        QStringList {QStringLiteral("--world"), world.worldPath(), QStringLiteral("--state"),
            world.stateFolder()}
            + arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

VnxStringRef str(const char *text)
{
    return VnxConstStringCreateWithCString(text);
}

QList<quint32> deviceChanges()
{
    // Static because the observer lambda captures nothing and can reach the list only this way; it
    // is cleared on each call, so one call reports only the changes of one run-loop pass.
    static QList<quint32> flags;
    flags.clear();
    auto center = VnxDeviceCenterGetDistributedCenter();
    auto record = [](void *, VnxDeviceRef, uint32_t f) { flags.append(f); };
    VnxDeviceCenterRegisterDeviceObserver(center, nullptr, str("kelod3"), record);
    // One pass delivers what the tool's last command caused. The observer is removed right after,
    // or the next call would register a second one and see each flag twice.
    VnxDeviceCenterRunLoopOnce(center);
    VnxDeviceCenterUnregisterDeviceObserver(center, nullptr, str("kelod3"), record);
    return flags;
}

} // namespace

// worldctl run as a separate process, as scripts use it, against the framework in this one.
class TestWorldctl : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheInstrumentWould()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        const Run run = worldctl(world,
            {QStringLiteral("read"), QStringLiteral("lcd"), QStringLiteral("255"),
                QStringLiteral("128"), QStringLiteral("0")});
        QCOMPARE(run.exitCode, 0);
        // The first output line is expected as "XYZ X Y Z": field 0 is the label, and fields 1 and
        // 2 are the X and Y compared below.
        const QStringList xyz = run.out.split(QLatin1Char('\n')).value(0).split(QLatin1Char(' '));
        QCOMPARE(xyz.value(0), QStringLiteral("XYZ"));

        InstrumentWorld model;
        QVERIFY(model.load(world.worldPath(), world.stateFolder(), nullptr));
        DisplaySimulation display;
        QVERIFY(model.displaySimulation(QStringLiteral("lcd"), display, nullptr));
        const ColorMath::Xyz expected = display.radiance(255, 128, 0).tristimulus();
        // Compared as a ratio within a relative 1e-5, since the value crosses the process boundary
        // as text.
        QVERIFY2(qAbs(xyz.value(2).toDouble() / expected.Y - 1) < 1e-5, qPrintable(run.out));
        QVERIFY(qAbs(xyz.value(1).toDouble() / expected.X - 1) < 1e-5);
    }

    void changesReachTheFramework()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        VnxDeviceRef device
            = VnxDeviceCenterGetDeviceByName(VnxDeviceCenterGetDistributedCenter(), str("kelod3"));
        QVERIFY(device && VnxDeviceGetConnected(device));

        QCOMPARE(worldctl(world, {QStringLiteral("unplug")}).exitCode, 0);
        // Each command must yield exactly one change flag; a second flag, or none, fails the
        // comparison.
        QCOMPARE(deviceChanges(), QList<quint32> {kVnxDeviceFlagConnectionChanged});
        QVERIFY(!VnxDeviceGetConnected(device));
        QCOMPARE(worldctl(world, {QStringLiteral("plug")}).exitCode, 0);
        QCOMPARE(deviceChanges(), QList<quint32> {kVnxDeviceFlagConnectionChanged});
        QVERIFY(VnxDeviceGetConnected(device));

        QCOMPARE(worldctl(world, {QStringLiteral("dial"), QStringLiteral("ambient")}).exitCode, 0);
        QCOMPARE(deviceChanges(), QList<quint32> {kVnxDeviceFlagModeChanged});
        QCOMPARE(QString::fromUtf8(VnxStringGetCString(VnxDeviceGetMode(device))),
            QStringLiteral("SingleAmbientLight"));

        QCOMPARE(
            worldctl(world, {QStringLiteral("room"), QStringLiteral("A"), QStringLiteral("480")})
                .exitCode,
            0);
        // A fresh model loads the files again, so it sees only what the tool wrote to disk.
        InstrumentWorld model;
        QVERIFY(model.load(world.worldPath(), world.stateFolder(), nullptr));
        QCOMPARE(model.room().lux(), 480.0);
        QCOMPARE(model.room().illuminant(), QStringLiteral("A"));

        // What the monitor counted, as the simulated monitor keeps it.
        world.updateState(QStringLiteral("ddc"), [](QJsonObject &ddc) {
            ddc.insert(QStringLiteral("lcd"),
                QJsonObject {{"writesNotOffered", QJsonObject {{"0x08", 6}}}});
        });

        const Run shown = worldctl(world, {QStringLiteral("show")});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains(QLatin1String("room: A, 480 lux")), qPrintable(shown.out));
        QVERIFY(shown.out.contains(QLatin1String("dial at ambient")));
        QVERIFY2(
            shown.out.contains(QLatin1String("ddc state: {\"writesNotOffered\":{\"0x08\":6}}")),
            qPrintable(shown.out));
    }

    void misuseChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // Every command-line misuse expects exit 2; only the display the world lacks expects 1.
        QTest::newRow("no command") << QStringList {} << 2;
        QTest::newRow("unknown command") << QStringList {"paint"} << 2;
        QTest::newRow("dial to nowhere") << QStringList {"dial", "sideways"} << 2;
        QTest::newRow("value out of range") << QStringList {"read", "lcd", "256", "0", "0"} << 2;
        QTest::newRow("unknown display") << QStringList {"read", "tv", "1", "2", "3"} << 1;
        QTest::newRow("unknown illuminant") << QStringList {"room", "F2"} << 2;
        QTest::newRow("reflectance above one") << QStringList {"room", "D65", "500", "1.5"} << 2;
    }

    void misuseChangesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // A working show first proves the tool runs against this world, so a row's exit code can
        // only come from its own arguments.
        QCOMPARE(worldctl(world, {QStringLiteral("show")}).exitCode, 0);
        const QJsonObject instrumentBefore = world.readState(InstrumentWorld::kSection);
        QCOMPARE(worldctl(world, arguments).exitCode, exitCode);
        QCOMPARE(world.readState(InstrumentWorld::kSection), instrumentBefore);
        // Even the rejected room commands must leave the room section unwritten.
        QVERIFY(world.readState(QStringLiteral("room")).isEmpty());
    }
};

QTEST_MAIN(TestWorldctl)
#include "tst_worldctl.moc"
