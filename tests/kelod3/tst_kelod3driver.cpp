/*
 * Drives KeloD3Driver against a simulated instrument and checks the commands it sends, as recorded
 * by InstrumentConversation, together with the state the simulated instrument is left in. Each
 * test makes a SimulatedWorldFixture first, which may be seeded through instrumentSetting or
 * changed later through updateState. It then builds a Rig that wires branch data, the SDK wrapper
 * and the driver, and opens a conversation to record what follows. Nothing is answered until
 * settle pumps the framework, so each check comes after a settle. The tests cover matrix selection
 * before a reading, refused and impossible readings, the matrix list, the LED pattern for each
 * phase and its timed changes, and plugging the instrument in.
 */
#include "../Common/HangGuard.h"
#include "../Common/InstrumentConversation.h"
#include "../Common/TestHome.h"
#include "../VarnexDevice/SimulatedWorldFixture.h"

#include <BroltSettings.h>
#include <DisplayBranchData.h>
#include <InstrumentWorld.h>
#include <KeloD3Driver.h>
#include <KeloD3SDKWrapper.h>
#include <MonitorInfo.h>
#include <Utilities.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One display run with the colorimeter: branch data with one monitor, wrapper and driver.
// The test pumps the device framework itself, so each pass answers exactly one command.
struct Rig
{
    // monitor is appended to branch by pointer. It is declared before branch, so it is built first
    // and destroyed last, and the pointer stays valid for the branch's whole life. When withBranch
    // is false the wrapper gets no branch, as in the tray program.
    Rig(Utilities &utilities, bool withBranch)
        : branch(BroltSettings::getInstance(), &utilities)
    {
        monitor.monitorDisplayName = QStringLiteral("ColorView 24");
        monitor.monitorIndex = 0;
        monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 9");
        branch.monitorsInfo.append(&monitor);
        branch.setMonitorIndex(0);
        wrapper = new KeloD3SDKWrapper(
            BroltSettings::getInstance(), utilities, withBranch ? &branch : nullptr);
        wrapper->setEventPumpIntervals(0, 0);
        driver = std::make_unique<KeloD3Driver>(wrapper);
        driver->initializeDriver(DeviceKeloD3);
    }

    // Lets the instrument answer everything queued.
    void settle()
    {
        // Eight passes answer up to eight queued commands. The longest run any test expects is
        // four SetLed.
        for (int i = 0; i < 8; ++i)
            InstrumentConversation::pump();
    }

    MonitorInfo monitor;
    DisplayBranchData branch;
    KeloD3SDKWrapper *wrapper;
    std::unique_ptr<KeloD3Driver> driver;
};

QJsonObject instrumentState(const SimulatedWorldFixture &world)
{
    return world.readState(InstrumentWorld::kSection);
}

// The four values come in the same order as the k* patterns below: config, on time, off time and
// repetition.
QStringList led(const SimulatedWorldFixture &world)
{
    const QJsonObject l = instrumentState(world).value(QStringLiteral("led")).toObject();
    return {l.value(QStringLiteral("LEDConfig")).toString(),
        l.value(QStringLiteral("LEDOnTime")).toString(),
        l.value(QStringLiteral("LEDOffTime")).toString(),
        l.value(QStringLiteral("LEDRepetition")).toString()};
}

// Returns a seed that sets one key in the world's "instrument" object. key and value are captured
// by copy, so the lambda outlives its arguments.
std::function<void(QJsonObject &)> instrumentSetting(const QString &key, const QJsonValue &value)
{
    return [=](QJsonObject &w) {
        QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
        instrument.insert(key, value);
        w.insert(QStringLiteral("instrument"), instrument);
    };
}

// Stored as int in QList<int> data rows and cast back in ledPatternPerPhase.
enum PhaseOperation {
    BeginMeasuring,
    EndMeasuring,
    BeginAmbient,
    EndAmbient,
    BeginAmbientIdle,
    EndAmbientIdle,
    BeginWrong,
    EndWrong,
    Terminate
};

// Each pattern lists the values in the order led() returns them.
const QStringList kOff {"OFF", "0", "0", "0"};
const QStringList kIdle {"PULSE", "1.4", "7.5", "128"};
const QStringList kWrongPosition {"FLASH", "0.1", "0.1", "128"};
const QStringList kDone {"FLASH", "1", "1", "2"};
const QStringList kFlash {"FLASH", "0.08", "0", "1"};

} // namespace

class TestKeloD3Driver : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

