/*
 * Tests that World::load turns the default world and a fixture world into displays, USB devices,
 * room and instrument data, that the environment variables name the world file and the state
 * folder (with fallbacks when unset), and that each broken fixture is refused with an error naming
 * both the file and the fault. A refused load must leave the world that was already loaded. One
 * IsolatedEnvironment lives as a member for every slot, so HOME and the XDG folders point into a
 * temporary folder throughout. Slots unset TINTORO_SIM_WORLD and TINTORO_SIM_STATE and do not set
 * them back, so later slots pass explicit paths instead of relying on them.
 */
#include "IsolatedEnvironment.h"
#include "World.h"

#include <QTemporaryDir>
#include <QtTest>

class TestWorld : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_environment.isValid()); }
    void defaultWorldLoads();
    void environmentNamesTheFiles();
    void goodWorldKeepsEverySection();
    void badWorldIsRejected_data();
    void badWorldIsRejected();

private:
    // Built with the test object, before initTestCase runs; its temporary folder and environment
    // variables last for the whole run.
    IsolatedEnvironment m_environment;
};

void TestWorld::defaultWorldLoads()
{
    // With the variable unset, worldFilePath falls back to the default world beside the
    // application, as checked at the end of environmentNamesTheFiles.
    qunsetenv("TINTORO_SIM_WORLD");
    World world;
    QString error;
    QVERIFY2(World::load(World::worldFilePath(), world, &error), qPrintable(error));
    // The default world has two displays: an LCD with DDC and a 256-byte (two-block) EDID, and a
    // laptop panel with a backlight and a 128-byte EDID.
    QCOMPARE(world.displays().size(), 2);

    const World::Display &lcd = world.displays().at(0);
    QCOMPARE(lcd.kind, World::DisplayKind::LCD);
    QVERIFY(lcd.primary);
    QVERIFY(lcd.ddc);
    QVERIFY(!lcd.backlight);
    QCOMPARE(lcd.edid.size(), 256);

    const World::Display &laptop = world.displays().at(1);
    QCOMPARE(laptop.kind, World::DisplayKind::Laptop);
    QVERIFY(!laptop.primary);
    QVERIFY(!laptop.ddc);
    QVERIFY(laptop.backlight);
    QCOMPARE(laptop.edid.size(), 128);
    // The two displays sit side by side on the desktop rather than overlapping.
    QVERIFY(!lcd.geometry.intersects(laptop.geometry));

    // The monitor name descriptor of the LCD's EDID names the display the world names.
    QVERIFY(lcd.edid.contains(lcd.name.toLatin1()));
    QVERIFY(!world.usbDevices().isEmpty());
}

void TestWorld::environmentNamesTheFiles()
{
    // A set variable is returned exactly as given, without checking that the file exists.
    qputenv("TINTORO_SIM_WORLD", "/somewhere/world.json");
    qputenv("TINTORO_SIM_STATE", "/somewhere/state");
    QCOMPARE(World::worldFilePath(), QStringLiteral("/somewhere/world.json"));
    QCOMPARE(World::stateFolderPath(), QStringLiteral("/somewhere/state"));

    qunsetenv("TINTORO_SIM_WORLD");
    qunsetenv("TINTORO_SIM_STATE");
    // With both variables unset, the state folder falls back to tintoro-sim under XDG_RUNTIME_DIR,
    // which IsolatedEnvironment pointed at root/runtime.
    QCOMPARE(
        World::stateFolderPath(), m_environment.path() + QStringLiteral("/runtime/tintoro-sim"));
    QCOMPARE(World::worldFilePath(),
        QCoreApplication::applicationDirPath() + QStringLiteral("/share/World/default-world.json"));
}

