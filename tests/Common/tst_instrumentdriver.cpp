/*
 * Drives BroltDriver and BroltMeasureThread against a simulated instrument, with DeviceKeloD3 in
 * every call. Each test sets the instrument's dial, connection or injected failures through
 * SimulatedWorldFixture and builds a driver with makeDriver. It then lets events run, through
 * InstrumentConversation::pump or by waiting on a signal. After that it checks modes, readings,
 * thread results and error codes. The Utilities singleton is shared by all tests: initTestCase
 * fetches it and stops its own event pump, and cleanupTestCase deletes it. seeChange is used after
 * editing the instrument's state so that the driver has seen the new state before the next
 * command.
 */
#include "HangGuard.h"
#include "InstrumentConversation.h"
#include "TestHome.h"

#include "../VarnexDevice/SimulatedWorldFixture.h"

#include <BroltDriver.h>
#include <BroltMeasureThread.h>
#include <BroltSDKWrapper.h>
#include <BroltSettings.h>
#include <DeviceCenter.h>
#include <InstrumentWorld.h>
#include <Utilities.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// The lambda edits the instrument section of the simulated world in place; inserting a key
// replaces any value set earlier under it.
void setInstrument(SimulatedWorldFixture &world, const QString &key, const QJsonValue &value)
{
    world.updateState(InstrumentWorld::kSection, [&](QJsonObject &s) { s.insert(key, value); });
}

// The failure is parsed from JSON and stored as a one-entry "failures" array, so each call
// replaces any earlier injected failures rather than adding to them.
void injectFailure(SimulatedWorldFixture &world, const QString &json)
{
    setInstrument(world, QStringLiteral("failures"),
        QJsonArray {QJsonDocument::fromJson(json.toUtf8()).object()});
}

} // namespace