private slots:
    void initTestCase()
    {
        // The QList<int> data column needs the type registered under this name.
        qRegisterMetaType<QList<int>>("QList<int>");
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0);
    }

    void cleanupTestCase() { delete _utilities; }

    // The simulated instrument starts on "Generic Type 9", matched ignoring case, so only a
    // different matrix costs two SetAttribute before the Measure. An empty screenMode means no
    // attribute is sent. An instrument that supports AIO mode gets "AIO" instead of the table's
    // mode.
    void matrixBeforeReading_data()
    {
        QTest::addColumn<QString>("monitorMatrix");
        QTest::addColumn<bool>("aio");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("screenMode"); // empty: not set
        QTest::newRow("another matrix")
            << "Generic Type 22" << false << QStringList {"SetAttribute", "SetAttribute", "Measure"}
            << "LCD";
        QTest::newRow("the same matrix, other case")
            << "generic type 9" << false << QStringList {"Measure"} << "";
        QTest::newRow("plasma") << "Generic Type 17" << false
                                << QStringList {"SetAttribute", "SetAttribute", "Measure"}
                                << "Burst";
        QTest::newRow("CRT") << "Generic Type 2" << false
                             << QStringList {"SetAttribute", "SetAttribute", "Measure"} << "CRT";
        QTest::newRow("instrument with AIO mode")
            << "Generic Type 12" << true << QStringList {"SetAttribute", "SetAttribute", "Measure"}
            << "AIO";
    }

    void matrixBeforeReading()
    {
        QFETCH(QString, monitorMatrix);
        QFETCH(bool, aio);
        QFETCH(QStringList, commands);
        QFETCH(QString, screenMode);
        // The world is seeded before the Rig is built, so the instrument reports AIO support from
        // the start.
        SimulatedWorldFixture world(instrumentSetting(QStringLiteral("aioModeSupported"), aio));
        QVERIFY(world.isValid());
        Rig rig(*_utilities, true);
        rig.monitor.monitorMatrixCalibration = monitorMatrix;
        InstrumentConversation conversation;
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);

        QVERIFY(rig.driver->startMeasurement(DeviceKeloD3));
        rig.settle();
        QCOMPARE(conversation.commands(), commands);
        QCOMPARE(readings.size(), 1);
        QString active;
        QVERIFY(rig.driver->getActiveCalibrationMatrix(active));
        QCOMPARE(active.toLower(), monitorMatrix.toLower());
        if (!screenMode.isEmpty()) {
            // The first SetAttribute sets Calibration_InternalKey to the monitor's matrix, and the
            // second sets ScreenMeasureMode.
            QCOMPARE(conversation.exchanges[0].arguments.value("key"),
                QStringLiteral("Calibration_InternalKey"));
            QCOMPARE(conversation.exchanges[0].arguments.value("value"), monitorMatrix);
            QCOMPARE(conversation.exchanges[1].arguments.value("key"),
                QStringLiteral("ScreenMeasureMode"));
            QCOMPARE(conversation.exchanges[1].arguments.value("value"), screenMode);
        }
        // The next reading finds the matrix in place: the reading alone.
        conversation.exchanges.clear();
        QVERIFY(rig.driver->startMeasurement(DeviceKeloD3));
        rig.settle();
        QCOMPARE(conversation.commands(), QStringList {"Measure"});
    }

    // The failures list makes the first SetAttribute answer with error code 2. The driver passes
    // that code on through sgMeasurementError and sends no Measure.
    void refusedMatrixDropsTheReading()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        world.updateState(InstrumentWorld::kSection, [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {
                    QJsonObject {{"command", "SetAttribute"}, {"kind", "error"}, {"code", 2}}});
        });
        Rig rig(*_utilities, true);
        rig.monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 22");
        InstrumentConversation conversation;
        QSignalSpy errors(rig.driver.get(), &BroltDriver::sgMeasurementError);
        QSignalSpy readings(rig.driver.get(), &BroltDriver::sgMeasurementSetReceived);
        QVERIFY(rig.driver->startMeasurement(DeviceKeloD3));
        rig.settle();
        QCOMPARE(conversation.commands(), QStringList {"SetAttribute"});
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), 2);
        QVERIFY(readings.isEmpty());
    }

    // The inner scope destroys the first Rig before the tray Rig is built.
    void readingWithoutMonitorOrBranch()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        {
            Rig rig(*_utilities, true);
            // With no monitor selected the driver refuses at once: nothing is sent, and one error
            // carries ERROR_NO_ACTIVE_MATRIX_OR_MONITOR.
            rig.branch.setMonitorIndex(-1);
            InstrumentConversation conversation;
            QSignalSpy errors(rig.driver.get(), &BroltDriver::sgMeasurementError);
            QVERIFY(!rig.driver->startMeasurement(DeviceKeloD3));
            rig.settle();
            QVERIFY(conversation.exchanges.isEmpty());
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.first().first().toInt(),
                int(KeloD3SDKWrapper::ERROR_NO_ACTIVE_MATRIX_OR_MONITOR));
        }
        // The tray program has no display run: the reading goes out as it is.
        Rig tray(*_utilities, false);
        // This matrix differs from the instrument's but is ignored, because without branch data
        // there is no monitor to consult.
        tray.monitor.monitorMatrixCalibration = QStringLiteral("Generic Type 22");
        InstrumentConversation conversation;
        QVERIFY(tray.driver->startMeasurement(DeviceKeloD3));
        tray.settle();
        QCOMPARE(conversation.commands(), QStringList {"Measure"});
    }

    void calibrationMatrices()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Rig rig(*_utilities, true);
        QVERIFY(rig.driver->deviceSupportsAmbient());
        QSignalSpy found(rig.driver.get(), &KeloD3Driver::sgFoundCalibrationMatrices);
        QVERIFY(rig.driver->getCalibrationMatrices());
        rig.settle();
        QCOMPARE(found.size(), 1);
        const auto list = found.first().first().value<CalibrationMatrixList>();
        // The list has 22 entries in key order, so index 19 is "Generic Type 20" and index 8 has
        // type 9.
        QCOMPARE(list.size(), 22);
        QCOMPARE(list.findIndexFromName(QStringLiteral("generic type 1")), 0);
        QCOMPARE(list.at(19).internalKey, QStringLiteral("Generic Type 20"));
        QCOMPARE(list.at(19).displayName, QStringLiteral("Projector (RGBW Filter Wheel"));
        QCOMPARE(int(list.at(8).matrixType), 9);

        // After the instrument disconnects, both the list request and the query for the active
        // matrix fail.
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("connected"), false); });
        rig.settle();
        QVERIFY(!rig.driver->getCalibrationMatrices());
        QString active;
        QVERIFY(!rig.driver->getActiveCalibrationMatrix(active));
    }

    // Each row gives the operations, the final LED pattern and how many SetLed are sent. Repeating
    // a phase, or ending a phase that never began, sends nothing: "measuring twice" sends 1 and
    // the row ending phases not begun sends 1. Three operations can cost 4 commands, as when
    // ending measuring also ends the wrong position.
    void ledPatternPerPhase_data()
    {
        QTest::addColumn<QList<int>>("operations");
        QTest::addColumn<QStringList>("pattern");
        QTest::addColumn<int>("ledCommands");
        QTest::newRow("measuring") << QList<int> {BeginMeasuring} << kOff << 1;
        QTest::newRow("measurement done")
            << QList<int> {BeginMeasuring, EndMeasuring} << kDone << 2;
        QTest::newRow("measuring twice")
            << QList<int> {BeginMeasuring, BeginMeasuring} << kOff << 1;
        QTest::newRow("ambient") << QList<int> {BeginAmbient} << kOff << 1;
        QTest::newRow("ambient ended") << QList<int> {BeginAmbient, EndAmbient} << kIdle << 2;
        QTest::newRow("ambient idle") << QList<int> {BeginAmbientIdle} << kIdle << 1;
        QTest::newRow("ambient idle ended")
            << QList<int> {BeginAmbientIdle, EndAmbientIdle} << kIdle << 2;
        QTest::newRow("wrong position over measuring")
            << QList<int> {BeginMeasuring, BeginWrong} << kWrongPosition << 2;
        QTest::newRow("wrong position ended")
            << QList<int> {BeginMeasuring, BeginWrong, EndWrong} << kOff << 3;
        QTest::newRow("end of measuring ends the wrong position")
            << QList<int> {BeginMeasuring, BeginWrong, EndMeasuring} << kDone << 4;
        QTest::newRow("ending another phase changes nothing")
            << QList<int> {BeginMeasuring, EndAmbient, EndAmbientIdle} << kOff << 1;
        QTest::newRow("terminate")
            << QList<int> {BeginAmbient, BeginWrong, Terminate} << kIdle << 3;
    }

    void ledPatternPerPhase()
    {
        QFETCH(QList<int>, operations);
        QFETCH(QStringList, pattern);
        QFETCH(int, ledCommands);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Rig rig(*_utilities, true);
        InstrumentConversation conversation;
        BroltDriver &driver = *rig.driver;
        for (int operation : operations) {
            switch (PhaseOperation(operation)) {
            case BeginMeasuring:
                driver.beginMeasurementPhase();
                break;
            case EndMeasuring:
                driver.endMeasurementPhase();
                break;
            case BeginAmbient:
                driver.beginAmbientPhase();
                break;
            case EndAmbient:
                driver.endAmbientPhase();
                break;
            case BeginAmbientIdle:
                driver.beginAmbientIdlePhase();
                break;
            case EndAmbientIdle:
                driver.endAmbientIdlePhase();
                break;
            case BeginWrong:
                driver.beginWrongPosition();
                break;
            case EndWrong:
                driver.endWrongPosition();
                break;
            case Terminate:
                driver.terminatePhase();
                break;
            }
        }
        rig.settle();
        // Expects exactly ledCommands SetLed commands and nothing else, each answered with code 0.
        QCOMPARE(
            conversation.commands(), QStringList(QVector<QString>(ledCommands, "SetLed").toList()));
        for (const auto &exchange : qAsConst(conversation.exchanges))
            QCOMPARE(exchange.code, 0);
        QCOMPARE(led(world), pattern);
    }

    void ledTimedPatterns()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        Rig rig(*_utilities, true);
        // Short phase intervals let the done pattern and the reading flash expire within the hang
        // guard.
        rig.driver->setPhaseIntervals(1, 1);
        InstrumentConversation conversation;

        // The done pattern gives way to idle when the done phase is over.
        rig.driver->beginMeasurementPhase();
        rig.driver->endMeasurementPhase();
        rig.settle();
        QCOMPARE(led(world), kDone);
        // The comma expression settles before each retry, so the instrument keeps answering while
        // the timer runs.
        QTRY_COMPARE_WITH_TIMEOUT((rig.settle(), led(world)), kIdle, kHangGuardMs);
        QCOMPARE(rig.driver->phase(), int(BroltDriver::PhaseIdle));

        // A reading in the measuring phase flashes first, then the phase's pattern returns.
        rig.driver->beginMeasurementPhase();
        rig.settle();
        conversation.exchanges.clear();
        QVERIFY(rig.driver->startMeasurement(DeviceKeloD3));
        rig.settle();
        // The flash SetLed goes before the reading, with on time 0.08. A third SetLed later
        // restores the measuring phase's off pattern.
        QCOMPARE(conversation.commands(), QStringList({"SetLed", "Measure"}));
        QCOMPARE(conversation.lastArgument("SetLed", "LEDOnTime"), QStringLiteral("0.08"));
        QTRY_COMPARE_WITH_TIMEOUT((rig.settle(), conversation.commands().size()), 3, kHangGuardMs);
        QCOMPARE(conversation.commands().last(), QStringLiteral("SetLed"));
        QCOMPARE(led(world), kOff);

        // In the idle phase a reading goes out alone.
        rig.driver->terminatePhase();
        rig.settle();
        conversation.exchanges.clear();
        QVERIFY(rig.driver->startMeasurement(DeviceKeloD3));
        rig.settle();
        QCOMPARE(conversation.commands(), QStringList {"Measure"});
    }

    void pluggedInDuringAmbientPhase()
    {
        // The world starts disconnected, so beginning the ambient phase can send nothing.
        SimulatedWorldFixture world(instrumentSetting(QStringLiteral("connected"), false));
        QVERIFY(world.isValid());
        Rig rig(*_utilities, true);
        rig.driver->beginAmbientPhase();
        rig.settle();
        InstrumentConversation conversation;
        QSignalSpy state(rig.driver.get(), &BroltDriver::sgDeviceState);
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("connected"), true); });
        rig.settle();
        // Connecting reports the device state once and sends the pending ambient pattern, which is
        // off.
        QCOMPARE(state.size(), 1);
        QCOMPARE(conversation.commands(), QStringList {"SetLed"});
        QCOMPARE(led(world), kOff);

        // A change while connected (the dial turned) only reports the change.
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("dial"), QStringLiteral("ambient")); });
        rig.settle();
        // The dial change reports a second state but sends no further SetLed.
        QCOMPARE(state.size(), 2);
        QCOMPARE(conversation.commands(), QStringList {"SetLed"});
    }
};

TINTORO_TEST_MAIN(TestKeloD3Driver)
#include "tst_kelod3driver.moc"
