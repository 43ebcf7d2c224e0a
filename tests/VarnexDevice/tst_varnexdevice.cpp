/*
 * Tests the device framework's C interface against a simulated instrument, with a
 * SimulatedWorldFixture giving each test its own world and state folder. Commands are built as
 * Handles and sent to the instrument; they are answered only when pump runs the device centre's
 * loop once. A Listener registered as observer collects responses, device flags and the threads
 * they arrived on. Readings come back as per-colour-space value lists, compared with an
 * independent display model (expectedXyz) or with sums over the CIE tables. Dial position,
 * injected failures, brightness or gamma tables are written into the state folder between pumps,
 * and painted colours come from a full-screen Patch window.
 */
#include "../Common/HangGuard.h"
#include "../World/StateFolderFile.h"
#include "SimulatedWorldFixture.h"

#include <ColorMath.h>
#include <DeviceCenter.h>
#include <DisplaySimulation.h>
#include <InstrumentReading.h>
#include <InstrumentWorld.h>
#include <PanelModel.h>
#include <VarnexDevice.h>
#include <World.h>

#include <CieTables.h>

#include <QJsonArray>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace ColorMath;

namespace {

using Handle = std::shared_ptr<const void>;

// Wraps an object the caller already owns in a shared pointer whose deleter calls VnxRelease, so
// the reference is dropped when the last copy goes out of scope.
Handle adopt(VnxTypeRef object)
{
    return Handle(object, [](const void *p) { VnxRelease(p); });
}

VnxStringRef str(const char *text)
{
    return VnxConstStringCreateWithCString(text);
}

// Returns an empty QString when the object yields no C string, so a missing value compares unequal
// to any expected text.
QString text(VnxTypeRef string)
{
    const char *c = VnxStringGetCString(static_cast<VnxStringRef>(string));
    return c ? QString::fromUtf8(c) : QString();
}

// Records what the framework delivers, and on which thread.
struct Listener
{
    // Detaches using the name from the last attach, so a listener attached to another device name
    // is unregistered from that name.
    ~Listener() { detach(m_deviceName.constData()); }

    QList<quint32> deviceFlags;
    QList<Handle> responses;
    QList<QThread *> threads;

    // Framework callbacks, with the Listener passed back as context. Each one records what it
    // received together with the calling thread, so tests can check which thread delivered it.
    static void onDevice(void *context, VnxDeviceRef, uint32_t flags)
    {
        auto self = static_cast<Listener *>(context);
        self->deviceFlags.append(flags);
        self->threads.append(QThread::currentThread());
    }
    static void onResponse(void *context, VnxDeviceCommandResponseRef response)
    {
        auto self = static_cast<Listener *>(context);
        // The response is retained and stored with a releasing deleter, so the list holds its own
        // reference to it.
        self->responses.append(Handle(VnxRetain(response), [](const void *p) { VnxRelease(p); }));
        self->threads.append(QThread::currentThread());
    }

