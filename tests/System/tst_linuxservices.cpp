/*
 * Exercises the Linux backlight, USB listing, detached process start, sleep inhibitor and profile
 * store without an X server. The sysfs readers are fed a tree written under the isolated
 * environment's folder. initTestCase must run first. It unsets DISPLAY, points the session bus at
 * a path that does not exist, and fills a fixed display list of DP-1 (id 0) and eDP-1 (id 1). The
 * backlight and profile store are built on that list, and each test makes its own service object.
 */
#include "DisplayDescription.h"
#include "IDisplayList.h"
#include "IsolatedEnvironment.h"
#include "LinuxBacklight.h"
#include "LinuxProcesses.h"
#include "LinuxProfileStore.h"
#include "LinuxSleepInhibitor.h"
#include "LinuxUsbDevices.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// Returns whatever `list` holds, so the test decides which displays the services see.
class FixedDisplayList : public IDisplayList
{
public:
    QList<DisplayDescription> displays() const override { return list; }
    QList<DisplayDescription> list;
};

// Creates missing parent folders first; true only if the file opens and every byte of content is
// written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A made-up sysfs tree: file paths below `root` and their contents.
bool writeTree(const QString &root, const QList<QPair<const char *, QByteArray>> &files)
{
    for (const auto &file : files) {
        if (!writeFile(root + QLatin1Char('/') + QLatin1String(file.first), file.second))
            return false;
    }
    return true;
}

// Gives an empty array when the file cannot be opened, so a missing file never matches expected
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The Linux services that need no X server, on a made-up sysfs where they read one.
class TestLinuxServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backlightOfTheBuiltInPanel();
    void backlightWithoutDevice();
    void usbDevicesFromSysfs();
    void startDetachedPassesArgumentsAsWords();
    void inhibitWithoutBusIsALoggedNoOp();
    void profileStoreWithoutXServer();

private:
    IsolatedEnvironment m_environment;
    FixedDisplayList m_displays;
    // Root of the made-up sysfs, set in initTestCase; both the backlight and USB tests write below
    // it.
    QString m_sys;
};

void TestLinuxServices::initTestCase()
{
    QVERIFY(m_environment.isValid());
    qunsetenv("DISPLAY");
    // An unreachable bus address, so the inhibitor test meets a failed connection instead of a
    // real session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tintoro-bus");
    m_sys = m_environment.path() + QStringLiteral("/sys");
    for (const char *output : {"DP-1", "eDP-1"}) {
        DisplayDescription d;
        // Ids follow list position, DP-1 being 0 and eDP-1 1, which the backlight test's indices
        // rely on.
        d.id = m_displays.list.size();
        d.outputName = QString::fromLatin1(output);
        m_displays.list.append(d);
    }
}

void TestLinuxServices::backlightOfTheBuiltInPanel()
{
    // Two devices: the firmware's is the one to drive.
    const QString raw = m_sys + QStringLiteral("/class/backlight/intel_backlight");
    const QString firmware = m_sys + QStringLiteral("/class/backlight/acpi_video0");
    QVERIFY(
        writeTree(raw, {{"type", "raw\n"}, {"max_brightness", "1000\n"}, {"brightness", "400\n"}}));
    QVERIFY(writeTree(
        firmware, {{"type", "firmware\n"}, {"max_brightness", "10\n"}, {"brightness", "5\n"}}));

    // Index 1 is eDP-1, the built-in panel; index 2 lies past the list.
    LinuxBacklight backlight(m_displays, m_sys);
    QVERIFY(!backlight.hasBacklight(0)); // an external monitor has none
    QVERIFY(backlight.hasBacklight(1));
    QVERIFY(!backlight.hasBacklight(2));
    double level = 0;
    QVERIFY(!backlight.brightness(0, level));
    QVERIFY(backlight.brightness(1, level));
    // A brightness of 5 out of a maximum of 10 reads as 0.5.
    QCOMPARE(level, 0.5);

    QVERIFY(backlight.setBrightness(1, 0.3));
    // 0.3 of the maximum 10 is written as 3 without a newline, while the raw device's file keeps
    // its 400.
    QCOMPARE(readFile(firmware + QStringLiteral("/brightness")), QByteArray("3"));
    QCOMPARE(readFile(raw + QStringLiteral("/brightness")), QByteArray("400\n"));
    // A level above 1, or a display without a backlight, is refused and the file still holds 3.
    QVERIFY(!backlight.setBrightness(1, 1.2));
    QVERIFY(!backlight.setBrightness(0, 0.5));
    QCOMPARE(readFile(firmware + QStringLiteral("/brightness")), QByteArray("3"));
}

