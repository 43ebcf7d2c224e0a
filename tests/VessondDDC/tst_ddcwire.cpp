// The DDC library's wire level: frames and checksums on the bus, replies checked, faults of the
// monitor survived, capabilities and E-EDID parsed, the control map, the diagnostic log, the
// library's folders, the enable-cable sweep and the Linux i2c-dev backend.

#include "../Common/HangGuard.h"
#include "DdcTestWorld.h"
#include "NumericLocale.h"
#include "ScriptedBus.h"

#include <CMacDDCCIController.h>
#include <CNullController.h>
#include <ControlMap.h>
#include <DataFileLocations.h>
#include <EdidParser.h>
#include <EnableCable.h>
#include <LinuxDdcPlatform.h>
#include <MccsMessages.h>
#include <MonitorControls.h>
#include <QvLog.h>
#include <SimulatedDdcPlatform.h>
#include <SimulatedMccsMonitor.h>
#include <VirtualClock.h>
#include <WorldState.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds a JSON object from a literal for the table rows. Text that does not parse as an object
// gives an empty QJsonObject rather than an error, so a typo in a row shows up as a missing
// setting.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Does the same for arrays. The fault lists handed to DdcTestWorld::injectFaults are written with
// it.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Frames in the rows are written as spaced hex pairs such as "6E 51 82". The spaces are removed
// before QByteArray::fromHex, so "6E 51" becomes the two bytes 0x6E and 0x51.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Gives the E-EDID of the first display of the default test world, which the world stores as a hex
// string. Callers cut it to the 128-byte base block with left(128) where only that block is
// wanted.
QByteArray lcdEdid()
{
    const QJsonArray displays
        = DdcTestWorld::defaultWorld().value(QStringLiteral("displays")).toArray();
    return QByteArray::fromHex(
        displays[0].toObject().value(QStringLiteral("edid")).toString().toLatin1());
}

// Opens a DDC/CI controller on the simulated "lcd" monitor.
std::unique_ptr<CMacDDCCIController> openLcd(DdcTestWorld &world)
{
    // Display id 1 is the world's "lcd" monitor, the one every controller test in this file talks
    // to.
    auto controller = std::make_unique<CMacDDCCIController>(&world.platform());
    controller->SetDisplayID(1);
    // A zero from OpenDevice is a failure. The caller then gets nullptr and stops at its
    // QVERIFY(controller) instead of using a closed controller.
    if (!controller->OpenDevice(VESAMonitorContext(), 0))
        return nullptr;
    return controller;
}

// Returns an empty string when the file cannot be opened, so a log that was never created compares
// as empty text. Bytes are taken as Latin-1, which keeps each byte as one character.
QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// What the Linux backend hands to I2C_RDWR, recorded by the stand-in for ioctl.
struct RecordedMessage
{
    // The 7-bit address from i2c_msg.addr, 0x37 for the DDC/CI exchanges checked below.
    int address;
    // The i2c_msg flags: I2C_M_RD for a read, 0 for a write.
    int flags;
    QByteArray bytes; // the written bytes, or the read's length in bytes of 0
};
// Every message of every I2C_RDWR call, in the order sent. linuxBackend clears it just before the
// exchange it inspects, so the messages of opening the device are not counted.
QList<RecordedMessage> g_transfers;
// The bytes copied into each read buffer. A read longer than this gets only this many bytes, and
// the rest of its buffer is left as it was.
QByteArray g_transferReply;

// Receives the I2C_RDWR calls of LinuxDdcPlatform. Any other request fails with -1. For I2C_RDWR
// each message is logged, a write with its bytes and a read with a zeroed array of its length, and
// each read buffer is filled from g_transferReply. It returns 0 whatever the messages hold.
int recordTransfer(int, unsigned long request, void *data)
{
    if (request != I2C_RDWR)
        return -1;
    const auto *rdwr = static_cast<i2c_rdwr_ioctl_data *>(data);
    for (unsigned i = 0; i < rdwr->nmsgs; ++i) {
        const i2c_msg &m = rdwr->msgs[i];
        if (m.flags & I2C_M_RD) {
            g_transfers.append({m.addr, m.flags, QByteArray(m.len, '\0')});
            // The copy is bounded by both the read's length and the prepared reply. A 128-byte
            // read given a shorter reply receives only the reply's own bytes.
            std::memcpy(
                m.buf, g_transferReply.constData(), std::min<int>(m.len, g_transferReply.size()));
        } else {
            g_transfers.append(
                {m.addr, m.flags, QByteArray(reinterpret_cast<const char *>(m.buf), m.len)});
        }
    }
    return 0;
}

// The X server's outputs as a test sets them.
std::vector<XrandrOutput> g_outputs;
// Passed to LinuxDdcPlatform as its source of X outputs. Each test sets g_outputs before building
// the platform, and the function returns the vector by value.
std::vector<XrandrOutput> fixtureOutputs()
{
    return g_outputs;
}

// Every output is 2560x1440, so the tests check width and height the same way in every row. Only
// the name, the x position and the E-EDID vary.
XrandrOutput output(const char *name, int x, const QByteArray &edid)
{
    XrandrOutput o;
    o.name = name;
    o.x = x;
    o.width = 2560;
    o.height = 1440;
    o.edid.assign(edid.begin(), edid.end());
    return o;
}

// A USB device that records the vendor requests sent to it.
struct UsbRequest
{
    // Holds the arguments of one controlRequest call, widened to int so QCOMPARE against plain
    // literals works.
    int requestType, request, value, index;
};
// Records each control request into a list its owner keeps, and answers every request with success
// and zeroed data.
class RecordingUsbDevice : public IUsbControlDevice
{
public:
    explicit RecordingUsbDevice(QList<UsbRequest> &log)
        : m_log(log)
    { }
    int controlRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
        uint8_t *data, uint16_t length) override
    {
        m_log.append({requestType, request, value, index});
        // Zeroes the data buffer, so any read the sweep makes sees zeros rather than whatever the
        // caller's buffer held.
        std::fill(data, data + length, 0);
        return 0;
    }

private:
    // This is a reference, so the list must outlive the device. In the tests the list is
    // CablePlatform's requests member.
    QList<UsbRequest> &m_log;
};
// Opens a USB device only for vendor 0x1234 with the enable cable's product id, and only for
// indexes below cables. Every device it opens logs into the same requests list, so the sweep's
// requests for all cables end up in one sequence.
class CablePlatform : public ScriptedPlatform
{
public:
    std::unique_ptr<IUsbControlDevice> openUsbDevice(
        uint16_t vendorId, uint16_t productId, int index) override
    {
        if (vendorId != 0x1234 || productId != kEnableCableProductId || index >= cables)
            return nullptr;
        return std::make_unique<RecordingUsbDevice>(requests);
    }
    // The number of cables present. At 0, openUsbDevice answers nullptr for every index.
    int cables = 0;
    QList<UsbRequest> requests;
};

} // namespace