void TestWorld::goodWorldKeepsEverySection()
{
    World world;
    QString error;
    // WORLD_FIXTURES is a string literal macro, joined to the file name at compile time.
    QVERIFY2(
        World::load(QStringLiteral(WORLD_FIXTURES "/good.json"), world, &error), qPrintable(error));
    QCOMPARE(world.displays().size(), 2);

    const World::Display *main = world.display(QStringLiteral("main"));
    QVERIFY(main);
    QCOMPARE(main->kind, World::DisplayKind::Projector);
    QVERIFY2(main->primary, "the first display is primary when none is marked");
    QCOMPARE(main->geometry, QRect(0, 0, 1920, 1080));
    QCOMPARE(main->panel.value(QStringLiteral("maxLuminance")).toInt(), 120);
    QCOMPARE(main->controls.value(QStringLiteral("brightness")).toInt(), 50);

    const World::Display *copy = world.display(QStringLiteral("copy"));
    QVERIFY(copy);
    QCOMPARE(copy->kind, World::DisplayKind::Apple);
    QVERIFY(!copy->primary);
    QCOMPARE(copy->mirrorOf, QStringLiteral("main"));
    QCOMPARE(copy->screen, 1);
    QVERIFY(copy->backlight);
    // An unknown name gives a null pointer rather than a default display.
    QVERIFY(!world.display(QStringLiteral("absent")));

    QCOMPARE(world.usbDevices().size(), 1);
    // The vendor id is written in hex here; the product id 3331 is decimal.
    QCOMPARE(world.usbDevices().at(0).vendorId, quint16(0x7A1D));
    QCOMPARE(world.usbDevices().at(0).productId, quint16(3331));
    QCOMPARE(world.usbDevices().at(0).serial, QStringLiteral("KD3-1"));
    QCOMPARE(world.room().value(QStringLiteral("lux")).toInt(), 250);
    QCOMPARE(
        world.instrument().value(QStringLiteral("serial")).toString(), QStringLiteral("KD3-1"));
}

// Each row pairs a fixture file with a fragment the error message must contain. The rows cover
// reading the file, parsing it, the EDID checks (length 128 or 256, checksum, header, hex text),
// duplicate keys and rules over the whole world.
void TestWorld::badWorldIsRejected_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fault");

    QTest::newRow("missing") << "does-not-exist.json"
                             << "does not exist";
    QTest::newRow("malformed JSON") << "malformed.json"
                                    << "malformed JSON";
    QTest::newRow("unknown kind") << "unknown-kind.json"
                                  << "unknown kind \"crt\"";
    QTest::newRow("EDID wrong length") << "edid-short.json"
                                       << "100 bytes, not 128 or 256";
    QTest::newRow("EDID bad checksum") << "edid-checksum.json"
                                       << "block 0 has a bad checksum";
    QTest::newRow("EDID bad header") << "edid-header.json"
                                     << "header";
    QTest::newRow("EDID not hex") << "edid-not-hex.json"
                                  << "not hex text";
    QTest::newRow("duplicate key") << "duplicate-key.json"
                                   << "repeats the key \"a\"";
    QTest::newRow("no displays") << "no-displays.json"
                                 << "no displays";
    QTest::newRow("two primaries") << "two-primaries.json"
                                   << "more than one display is primary";
    QTest::newRow("mirror of nothing") << "mirror-unknown.json"
                                       << "mirrors \"nowhere\"";
    QTest::newRow("empty geometry") << "bad-geometry.json"
                                    << "positive size";
    QTest::newRow("USB id out of range") << "bad-usb.json"
                                         << "USB device 0";
}

void TestWorld::badWorldIsRejected()
{
    QFETCH(QString, file);
    QFETCH(QString, fault);

    const QString path = QStringLiteral(WORLD_FIXTURES "/") + file;
    World world;
    QString loadedFrom = QStringLiteral("untouched");
    // A good world is loaded first, so the failed load has something it must keep. A null error
    // pointer is accepted.
    QVERIFY(World::load(QStringLiteral(WORLD_FIXTURES "/good.json"), world, nullptr));
    loadedFrom = world.filePath();

    QString error;
    // The failed load must log a warning that contains the path; ignoreMessage fails the test if
    // it does not. The path is escaped because characters such as '.' are special in a regular
    // expression.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path)));
    QVERIFY(!World::load(path, world, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(fault), qPrintable(error));
    // A failed load leaves the world that was there.
    QCOMPARE(world.filePath(), loadedFrom);
    // Still the two displays of good.json.
    QCOMPARE(world.displays().size(), 2);
}

// Builds main() around a QCoreApplication, which applicationDirPath needs, without a GUI.
QTEST_GUILESS_MAIN(TestWorld)
#include "tst_world.moc"