    // Registers both observers for one device name. Events for other names do not reach this
    // listener, as the stranger listener in the first test shows.
    void attach(const char *deviceName = "kelod3")
    {
        m_deviceName = deviceName;
        auto center = VnxDeviceCenterGetDistributedCenter();
        VnxDeviceCenterRegisterDeviceObserver(center, this, str(deviceName), &onDevice);
        VnxDeviceCenterRegisterCommandResponseObserver(
            center, this, str(deviceName), &onResponse, false);
    }
    void detach(const char *deviceName = "kelod3")
    {
        auto center = VnxDeviceCenterGetDistributedCenter();
        VnxDeviceCenterUnregisterDeviceObserver(center, this, str(deviceName), &onDevice);
        VnxDeviceCenterUnregisterCommandResponseObserver(
            center, this, str(deviceName), &onResponse);
    }
    // Returns the newest response without retaining it; it stays valid while `responses` holds it.
    // It must not be called on an empty list.
    VnxDeviceCommandResponseRef last() const
    {
        return static_cast<VnxDeviceCommandResponseRef>(responses.last().get());
    }

private:
    QByteArray m_deviceName = "kelod3";
};

// Looks the instrument up by name on every call, so after a fixture reload it returns the current
// device, or null when the world has no usable instrument.
VnxDeviceRef instrument()
{
    return VnxDeviceCenterGetDeviceByName(VnxDeviceCenterGetDistributedCenter(), str("kelod3"));
}

// Runs the device centre's loop once; responses and device callbacks are delivered only during
// this call.
void pump()
{
    VnxDeviceCenterRunLoopOnce(VnxDeviceCenterGetDistributedCenter());
}

// A new command with text arguments, as the instrument layer builds them.
Handle command(const char *name, const QList<QPair<const char *, QString>> &arguments = {})
{
    Handle c = adopt(VnxDeviceCommandCreate(str(name)));
    for (const auto &a : arguments) {
        Handle value = adopt(VnxStringCreateWithCString(a.second.toUtf8().constData()));
        VnxDeviceCommandSetArgument(
            static_cast<VnxDeviceCommandRef>(c.get()), str(a.first), value.get());
    }
    return c;
}

VnxReceiptRef send(const Handle &c)
{
    return VnxDeviceSendCommand(instrument(), static_cast<VnxDeviceCommandRef>(c.get()));
}

// Sends, pumps once and returns the one response (null when none came).
VnxDeviceCommandResponseRef roundTrip(Listener &listener, const Handle &c)
{
    // Returns null when the single pump delivered no response or more than one.
    const int before = listener.responses.size();
    send(c);
    pump();
    return listener.responses.size() == before + 1 ? listener.last() : nullptr;
}

QString commandName(VnxDeviceCommandResponseRef response)
{
    Handle c = adopt(VnxDeviceCommandResponseCopyCommand(response));
    return text(VnxDeviceCommandGetCommandName(static_cast<VnxDeviceCommandRef>(c.get())));
}

// The values of one colour space in the response's first measurement; empty when absent.
QList<double> values(VnxDeviceCommandResponseRef response, const char *space)
{
    QList<double> out;
    Handle set = adopt(VnxDeviceCommandResponseCopyMeasurementSet(response));
    // Returns an empty list when there is no measurement set or it holds no measurement. Only the
    // first measurement is read.
    if (!set || VnxMeasurementSetGetCount(static_cast<VnxMeasurementSetRef>(set.get())) < 1)
        return out;
    auto m
        = VnxMeasurementSetGetMeasurementAtIndex(static_cast<VnxMeasurementSetRef>(set.get()), 0);
    Handle list = adopt(VnxMeasurementCopyColorValuesForColorSpace(m, str(space)));
    auto array = static_cast<VnxArrayRef>(list.get());
    for (long i = 0; i < VnxArrayGetCount(array); ++i)
        out.append(
            VnxStringGetDoubleValue(static_cast<VnxStringRef>(VnxArrayGetValueAtIndex(array, i))));
    return out;
}

Xyz xyzOf(const QList<double> &v)
{
    // Anything but three values maps to (-1, -1, -1), which matches no expected tristimulus, so a
    // missing colour space fails the comparison instead of indexing out of range.
    return v.size() == 3 ? Xyz {v[0], v[1], v[2]} : Xyz {-1, -1, -1};
}

// Tristimulus values of 36 spectral values, summed here from the CIE tables.
Xyz xyzFromSpectral(const QList<double> &spectral)
{
    using CieData::Grid;
    using CieData::Table;
    // Sums 683 × 10 nm × value × observer function over the bands, the standard photometric
    // scaling for 10 nm steps. The loop stops at whichever is shorter, the list or the 36-band
    // table.
    const double *x = CieData::values(Table::ObserverX, Grid::Bands36);
    const double *y = CieData::values(Table::ObserverY, Grid::Bands36);
    const double *z = CieData::values(Table::ObserverZ, Grid::Bands36);
    Xyz sum;
    for (int i = 0; i < spectral.size() && i < CieData::kBands36; ++i) {
        sum.X += 683.0 * 10.0 * spectral[i] * x[i];
        sum.Y += 683.0 * 10.0 * spectral[i] * y[i];
        sum.Z += 683.0 * 10.0 * spectral[i] * z[i];
    }
    return sum;
}

bool near(double a, double b, double relative = 1e-7)
{
    // Compares relative to the larger magnitude, with the scale floored at 1e-9 so that two zeros
    // compare equal. With relative 1e-7, 100 and 100.000005 are near, but 100 and 100.00002 are
    // not.
    return qAbs(a - b) <= relative * qMax(1e-9, qMax(qAbs(a), qAbs(b)));
}

// The test world's display model, computed without the framework.
Xyz expectedXyz(
    const SimulatedWorldFixture &fixture, const QColor &colour, const QVector<quint16> &lut = {})
{
    // Loads the world file the fixture wrote, so any change the test made is included. The room
    // light is left at its default and the LUT is optional.
    World world;
    World::load(fixture.worldPath(), world, nullptr);
    PanelModel panel;
    PanelModel::fromJson(world.displays().at(0).panel, panel, nullptr);
    return DisplaySimulation(panel, {}, lut, RoomLight())
        .radiance(colour.red(), colour.green(), colour.blue())
        .tristimulus();
}

// A full-screen window in one colour, on the instrument's screen.
class Patch : public QWidget
{
public:
    QColor colour = Qt::black;

    // Covers the primary screen, also where no window manager makes it full-screen.
    bool showOnWholeScreen()
    {
        // The window is made frameless and given the primary screen's geometry before going full
        // screen, so it covers the screen even without a window manager.
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        showFullScreen();
        // Gives up after the hang guard's time if the window is never exposed.
        if (!QTest::qWaitForWindowExposed(this, kHangGuardMs))
            return false;
        // Paints synchronously, so the colour is on screen before any measurement is sent.
        repaint();
        return true;
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }
};

} // namespace

// Set when the X11 variant of this test finds no X server.
bool s_noXServer = false;

class TestVarnexDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The flag is set by main, and skipping here skips every test in the run.
        if (s_noXServer)
            QSKIP("No X server (DISPLAY is not set)");
    }

    void callbacksComeOnlyFromTheRunLoop()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        QVERIFY(instrument());
        Listener listener, stranger;
        listener.attach();
        stranger.attach("Kelo Pro");

        Handle enable = command("Enable");
        VnxReceiptRef receipt = send(enable);
        QVERIFY(receipt);
        QVERIFY(VnxEqual(
            receipt, VnxDeviceCommandGetReceipt(static_cast<VnxDeviceCommandRef>(enable.get()))));
        // Processing Qt events alone must not deliver the response; delivery happens only in the
        // device centre's loop.
        QCoreApplication::processEvents();
        QVERIFY(listener.responses.isEmpty()); // nothing outside the run loop

        pump();
        QCOMPARE(listener.responses.size(), 1);
        VnxDeviceCommandResponseRef response = listener.last();
        QCOMPARE(VnxDeviceCommandResponseGetCode(response), int(kVnxErrorNone));
        Handle answered = adopt(VnxDeviceCommandResponseCopyCommand(response));
        auto answeredCommand = static_cast<VnxDeviceCommandRef>(answered.get());
        QCOMPARE(text(VnxDeviceCommandGetCommandName(answeredCommand)), QStringLiteral("Enable"));
        QCOMPARE(text(VnxDeviceCommandGetArgument(answeredCommand, str("Device"))),
            QStringLiteral("kelod3"));
        // The answered command carries the receipt that send returned, and the target device is
        // filled in as its "Device" argument.
        QVERIFY(VnxEqual(VnxDeviceCommandGetReceipt(answeredCommand), receipt));
        QVERIFY(listener.threads.contains(QThread::currentThread()));
        // Every callback so far came on the test's own thread.
        QCOMPARE(listener.threads.count(QThread::currentThread()), listener.threads.size());

        // A second pump delivers nothing more: each command gets exactly one response.
        pump();
        QCOMPARE(listener.responses.size(), 1); // one response per command
        QVERIFY(stranger.responses.isEmpty() && stranger.deviceFlags.isEmpty());

        // A re-send gets a receipt of its own; the first answer keeps the first receipt.
        Handle measure = command("Measure");
        VnxReceiptRef first = send(measure);
        // The first receipt is retained so it can still be compared after the same command object
        // is sent again and gets a receipt of its own.
        Handle firstHeld(VnxRetain(first), [](const void *p) { VnxRelease(p); });
        VnxReceiptRef second = send(measure);
        QVERIFY(!VnxEqual(first, second));
        pump();
        // Both sends are answered in one pump, making three responses. responses[1] and the last
        // one carry the first and second receipts, in send order.
        QCOMPARE(listener.responses.size(), 3);
        auto receiptOf = [](VnxDeviceCommandResponseRef r) {
            Handle c = adopt(VnxDeviceCommandResponseCopyCommand(r));
            return Handle(
                VnxRetain(VnxDeviceCommandGetReceipt(static_cast<VnxDeviceCommandRef>(c.get()))),
                [](const void *p) { VnxRelease(p); });
        };
        QVERIFY(VnxEqual(
            receiptOf(static_cast<VnxDeviceCommandResponseRef>(listener.responses[1].get())).get(),
            first));
        QVERIFY(VnxEqual(receiptOf(listener.last()).get(), second));

        // The dial turned by the user: one device callback, from the run loop only.
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("dial"), "ambient"); });
        // Changing the state folder alone raises no flag. The single mode-changed flag arrives
        // with the next pump, and the mode then reads as the ambient one.
        QVERIFY(listener.deviceFlags.isEmpty());
        pump();
        QCOMPARE(listener.deviceFlags, QList<quint32> {kVnxDeviceFlagModeChanged});
        QCOMPARE(text(VnxDeviceGetMode(instrument())), QStringLiteral("SingleAmbientLight"));
        // A further pump repeats no flag, so the change is reported only once.
        pump();
        QCOMPARE(listener.deviceFlags.size(), 1);

        // An observer that left hears nothing more.
        listener.detach();
        // After detach, the Enable still runs, but the listener's response count stays at 3.
        send(command("Enable"));
        pump();
        QCOMPARE(listener.responses.size(), 3);
        stranger.detach("Kelo Pro");
    }

    void deviceQueries()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        VnxDeviceRef device = instrument();
        QVERIFY(device);
        QVERIFY(!VnxDeviceCenterGetDeviceByName(
            VnxDeviceCenterGetDistributedCenter(), str("Kelo Pro")));
        QVERIFY(VnxDeviceGetAvailable(device) && VnxDeviceGetEnabled(device)
            && VnxDeviceGetConnected(device));
        QCOMPARE(VnxDeviceGetCalibrationStatus(device), 1);
        QCOMPARE(text(VnxDeviceGetName(device)), QStringLiteral("kelod3"));
        QCOMPARE(text(VnxDeviceGetSerialNumber(device)), QStringLiteral("KD3-0041782"));
        QCOMPARE(text(VnxDeviceGetMode(device)), QStringLiteral("SingleEmission"));
        VnxArrayRef modes = VnxDeviceGetModes(device);
        QCOMPARE(VnxArrayGetCount(modes), 2L);
        QCOMPARE(text(VnxArrayGetValueAtIndex(modes, 1)), QStringLiteral("SingleAmbientLight"));
        // Index 2 is past the two modes and gives null rather than failing.
        QVERIFY(!VnxArrayGetValueAtIndex(modes, 2));
        QCOMPARE(text(VnxDeviceGetAttribute(device, str("Calibration_InternalKey"))),
            QStringLiteral("Generic Type 9"));
        QCOMPARE(
            text(VnxDeviceGetAttribute(device, str("AIOModeSupported"))), QStringLiteral("false"));
        QVERIFY(VnxEqual(
            VnxDeviceGetAttribute(device, kVnxDeviceKeloDisplay3AttributeScreenMeasureMode),
            kVnxDeviceKeloDisplay3ScreenMeasureModeLCD));
        QVERIFY(!VnxDeviceGetAttribute(device, str("NoSuchAttribute")));
        // Number parsing skips leading spaces and gives 0.0 for text that is not a number.
        QCOMPARE(VnxStringGetDoubleValue(str(" 12.5")), 12.5);
        QCOMPARE(VnxStringGetDoubleValue(str("twelve")), 0.0);
    }

    void unusableInstrumentSections_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the section is removed
        QTest::addColumn<QString>("fault");
        // Each row breaks one key of the instrument section, and `fault` is the text the load
        // error must contain. An undefined value removes the whole section.
        QTest::newRow("no instrument")
            << "" << QJsonValue(QJsonValue::Undefined) << "no \"instrument\"";
        QTest::newRow("dial off its scale") << "dial" << QJsonValue("sideways") << "dial";
        QTest::newRow("unknown display") << "display" << QJsonValue("tv") << "display";
        QTest::newRow("custom matrix key") << "calibration" << QJsonValue("Mine") << "calibration";
        QTest::newRow("noise of a broken sensor") << "noise" << QJsonValue(0.5) << "noise";
        QTest::newRow("negative integration time")
            << "integrationTimeMs" << QJsonValue(-1) << "integrationTimeMs";
        QTest::newRow("negative seed") << "seed" << QJsonValue(-3) << "seed";
        QTest::newRow("seed beyond 32 bits") << "seed" << QJsonValue(1e12) << "seed";
        QTest::newRow("fractional seed") << "seed" << QJsonValue(0.5) << "seed";
    }

    void unusableInstrumentSections()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, fault);
        SimulatedWorldFixture world([&](QJsonObject &w) {
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(key, value);
            // For the undefined row the key is still inserted into a copy, but that copy is
            // dropped and the section is removed.
            if (value.isUndefined())
                w.remove(QStringLiteral("instrument"));
            else
                w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        InstrumentWorld model;
        QString error;
        // Loading the world directly must fail, with an error that names both the faulty key and
        // the world file.
        QVERIFY(!model.load(world.worldPath(), world.stateFolder(), &error));
        QVERIFY2(error.contains(fault) && error.contains(world.worldPath()), qPrintable(error));

        // The framework knows no instrument then, and says so instead of failing later.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no instrument")));
        // The lookup gives null, and the warning matching "no instrument" is expected from the
        // calls that follow. Sending to no instrument returns no receipt, and nothing is
        // delivered.
        QVERIFY(!instrument());
        Listener listener;
        listener.attach();
        Handle enable = command("Enable");
        QVERIFY(
            !VnxDeviceSendCommand(instrument(), static_cast<VnxDeviceCommandRef>(enable.get())));
        pump();
        QVERIFY(listener.responses.isEmpty() && listener.deviceFlags.isEmpty());
    }

    void aFullConversation()
    {
        SimulatedWorldFixture world([](QJsonObject &w) {
            w.insert(QStringLiteral("room"), QJsonObject {{"illuminant", "D65"}, {"lux", 320}});
        });
        QVERIFY(world.isValid());
        Listener listener;
        listener.attach();

        // Returns the response only when exactly one arrived with the expected code, and null
        // otherwise, so each QVERIFY fails at the step that went wrong.
        auto check = [&](const Handle &c, int code = kVnxErrorNone) {
            VnxDeviceCommandResponseRef r = roundTrip(listener, c);
            if (!r || VnxDeviceCommandResponseGetCode(r) != code)
                return VnxDeviceCommandResponseRef(nullptr);
            return r;
        };
        QVERIFY(check(command("Enable")));
        QVERIFY(check(command("SetMode", {{"Mode", "SingleEmission"}})));
        // The new calibration key is visible at once through the device attribute.
        QVERIFY(check(command(
            "SetAttribute", {{"key", "Calibration_InternalKey"}, {"value", "Generic Type 15"}})));
        QCOMPARE(text(VnxDeviceGetAttribute(instrument(), str("Calibration_InternalKey"))),
            QStringLiteral("Generic Type 15"));

        VnxDeviceCommandResponseRef emissive = check(command("Measure"));
        QVERIFY(emissive);
        QCOMPARE(commandName(emissive), QStringLiteral("Measure"));
        // Nothing painted: the panel shows black, seen through another technology's matrix.
        const Xyz black = expectedXyz(world, Qt::black);
        const Xyz measured = xyzOf(values(emissive, "XYZ"));
        // The measured Y must be within 5 % of the model's black but differ from it by more than
        // 1e-6, showing that the changed calibration key alters the reading.
        QVERIFY2(qAbs(measured.Y / black.Y - 1) < 0.05 && !near(measured.Y, black.Y, 1e-6),
            qPrintable(QStringLiteral("%1 against %2").arg(measured.Y).arg(black.Y)));
        QCOMPARE(values(emissive, "Spectral").size(), 36);
        QCOMPARE(values(emissive, "Lab").size(), 3);
        // An emissive reading carries 36 spectral values and Lab values but no lux.
        QVERIFY(values(emissive, "LUX").isEmpty());

        // The LED settings are stored in the instrument's state section under "led".
        QVERIFY(check(command("SetLed",
            {{"LEDConfig", "OFF"}, {"LEDOnTime", "0"}, {"LEDRepetition", "0"},
                {"LEDOffTime", "0"}})));
        QCOMPARE(world.readState(InstrumentWorld::kSection)
                     .value(QStringLiteral("led"))
                     .toObject()
                     .value(QStringLiteral("LEDConfig"))
                     .toString(),
            QStringLiteral("OFF"));

        // The user turns the diffuser over the optics.
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("dial"), "ambient"); });
        // The mode change to ambient is made after the dial moved, and it raises exactly one
        // mode-changed flag.
        QVERIFY(check(command("SetMode", {{"Mode", "SingleAmbientLight"}})));
        QCOMPARE(listener.deviceFlags, QList<quint32> {kVnxDeviceFlagModeChanged});
        VnxDeviceCommandResponseRef ambient = check(command("Measure"));
        QVERIFY(ambient);
        // Both lux keys hold the room's 320 lux, and the ambient reading has no Lab.
        QCOMPARE(values(ambient, "LUX"), QList<double> {320.0});
        QCOMPARE(values(ambient, "Lux"), QList<double> {320.0});
        QVERIFY(values(ambient, "Lab").isEmpty());
        const Yxy room = toYxy(xyzOf(values(ambient, "XYZ")));
        // The room's chromaticity lands within 0.002 of the D65 white point (0.3127, 0.3290),
        // matching the illuminant set for the room above.
        QVERIFY(qAbs(room.x - 0.3127) < 0.002 && qAbs(room.y - 0.3290) < 0.002);

        // The calibrations the instrument knows, through the coder.
        VnxDeviceCommandResponseRef calibrations = check(command("GetCalibrations"));
        QVERIFY(calibrations);
        // The response data decodes into an array of 22 dictionaries. The last one, at index 21,
        // has an internal key, a numeric type and a display name, and an absent key reads as null.
        Handle decoded = adopt(
            VnxCoderCopyDecodedObjectFromData(VnxDeviceCommandResponseGetData(calibrations)));
        auto list = static_cast<VnxArrayRef>(decoded.get());
        QCOMPARE(VnxArrayGetCount(list), 22L);
        auto entry = static_cast<VnxDictionaryRef>(VnxArrayGetValueAtIndex(list, 21));
        QCOMPARE(text(VnxDictionaryGetObjectForKey(entry, str("InternalKey"))),
            QStringLiteral("Generic Type 22"));
        QCOMPARE(VnxStringGetDoubleValue(
                     static_cast<VnxStringRef>(VnxDictionaryGetObjectForKey(entry, str("Type")))),
            22.0);
        QCOMPARE(text(VnxDictionaryGetObjectForKey(entry, str("DisplayName"))),
            QStringLiteral("Projector"));
        QVERIFY(!VnxDictionaryGetObjectForKey(entry, str("Missing")));
        listener.detach();
    }

    void paintedColourIsMeasured()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Listener listener;
        listener.attach();
        Patch patch;
        patch.colour = QColor(200, 40, 40);
        QVERIFY(patch.showOnWholeScreen());

        // Returns (-1, -1, -1) when no response came, so the comparisons below fail.
        auto measure = [&]() {
            VnxDeviceCommandResponseRef r = roundTrip(listener, command("Measure"));
            return r ? xyzOf(values(r, "XYZ")) : Xyz {-1, -1, -1};
        };
        const Xyz red = measure();
        // The fixture's noise-free instrument lets the reading match the model to 1e-6.
        const Xyz expectedRed = expectedXyz(world, patch.colour);
        QVERIFY2(near(red.X, expectedRed.X, 1e-6) && near(red.Y, expectedRed.Y, 1e-6)
                && near(red.Z, expectedRed.Z, 1e-6),
            qPrintable(QStringLiteral("%1 %2").arg(red.Y).arg(expectedRed.Y)));

        // Asked for before the new colour is painted, the instrument still sees the old one.
        patch.colour = QColor(30, 60, 220);
        // update() only schedules a paint, so a measurement taken before the next paint still sees
        // red, to within 1e-9. repaint() then paints at once, and the next reading follows the
        // blue.
        patch.update();
        const Xyz early = measure();
        QVERIFY(near(early.Y, red.Y, 1e-9));
        patch.repaint();
        const Xyz blue = measure();
        const Xyz expectedBlue = expectedXyz(world, patch.colour);
        QVERIFY(near(blue.Z, expectedBlue.Z, 1e-6) && near(blue.Y, expectedBlue.Y, 1e-6));

        // The LUT in the state folder changes what the panel receives.
        QVector<quint16> halfLut(3 * 256);
        // Each of the three 256-entry channels maps input i to half of full scale. For example 128
        // → 128 × 257 / 2 = 16448, and 255 → 32767.5, rounded to 32768.
        for (int i = 0; i < halfLut.size(); ++i)
            halfLut[i] = quint16(qRound((i % 256) * 65535.0 / 255.0 / 2.0));
        QVERIFY(WorldState(world.stateFolder()).setGammaTable(QStringLiteral("lcd"), halfLut));
        const Xyz throughLut = measure();
        const Xyz expectedThroughLut = expectedXyz(world, patch.colour, halfLut);
        QVERIFY(near(throughLut.Y, expectedThroughLut.Y, 1e-6));
        // Half the drive gives well under a third of the light. With the fixture's 2.2 tone
        // response, 0.5^2.2 is about 0.22.
        QVERIFY(throughLut.Y < blue.Y * 0.3);
        listener.detach();
    }

    void displayStateScalesTheLight_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("change"); // the display's entry in the state section
        QTest::addColumn<double>("share"); // of the light before the change
        QTest::newRow("laptop backlight at 40 %") << "laptop"
                                                  << "backlight"
                                                  << "0.4" << 0.4;
        QTest::newRow("monitor brightness at 25 %") << "lcd"
                                                    << "controls"
                                                    << R"({"brightness": 25})" << 0.25;
        QTest::newRow("settings out of range are ignored") << "lcd"
                                                           << "controls"
                                                           << R"({"brightness": 250})" << 1.0;
    }

    void displayStateScalesTheLight()
    {
        QFETCH(QString, display);
        QFETCH(QString, section);
        QFETCH(QString, change);
        QFETCH(double, share);
        // Only the first display gets controls here: brightness 100 over a backlight range of 0 to
        // 1. The laptop row goes through its backlight state instead.
        SimulatedWorldFixture world([](QJsonObject &w) {
            // Brightness dims the backlight from nothing at 0 to all of it at 100.
            QJsonArray displays = w.value(QStringLiteral("displays")).toArray();
            QJsonObject lcd = displays.at(0).toObject();
            lcd.insert(QStringLiteral("controls"),
                QJsonObject {{"brightness", 100}, {"backlightRange", QJsonArray {0, 1}}});
            displays[0] = lcd;
            w.insert(QStringLiteral("displays"), displays);
        });
        QVERIFY(world.isValid());
        // Aims the instrument at the display under test before the first reading.
        world.updateState(InstrumentWorld::kSection,
            [&](QJsonObject &s) { s.insert(QStringLiteral("display"), display); });
        Listener listener;
        listener.attach();
        // Nothing is painted: each panel shows its black, which its backlight lights too.
        VnxDeviceCommandResponseRef before = roundTrip(listener, command("Measure"));
        QVERIFY(before);
        const double y = xyzOf(values(before, "XYZ")).Y;
        QVERIFY(y > 0.0);
        // The change is parsed inside brackets because a JSON document must be an array or an
        // object. This lets both a bare number such as 0.4 and an object become the value stored
        // under the display's name.
        const QJsonDocument value = QJsonDocument::fromJson("[" + change.toUtf8() + "]");
        world.updateState(section, [&](QJsonObject &s) { s.insert(display, value.array().at(0)); });
        VnxDeviceCommandResponseRef after = roundTrip(listener, command("Measure"));
        QVERIFY(after);
        // After the change, Y must equal the earlier Y times share. That is 0.4 for the backlight,
        // 0.25 for brightness 25, and 1.0 for brightness 250, which is out of range and ignored.
        QVERIFY2(near(xyzOf(values(after, "XYZ")).Y, y * share, 1e-6),
            qPrintable(QStringLiteral("%1 against %2").arg(xyzOf(values(after, "XYZ")).Y).arg(y)));
    }

    void valuesAgree_data()
    {
        QTest::addColumn<QColor>("colour"); // invalid: an ambient reading
        QTest::addColumn<QString>("illuminant");
        QTest::addColumn<double>("lux");
        QTest::newRow("white") << QColor(255, 255, 255) << "D50" << 0.0;
        QTest::newRow("mid grey") << QColor(128, 128, 128) << "D50" << 0.0;
        QTest::newRow("green") << QColor(0, 255, 0) << "D50" << 0.0;
        QTest::newRow("near black with flare") << QColor(3, 2, 5) << "A" << 400.0;
        QTest::newRow("daylight room") << QColor() << "D65" << 750.0;
        QTest::newRow("lamp-lit room") << QColor() << "A" << 40.0;
    }

    void valuesAgree()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, illuminant);
        QFETCH(double, lux);
        // Every row sets the room and a 1 % screen reflectance, and adds some noise. An invalid
        // colour turns the dial to ambient.
        SimulatedWorldFixture world([&](QJsonObject &w) {
            w.insert(QStringLiteral("room"),
                QJsonObject {
                    {"illuminant", illuminant}, {"lux", lux}, {"screenReflectance", 0.01}});
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(QStringLiteral("dial"), colour.isValid() ? "display" : "ambient");
            instrument.insert(QStringLiteral("noise"), 0.001); // agreement holds with noise too
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        Listener listener;
        listener.attach();
        Patch patch;
        // A white patch is painted even for ambient rows, so the screen is lit either way.
        patch.colour = colour.isValid() ? colour : QColor(Qt::white);
        QVERIFY(patch.showOnWholeScreen());

        VnxDeviceCommandResponseRef r = roundTrip(listener, command("Measure"));
        QVERIFY(r);
        const Xyz xyz = xyzOf(values(r, "XYZ"));
        // The framework's XYZ must match the sum over its own spectral values to within 1e-6.
        const Xyz fromSpectral = xyzFromSpectral(values(r, "Spectral"));
        QVERIFY2(near(xyz.X, fromSpectral.X, 1e-6) && near(xyz.Y, fromSpectral.Y, 1e-6)
                && near(xyz.Z, fromSpectral.Z, 1e-6),
            qPrintable(QStringLiteral("Y %1 against %2").arg(xyz.Y).arg(fromSpectral.Y)));
        const QList<double> yxy = values(r, "Yxy");
        QCOMPARE(yxy.size(), 3);
        const Yxy expectedYxy = toYxy(xyz);
        // Yxy comes as Y, x, y, in that order.
        QVERIFY(near(yxy[0], expectedYxy.Y) && near(yxy[1], expectedYxy.x)
            && near(yxy[2], expectedYxy.y));
        if (colour.isValid()) {
            const QList<double> lab = values(r, "Lab");
            QCOMPARE(lab.size(), 3);
            const Lab expectedLab = toLab(xyz, InstrumentReading::labWhite());
            // Lab is checked against the instrument reading's own Lab white.
            QVERIFY(qAbs(lab[0] - expectedLab.L) < 1e-6 && qAbs(lab[1] - expectedLab.a) < 1e-6
                && qAbs(lab[2] - expectedLab.b) < 1e-6);
        } else {
            // For ambient readings both lux values equal the XYZ Y, and despite the noise Y stays
            // within 1 % of the room's lux.
            QCOMPARE(values(r, "Lux"), values(r, "LUX"));
            QVERIFY(near(values(r, "LUX").value(0), xyz.Y));
            QVERIFY(qAbs(xyz.Y / lux - 1) < 0.01); // noisy, but close to the room's light
        }
        listener.detach();
    }

    void injectedFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("commandName");
        QTest::addColumn<int>("code"); // of the answer; -1: no answer
        QTest::addColumn<bool>("unplugged");
        // Each failure is a JSON object naming a command ("*" for any) and a kind: error with a
        // code, unanswered, or unplug.
        QTest::newRow("error code on Measure")
            << R"({"command": "Measure", "kind": "error", "code": 5})"
            << "Measure" << 5 << false;
        QTest::newRow("error code on any command")
            << R"({"command": "*", "kind": "error", "code": 9})"
            << "SetLed" << 9 << false;
        QTest::newRow("SetLed never answered") << R"({"command": "SetLed", "kind": "unanswered"})"
                                               << "SetLed" << -1 << false;
        QTest::newRow("unplugged while measuring") << R"({"command": "Measure", "kind": "unplug"})"
                                                   << "Measure" << -1 << true;
    }

    void injectedFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, commandName);
        QFETCH(int, code);
        QFETCH(bool, unplugged);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // The failure goes into the state section's "failures" list before the listener attaches
        // and the command is sent.
        world.updateState(InstrumentWorld::kSection, [&](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {QJsonDocument::fromJson(failure.toUtf8()).object()});
        });
        Listener listener;
        listener.attach();
        const QList<QPair<const char *, QString>> ledOff {
            {"LEDConfig", "OFF"}, {"LEDOnTime", "0"}, {"LEDRepetition", "0"}, {"LEDOffTime", "0"}};
        Handle c = command(commandName.toUtf8().constData(),
            commandName == QLatin1String("SetLed") ? ledOff
                                                   : QList<QPair<const char *, QString>>());
        send(c);
        // Three pumps give a late answer time to arrive, so "no answer" does not just mean one
        // pump too few.
        for (int i = 0; i < 3; ++i)
            pump();
        if (code < 0) {
            QVERIFY(listener.responses.isEmpty());
        } else {
            QCOMPARE(listener.responses.size(), 1);
            QCOMPARE(VnxDeviceCommandResponseGetCode(listener.last()), code);
            Handle set = adopt(VnxDeviceCommandResponseCopyMeasurementSet(listener.last()));
            // A failed answer carries no measurement set.
            QVERIFY(!set);
        }
        // Only the unplug failure disconnects the instrument, and it raises exactly one
        // connection-changed flag.
        QCOMPARE(VnxDeviceGetConnected(instrument()), !unplugged);
        QCOMPARE(listener.deviceFlags,
            unplugged ? QList<quint32> {kVnxDeviceFlagConnectionChanged} : QList<quint32> {});

        if (unplugged) {
            // Commands to an unplugged instrument are answered, not lost.
            VnxDeviceCommandResponseRef r = roundTrip(listener, command("Enable"));
            QVERIFY(r);
            QCOMPARE(VnxDeviceCommandResponseGetCode(r), int(kVnxErrorNotConnected));
            world.updateState(InstrumentWorld::kSection,
                [](QJsonObject &s) { s.insert(QStringLiteral("connected"), true); });
        }
        // The failure is used up: the caller's re-send of the same command succeeds.
        const int before = listener.responses.size();
        // Sending the same command object again succeeds with a new receipt, and leaves the
        // state's failure list empty.
        VnxReceiptRef again = send(c);
        pump();
        QCOMPARE(listener.responses.size(), before + 1);
        QCOMPARE(VnxDeviceCommandResponseGetCode(listener.last()), int(kVnxErrorNone));
        Handle answered = adopt(VnxDeviceCommandResponseCopyCommand(listener.last()));
        QVERIFY(VnxEqual(
            VnxDeviceCommandGetReceipt(static_cast<VnxDeviceCommandRef>(answered.get())), again));
        QVERIFY(world.readState(InstrumentWorld::kSection)
                    .value(QStringLiteral("failures"))
                    .toArray()
                    .isEmpty());
        listener.detach();
    }

    // An injected failure whose count is no whole number from 1 up is dropped, not counted
    // down for ever.
    void injectedFailureWithoutAValidCountIsDropped_data()
    {
        QTest::addColumn<QString>("packedState"); // a whole state folder, or empty
        QTest::addColumn<QString>("failure");
        // The INT_MIN count comes from a packed state folder among the fixtures. The other rows
        // write counts of 0, -1, 1.5 and 1e300 directly.
        QTest::newRow("count INT_MIN in a state folder")
            << QStringLiteral("state-failure-count-intmin.bin") << QString();
        QTest::newRow("count 0")
            << QString() << R"({"command": "Enable", "kind": "error", "code": 5, "count": 0})";
        QTest::newRow("count -1")
            << QString() << R"({"command": "Enable", "kind": "error", "code": 5, "count": -1})";
        QTest::newRow("count 1.5")
            << QString() << R"({"command": "*", "kind": "unanswered", "count": 1.5})";
        QTest::newRow("count 1e300")
            << QString() << R"({"command": "*", "kind": "unplug", "count": 1e300})";
    }

    void injectedFailureWithoutAValidCountIsDropped()
    {
        QFETCH(QString, packedState);
        QFETCH(QString, failure);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        if (!packedState.isEmpty()) {
            // Unpacks the fixture's packed files into the test's own state folder.
            QVERIFY(unpackStateFolder(
                QStringLiteral(VARNEX_FIXTURES "/") + packedState, world.stateFolder()));
        } else {
            world.updateState(InstrumentWorld::kSection, [&](QJsonObject &s) {
                s.insert(QStringLiteral("failures"),
                    QJsonArray {QJsonDocument::fromJson(failure.toUtf8()).object()});
            });
        }
        Listener listener;
        listener.attach();
        // Each invalid failure is dropped with a warning. Enable then succeeds, the instrument
        // stays connected and the failure list is empty.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is dropped")));
        VnxDeviceCommandResponseRef r = roundTrip(listener, command("Enable"));
        QVERIFY(r);
        QCOMPARE(VnxDeviceCommandResponseGetCode(r), int(kVnxErrorNone));
        QVERIFY(VnxDeviceGetConnected(instrument()));
        QVERIFY(world.readState(InstrumentWorld::kSection)
                    .value(QStringLiteral("failures"))
                    .toArray()
                    .isEmpty());
        listener.detach();
    }

    void refusedCommands_data()
    {
        QTest::addColumn<QString>("dial");
        QTest::addColumn<QString>("commandName");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        // Each row pairs a dial position with a command and at most one argument. A code of 0 is
        // expected where the command is accepted.
        QTest::newRow("measure at the calibration position") << "calibration"
                                                             << "Measure"
                                                             << ""
                                                             << "" << int(kVnxErrorWrongPosition);
        QTest::newRow("ambient mode with the dial at the display")
            << "display"
            << "SetMode"
            << "Mode"
            << "SingleAmbientLight" << int(kVnxErrorWrongPosition);
        QTest::newRow("unknown mode") << "display"
                                      << "SetMode"
                                      << "Mode"
                                      << "Reflective" << int(kVnxErrorBadArgument);
        QTest::newRow("unknown matrix") << "display"
                                        << "SetAttribute"
                                        << "key"
                                        << "Calibration_InternalKey" << int(kVnxErrorBadArgument);
        QTest::newRow("unknown command") << "display"
                                         << "Levitate"
                                         << ""
                                         << "" << int(kVnxErrorUnknownCommand);
        QTest::newRow("calibrate away from its position") << "display"
                                                          << "Calibrate"
                                                          << ""
                                                          << "" << int(kVnxErrorWrongPosition);
        QTest::newRow("calibrate in position") << "calibration"
                                               << "Calibrate"
                                               << ""
                                               << "" << 0;
    }

    void refusedCommands()
    {
        QFETCH(QString, dial);
        QFETCH(QString, commandName);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, code);
        SimulatedWorldFixture world([&](QJsonObject &w) {
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(QStringLiteral("dial"), dial);
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        Listener listener;
        listener.attach();
        // The key's UTF-8 bytes are kept in keyText because the argument pair holds only a pointer
        // into them, so they must live until command() has used them.
        const QByteArray keyText = key.toUtf8();
        QList<QPair<const char *, QString>> arguments;
        // An empty key sends the command with no arguments.
        if (!key.isEmpty())
            arguments.append({keyText.constData(), value});
        VnxDeviceCommandResponseRef r
            = roundTrip(listener, command(commandName.toUtf8().constData(), arguments));
        QVERIFY(r);
        QCOMPARE(VnxDeviceCommandResponseGetCode(r), code);
        listener.detach();
    }

    void integrationTimeFollowsTheInjectedClock()
    {
        SimulatedWorldFixture world([](QJsonObject &w) {
            QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
            instrument.insert(QStringLiteral("integrationTimeMs"), 300);
            w.insert(QStringLiteral("instrument"), instrument);
        });
        QVERIFY(world.isValid());
        // Replaces the device centre's clock with one that reads `now`, so readings complete only
        // as the test moves time forward. The fixture's destructor later sets an empty clock.
        qint64 now = 1000;
        VnxOpaqueDeviceCenter::instance().setClock([&now] { return now; });
        Listener listener;
        listener.attach();
        send(command("Measure"));
        send(command("Measure"));
        send(command("Enable")); // waits behind both readings
        // Each reading takes 300 ms, so the first completes at 1000 + 300 = 1300 and not at 1299.
        now = 1299;
        pump();
        QVERIFY(listener.responses.isEmpty());
        now = 1300;
        pump();
        QCOMPARE(listener.responses.size(), 1);
        // At 1599 the second reading, started at 1300, is still 1 ms short.
        now = 1599;
        pump();
        QCOMPARE(listener.responses.size(), 1);
        // At 1600 the second reading ends and the Enable queued behind it is answered in the same
        // pump. That gives three responses, with Enable last.
        now = 1600;
        pump();
        QCOMPARE(listener.responses.size(), 3);
        QCOMPARE(commandName(listener.last()), QStringLiteral("Enable"));
        listener.detach();
    }

    void shippedWorldIsValid()
    {
        World world;
        QString error;
        QVERIFY2(
            World::load(QStringLiteral(TINTORO_DEFAULT_WORLD), world, &error), qPrintable(error));
        // Every display's panel and monitor controls in the shipped world must parse, as must its
        // room. Panel errors are printed with the display key.
        for (const World::Display &d : world.displays()) {
            PanelModel panel;
            QVERIFY2(PanelModel::fromJson(d.panel, panel, &error), qPrintable(d.key + error));
            MonitorControls controls;
            QVERIFY2(MonitorControls::fromJson(d.controls, controls, &error), qPrintable(error));
        }
        RoomLight room;
        QVERIFY2(RoomLight::fromJson(world.room(), room, &error), qPrintable(error));
        QTemporaryDir state;
        InstrumentWorld instrument;
        QVERIFY2(instrument.load(QStringLiteral(TINTORO_DEFAULT_WORLD), state.path(), &error),
            qPrintable(error));
        // The shipped instrument must have some noise, but no more than 0.002.
        QVERIFY(instrument.noise() > 0.0 && instrument.noise() <= 0.002);
    }
};

// Builds the application and runs the test object. In the X11 variant without DISPLAY it first
// switches to offscreen and sets the flag that makes initTestCase skip.
int main(int argc, char *argv[])
{
#ifdef TINTORO_X11_VARIANT
    // Without an X server the xcb platform cannot start; the tests then skip.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // The platform is chosen when QApplication is constructed, so the offscreen fallback must
        // be set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        s_noXServer = true;
    }
#endif
    QApplication app(argc, argv);
    TestVarnexDevice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_varnexdevice.moc"