// Qt Test runs the private slots in declaration order, initTestCase first. Each slot ending in
// _data supplies the rows of the slot of the same name without the suffix.
class TestDdcWire : public QObject
{
    Q_OBJECT

private:
    // A temporary home for the whole run. HOME and XDG_DATA_HOME point into it, so the library's
    // folders and diagnostics file are created there and removed with it.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Both variables are set before QvLoggingEnable, so the diagnostics file path already lies
        // under the temporary home. privateFolders checks that path later.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        QvLoggingEnable(QvDiagnosticsFile(), QvLOG_ALL);
        // Stops the run at once when the environment cannot provide the locales the locale rows
        // need. The message names the problem.
        const QString locale = environmentLocaleProblem();
        QVERIFY2(locale.isEmpty(), qPrintable(locale));
    }

    // Each row pairs an operation with the first frame the controller must write. A frame is
    // destination 6E, source 51, 0x80 ORed with the payload length, the payload, then an XOR
    // checksum over all the earlier bytes. For the Get row, 6E^51^82^01^10 gives AC.
    void goldenFrames_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("Get VCP Feature 0x10") << "get" << hex("6E 51 82 01 10 AC");
        // The value goes out high byte first: 50 is 00 32. The checksum 6E^51^84^03^10^00^32 gives
        // 9A. In the next row 40000 is 9C 40, and the same XOR ends at 74.
        QTest::newRow("Set VCP Feature 0x10 to 50") << "set" << hex("6E 51 84 03 10 00 32 9A");
        // Values are unsigned 16-bit: one above 32767 goes out and reads back whole.
        QTest::newRow("Set VCP Feature 0x10 to 40000")
            << "set 40000" << hex("6E 51 84 03 10 9C 40 74");
        // A Capabilities Request carries opcode F3 and a two-byte offset. 6E^51^83^F3^00^00 gives
        // 4F.
        QTest::newRow("Capabilities Request at offset 0")
            << "capabilities" << hex("6E 51 83 F3 00 00 4F");
    }

    // Each operation gets scripted replies so that it can finish, but only the first frame written
    // is compared with the row.
    void goldenFrames()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, frame);
        ScriptedPlatform platform;
        CMacDDCCIController controller(&platform);
        QVERIFY(controller.OpenDevice(VESAMonitorContext(), 0));
        uint16_t maximum = 0, current = 0;
        short status = 0;
        if (operation == QLatin1String("get")) {
            // The checks below show the argument order: maximum 100, current 80.
            platform.shared.replies = {ScriptedBus::getReply(0x10, 100, 80)};
            QCOMPARE(
                controller.GetVCPFeatureEx(VESAMonitorContext(), 0x10, &maximum, &current, &status),
                0);
            QCOMPARE(current, uint16_t(80));
            QCOMPARE(maximum, uint16_t(100));
        } else if (operation == QLatin1String("set")) {
            // A Set is followed by a verifying Get, so the scripted reply holds the value just
            // written.
            platform.shared.replies = {ScriptedBus::getReply(0x10, 100, 50)};
            QCOMPARE(controller.SetVCPFeature(VESAMonitorContext(), 0x10, 50), 0);
        } else if (operation == QLatin1String("set 40000")) {
            platform.shared.replies = {ScriptedBus::getReply(0x10, 65535, 40000)};
            QCOMPARE(controller.SetVCPFeature(VESAMonitorContext(), 0x10, 40000), 0);
            // The write was read back as taken: one frame out, one read.
            QCOMPARE(platform.shared.written.size(), 2);
        } else {
            // A capabilities reply with payload length 3 (0x83) at offset 0 carries no text and
            // ends the string at once. The request at offset 0 is therefore the only one.
            platform.shared.replies = {ScriptedBus::reply(hex("6E 83 E3 00 00"))};
            char text[4100];
            // The length is in-out: the buffer size goes in, and the gathered length comes back.
            unsigned short length = sizeof text;
            QCOMPARE(controller.GetCapabilities(VESAMonitorContext(), text, &length), 0);
        }
        QVERIFY(!platform.shared.written.isEmpty());
        QCOMPARE(platform.shared.written.first().toHex(' '), frame.toHex(' '));
    }

    void offsetsAndSubstitutes()
    {
        ScriptedPlatform platform;
        CMacDDCCIController controller(&platform);
        QVERIFY(controller.OpenDevice(VESAMonitorContext(), 0));
        // The offset of 10 is added to values read and taken off values written for 0x12. The
        // mapping sends reads of 0x12 to 0x13.
        controller.SetDMCOffset(0x12, 10);
        controller.SetMappedControl(0x12, 0x13);
        platform.shared.replies = {ScriptedBus::getReply(0x13, 90, 40)};
        uint16_t maximum = 0, current = 0;
        short status = 0;
        QCOMPARE(
            controller.GetVCPFeatureEx(VESAMonitorContext(), 0x12, &maximum, &current, &status), 0);
        // The 0x13 reply of maximum 90 and current 40 reads back as 100 and 50 once the offset of
        // 10 is added.
        QCOMPARE(current, uint16_t(50));
        QCOMPARE(maximum, uint16_t(100));
        // The read asked for the substitute; the write names the caller's own code and sends
        // the value less the offset.
        QCOMPARE(platform.shared.written.at(0).at(4), char(0x13));
        platform.shared.written.clear();
        platform.shared.replies = {ScriptedBus::getReply(0x13, 90, 40)};
        // The write of 50 goes out as 50 - 10 = 40 (00 28) under code 0x12. The checksum
        // 6E^51^84^03^12^00^28 gives 82.
        QCOMPARE(controller.SetVCPFeature(VESAMonitorContext(), 0x12, 50), 0);
        QCOMPARE(
            platform.shared.written.at(0).toHex(' '), hex("6E 51 84 03 12 00 28 82").toHex(' '));
    }

    void oneFragmentCapabilities()
    {
        ScriptedPlatform platform;
        CMacDDCCIController controller(&platform);
        QVERIFY(controller.OpenDevice(VESAMonitorContext(), 0));
        const QByteArray data(32, 'a');
        // A3 is 0x80 | 0x23: three header bytes plus 32 data bytes at offset 0. The second reply,
        // empty at offset 0x20, ends the string.
        platform.shared.replies = {ScriptedBus::reply(hex("6E A3 E3 00 00") + data),
            ScriptedBus::reply(hex("6E 83 E3 00 20"))};
        char text[4100];
        std::memset(text, 'x', sizeof text);
        unsigned short length = sizeof text;
        QCOMPARE(controller.GetCapabilities(VESAMonitorContext(), text, &length), 0);
        // The reported length is the text plus 2: 32 + 2 = 34.
        QCOMPARE(int(length), 34);
        QCOMPARE(text[33], '\0');
        QCOMPARE(QByteArray(text, 32), data);
        // The second request asks for offset 0x20. Its checksum is the offset-0 frame's 4F XOR 20,
        // which gives 6F.
        QCOMPARE(platform.shared.written.at(1).toHex(' '), hex("6E 51 83 F3 00 20 6F").toHex(' '));
    }

    void capabilitiesAtTheFragmentLimit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("result");
        // 32 bytes a fragment: the 51 fragments allowed hold 1632 bytes, then the empty one ends
        // the string.
        QTest::newRow("50 fragments") << 1600 << 0;
        QTest::newRow("51 fragments") << 1632 << 0;
        QTest::newRow("51 fragments and one byte") << 1633 << -1;
    }

    void capabilitiesAtTheFragmentLimit()
    {
        QFETCH(int, length);
        QFETCH(int, result);
        ScriptedPlatform platform;
        CMacDDCCIController controller(&platform);
        QVERIFY(controller.OpenDevice(VESAMonitorContext(), 0));
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text += char('a' + i % 26);
        // Queues one reply per 32-byte step from offset 0 up to and including length. For 1632
        // that is 51 full fragments and an empty 52nd that ends the string. For 1633 the 52nd
        // holds one byte and no empty fragment follows, so the limit is passed and the call
        // returns -1.
        for (int offset = 0; offset <= length; offset += 32) {
            const QByteArray data = text.mid(offset, 32);
            QByteArray head = hex("6E 00 E3");
            // The length byte is 0x80 | (3 + data size): opcode and two offset bytes plus the
            // data. That is 0xA3 for a full fragment and 0x83 for the empty one.
            head[1] = char(0x80 | (3 + data.size()));
            // The offset goes high byte first, as in the request frames.
            head += char(offset >> 8);
            head += char(offset & 0xFF);
            platform.shared.replies.append(ScriptedBus::reply(head + data));
        }
        char out[4100];
        unsigned short outLength = sizeof out;
        QCOMPARE(controller.GetCapabilities(VESAMonitorContext(), out, &outLength), result);
        if (result == 0) {
            // As in oneFragmentCapabilities, the length counts the text plus 2.
            QCOMPARE(int(outLength), length + 2);
            QCOMPARE(QByteArray(out), text);
        }
    }

    void repliesAreUnsigned_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("result");
        // Values are unsigned 16-bit, so 0xFFCE is a large positive current above the maximum, not
        // a negative number. Both rows with current above maximum are bad replies.
        QTest::newRow("current 0xFFCE above maximum 1") << 1 << 0xFFCE << -1;
        QTest::newRow("current 2 above maximum 1") << 1 << 2 << -1;
        QTest::newRow("large values in order") << 0xFFFF << 0x9000 << 0;
        QTest::newRow("large maximum") << 0x8000 << 16 << 0;
    }

    void repliesAreUnsigned()
    {
        QFETCH(int, maximum);
        QFETCH(int, current);
        QFETCH(int, result);
        ScriptedPlatform platform;
        CMacDDCCIController controller(&platform);
        QVERIFY(controller.OpenDevice(VESAMonitorContext(), 0));
        // Five replies are queued because a bad reply is asked again. The failing rows show the
        // attempts stop at five writes.
        for (int i = 0; i < 5; ++i)
            platform.shared.replies.append(ScriptedBus::getReply(0x10, maximum, current));
        uint16_t m = 0, c = 0;
        short status = 0;
        QCOMPARE(controller.GetVCPFeatureEx(VESAMonitorContext(), 0x10, &m, &c, &status), result);
        if (result == 0) {
            QCOMPARE(int(m), maximum);
            QCOMPARE(int(c), current);
        } else {
            // A bad reply is asked again, like a failed exchange.
            QCOMPARE(platform.shared.written.size(), 5);
        }
        // The control table never scales a bad reply; a value scaled stays within 0..1000.
        for (int i = 0; i < 20; ++i)
            platform.shared.replies.append(ScriptedBus::getReply(0x10, maximum, current));
        DigitalMonitorControl control {};
        // DDC_GetControl returns 1 for every row, good reply or bad. Only the range of the value
        // it produces is checked.
        QCOMPARE(controller.DDC_GetControl(VESAMonitorContext(), 0x10, &control), 1);
        QVERIFY2(control.value >= 0 && control.value <= 1000,
            qPrintable(QString::number(control.value)));
    }

    // Faults are given as kinds with an optional count and "after". A fault without a count lasts
    // for the whole test. All times are on the world's virtual clock, in microseconds.
    void faults_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("microseconds");

        // A Get costs 60 + 60 ms; failed attempts wait 15, 22.5, 33.75, 50.625, 75.937 ms.
        QTest::newRow("clean read") << QJsonArray() << "get" << 0 << qint64(120000);
        // A NAKed attempt adds no exchange time, only its 15 ms wait, before the clean 120 ms
        // exchange.
        QTest::newRow("NAK once") << jsonArray("[{\"kind\": \"nak\", \"count\": 1}]") << "get" << 0
                                  << qint64(15000 + 120000);
        // A null message costs a full 120 ms exchange, then the 15 ms wait, then the successful
        // exchange.
        QTest::newRow("null message once") << jsonArray("[{\"kind\": \"null\", \"count\": 1}]")
                                           << "get" << 0 << qint64(120000 + 15000 + 120000);
        QTest::newRow("bad checksum once")
            << jsonArray("[{\"kind\": \"badChecksum\", \"count\": 1}]") << "get" << 0
            << qint64(120000 + 15000 + 120000);
        // The count is 2, so two bad replies come before a good one: 2 × 120 + 15 + 22.5 + 120 =
        // 397.5 ms.
        QTest::newRow("current above maximum once")
            << jsonArray("[{\"kind\": \"aboveMax\", \"count\": 2}]") << "get" << 0
            << qint64(2 * 120000 + 15000 + 22500 + 120000);
        // Five attempts wait 15 + 22.5 + 33.75 + 50.625 + 75.9375 = 197.8125 ms in all, which the
        // microsecond clock holds as 197812.
        QTest::newRow("NAK for good")
            << jsonArray("[{\"kind\": \"nak\"}]") << "get" << -1 << qint64(197812);
        // Each of the five attempts also costs its full 120 ms exchange, on top of the same waits.
        QTest::newRow("null messages for good")
            << jsonArray("[{\"kind\": \"null\"}]") << "get" << -1 << qint64(5 * 120000 + 197812);
        // SupportsDDC returns 1 after one exchange.
        QTest::newRow("DDC present") << QJsonArray() << "supports" << 1 << qint64(120000);
        // A silent monitor gives 4 after that single exchange, with no retry waits.
        QTest::newRow("DDC silent")
            << jsonArray("[{\"kind\": \"null\"}]") << "supports" << 4 << qint64(120000);
        // A Set costs 40 ms plus its verifying Get.
        QTest::newRow("set") << QJsonArray() << "set" << 0 << qint64(160000);
        // A Set the monitor ignores is sent again without a wait, so the time is two full
        // Set-and-Get rounds.
        QTest::newRow("set not stored once")
            << jsonArray("[{\"kind\": \"ignoreSet\", \"count\": 1}]") << "set" << 0
            << qint64(2 * 160000);
        // Three rounds are tried, and then -1 is returned.
        QTest::newRow("set never stored")
            << jsonArray("[{\"kind\": \"ignoreSet\"}]") << "set" << -1 << qint64(3 * 160000);
        QTest::newRow("set read back unstable once")
            << jsonArray("[{\"kind\": \"unstable\", \"count\": 1}]") << "set" << 0
            << qint64(2 * 160000);
        // A NAKed Set returns -1 after its own 40 ms and is not tried again.
        QTest::newRow("set NAK") << jsonArray("[{\"kind\": \"nak\", \"count\": 1}]") << "set" << -1
                                 << qint64(40000);
        // Capabilities: 100 ms a fragment; -1 for the time means "as many as the string needs".
        QTest::newRow("capabilities") << QJsonArray() << "capabilities" << 0 << qint64(0);
        // Two damaged fragments after the first add two fragment requests. faults() adds the time
        // of the string itself.
        QTest::newRow("two damaged fragments")
            << jsonArray("[{\"kind\": \"badFragment\", \"count\": 2, \"after\": 1}]")
            << "capabilities" << 0 << qint64(2 * 100000);
        // The gathering stops after 52 fragment requests of 100 ms each and returns -1.
        QTest::newRow("fragments damaged for good") << jsonArray("[{\"kind\": \"badFragment\"}]")
                                                    << "capabilities" << -1 << qint64(52 * 100000);
    }

    void faults()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(QString, operation);
        QFETCH(int, result);
        QFETCH(qint64, microseconds);
        DdcTestWorld world;
        QVERIFY(world.isValid());
        auto controller = openLcd(world);
        QVERIFY(controller);
        // Faults are injected after opening, so only the operation under test meets them.
        world.injectFaults(faults);
        const VESAMonitorContext context;
        uint16_t maximum = 0, current = 0;
        short status = 0;
        if (operation == QLatin1String("get")) {
            QCOMPARE(
                controller->GetVCPFeatureEx(context, 0x10, &maximum, &current, &status), result);
            if (result == 0) {
                QCOMPARE(current, uint16_t(80)); // the world's brightness
                QCOMPARE(maximum, uint16_t(100));
                QCOMPARE(status, short(0));
            }
        } else if (operation == QLatin1String("supports")) {
            QCOMPARE(controller->SupportsDDC(context), result);
        } else if (operation == QLatin1String("set")) {
            QCOMPARE(controller->SetVCPFeature(context, 0x10, 50), result);
            // Stored in the world exactly as written, or not at all.
            QCOMPARE(world.controlSettings().value(QStringLiteral("brightness")).toDouble(-1),
                result == 0 ? 50.0 : -1.0);
        } else {
            // A separate monitor object over the same display and state folder gives the string
            // the controller is expected to gather.
            SimulatedMccsMonitor monitor(
                world.platform().world().displays().first(), world.stateFolder());
            const QByteArray expected = monitor.capabilities();
            char text[4100];
            unsigned short length = sizeof text;
            QCOMPARE(controller->GetCapabilities(context, text, &length), result);
            if (result == 0) {
                QCOMPARE(QByteArray(text), expected);
                QCOMPARE(int(length), expected.size() + 2);
                // Adds the string's fragment count plus the empty fragment, 100 ms each. A
                // 100-byte string needs (100 + 31) / 32 = 4 fragments, plus 1, for 500 ms.
                microseconds += ((expected.size() + 31) / 32 + 1) * 100000;
            }
        }
        // An exact match shows that every exchange and every wait, and nothing else, moved the
        // virtual clock.
        QCOMPARE(qint64(world.clock().nowMicroseconds()), microseconds);
    }

    // A slow monitor takes its delay on every request, in real time whatever the library's
    // clock; a delay out of range is not taken.
    void slowMonitor_data()
    {
        QTest::addColumn<QJsonValue>("delay");
        QTest::addColumn<qint64>("atLeastMs"); // for one Get: a request and a reply
        QTest::newRow("40 ms") << QJsonValue(40) << qint64(80);
        QTest::newRow("beyond 10 s") << QJsonValue(20000) << qint64(0);
    }

    void slowMonitor()
    {
        QFETCH(QJsonValue, delay);
        QFETCH(qint64, atLeastMs);
        DdcTestWorld world;
        QVERIFY(world.isValid());
        auto controller = openLcd(world);
        QVERIFY(controller);
        // The delay is written into the monitor's state section for "lcd" after the controller is
        // open, so it applies to this Get only.
        WorldState(world.stateFolder())
            .updateSection(SimulatedMccsMonitor::kSection, [&](QJsonObject &all) {
                all.insert(QStringLiteral("lcd"), QJsonObject {{QStringLiteral("delayMs"), delay}});
            });
        uint16_t maximum = 0, current = 0;
        short status = 0;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(
            controller->GetVCPFeatureEx(VESAMonitorContext(), 0x10, &maximum, &current, &status),
            0);
        // QElapsedTimer measures real time, which the library's virtual clock does not affect.
        const qint64 took = clock.elapsed();
        QCOMPARE(current, uint16_t(80));
        QVERIFY2(took >= atLeastMs, qPrintable(QString::number(took)));
        // Less than one delay of the row beyond range: that one was not taken.
        QVERIFY2(took < 20000, qPrintable(QString::number(took)));
        // The waits of the DDC/CI exchange itself stay on the library's clock.
        QCOMPARE(qint64(world.clock().nowMicroseconds()), qint64(120000));
    }

    // A held monitor takes no request until it is let go, however long that is: the write
    // waits there, and goes through once the monitor is let go.
    void heldMonitor()
    {
        DdcTestWorld world;
        QVERIFY(world.isValid());
        auto controller = openLcd(world);
        QVERIFY(controller);
        WorldState state(world.stateFolder());
        // Sets "held" in the lcd entry while keeping the entry's other keys, such as the "waiting"
        // count.
        const auto hold = [&state](bool held) {
            state.updateSection(SimulatedMccsMonitor::kSection, [held](QJsonObject &all) {
                QJsonObject lcd = all.value(QStringLiteral("lcd")).toObject();
                lcd.insert(QStringLiteral("held"), held);
                all.insert(QStringLiteral("lcd"), lcd);
            });
        };
        // The requests the monitor holds, as it counts them; -1 before it counted any.
        const auto waiting = [&state] {
            QJsonObject all;
            state.readSection(SimulatedMccsMonitor::kSection, all);
            return all.value(QStringLiteral("lcd"))
                .toObject()
                .value(QStringLiteral("waiting"))
                .toInt(-1);
        };
        hold(true);
        int result = -1;
        std::atomic<bool> returned {false};
        // The write runs on its own thread because it blocks for as long as the monitor is held.
        std::thread writer([&] {
            result = controller->SetVCPFeature(VESAMonitorContext(), 0x10, 50);
            returned = true;
        });
        // If a QVERIFY below returns early, this guard releases the monitor and joins the thread.
        // Without it, the std::thread would be destroyed while still joinable, which calls
        // std::terminate.
        auto joined = qScopeGuard([&] {
            hold(false);
            writer.join();
        });
        // Polls until the monitor counts one held request, giving up after kHangGuardMs.
        QVERIFY(QTest::qWaitFor([&] { return waiting() == 1; }, kHangGuardMs));
        QVERIFY(!returned);
        QCOMPARE(world.controlSettings().value(QStringLiteral("brightness")).toDouble(-1), -1.0);

        hold(false);
        // The guard is dismissed before the explicit join, because a thread may be joined only
        // once.
        joined.dismiss();
        writer.join();
        QCOMPARE(result, 0);
        // With the write through, the monitor counts no held requests.
        QCOMPARE(waiting(), 0);
        QCOMPARE(world.controlSettings().value(QStringLiteral("brightness")).toDouble(-1), 50.0);
    }

    // A write-only command (restoring the colour defaults) goes out once and is not read back:
    // the monitor has no value of it to give, so a read-back could only ever fail it.
    void writeOnlyCommandIsNotReadBack_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<int>("result");
        QTest::newRow("taken") << QJsonArray() << 0;
        QTest::newRow("NAK") << jsonArray("[{\"kind\": \"nak\", \"count\": 1}]") << -1;
    }

    void writeOnlyCommandIsNotReadBack()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(int, result);
        DdcTestWorld world;
        QVERIFY(world.isValid());
        auto controller = openLcd(world);
        QVERIFY(controller);
        const VESAMonitorContext context;
        // Sets a preset first, so there is a "preset" setting for the restore to remove.
        QCOMPARE(controller->SetVCPFeature(context, 0x14, 0x04), 0);
        // The faults apply only to the restore command that follows.
        world.injectFaults(faults);
        const qint64 start = world.clock().nowMicroseconds();
        QCOMPARE(controller->SetVCPFeature(context, 0x08, 1), result);
        // The write's own 40 ms, no Get after it.
        QCOMPARE(qint64(world.clock().nowMicroseconds()) - start, qint64(40000));
        // A taken restore clears the preset; a NAKed one leaves it stored.
        QCOMPARE(world.controlSettings().contains(QStringLiteral("preset")), result != 0);
    }

    void capabilityStrings_data()
    {
        // The object becomes the "ddc" entry of the world's controls, overriding what the monitor
        // reports. "gathered" and "parsed" are the return values of GetCapabilities and
        // ParseCapabilities.
        QTest::addColumn<QJsonObject>("ddc");
        QTest::addColumn<int>("gathered");
        QTest::addColumn<int>("parsed");
        QTest::addColumn<float>("version");
        QTest::addColumn<bool>("typed");

        QTest::newRow("the world's monitor") << QJsonObject() << 0 << 0 << 2.1f << true;
        QTest::newRow("MCCS 1.1") << json("{\"mccsVersion\": \"1.1\"}") << 0 << 0 << 1.1f << true;
        QTest::newRow("no type") << json("{\"type\": \"\"}") << 0 << 0 << 2.1f << false;
        // The string is gathered whole but does not parse. The version keeps the test's -7, so the
        // failed parse did not set it.
        QTest::newRow("unbalanced vcp(") << json(
            "{\"capabilities\": \"(prot(monitor)type(lcd)vcp(10 12 14(05 0B) 16 mccs_ver(2.2)\"}")
                                         << 0 << -1 << -7.0f << true;
        QJsonObject overlong;
        overlong.insert(QStringLiteral("capabilities"),
            QStringLiteral("(vcp(10 12)model(") + QString(5000, QLatin1Char('x'))
                + QStringLiteral("))"));
        // Gathering itself fails on a string over 4096 bytes, so the test stops before parsing.
        QTest::newRow("longer than 4096 bytes") << overlong << -1 << -1 << -7.0f << false;
    }

    void capabilityStrings()
    {
        QFETCH(QJsonObject, ddc);
        QFETCH(int, gathered);
        QFETCH(int, parsed);
        QFETCH(float, version);
        QFETCH(bool, typed);
        QJsonObject controls;
        controls.insert(QStringLiteral("ddc"), ddc);
        DdcTestWorld world(controls);
        QVERIFY(world.isValid());
        auto controller = openLcd(world);
        QVERIFY(controller);
        char text[4100];
        unsigned short length = sizeof text;
        QCOMPARE(controller->GetCapabilities(VESAMonitorContext(), text, &length), gathered);
        if (gathered != 0)
            return;
        MonitorCapabilities caps;
        // Zeroed first, with the version set to -7, so that a version the parser did not touch can
        // be recognised.
        std::memset(&caps, 0, sizeof caps);
        caps.mccsVersion = -7.0f;
        QCOMPARE(ParseCapabilities(text, length, &caps), parsed);
        QCOMPARE(caps.mccsVersion, version);
        // "typed" is checked on the raw text, independently of the parser.
        QCOMPARE(QByteArray(text).contains("type("), typed);
        if (parsed != 0)
            return;
        // The world's monitor: the codes it knows, and its presets 5000K, 6500K and 9300K
        // with user preset 1 after control 0x14.
        const QList<int> codes(caps.vcpCodes, caps.vcpCodes + caps.vcpCount);
        QCOMPARE(codes,
            QList<int>({0x08, 0x0B, 0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A, 0x54, 0x6C, 0x6E,
                0x70, 0x72, 0x73}));
        const QList<int> presets(
            caps.colourPresetValues, caps.colourPresetValues + caps.colourPresetCount);
        QCOMPARE(presets, QList<int>({0x04, 0x05, 0x08, 0x0B}));
        // Seven commands, the last of them F3, the Capabilities Request opcode used above.
        QCOMPARE(caps.commandCount, short(7));
        QCOMPARE(caps.commands[6], uint16_t(0xF3));
    }

    void parseCapabilities_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("presets");
        QTest::addColumn<QByteArray>("name");

        QTest::newRow("presets only after 0x14")
            << QByteArray("vcp(10(01 02) 12 14(05 06 08) 16)") << 0
            << QList<int>({0x10, 0x12, 0x14, 0x16}) << QList<int>({5, 6, 8})
            << QByteArray("1 02) 12 14(05 06 08) 16)");
        QTest::newRow("vcpname( names the text")
            << QByteArray("vcp(10)vcpname(Bright)") << 0 << QList<int>({0x10}) << QList<int>()
            << QByteArray("Bright)");
        QTest::newRow("keywords in any case")
            << QByteArray("VCP(10 14(0B))MCCS_VER(2.0)") << 0 << QList<int>({0x10, 0x14})
            << QList<int>({0x0B}) << QByteArray("4(0B))MCCS_VER(2.0)");
        QTest::newRow("unbalanced") << QByteArray("vcp(10 14(0B)") << -1 << QList<int>()
                                    << QList<int>() << QByteArray("untouched");
        QTest::newRow("no vcp list") << QByteArray("cmds(01 02)") << -1 << QList<int>()
                                     << QList<int>() << QByteArray("untouched");
    }

    void parseCapabilities()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, presets);
        QFETCH(QByteArray, name);
        MonitorCapabilities caps;
        std::memset(&caps, 0, sizeof caps);
        // nameText starts as "untouched", so the failing rows show that the parser did not write
        // it.
        std::strcpy(caps.nameText, "untouched");
        // The length passed counts the terminating NUL: size() + 1.
        QCOMPARE(ParseCapabilities(text.constData(), text.size() + 1, &caps), result);
        QCOMPARE(QList<int>(caps.vcpCodes, caps.vcpCodes + caps.vcpCount), codes);
        QCOMPARE(
            QList<int>(caps.colourPresetValues, caps.colourPresetValues + caps.colourPresetCount),
            presets);
        // nameText is compared exactly as the rows give it, including the text after the name.
        QCOMPARE(QByteArray(caps.nameText), name);
        // Which codes the monitor offers is its list alone, never a preset's value or the text.
        for (int code = 0; code < 256; ++code)
            QVERIFY2(CapabilitiesListCode(caps, code) == codes.contains(code),
                qPrintable(QString::number(code, 16)));
        // A text that is not terminated is refused.
        QCOMPARE(ParseCapabilities(text.constData(), text.size(), &caps), -1);
    }

    // What monitors send: wrapped in parentheses or not, blanks anywhere, any case, codes run
    // together. Only the top-level vcp( list says which codes the monitor offers: no code is
    // taken from another group or made up of a word that is not two hexadecimal digits.
    void capabilitiesAsMonitorsSendThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("presets");
        QTest::addColumn<QList<int>>("commands"); // untouched: {0xEE}
        QTest::addColumn<float>("version"); // untouched: -7

        // Reads a capabilities text from the fixtures folder, trimmed of surrounding blanks. A
        // file that cannot be opened gives empty text, which the "nothing" row shows parses to -1.
        const auto fixture = [](const char *name) {
            QFile file(QStringLiteral(FIXTURES "/") + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        const QList<int> none;
        // These are the commands the test seeds before parsing. A row expecting them had no cmds(
        // group taken.
        const QList<int> untouched {0xEE};
        QTest::newRow("wrapped, as most monitors send it")
            << QByteArray("(prot(monitor)type(LCD)model(U2410)cmds(01 02 03 07 0C E3 F3)vcp(02 04 "
                          "05 08 10 12 14(05 08 0B 0C) 16 18 1A 52 60(01 03 0F 10 11 12) AC AE B2 "
                          "B6 C6 C8 C9 D6(01 04 05) DC(00 02 03 05) DF FD)mswhql(1)asset_eep(40)"
                          "mccs_ver(2.1))")
            << 0
            << QList<int> {0x02, 0x04, 0x05, 0x08, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x52, 0x60,
                   0xAC, 0xAE, 0xB2, 0xB6, 0xC6, 0xC8, 0xC9, 0xD6, 0xDC, 0xDF, 0xFD}
            << QList<int> {0x05, 0x08, 0x0B, 0x0C}
            << QList<int> {0x01, 0x02, 0x03, 0x07, 0x0C, 0xE3, 0xF3} << 2.1f;
        QTest::newRow("without the outer parentheses")
            << QByteArray("prot(monitor)type(lcd)cmds(01 02)vcp(10 12 14(05 08))mccs_ver(2.2)") << 0
            << QList<int> {0x10, 0x12, 0x14} << QList<int> {0x05, 0x08} << QList<int> {0x01, 0x02}
            << 2.2f;
        QTest::newRow("blanks anywhere, lower case")
            << QByteArray(" ( prot(monitor) type(lcd) vcp ( 10  12\t14 ( 05 0b )  16 )\r\n"
                          "mccs_ver (2.0) ) \n")
            << 0 << QList<int> {0x10, 0x12, 0x14, 0x16} << QList<int> {0x05, 0x0B} << untouched
            << 2.0f;
        QTest::newRow("upper case")
            << QByteArray("(PROT(MONITOR)TYPE(LCD)CMDS(01 F3)VCP(10 12 14(05 0B) 1A)MCCS_VER(2.1))")
            << 0 << QList<int> {0x10, 0x12, 0x14, 0x1A} << QList<int> {0x05, 0x0B}
            << QList<int> {0x01, 0xF3} << 2.1f;
        QTest::newRow("codes run together")
            << QByteArray("(prot(monitor)vcp(1012 14(050B)16)mccs_ver(2.1))") << 0
            << QList<int> {0x10, 0x12, 0x14, 0x16} << QList<int> {0x05, 0x0B} << untouched << 2.1f;
        // Parses that succeed with no top-level mccs_ver( set the version to -1. A failed parse
        // leaves the seeded -7.
        QTest::newRow("vcp( inside model(...)")
            << fixture("capabilities-vcp-inside-model.txt") << 0 << QList<int> {0x10, 0x12, 0x14}
            << QList<int> {0x05, 0x0B} << QList<int> {0x01} << -1.0f;
        QTest::newRow("three-digit codes") << fixture("capabilities-three-digit-codes.txt") << 0
                                           << QList<int> {0x10, 0x12} << none << untouched << -1.0f;
        QTest::newRow("words that are no codes")
            << QByteArray("(vcp(10 G0 1 0x12 12 zz(14) 14(05 5 0B) 16,18)mccs_ver(2.1))") << 0
            << QList<int> {0x10, 0x12, 0x14, 0x16, 0x18} << QList<int> {0x05, 0x0B} << untouched
            << 2.1f;
        // Values after a word that is no code belong to no code, not to the 0x14 before it.
        QTest::newRow("values after a word that is no code")
            << QByteArray("(vcp(14 1G(05 06)))") << 0 << QList<int> {0x14} << none << untouched
            << -1.0f;
        QTest::newRow("names that end in vcp")
            << QByteArray("(xvcp(08 04)my_vcp(04)vcpname(08)vcp(10)mccs_ver(2.1))") << 0
            << QList<int> {0x10} << none << untouched << 2.1f;
        QTest::newRow("a second vcp( list")
            << QByteArray("(vcp(10 12)vcp(04 08))") << 0 << QList<int> {0x10, 0x12} << none
            << untouched << -1.0f;
        QTest::newRow("groups inside model(...)")
            << QByteArray("(prot(monitor)model(X cmds(04) mccs_ver(3.0))vcp(10)mccs_ver(2.1))") << 0
            << QList<int> {0x10} << none << untouched << 2.1f;
        // A vcp( list only inside another group counts as no list at all, so the parse fails.
        QTest::newRow("vcp( only inside model(...)")
            << QByteArray("(prot(monitor)model(vcp(10 12))mccs_ver(2.1))") << -1 << none << none
            << untouched << -7.0f;
        QTest::newRow("vcp( inside an unclosed group")
            << QByteArray("(prot(monitor)model(ColorView vcp(10 12)mccs_ver(2.1))") << -1 << none
            << none << untouched << -7.0f;
        QTest::newRow("an empty list")
            << QByteArray("(vcp()mccs_ver(2.1))") << 0 << none << none << untouched << 2.1f;
        QTest::newRow("nothing") << QByteArray("") << -1 << none << none << untouched << -7.0f;
    }

    void capabilitiesAsMonitorsSendThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, presets);
        QFETCH(QList<int>, commands);
        QFETCH(float, version);
        MonitorCapabilities caps;
        std::memset(&caps, 0, sizeof caps);
        // Seeds commands {0xEE} and version -7, so each row shows whether the parser wrote those
        // fields.
        caps.commandCount = 1;
        caps.commands[0] = 0xEE;
        caps.mccsVersion = -7.0f;
        QCOMPARE(ParseCapabilities(text.constData(), text.size() + 1, &caps), result);
        QCOMPARE(QList<int>(caps.vcpCodes, caps.vcpCodes + caps.vcpCount), codes);
        QCOMPARE(
            QList<int>(caps.colourPresetValues, caps.colourPresetValues + caps.colourPresetCount),
            presets);
        QCOMPARE(QList<int>(caps.commands, caps.commands + caps.commandCount), commands);
        QCOMPARE(caps.mccsVersion, version);
        for (int code = 0; code < 256; ++code)
            QVERIFY2(CapabilitiesListCode(caps, code) == codes.contains(code),
                qPrintable(QString::number(code, 16)));
    }

    void mccsVersionUnderEveryLocale_data() { addLocaleRows(); }

    void mccsVersionUnderEveryLocale()
    {
        QFETCH(QByteArray, locale);
        // Switches the process to the row's locale, including locales whose decimal separator is a
        // comma.
        SWITCH_TO_LOCALE(locale);
        const QByteArray text("(prot(monitor)type(lcd)vcp(10 12 14(05 0B))mccs_ver(2.1))");
        MonitorCapabilities caps;
        std::memset(&caps, 0, sizeof caps);
        QCOMPARE(ParseCapabilities(text.constData(), text.size() + 1, &caps), 0);
        // 2.1, not 2 as a reader that stops at the point would have it.
        QCOMPARE(caps.mccsVersion, 2.1f);
    }

    void edid_data()
    {
        QTest::addColumn<QByteArray>("edid");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<int>("revision");

        // In the E-EDID base block, byte 18 is the version and byte 19 the revision. The world's
        // block is revision 4, so setting 3 makes a 1.3 block.
        QByteArray base = lcdEdid().left(128);
        base[19] = 3;
        QTest::newRow("E-EDID 1.3") << base << 0 << QByteArray("LMX24A0107411") << 3;
        QByteArray revision1 = base;
        revision1[19] = 1;
        QTest::newRow("revision 1 recorded as 3")
            << revision1 << 0 << QByteArray("LMX24A0107411") << 3;
        // Most monitors sold today: the base-block fields read are where 1.3 has them.
        QTest::newRow("E-EDID 1.4") << lcdEdid().left(128) << 0 << QByteArray("LMX24A0107411") << 4;
        QByteArray revision5 = base;
        revision5[19] = 5;
        // Revision 5 is refused with 2, and a version other than 1 is refused with 1. No fields
        // are compared after a refusal.
        QTest::newRow("revision 5") << revision5 << 2 << QByteArray() << 0;
        QByteArray version2 = base;
        version2[18] = 2;
        QTest::newRow("version 2") << version2 << 1 << QByteArray() << 0;
        QByteArray numbered = base;
        // Descriptors start at byte 108 for the fourth, with the tag at offset 3. Tag 0xFE removes
        // the serial-number descriptor, so the serial comes from the numeric field instead.
        numbered[108 + 3] = char(0xFE); // no serial-number descriptor
        QTest::newRow("serial number only") << numbered << 0 << QByteArray("107251") << 3;
        QByteArray unnumbered = numbered;
        // With bytes 12 to 15 all set to 1, the parser gives "0000" rather than a number.
        for (int i = 12; i < 16; ++i)
            unnumbered[i] = 1;
        QTest::newRow("no serial number") << unnumbered << 0 << QByteArray("0000") << 3;
    }

    void edid()
    {
        QFETCH(QByteArray, edid);
        QFETCH(int, result);
        QFETCH(QByteArray, serial);
        QFETCH(int, revision);
        EDIDInfo info;
        // 0 means parsed; the refusals above return 1 or 2.
        QCOMPARE(ParseEDIDV13(reinterpret_cast<const uint8_t *>(edid.constData()), &info), result);
        if (result != 0)
            return;
        QCOMPARE(QByteArray(info.serialText), serial);
        QCOMPARE(info.manufacturerId, uint16_t(0xB831));
        QCOMPARE(info.productCode, uint16_t(0x2418));
        QCOMPARE(info.revision, uint16_t(revision));
        QCOMPARE(info.gamma, uint16_t(220));
        QCOMPARE(info.digitalInput, 1);
        QCOMPARE(info.descriptors[1].tag, uint8_t(0xFC));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(info.descriptors[1].data), 12),
            QByteArray("ColorView 24"));
        // The chromaticities of the world's panel, to the E-EDID's 10 bits.
        const double expected[8] = {0.6396, 0.3301, 0.2998, 0.5996, 0.1504, 0.0596, 0.3125, 0.3291};
        // The tolerance is one step of a 10-bit value, 1/1024.
        for (int i = 0; i < 8; ++i)
            QVERIFY2(qAbs(info.chromaticity[i] - expected[i]) < 1.0 / 1024,
                qPrintable(QString::number(i)));
    }

    void controlMap_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("name");
        // Each row gives a code, its row in the control table (-1 when the code has none), and its
        // name exactly as the table stores it, trailing blanks and spellings included.
        QTest::newRow("0x00") << 0x00 << 0 << QByteArray("Degauss");
        QTest::newRow("0x01") << 0x01 << 1 << QByteArray("Degauss");
        QTest::newRow("0x05") << 0x05 << 5 << QByteArray("eRestoreFactoryLuminanceContrast");
        // A code without a row gets the shared non-standard name.
        QTest::newRow("0x07") << 0x07 << -1 << QByteArray("****Non Standard Control****");
        QTest::newRow("0x10") << 0x10 << 12 << QByteArray("Brightness ");
        QTest::newRow("0x16") << 0x16 << 17 << QByteArray("Red Gain ");
        QTest::newRow("0x2A") << 0x2A << 30 << QByteArray("HorizonatalLinearity");
        QTest::newRow("0x54") << 0x54 << 52 << QByteArray("ColorCurveAdjust");
        QTest::newRow("0x5E") << 0x5E << 60 << QByteArray("SixAxisSaturationControlMagenta");
        QTest::newRow("0x66") << 0x66 << 63 << QByteArray("AmbientLightSensor");
        QTest::newRow("0x6C") << 0x6C << 67 << QByteArray("Red bias");
        QTest::newRow("0xB9") << 0xB9 << 116 << QByteArray("MonitoyXOrigin");
        QTest::newRow("0xCF") << 0xCF << 134 << QByteArray("AuxiliaryDisplayData=");
        QTest::newRow("0xE3") << 0xE3 << 143 << QByteArray("ControlLock");
        QTest::newRow("0xE4") << 0xE4 << -1 << QByteArray("****Non Standard Control****");
    }

    void controlMap()
    {
        QFETCH(int, code);
        QFETCH(int, row);
        QFETCH(QByteArray, name);
        QCOMPARE(DMC_GetIndexForControl(code), row);
        QCOMPARE(QByteArray(DM_ReturnStringNameFromControl(code)), name);
        // For a code with a row, the row maps back to the same code.
        if (row >= 0)
            QCOMPARE(GetVCPToControlMapValue(row), code);
    }

    void controlMapWhole()
    {
        // Every code finds its own row except the second 0x5E, and the name of row 61 keeps its
        // tab; rows 144..146 only fill the table.
        QCOMPARE(QByteArray(GetVCPToControlNameValue(61)), QByteArray("InputLevelSelect\t"));
        QCOMPARE(GetVCPToControlMapValue(61), 0x5E);
        QCOMPARE(GetVCPToControlMapValue(144), 0x54);
        QCOMPARE(GetVCPToControlMapValue(146), 0x00);
        // Row 61 is skipped because its code 0x5E is found first at row 60.
        for (int row = 0; row < kDmcNamedControlCount; ++row) {
            if (row == 61)
                continue;
            QCOMPARE(DMC_GetIndexForControl(GetVCPToControlMapValue(row)), row == 1 ? 1 : row);
        }
    }

    void nullController()
    {
        // One shared instance, returned by sharedNullController.
        CNullController *null = sharedNullController();
        QCOMPARE(null->IsDigitallyEnabled(), 0);
        QCOMPARE(null->DefaultBrightnessEnabledValue(), 0);
        QCOMPARE(null->SupportsDDC(VESAMonitorContext()), 0);
        // The outputs start at 7. Since they are still 7 afterwards, the call wrote nothing while
        // returning 1.
        uint16_t maximum = 7, current = 7;
        short status = 7;
        QCOMPARE(null->GetVCPFeatureEx(VESAMonitorContext(), 0x10, &maximum, &current, &status), 1);
        QCOMPARE(current, uint16_t(7));
        QCOMPARE(QByteArray(null->GetControllerType()), QByteArray("<<Null Controller>>"));
    }

    void monitorSettingsOutOfRange_data()
    {
        QTest::addColumn<QString>("file");
        // The fixture's settings go into the world's controls, or, for the state row, are injected
        // as faults after the world has started.
        QTest::addColumn<bool>("inState"); // injected by another program instead of the world
        QTest::addColumn<QByteArray>("reply"); // to Get VCP Feature 0x10
        // The maximum is refused (100 stays), the aboveMax fault steps one past it.
        QTest::newRow("maximum INT_MAX")
            << "monitor-maximum-intmax.json" << false << ScriptedBus::getReply(0x10, 100, 101);
        // The fault is refused: a plain reply instead of a null message.
        QTest::newRow("fault count INT_MIN in the world")
            << "monitor-fault-count-intmin.json" << false << ScriptedBus::getReply(0x10, 100, 80);
        QTest::newRow("fault count INT_MIN in the state")
            << "monitor-fault-count-intmin.json" << true << ScriptedBus::getReply(0x10, 100, 80);
    }

    void monitorSettingsOutOfRange()
    {
        QFETCH(QString, file);
        QFETCH(bool, inState);
        QFETCH(QByteArray, reply);
        QFile f(QStringLiteral(FIXTURES "/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject ddc = QJsonDocument::fromJson(f.readAll()).object();
        QVERIFY(!ddc.isEmpty());
        QJsonObject controls;
        if (!inState)
            controls.insert(QStringLiteral("ddc"), ddc);
        DdcTestWorld world(controls);
        QVERIFY(world.isValid());
        if (inState)
            world.injectFaults(ddc.value(QStringLiteral("faults")).toArray());
        // The monitor is driven directly, with no controller in between, so no retry or
        // verification changes what it answers.
        SimulatedMccsMonitor monitor(
            world.platform().world().displays().first(), world.stateFolder());
        // Two rounds show the second request gets the same reply, so the refused setting does not
        // take effect later either.
        for (int round = 0; round < 2; ++round) {
            // A Get VCP Feature 0x10 frame with its checksum byte still zero.
            uint8_t frame[6] = {kDdcMonitorAddress, kDdcHostAddress, 0x82, 0x01, 0x10, 0};
            // ChkSum fills frame[5], the last of the five bytes sent from frame + 1. The address
            // travels separately as sendAddress.
            ChkSum(frame, 5);
            I2CRequest write;
            write.sendTransactionType = kI2CSimpleTransactionType;
            write.sendAddress = frame[0];
            write.sendBuffer = frame + 1;
            write.sendBytes = 5;
            QCOMPARE(monitor.sendRequest(write), 0);
            uint8_t answer[32] = {};
            I2CRequest read;
            read.replyTransactionType = kI2CSimpleTransactionType;
            read.replyAddress = frame[0];
            read.replyBuffer = answer;
            read.replyBytes = sizeof answer;
            QCOMPARE(monitor.sendRequest(read), 0);
            // The answer buffer is larger than the reply, so only reply.size() bytes are compared.
            QCOMPARE(QByteArray(reinterpret_cast<char *>(answer), reply.size()).toHex(' '),
                reply.toHex(' '));
        }
    }

    void worldKeepsTheControls()
    {
        DdcTestWorld world;
        QVERIFY(world.isValid());
        auto controller = openLcd(world);
        QVERIFY(controller);
        const VESAMonitorContext context;
        QCOMPARE(controller->SetVCPFeature(context, 0x10, 40), 0);
        QCOMPARE(controller->SetVCPFeature(context, 0x18, 90), 0);
        // Preset value 0x04 is stored by name as "5000K".
        QCOMPARE(controller->SetVCPFeature(context, 0x14, 0x04), 0);
        QJsonObject settings = world.controlSettings();
        QCOMPARE(settings.value(QStringLiteral("brightness")).toDouble(), 40.0);
        QCOMPARE(settings.value(QStringLiteral("preset")).toString(), QStringLiteral("5000K"));
        // The 0x18 write of 90 lands in the middle entry of the gains list.
        QCOMPARE(settings.value(QStringLiteral("gains")).toArray(), QJsonArray({100, 90, 100}));

        // The panel model sees them: 40 % brightness on a 0.15..1 backlight range.
        MonitorControls panel;
        QVERIFY(MonitorControls::fromJson(
            world.platform().world().displays().first().controls, panel, nullptr));
        panel.applySettings(settings);
        // 40 % of the range above the 0.15 floor: 0.15 + 0.4 × 0.85 = 0.49.
        QCOMPARE(panel.panelControls().backlight, 0.15 + 0.4 * 0.85);
        QCOMPARE(panel.panelControls().gain[1], 0.89); // the 5000K preset's green

        // Restoring the colour defaults gives the monitor its own gains and preset again.
        QCOMPARE(controller->SetVCPFeature(context, 0x14, 0x0B), 0);
        // The preset goes back to 0x0B first, then control 0x08 restores the colour defaults
        // through SetVCPFeatureUtil.
        QCOMPARE(controller->SetVCPFeatureUtil(context, 0x08, 1), 0);
        settings = world.controlSettings();
        QVERIFY(!settings.contains(QStringLiteral("gains")));
        QVERIFY(!settings.contains(QStringLiteral("preset")));
        QCOMPARE(settings.value(QStringLiteral("brightness")).toDouble(), 40.0);

        // A code the monitor lacks answers "unsupported", and a value beyond the maximum is
        // not stored.
        uint16_t maximum = 0, current = 0;
        short status = 0;
        QCOMPARE(controller->GetVCPFeatureEx(context, 0x20, &maximum, &current, &status), 0);
        // The call succeeds with 0, but status 1 marks the code as unsupported.
        QCOMPARE(status, short(1));
        // 101 is one above the maximum of 100, so the Set fails and brightness stays at 40.
        QCOMPARE(controller->SetVCPFeature(context, 0x10, 101), -1);
        QCOMPARE(world.controlSettings().value(QStringLiteral("brightness")).toDouble(), 40.0);

        // Writes to codes it lacks are counted, for a test to see; none of the others are.
        QCOMPARE(
            SimulatedMccsMonitor::writesNotOffered(world.stateFolder(), "lcd"), (QMap<int, int>()));
        QCOMPARE(controller->SetVCPFeatureUtil(context, 0x20, 7), 0);
        QCOMPARE(controller->SetVCPFeatureUtil(context, 0x04, 1), 0);
        QCOMPARE(controller->SetVCPFeatureUtil(context, 0x20, 8), 0);
        // Counts are kept per code: 0x20 twice and 0x04 once.
        QCOMPARE(SimulatedMccsMonitor::writesNotOffered(world.stateFolder(), "lcd"),
            (QMap<int, int> {{0x04, 1}, {0x20, 2}}));
    }

    void edidOverTheBus()
    {
        DdcTestWorld world;
        QVERIFY(world.isValid());
        auto bus = world.platform().openBus(1);
        QVERIFY(bus);
        uint8_t offset = 0;
        uint8_t block[128] = {};
        I2CRequest request;
        request.sendTransactionType = kI2CSimpleTransactionType;
        // 0xA0 is the 8-bit form of the E-EDID address 0x50. Writing offset 0 and then reading 128
        // bytes gives the base block.
        request.sendAddress = 0xA0;
        request.sendBuffer = &offset;
        request.sendBytes = 1;
        request.replyTransactionType = kI2CSimpleTransactionType;
        request.replyAddress = 0xA0;
        request.replyBuffer = block;
        request.replyBytes = sizeof block;
        QCOMPARE(bus->sendRequest(request), 0);
        QCOMPARE(request.result, 0);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 128), lcdEdid().left(128));
        QVERIFY(!world.platform().openBus(2)); // the laptop panel speaks no DDC/CI
    }

    void linuxBackend()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        // A sysfs-like tree: connector folders under drm holding status, modes, edid and a ddc
        // link, and bus device files under dev.
        QVERIFY(dir.mkpath(QStringLiteral("drm/card0-DP-1")));
        QVERIFY(dir.mkpath(QStringLiteral("drm/card0-HDMI-A-1")));
        QVERIFY(dir.mkpath(QStringLiteral("dev")));
        auto write = [&](const QString &name, const QByteArray &data) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write(QStringLiteral("drm/card0-DP-1/status"), "connected\n");
        write(QStringLiteral("drm/card0-DP-1/modes"), "2560x1440\n1920x1080\n");
        write(QStringLiteral("drm/card0-DP-1/edid"), lcdEdid());
        write(QStringLiteral("drm/card0-HDMI-A-1/status"), "disconnected\n");
        write(QStringLiteral("dev/i2c-7"), QByteArray());
        // The ddc link ends in i2c-7, the name of the device file created under dev.
        QVERIFY(QFile::link(
            QStringLiteral("../../i2c-7"), dir.filePath(QStringLiteral("drm/card0-DP-1/ddc"))));

        // One X output, DP-1 at x 0, showing the same E-EDID as the connected connector.
        g_outputs = {output("DP-1", 0, lcdEdid())};
        // The drm and dev folders replace the system paths. recordTransfer receives the I2C_RDWR
        // calls, and fixtureOutputs supplies the X outputs.
        LinuxDdcPlatform platform(dir.filePath(QStringLiteral("drm")).toStdString(),
            dir.filePath(QStringLiteral("dev")).toStdString(), std::string(), recordTransfer,
            fixtureOutputs);
        const std::vector<DdcDisplay> displays = platform.activeDisplays();
        // Only the connector whose status is "connected" becomes a display.
        QCOMPARE(int(displays.size()), 1);
        QCOMPARE(displays[0].width, 2560);
        QCOMPARE(displays[0].height, 1440);
        QCOMPARE(int(displays[0].edid.size()), lcdEdid().size());

        CMacDDCCIController controller(&platform);
        controller.SetDisplayID(displays[0].displayId);
        QVERIFY(controller.OpenDevice(VESAMonitorContext(), 0));
        g_transfers.clear();
        g_transferReply = ScriptedBus::getReply(0x12, 100, 64);
        uint16_t maximum = 0, current = 0;
        short status = 0;
        QCOMPARE(
            controller.GetVCPFeatureEx(VESAMonitorContext(), 0x12, &maximum, &current, &status), 0);
        QCOMPARE(current, uint16_t(64));
        // The write goes to 0x37 without the address byte; the read asks 0x37 for 128 bytes.
        QCOMPARE(g_transfers.size(), 2);
        QCOMPARE(g_transfers[0].address, 0x37);
        QCOMPARE(g_transfers[0].flags, 0);
        // The checksum still covers 6E even though the address byte is not sent: 6E^51^82^01^12
        // gives AE.
        QCOMPARE(g_transfers[0].bytes.toHex(' '), hex("51 82 01 12 AE").toHex(' '));
        QCOMPARE(g_transfers[1].address, 0x37);
        QCOMPARE(g_transfers[1].flags, int(I2C_M_RD));
        QCOMPARE(g_transfers[1].bytes.size(), 128);

        // Newer kernels list the bus as a folder of the connector instead of a "ddc" link.
        QFile::remove(dir.filePath(QStringLiteral("drm/card0-DP-1/ddc")));
        QVERIFY(dir.mkpath(QStringLiteral("drm/card0-DP-1/i2c-9")));
        // The bus is found from the folder name i2c-9 and resolved to the device file of the same
        // name under dev.
        QCOMPARE(platform.busDeviceOf(dir.filePath(QStringLiteral("drm/card0-DP-1")).toStdString()),
            dir.filePath(QStringLiteral("dev/i2c-9")).toStdString());

        CMacDDCCIController noBus(&platform);
        noBus.SetDisplayID(2);
        // No display has id 2, so OpenDevice returns 0.
        QCOMPARE(noBus.OpenDevice(VESAMonitorContext(), 0), 0);
    }

    void linuxDisplaysByEdid_data()
    {
        QTest::addColumn<QByteArray>("hdmiEdid"); // the connector DP-1 shows the LCD's
        QTest::addColumn<QList<QByteArray>>("outputs"); // "name@x@edid": lcd, other or none
        // "connector/output@x" by display id: the output as the program's display list names it
        QTest::addColumn<QStringList>("expected");
        // The expected list is in display-id order. DP-1 comes first in every row that has it,
        // even where X places it to the right.
        QTest::newRow("desk arranged right to left")
            << QByteArray("other") << QList<QByteArray>({"HDMI-1@0@other", "DP-1@2560@lcd"})
            << QStringList({"card0-DP-1/DP-1@2560", "card0-HDMI-A-1/HDMI-1@0"});
        // An output without an E-EDID matches no connector, so the HDMI monitor is left out.
        QTest::newRow("an output without E-EDID")
            << QByteArray("other") << QList<QByteArray>({"HDMI-1@0@none", "DP-1@2560@lcd"})
            << QStringList({"card0-DP-1/DP-1@2560"});
        QTest::newRow("a monitor X does not show")
            << QByteArray("other") << QList<QByteArray>({"DP-1@0@lcd"})
            << QStringList({"card0-DP-1/DP-1@0"});
        // Both connectors show the same E-EDID, and the output name HDMI-A-1 matches the connector
        // card0-HDMI-A-1.
        QTest::newRow("monitors alike told apart by output name")
            << QByteArray("lcd") << QList<QByteArray>({"HDMI-A-1@0@lcd", "DP-1@2560@lcd"})
            << QStringList({"card0-DP-1/DP-1@2560", "card0-HDMI-A-1/HDMI-A-1@0"});
        // HDMI-1 does not match card0-HDMI-A-1, so only DP-1 is listed.
        QTest::newRow("monitors alike, names that differ")
            << QByteArray("lcd") << QList<QByteArray>({"HDMI-1@0@lcd", "DP-1@2560@lcd"})
            << QStringList({"card0-DP-1/DP-1@2560"});
        // One output named like neither connector, over two alike monitors, matches nothing.
        QTest::newRow("monitors alike on one output")
            << QByteArray("lcd") << QList<QByteArray>({"HDMI-2@0@lcd"}) << QStringList();
        QTest::newRow("no X server") << QByteArray("other") << QList<QByteArray>() << QStringList();
    }

    void linuxDisplaysByEdid()
    {
        QFETCH(QByteArray, hdmiEdid);
        QFETCH(QList<QByteArray>, outputs);
        QFETCH(QStringList, expected);
        QByteArray other = lcdEdid();
        // XOR with 0x55 changes byte 12, so this E-EDID differs from the LCD's.
        other[12] = char(other[12] ^ 0x55); // another serial number
        auto edidNamed = [&](const QByteArray &name) {
            return name == "lcd" ? lcdEdid() : name == "other" ? other : QByteArray();
        };
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        auto write = [&](const QString &name, const QByteArray &data) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        QVERIFY(dir.mkpath(QStringLiteral("dev")));
        const struct
        {
            const char *connector;
            const char *bus;
            QByteArray edid;
        } connectors[] = {
            {"card0-DP-1", "i2c-7", lcdEdid()}, {"card0-HDMI-A-1", "i2c-8", edidNamed(hdmiEdid)}};
        for (const auto &c : connectors) {
            const QString folder = QStringLiteral("drm/") + QLatin1String(c.connector);
            QVERIFY(dir.mkpath(folder));
            write(folder + QStringLiteral("/status"), "connected\n");
            write(folder + QStringLiteral("/edid"), c.edid);
            write(QStringLiteral("dev/") + QLatin1String(c.bus), QByteArray());
            // Each connector gets its bus as a folder named after the device, the layout
            // busDeviceOf reads above.
            QVERIFY(dir.mkpath(folder + QStringLiteral("/") + QLatin1String(c.bus)));
        }
        g_outputs.clear();
        for (const QByteArray &o : outputs) {
            const QList<QByteArray> parts = o.split('@');
            // Each output string is split as name@x@edid.
            g_outputs.push_back(
                output(parts[0].constData(), parts[1].toInt(), edidNamed(parts[2])));
        }
        LinuxDdcPlatform platform(dir.filePath(QStringLiteral("drm")).toStdString(),
            dir.filePath(QStringLiteral("dev")).toStdString(), std::string(), recordTransfer,
            fixtureOutputs);
        QStringList found;
        for (const DdcDisplay &d : platform.activeDisplays()) {
            // Display ids count up from 1 in the order the displays are listed.
            QCOMPARE(d.displayId, uint32_t(found.size() + 1));
            QCOMPARE(d.width, 2560);
            found << QStringLiteral("%1/%2@%3")
                         .arg(QString::fromStdString(d.adapterName),
                             QString::fromStdString(d.outputName))
                         .arg(d.x);
            QVERIFY(platform.openBus(d.displayId));
        }
        QCOMPARE(found, expected);
        // A monitor left out has no bus either.
        QVERIFY(!platform.openBus(uint32_t(expected.size() + 1)));
    }

    void diagnosticLog_data()
    {
        // -1 never calls QvLoggingEnable. The rows show 10 lets errors through, 40 adds warnings,
        // and 70 or more adds messages.
        QTest::addColumn<int>("enabled");
        QTest::addColumn<QString>("expected"); // E, W, M: which lines reach the file
        QTest::newRow("never enabled") << -1 << QString();
        QTest::newRow("off") << 0 << QString();
        QTest::newRow("errors") << 10 << "E";
        QTest::newRow("warnings") << 40 << "EW";
        QTest::newRow("messages") << 70 << "EWM";
        QTest::newRow("all") << 99999 << "EWM";
    }

    void diagnosticLog()
    {
        QFETCH(int, enabled);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QByteArray file = dir.filePath(QStringLiteral("log.txt")).toLocal8Bit();
        if (enabled >= 0)
            QvLoggingEnable(file.constData(), enabled);
        // Each logging call returns 1 whether or not its line reached the file.
        QCOMPARE(QvLogErrorFPrintf(file.constData(), "E%d\n", 1), 1);
        QCOMPARE(QvLogWarn(file.constData(), "W\n"), 1);
        QCOMPARE(QvLogMessage(file.constData(), "M\n"), 1);
        const QString text = fileText(QString::fromLocal8Bit(file));
        QCOMPARE(text.contains(QLatin1String("E1\n")), expected.contains(QLatin1Char('E')));
        QCOMPARE(text.contains(QLatin1String("W\n")), expected.contains(QLatin1Char('W')));
        QCOMPARE(text.contains(QLatin1String("M\n")), expected.contains(QLatin1Char('M')));
        // Once enabled at a level above zero, the file opens with a "File: " header naming its own
        // path.
        if (enabled > 0)
            QVERIFY(text.startsWith(QStringLiteral("File: ") + QString::fromLocal8Bit(file)));
    }

    void diagnosticLogStartsOnceAndDumps()
    {
        QTemporaryDir dir;
        const QByteArray file = dir.filePath(QStringLiteral("dump.txt")).toLocal8Bit();
        // Enabled at message level, written to, then enabled again at all levels. The first line
        // survives, and the header still names the first level.
        QvLoggingEnable(file.constData(), QvLOG_MESSAGE);
        QvLogMessage(file.constData(), "first\n");
        QvLoggingEnable(file.constData(), QvLOG_ALL);
        QVERIFY(fileText(QString::fromLocal8Bit(file)).contains(QLatin1String("first\n")));
        QVERIFY(fileText(QString::fromLocal8Bit(file))
                    .contains(QLatin1String(
                        "Logging Level: MESSAGE (Prints all messages, warnings, and errors)\n\n")));

        const QByteArray bytes("ABCDEFGH\x01\x02ijklmn");
        // 16 bytes: hex in two groups of eight, then the printable characters, with 0x01 and 0x02
        // shown as dots. The expected text ends with a further line of 50 blanks and an empty
        // field between bars.
        QvLogMsgMemDump(file.constData(), bytes.constData(), 16);
        const QString text = fileText(QString::fromLocal8Bit(file));
        QVERIFY2(text.endsWith(
                     QStringLiteral(
                         "41 42 43 44 45 46 47 48  01 02 69 6a 6b 6c 6d 6e  |ABCDEFGH..ijklmn|\n")
                     + QString(50, QLatin1Char(' ')) + QStringLiteral("|")
                     + QString(16, QLatin1Char(' ')) + QStringLiteral("|\n")),
            qPrintable(text));
    }

    void diagnosticDecimalsUnderEveryLocale_data() { addLocaleRows(); }

    void diagnosticDecimalsUnderEveryLocale()
    {
        QFETCH(QByteArray, locale);
        SWITCH_TO_LOCALE(locale);
        QTemporaryDir dir;
        const QByteArray file = dir.filePath(QStringLiteral("log.txt")).toLocal8Bit();
        QvLoggingEnable(file.constData(), QvLOG_ALL);
        // %.2f and %.1f must print with a point under every locale, comma locales included.
        QCOMPARE(QvLogWarnFPrintf(file.constData(), "white %.2f, %.1f %% below\n", 118.25, 1.5), 1);
        const QString text = fileText(QString::fromLocal8Bit(file));
        QVERIFY2(text.endsWith(QLatin1String("white 118.25, 1.5 % below\n")), qPrintable(text));
    }

    void definitionFileFolder_data()
    {
        QTest::addColumn<QByteArray>("home"); // "ProductDataHome", or empty for unset
        QTest::addColumn<QByteArray>("leaf");
        QTest::addColumn<QByteArray>("baseName");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("nothing set")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray("/");
        QTest::newRow("home") << QByteArray("DDC_TEST_HOME") << QByteArray()
                              << QByteArray("/Users/x") << QByteArray("/Users/x/");
        QTest::newRow("home and leaf")
            << QByteArray("DDC_TEST_HOME") << QByteArray("DDC_TEST_LEAF")
            << QByteArray("/Users/x/DataMonitors") << QByteArray("/Users/x/DataMonitors/");
    }

    void definitionFileFolder()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, leaf);
        QFETCH(QByteArray, baseName);
        QFETCH(QByteArray, folder);
        // ProductDataHome and ProductDataLeaf name other environment variables, and those
        // variables hold the values. The rows show home only gives "/Users/x", and home with leaf
        // gives "/Users/x/DataMonitors". The profile folder is the base name plus a slash, or "/"
        // when nothing is set.
        qputenv("DDC_TEST_HOME", "/Users/x/Data");
        qputenv("DDC_TEST_LEAF", "Monitors");
        home.isEmpty() ? qunsetenv("ProductDataHome") : qputenv("ProductDataHome", home);
        leaf.isEmpty() ? qunsetenv("ProductDataLeaf") : qputenv("ProductDataLeaf", leaf);
        char buffer[kDdcPathSize];
        GetBaseName(buffer, sizeof buffer);
        QCOMPARE(QByteArray(buffer), baseName);
        GetMonitorProfilePath(buffer, sizeof buffer);
        QCOMPARE(QByteArray(buffer), folder);
        // Unset again so that no later test sees them.
        qunsetenv("ProductDataHome");
        qunsetenv("ProductDataLeaf");
    }

    void privateFolders()
    {
        char buffer[kDdcPathSize];
        // A 2-byte buffer cannot hold the folder, so 0 is returned. With the full size, 1 is
        // returned and the buffer holds the data home with a trailing slash.
        QCOMPARE(getAppSupportFolder(buffer, 2), 0);
        QCOMPARE(getAppSupportFolder(buffer, sizeof buffer), 1);
        QCOMPARE(
            QByteArray(buffer), (m_home.path() + QStringLiteral("/.local/share/")).toLocal8Bit());
        getTintoroFilePath(buffer, sizeof buffer, "ddc_descriptor.dat");
        QCOMPARE(QByteArray(buffer),
            (m_home.path() + QStringLiteral("/.local/share/Varnex/Tintoro/DDC/ddc_descriptor.dat"))
                .toLocal8Bit());
        const QString varnex = m_home.path() + QStringLiteral("/.local/share/Varnex");
        for (const QString &folder : {varnex, varnex + QStringLiteral("/Tintoro/DDC")}) {
            struct stat st;
            QCOMPARE(::stat(folder.toLocal8Bit().constData(), &st), 0);
            // Each level the library creates is owner-only, 0700.
            QCOMPARE(int(st.st_mode & 0777), 0700);
        }
        QCOMPARE(QByteArray(QvDiagnosticsFile()),
            (varnex + QStringLiteral("/QvDiagnostics.txt")).toLocal8Bit());

        // A folder others may write into is closed; a link planted in its place is refused.
        QTemporaryDir other;
        const QByteArray open = other.filePath(QStringLiteral("open")).toLocal8Bit();
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(open)));
        ::chmod(open.constData(), 0777);
        // A folder left at 0777 is closed back to 0700.
        QVERIFY(makePrivateFolder(open.constData()));
        struct stat st;
        QCOMPARE(::stat(open.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        const QByteArray link = other.filePath(QStringLiteral("link")).toLocal8Bit();
        QVERIFY(QFile::link(QString::fromLocal8Bit(open), QString::fromLocal8Bit(link)));
        QVERIFY(!makePrivateFolder(link.constData()));
        // The library passes its folders with the slash, which lstat would follow.
        QVERIFY(!makePrivateFolder((link + '/').constData()));
    }

    void dataFolderPlaces_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("dataHome"); // relative to the test's folder
        QTest::addColumn<QString>("folder"); // where the files go; empty: nowhere
        // The fallback folder under TMPDIR carries the effective user id.
        const QString uid = QString::number(::geteuid());
        QTest::newRow("data home of the user's") << "home"
                                                 << "share"
                                                 << "share/Varnex/Tintoro/DDC/";
        QTest::newRow("data home a link of the user's to a folder of the user's")
            << "home-link"
            << "share"
            << "share/Varnex/Tintoro/DDC/";
        QTest::newRow("data home missing") << "none"
                                           << "new/share"
                                           << "new/share/Varnex/Tintoro/DDC/";
        // When the library's top folder in the data home is a link, the files go to the fallback
        // folder under TMPDIR.
        QTest::newRow("Varnex planted as a link") << "varnex-link"
                                                  << "share"
                                                  << "tmp/Varnex-" + uid + "/Tintoro/DDC/";
        // The data home is a plain file and the fallback name under TMPDIR is also taken, so no
        // path is given.
        QTest::newRow("no data home, the temporary folder taken") << "both-taken"
                                                                  << "file" << QString();
    }

    void dataFolderPlaces()
    {
        QFETCH(QString, layout);
        QFETCH(QString, dataHome);
        QFETCH(QString, folder);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("tmp")));
        auto writeFile = [&](const QString &name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        if (layout == QLatin1String("home") || layout == QLatin1String("varnex-link")) {
            QVERIFY(dir.mkpath(QStringLiteral("share")));
        } else if (layout == QLatin1String("home-link")) {
            QVERIFY(dir.mkpath(QStringLiteral("dotfiles/share")));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("dotfiles/share")),
                dir.filePath(QStringLiteral("share"))));
        } else if (layout == QLatin1String("both-taken")) {
            writeFile(QStringLiteral("file"));
            writeFile(QStringLiteral("tmp/Varnex-") + QString::number(::geteuid()));
        }
        if (layout == QLatin1String("varnex-link")) {
            QVERIFY(dir.mkpath(QStringLiteral("elsewhere")));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                dir.filePath(QStringLiteral("share/Varnex"))));
        }
        // The share folder is set to 0755, so the test can see afterwards that the library left
        // the user's own folder as it was.
        if (QFileInfo(dir.filePath(QStringLiteral("share"))).isDir())
            QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("share")),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                    | QFileDevice::ExeOther));
        // The environment is saved and then restored straight after the call, before any check
        // that could return early.
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        qputenv("XDG_DATA_HOME", dir.filePath(dataHome).toLocal8Bit());
        qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        char path[kDdcPathSize];
        getTintoroFilePath(path, sizeof path, "ddc_descriptor.dat");
        qputenv("XDG_DATA_HOME", oldDataHome);
        // TMPDIR is unset if it was not set before. XDG_DATA_HOME was always set, by initTestCase,
        // so it is restored by value.
        if (oldTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemporary);
        QCOMPARE(QString::fromLocal8Bit(path),
            folder.isEmpty() ? QString() : dir.filePath(folder + "ddc_descriptor.dat"));
        // Nothing went into the linked-to folder.
        QVERIFY(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
        // The user's own folders keep their permissions; the levels made are private.
        struct stat st;
        if (layout == QLatin1String("home") || layout == QLatin1String("home-link")) {
            QCOMPARE(
                ::stat(dir.filePath(QStringLiteral("share")).toLocal8Bit().constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0755);
        }
        if (layout == QLatin1String("none")) {
            // "new" did not exist before the call, so the library created it, at 0700.
            QCOMPARE(::stat(dir.filePath(QStringLiteral("new")).toLocal8Bit().constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0700);
        }
    }

    void enableCableSweep()
    {
        // The world's USB devices hold no cable, and no vendor id is known: nothing is opened.
        DdcTestWorld world;
        QVERIFY(world.isValid());
        // The world's USB devices hold no cable, and no vendor id is given, so the sweep finds 0
        // cables.
        QCOMPARE(SweepEnableCables(world.platform()), 0);

        CablePlatform platform;
        // Without a vendor id, even the platform that has a cable opens nothing.
        QCOMPARE(SweepEnableCables(platform), 0);
        platform.cables = 2;
        // With vendor 0x1234 and two cables present, the sweep reports 2.
        QCOMPARE(SweepEnableCables(platform, 0x1234), 2);
        // Per cable: the test command 03 0A 00 00, then pass-through 03 0A 00 FF on closing,
        // one vendor request per byte with the byte's place as value and the rest as index.
        QCOMPARE(platform.requests.size(), 16);
        const int expected[8] = {0x03, 0x0A, 0x00, 0x00, 0x03, 0x0A, 0x00, 0xFF};
        for (int i = 0; i < 16; ++i) {
            const UsbRequest &r = platform.requests[i];
            QCOMPARE(r.requestType, 0xC2);
            QCOMPARE(r.request, expected[i % 8]);
            // Within each four-byte command, the value counts 0 to 3 and the index counts 3 to 0.
            QCOMPARE(r.value, i % 4);
            QCOMPARE(r.index, 3 - i % 4);
        }

        platform.requests.clear();
        RecordingUsbDevice device(platform.requests);
        const uint8_t tooLong[7] = {6, 1, 2, 3, 4, 5, 6};
        // A seven-byte command is refused with -1 before any request is sent.
        QCOMPARE(qvSendGetUSBData(&device, tooLong, 7, nullptr, nullptr), -1);
        QVERIFY(platform.requests.isEmpty());
    }
};

// Runs the tests without a GUI application object. The moc include that follows is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDdcWire)
#include "tst_ddcwire.moc"