void TestLinuxServices::backlightWithoutDevice()
{
    // This folder is never created, so no backlight device is found.
    LinuxBacklight backlight(m_displays, m_environment.path() + QStringLiteral("/empty-sys"));
    double level = 0;
    QVERIFY(!backlight.hasBacklight(1));
    QVERIFY(!backlight.brightness(1, level));
    QVERIFY(!backlight.setBrightness(1, 0.5));
}

void TestLinuxServices::usbDevicesFromSysfs()
{
    // Besides two devices, an interface of one and a device whose id cannot be read: neither
    // of those is listed.
    QVERIFY(writeTree(m_sys + QStringLiteral("/bus/usb/devices"),
        {{"usb1/idVendor", "1d6b\n"}, {"usb1/idProduct", "0002\n"},
            {"usb1/product", "xHCI Host Controller\n"}, {"1-1/idVendor", "7a1d\n"},
            {"1-1/idProduct", "0d03\n"}, {"1-1/manufacturer", "Varnex\n"},
            {"1-1/product", "Kelo Display 3\n"}, {"1-1/serial", "KD3-1\n"},
            {"1-1:1.0/bInterfaceClass", "ff\n"}, {"2-1/idVendor", "zz\n"},
            {"2-1/idProduct", "0001\n"}}));

    const QList<UsbDeviceDescription> list = LinuxUsbDevices(m_sys).devices();
    // 1-1 is expected before usb1. Ids are parsed as hex, newlines are stripped from strings, and
    // usb1 has no serial file, so its serial is empty.
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).vendorId, quint16(0x7A1D));
    QCOMPARE(list.at(0).productId, quint16(0x0D03));
    QCOMPARE(list.at(0).manufacturer, QStringLiteral("Varnex"));
    QCOMPARE(list.at(0).product, QStringLiteral("Kelo Display 3"));
    QCOMPARE(list.at(0).serialNumber, QStringLiteral("KD3-1"));
    QCOMPARE(list.at(1).vendorId, quint16(0x1D6B));
    QCOMPARE(list.at(1).product, QStringLiteral("xHCI Host Controller"));
    QVERIFY(list.at(1).serialNumber.isEmpty());
}

void TestLinuxServices::startDetachedPassesArgumentsAsWords()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One argument that holds a space, a semicolon and a command substitution.
    const QString word = dir.path() + QStringLiteral("/a b; touch injected $(touch sub)");
    LinuxProcesses processes;
    QVERIFY(processes.startDetached(QStringLiteral("touch"), {word}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(word), 30000);
    // A shell would have split the word and run the rest.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QFileInfo(word).fileName()});
    // Checked relative to the current folder, where a shell-run "touch injected" would have left
    // it.
    QVERIFY(!QFile::exists(QStringLiteral("injected")));
    QVERIFY(!processes.startDetached(QString(), {}));
    // The expected warning is registered before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot start")));
    QVERIFY(!processes.startDetached(dir.path() + QStringLiteral("/no-such-program"), {}));
}

void TestLinuxServices::inhibitWithoutBusIsALoggedNoOp()
{
    LinuxSleepInhibitor inhibitor;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no session bus")));
    // Without a reachable bus, inhibiting fails with a warning and nothing is held; release on an
    // idle inhibitor leaves it idle.
    QVERIFY(!inhibitor.inhibit(QStringLiteral("Calibrating")));
    QVERIFY(!inhibitor.isHeld());
    inhibitor.release();
    QVERIFY(!inhibitor.isHeld());
}

void TestLinuxServices::profileStoreWithoutXServer()
{
    LinuxProfileStore store(m_displays, LinuxProfileStore::defaultStateFolder());
    // The profile folder comes from the isolated environment and exists once the store is built.
    QCOMPARE(store.userProfileFolder(), m_environment.iccFolder());
    QVERIFY(QFileInfo(m_environment.iccFolder()).isDir());
    const QString profile = m_environment.iccFolder() + QStringLiteral("/p.icc");
    QVERIFY(TestSupport::writeProfile(profile, 1));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no X server")));
    // With DISPLAY unset, setting a default profile fails with a warning and none is stored.
    QVERIFY(!store.setDefaultProfile(0, profile));
    QVERIFY(store.defaultProfile(0).isEmpty());
    QCOMPARE(LinuxProfileStore::atomName(0), QStringLiteral("_ICC_PROFILE"));
    // Screen 0's atom has no suffix; any other screen's number is appended after an underscore.
    QCOMPARE(LinuxProfileStore::atomName(2), QStringLiteral("_ICC_PROFILE_2"));
}

QTEST_GUILESS_MAIN(TestLinuxServices)
#include "tst_linuxservices.moc"