class TestInstrumentDriver : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

    // A driver over the command queue, pumping the framework through the event loop only.
    std::unique_ptr<BroltDriver> makeDriver()
    {
        // The driver is built for DeviceKeloD3, the only device any test here addresses, and uses
        // the shared settings instance and the Utilities set up in initTestCase.
        auto wrapper = new BroltSDKWrapper(BroltSettings::getInstance(), *_utilities);
        auto driver = std::make_unique<BroltDriver>(wrapper);
        driver->initializeDriver(DeviceKeloD3);
        return driver;
    }

    // Lets the driver see a change made to the instrument's state.
    static bool seeChange(BroltDriver &driver)
    {
        // The spy is attached before waiting so that the next sgDeviceState is caught; the result
        // is false if no state signal arrives within kHangGuardMs.
        QSignalSpy state(&driver, &BroltDriver::sgDeviceState);
        return state.wait(kHangGuardMs);
    }

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0); // only the instrument layer pumps here
    }

    // Deletes the singleton fetched in initTestCase, so no test may run after this.
    void cleanupTestCase() { delete _utilities; }

    void modesFollowTheDial_data()
    {
        QTest::addColumn<QString>("dial");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("emissive");
        QTest::addColumn<bool>("ambient");
        QTest::addColumn<bool>("emissivePageMayLeave"); // DialReflectiveAndEmissive
        QTest::addColumn<bool>("ambientPageMayLeave"); // DialAmbient
        QTest::addColumn<bool>("readyForPatch");
        QTest::addColumn<int>("calibrationStatus");
        // The columns read: dial, connected, emissive, ambient, emissive page may leave, ambient
        // page may leave, ready for a patch, calibration status. With the "display" dial the
        // instrument counts as emissive and ready for a patch, with status 1.
        QTest::newRow("display") << "display" << true << true << false << true << false << true
                                 << 1;
        QTest::newRow("diffuser") << "ambient" << true << false << true << false << true << false
                                  << 1;
        QTest::newRow("calibration")
            << "calibration" << true << false << false << false << false << false << 1;
        // Unplugged, every check is false and the calibration status is 0, even though the dial
        // still reads "display".
        QTest::newRow("unplugged")
            << "display" << false << false << false << false << false << false << 0;
    }

    void modesFollowTheDial()
    {
        QFETCH(QString, dial);
        QFETCH(bool, connected);
        QFETCH(bool, emissive);
        QFETCH(bool, ambient);
        QFETCH(bool, emissivePageMayLeave);
        QFETCH(bool, ambientPageMayLeave);
        QFETCH(bool, readyForPatch);
        QFETCH(int, calibrationStatus);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("dial"), dial);
        setInstrument(world, QStringLiteral("connected"), connected);
        auto driver = makeDriver();
        // The state is set before the driver exists; pumping lets the driver's first exchange with
        // the instrument finish before any query.
        InstrumentConversation::pump();

        QCOMPARE(driver->isDeviceConnected(DeviceKeloD3), connected);
        QCOMPARE(driver->isDeviceInEmissiveOnlyMode(DeviceKeloD3), emissive);
        QCOMPARE(driver->isDeviceInReflAndEmissiveMode(DeviceKeloD3), emissive);
        QCOMPARE(driver->isDeviceInAmbientMode(DeviceKeloD3), ambient);
        QCOMPARE(driver->isDeviceInOneOfAllowedModes(DeviceKeloD3, DialReflectiveAndEmissive),
            emissivePageMayLeave);
        QCOMPARE(
            driver->isDeviceInOneOfAllowedModes(DeviceKeloD3, DialAmbient), ambientPageMayLeave);
        // An empty list of allowed dial positions must always answer false, whatever the dial
        // shows.
        QCOMPARE(
            driver->isDeviceInOneOfAllowedModes(DeviceKeloD3, QList<DeviceDialPosition> {}), false);
        QCOMPARE(driver->isDeviceReadyToMeasureEmissivePatch(DeviceKeloD3), readyForPatch);
        QCOMPARE(driver->getCalibrationStatus(DeviceKeloD3), calibrationStatus);
        QVERIFY(driver->deviceSupportsAmbient() == false); // the generic driver has none
        QString serial;
        // getSerialNumber reports success and fills the out-parameter only while connected;
        // unplugged, the string must stay empty.
        QCOMPARE(driver->getSerialNumber(DeviceKeloD3, serial), connected);
        QCOMPARE(serial, connected ? QStringLiteral("KD3-0041782") : QString());
    }

    void readingsBecomeRecords()
    {
        // The simulated room has a D65 illuminant at 320 lux, which the ambient reading below must
        // report back.
        SimulatedWorldFixture world([](QJsonObject &w) {
            w.insert(QStringLiteral("room"), QJsonObject {{"illuminant", "D65"}, {"lux", 320}});
        });
        QVERIFY(world.isValid());
        auto driver = makeDriver();
        QSignalSpy measuring(driver.get(), &BroltDriver::sgDeviceMeasuring);
        QSignalSpy readings(driver.get(), &BroltDriver::sgMeasurementSetReceived);

        QVERIFY(driver->startMeasurement(DeviceKeloD3));
        // sgDeviceMeasuring is expected once, right when startMeasurement returns; the readings
        // arrive later through the event loop.
        QCOMPARE(measuring.size(), 1);
        QVERIFY(readings.wait(kHangGuardMs));
        auto display = readings.takeFirst();
        // The signal carries the list of records at index 0 and the device at index 1.
        QCOMPARE(display.at(1).value<MeasurementDevice>(), DeviceKeloD3);
        auto records = display.at(0).value<QList<PatchMeasurementData>>();
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().isXYZDataAvailable() && records.first().xyz[1] > 0.0);
        QVERIFY(!records.first().isLuxValueAvailable()); // a display reading has no lux

        setInstrument(world, QStringLiteral("dial"), QStringLiteral("ambient"));
        // The driver must see the dial move to "ambient" before it can switch to ambient
        // measurement; without this wait setDeviceToMeasureAmbient could act on the old dial.
        QVERIFY(seeChange(*driver));
        QVERIFY(driver->setDeviceToMeasureAmbient(DeviceKeloD3));
        QVERIFY(driver->startMeasurement(DeviceKeloD3));
        QVERIFY(readings.wait(kHangGuardMs));
        records = readings.takeFirst().at(0).value<QList<PatchMeasurementData>>();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().lux, 320.0);
        // For the ambient reading Y must match the 320 lux within a relative 1e-6: Y / 320 - 1
        // must be near zero.
        QVERIFY(qAbs(records.first().xyz[1] / 320.0 - 1.0) < 1e-6);
    }

    void nothingIsQueuedWithoutInstrument()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        setInstrument(world, QStringLiteral("connected"), false);
        auto driver = makeDriver();
        // The conversation is created before any command so that anything the driver sent would
        // show up in its exchanges.
        InstrumentConversation conversation;
        QSignalSpy measuring(driver.get(), &BroltDriver::sgDeviceMeasuring);
        // With no instrument, each setup call and the measurement must fail at once and queue
        // nothing; the pump below gives any stray command the chance to go out.
        QVERIFY(!driver->setDeviceToMeasureAmbient(DeviceKeloD3));
        QVERIFY(!driver->setDeviceToMeasureEmissivePatch(DeviceKeloD3));
        QVERIFY(!driver->startDeviceCalibration(DeviceKeloD3));
        QVERIFY(!driver->startMeasurement(DeviceKeloD3));
        QVERIFY(measuring.isEmpty());
        InstrumentConversation::pump();
        QVERIFY(conversation.exchanges.isEmpty());
    }

    void measureThreadReturnsOneSet()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        auto driver = makeDriver();
        BroltMeasureThread thread(*driver);
        QSignalSpy sets(&thread, &BroltMeasureThread::sgMeasurementSetReceived);
        QSignalSpy errors(&thread, &BroltMeasureThread::sgMeasurementError);
        // The second argument is nullptr; the set must still arrive within the hang guard and the
        // thread must finish after waitForThreadStop.
        thread.startThread(DeviceKeloD3, nullptr);
        QVERIFY(sets.wait(kHangGuardMs));
        thread.waitForThreadStop();
        QVERIFY(thread.isFinished());
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().at(0).value<QList<PatchMeasurementData>>().size(), 1);
        // Queued error signals are delivered here, so the empty check below also covers errors
        // posted after the set.
        QCoreApplication::processEvents();
        QVERIFY(errors.isEmpty());

        // Joined from the GUI thread before its start ran: the join lets the start and the
        // answer through instead of waiting for a worker that waits for it.
        thread.startThread(DeviceKeloD3, nullptr);
        thread.waitForThreadStop();
        QVERIFY(thread.isFinished());
        // The second run, joined without first waiting for its signal, still adds exactly one set,
        // for a total of 2.
        QCOMPARE(sets.size(), 2);
    }

    void measureThreadErrors_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        // An instrument error on Measure is passed through as its own code (5), while an unplug
        // while measuring becomes ERROR_DEVICE_LOST.
        QTest::newRow("Measure fails")
            << R"({"command": "Measure", "kind": "error", "code": 5})" << 5;
        QTest::newRow("instrument unplugged while measuring")
            << R"({"command": "Measure", "kind": "unplug"})"
            << int(BroltMeasureThread::ERROR_DEVICE_LOST);
    }

    void measureThreadErrors()
    {
        QFETCH(QString, failure);
        QFETCH(int, code);
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        injectFailure(world, failure);
        auto driver = makeDriver();
        BroltMeasureThread thread(*driver);
        QSignalSpy sets(&thread, &BroltMeasureThread::sgMeasurementSetReceived);
        QSignalSpy errors(&thread, &BroltMeasureThread::sgMeasurementError);
        thread.startThread(DeviceKeloD3, nullptr);
        QVERIFY(errors.wait(kHangGuardMs));
        thread.waitForThreadStop();
        QCOMPARE(errors.size(), 1);
        // The first argument of sgMeasurementError is the error code.
        QCOMPARE(errors.first().first().toInt(), code);
        QVERIFY(sets.isEmpty());

        // The instrument back in place (or the error gone): the next reading works.
        if (!driver->isDeviceConnected(DeviceKeloD3)) {
            // Only the unplug row leaves the instrument disconnected; reconnecting and waiting for
            // the driver to see it lets the retry work.
            setInstrument(world, QStringLiteral("connected"), true);
            QVERIFY(seeChange(*driver));
        }
        thread.startThread(DeviceKeloD3, nullptr);
        QVERIFY(sets.wait(kHangGuardMs));
        thread.waitForThreadStop();
        QCOMPARE(sets.size(), 1);
        // The retry adds one set and no second error, so the injected failure applies to one
        // Measure only.
        QCOMPARE(errors.size(), 1);
    }

    void everyWaitHasABound()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        auto driver = makeDriver();
        BroltMeasureThread idle(*driver);
        idle.waitForThreadStop(); // never started: returns at once
        QVERIFY(!idle.isRunning());

        injectFailure(world, R"({"command": "Measure", "kind": "unanswered"})");
        BroltMeasureThread thread(*driver);
        // With Measure never answered, the 50 ms reading timeout must end the wait with
        // ERROR_TIMEOUT well inside the hang guard.
        thread.setReadingTimeout(50);
        QSignalSpy errors(&thread, &BroltMeasureThread::sgMeasurementError);
        thread.startThread(DeviceKeloD3, nullptr);
        QVERIFY(errors.wait(kHangGuardMs));
        thread.waitForThreadStop();
        QCOMPARE(errors.first().first().toInt(), int(BroltMeasureThread::ERROR_TIMEOUT));
    }
};

// The moc output included after this line carries the meta-object code for this file's Q_OBJECT
// class.
TINTORO_TEST_MAIN(TestInstrumentDriver)
#include "tst_instrumentdriver.moc"
