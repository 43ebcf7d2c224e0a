/*
 * Drives BroltSDKWrapper's per-instrument command queue against a simulated instrument world. Most
 * tests pump the conversation by hand, so commands can be seen going out one after another and
 * each answer checked before the next send. FakeClock replaces the device center's clock, so a 250
 * ms reading completes only when the test moves now forward. injectFailures writes scripted
 * failures into the world's state, and failuresLeft reads back what is still unused. Sets the
 * wrapper hands out land in a SetCollector, which records their count and first XYZ and then
 * deletes them.
 */
#include "HangGuard.h"
#include "InstrumentConversation.h"
#include "TestHome.h"

#include "../VarnexDevice/SimulatedWorldFixture.h"

#include <BroltSDKWrapper.h>
#include <BroltSettings.h>
#include <DeviceCenter.h>
#include <IVnxMeasurementSetWrapper.h>
#include <InstrumentWorld.h>
#include <Utilities.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// Time for the framework, moved by the test only.
struct FakeClock
{
    // Starts at 0; the tests set it forward, for example to 1000, past the 250 ms a slow reading
    // takes.
    qint64 now = 0;
    void install()
    {
        // Captures this, so the clock must stay alive while the device center reads it. In
        // SlowQueue it is declared before the wrapper and so is destroyed after it.
        VnxOpaqueDeviceCenter::instance().setClock([this] { return now; });
    }
};

void injectFailures(SimulatedWorldFixture &world, const QString &json)
{
    // Replaces the world's failures list with the parsed array. Text that does not parse as a JSON
    // array leaves an empty list.
    world.updateState(InstrumentWorld::kSection, [&](QJsonObject &s) {
        s.insert(QStringLiteral("failures"), QJsonDocument::fromJson(json.toUtf8()).array());
    });
}

// Each reading takes 250 ms of the framework's clock.
void slowReadings(QJsonObject &w)
{
    // value() returns a copy, so the instrument object is changed on that copy and then written
    // back.
    QJsonObject instrument = w.value(QStringLiteral("instrument")).toObject();
    instrument.insert(QStringLiteral("integrationTimeMs"), 250);
    w.insert(QStringLiteral("instrument"), instrument);
}

QJsonArray failuresLeft(const SimulatedWorldFixture &world)
{
    // Counts fall as sends use them up. An entry with count 1 is gone after one use, and ten
    // unanswered sends leave 6 after four.
    return world.readState(InstrumentWorld::kSection).value(QStringLiteral("failures")).toArray();
}

// The sets the queue hands out belong to the receiver.
struct SetCollector
{
    // Kept in step with xyz: one entry in each per set received.
    QList<long> counts;
    QList<QList<double>> xyz;
    void take(IVnxMeasurementSetWrapper *set, MeasurementDevice)
    {
        counts.append(set->getNumberOfMeasurements());
        // Only the first measurement's XYZ is kept.
        xyz.append(set->getXYZMeasurementValues(0));
        // The receiver owns each set, so it is deleted once read.
        delete set;
    }
};

} // namespace

class TestCommandQueue : public QObject
{
    Q_OBJECT

    Utilities *_utilities = nullptr;

    // A wrapper that the test pumps by hand, unless `selfPumping`.
    std::unique_ptr<BroltSDKWrapper> makeWrapper(SetCollector &sets, bool selfPumping = false)
    {
        auto wrapper = std::make_unique<BroltSDKWrapper>(BroltSettings::getInstance(), *_utilities);
        // Zero intervals keep the wrapper from pumping on its own, so only
        // InstrumentConversation::pump moves the conversation.
        if (!selfPumping)
            wrapper->setEventPumpIntervals(0, 0);
        // Captures sets by reference, so the collector must outlive the wrapper. In every test
        // here it is declared before the wrapper.
        connect(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementSetReceived, this,
            [&sets](IVnxMeasurementSetWrapper *set, MeasurementDevice device) {
                sets.take(set, device);
            });
        // Initialised before it is returned, so callers can queue commands at once.
        wrapper->initializeDriver();
        return wrapper;
    }

    // A queue the test pumps by hand on a world whose readings take 250 ms of a clock the test
    // moves: what it hands out, what it reports failed and what the instrument was sent.
    struct SlowQueue
    {
        explicit SlowQueue(TestCommandQueue &test)
            : world(&slowReadings)
            , wrapper((clock.install(), test.makeWrapper(sets)))
            , errors(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementError)
        { }
        SimulatedWorldFixture world;
        FakeClock clock;
        SetCollector sets;
        std::unique_ptr<BroltSDKWrapper> wrapper;
        QSignalSpy errors;
        InstrumentConversation conversation;
    };

private slots:
    void initTestCase()
    {
        _utilities = Utilities::getInstance();
        _utilities->setEventPumpInterval(0); // the queue's own pump is under test
    }

    void cleanupTestCase() { delete _utilities; }

    void beforeInitialisation()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        BroltSDKWrapper wrapper(BroltSettings::getInstance(), *_utilities);
        // Before initializeDriver the wrapper reports no connection, no modes, an empty current
        // mode and a null serial, with a default response timeout of 20000.
        QVERIFY(!wrapper.isConnected(DeviceKeloD3));
        QVERIFY(wrapper.getModes(DeviceKeloD3).isEmpty());
        QCOMPARE(wrapper.getCurrentMode(DeviceKeloD3), QStringLiteral(""));
        QVERIFY(wrapper.getSerialNumber(DeviceKeloD3).isNull());
        QCOMPARE(wrapper.responseTimeout(), 20000);

        wrapper.initializeDriver();
        QVERIFY(wrapper.isConnected(DeviceKeloD3));
        QCOMPARE(wrapper.getModes(DeviceKeloD3),
            QStringList({QStringLiteral("SingleEmission"), QStringLiteral("SingleAmbientLight")}));
        QCOMPARE(wrapper.getCurrentMode(DeviceKeloD3), QStringLiteral("SingleEmission"));
        QCOMPARE(wrapper.getSerialNumber(DeviceKeloD3), QStringLiteral("KD3-0041782"));
        QVERIFY(!wrapper.isConnected(DeviceKeloPro)); // the world has no such instrument
    }

    void oneCommandAtATime()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        SetCollector sets;
        auto wrapper = makeWrapper(sets);
        InstrumentConversation conversation;

        QVERIFY(wrapper->enable(DeviceKeloD3));
        QVERIFY(wrapper->setCurrentMode(QStringLiteral("SingleEmission"), DeviceKeloD3));
        QVERIFY(wrapper->measure(DeviceKeloD3));
        // All three are queued, and nothing has reached the instrument yet.
        QCOMPARE(
            wrapper->queuedCommands(DeviceKeloD3), QStringList({"Enable", "SetMode", "Measure"}));

        // Were all three on their way, one pass of the run loop would answer them all.
        InstrumentConversation::pump();
        QCOMPARE(conversation.commands(), QStringList {"Enable"});
        InstrumentConversation::pump();
        QCOMPARE(conversation.commands(), QStringList({"Enable", "SetMode"}));
        QCOMPARE(conversation.lastArgument("SetMode", "Mode"), QStringLiteral("SingleEmission"));
        // SetMode yields no set; only the Measure answer does.
        QVERIFY(sets.counts.isEmpty());
        InstrumentConversation::pump();
        QCOMPARE(conversation.commands(), QStringList({"Enable", "SetMode", "Measure"}));
        QCOMPARE(sets.counts, QList<long> {1});
        // One measurement with three XYZ values.
        QCOMPARE(sets.xyz.first().size(), 3);
        QVERIFY(wrapper->queuedCommands(DeviceKeloD3).isEmpty());
    }

    void answersArriveThroughTheEventLoop()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        SetCollector sets;
        auto wrapper = makeWrapper(sets, true);
        QSignalSpy received(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementSetReceived);
        wrapper->measure(DeviceKeloD3);
        // Nobody pumps the framework here but the queue itself.
        QVERIFY(received.wait(kHangGuardMs));
        QCOMPARE(sets.counts, QList<long> {1});
    }

    void resendAfterTimeoutDropsTheLateAnswer()
    {
        SlowQueue q(*this);
        QVERIFY(q.world.isValid());

        q.wrapper->measure(DeviceKeloD3);
        // Enable waits behind Measure, to show that the resend keeps its place at the head of the
        // queue.
        q.wrapper->enable(DeviceKeloD3);
        InstrumentConversation::pump(); // the reading takes 250 ms: no answer yet
        QVERIFY(q.conversation.exchanges.isEmpty());
        q.wrapper->onDeviceResponseTimeout(); // the response timer gives up on the first send
        // Past the 250 ms reading, so both sends complete on this pass.
        q.clock.now = 1000;
        InstrumentConversation::pump();

        // The instrument answered both sends; only the second one's answer completes it.
        QCOMPARE(q.conversation.commands(), QStringList({"Measure", "Measure"}));
        // The two sends carry different receipts, so their answers can be told apart.
        QVERIFY(
            !VnxEqual(q.conversation.exchanges[0].receipt, q.conversation.exchanges[1].receipt));
        QCOMPARE(q.sets.counts, QList<long> {1});
        QVERIFY(q.errors.isEmpty());
        // The reading is done and Enable still waits: the timeout did not skip it.
        QCOMPARE(q.wrapper->queuedCommands(DeviceKeloD3), QStringList {"Enable"});
        InstrumentConversation::pump();
        QCOMPARE(q.conversation.commands(), QStringList({"Measure", "Measure", "Enable"}));
        // Still one set: the first send's late answer was not handed out as a second reading.
        QCOMPARE(q.sets.counts, QList<long> {1});
    }

    void responseTimerResends()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // The first Measure goes unanswered once, and the entry is then used up.
        injectFailures(world, R"([{"command": "Measure", "kind": "unanswered", "count": 1}])");
        SetCollector sets;
        auto wrapper = makeWrapper(sets, true);
        // A short timeout, so the timer's resend comes well within kHangGuardMs.
        wrapper->setResponseTimeout(20);
        QSignalSpy received(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementSetReceived);
        wrapper->measure(DeviceKeloD3);
        // The first send is never answered: the reading comes only from the timer's re-send.
        QVERIFY(received.wait(kHangGuardMs));
        QCOMPARE(sets.counts, QList<long> {1});
        QVERIFY(failuresLeft(world).isEmpty());
    }

    void boundedResendsFailCleanly()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        injectFailures(world, R"([{"command": "Measure", "kind": "unanswered", "count": 10}])");
        SetCollector sets;
        auto wrapper = makeWrapper(sets);
        // Three resends after the first send, so four sends at most.
        wrapper->setMaximumResends(3);
        QSignalSpy errors(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementError);
        InstrumentConversation conversation;

        wrapper->measure(DeviceKeloD3);
        wrapper->enable(DeviceKeloD3);
        for (int resend = 1; resend <= 3; ++resend) {
            // Each of the first three timeouts resends: no error is raised, and Measure stays at
            // the head.
            InstrumentConversation::pump();
            wrapper->onDeviceResponseTimeout();
            QVERIFY(errors.isEmpty());
            QCOMPARE(wrapper->queuedCommands(DeviceKeloD3), QStringList({"Measure", "Enable"}));
        }
        InstrumentConversation::pump();
        // The fourth timeout is past the limit: one ERROR_NO_RESPONSE is reported, and Measure
        // leaves the queue.
        wrapper->onDeviceResponseTimeout();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), int(BroltSDKWrapperBase::ERROR_NO_RESPONSE));
        // Four sends in all, then the queue moves on.
        QCOMPARE(failuresLeft(world).first().toObject().value(QStringLiteral("count")).toInt(), 6);
        // Enable, queued behind, is now the head and goes out on the next pass.
        QCOMPARE(wrapper->queuedCommands(DeviceKeloD3), QStringList {"Enable"});
        InstrumentConversation::pump();
        QCOMPARE(conversation.commands(), QStringList {"Enable"});
        QVERIFY(wrapper->queuedCommands(DeviceKeloD3).isEmpty());
        // No set was ever handed out for the failed reading.
        QVERIFY(sets.counts.isEmpty());
    }

    // A page that leaves gives up its reading: not sent again, its late answer not handed out,
    // and the commands behind it not held back.
    void droppedReadingIsNeitherResentNorReported()
    {
        SlowQueue q(*this);
        QVERIFY(q.world.isValid());

        q.wrapper->measure(DeviceKeloD3);
        q.wrapper->enable(DeviceKeloD3);
        q.wrapper->measure(DeviceKeloD3);
        InstrumentConversation::pump(); // the first reading is on its way, unanswered
        QVERIFY(q.conversation.exchanges.isEmpty());
        // Both Measures go: the one on its way and the one queued behind Enable. Enable stays.
        q.wrapper->dropMeasurements(DeviceKeloD3);
        QCOMPARE(q.wrapper->queuedCommands(DeviceKeloD3), QStringList {"Enable"});

        q.clock.now = 1000;
        // The first Measure's answer arrives now and is swallowed, and Enable goes out on the same
        // pass.
        InstrumentConversation::pump();
        QCOMPARE(q.conversation.commands(), QStringList({"Measure", "Enable"}));
        QVERIFY(q.wrapper->queuedCommands(DeviceKeloD3).isEmpty());
        // A timeout now finds nothing to resend, so the dropped reading is not sent again.
        q.wrapper->onDeviceResponseTimeout();
        InstrumentConversation::pump();
        QCOMPARE(q.conversation.commands(), QStringList({"Measure", "Enable"}));
        QVERIFY(q.sets.counts.isEmpty());
        QVERIFY(q.errors.isEmpty());

        // The next reading is the page's own again.
        q.wrapper->measure(DeviceKeloD3);
        // Moves past the 250 ms of this new reading.
        q.clock.now = 2000;
        InstrumentConversation::pump();
        QCOMPARE(q.sets.counts, QList<long> {1});
    }

    void failedCommandIsFollowedByTheNext()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // Measure is answered with error code 5.
        injectFailures(world, R"([{"command": "Measure", "kind": "error", "code": 5}])");
        SetCollector sets;
        auto wrapper = makeWrapper(sets);
        QSignalSpy errors(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementError);
        InstrumentConversation conversation;

        wrapper->measure(DeviceKeloD3);
        wrapper->setCurrentMode(QStringLiteral("SingleEmission"), DeviceKeloD3);
        InstrumentConversation::pump();
        QCOMPARE(errors.size(), 1);
        // The signal's first argument carries the instrument's code as given.
        QCOMPARE(errors.first().first().toInt(), 5);
        QVERIFY(sets.counts.isEmpty());
        // Nothing new is queued, yet the command behind the failed one goes out.
        QCOMPARE(wrapper->queuedCommands(DeviceKeloD3), QStringList {"SetMode"});
        InstrumentConversation::pump();
        QCOMPARE(conversation.commands(), QStringList({"Measure", "SetMode"}));
        // SetMode succeeds with code 0 after the failure.
        QCOMPARE(conversation.exchanges.last().code, 0);
        QVERIFY(wrapper->queuedCommands(DeviceKeloD3).isEmpty());
        // Still one error: the failure is reported only once.
        QCOMPARE(errors.size(), 1);
    }

    void unplugDropsTheCommandsOnTheirWay()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        // Sending Measure unplugs the instrument.
        injectFailures(world, R"([{"command": "Measure", "kind": "unplug"}])");
        SetCollector sets;
        auto wrapper = makeWrapper(sets);
        QSignalSpy state(wrapper.get(), &BroltSDKWrapperBase::sgDeviceState);
        QSignalSpy errors(wrapper.get(), &BroltSDKWrapperBase::sgMeasurementError);
        wrapper->measure(DeviceKeloD3);
        wrapper->enable(DeviceKeloD3);
        InstrumentConversation::pump();
        // One device-state signal for the unplug, and Enable, queued behind, is dropped with
        // Measure.
        QCOMPARE(state.size(), 1);
        QVERIFY(!wrapper->isConnected(DeviceKeloD3));
        QVERIFY(wrapper->queuedCommands(DeviceKeloD3).isEmpty());

        // Plugged back in through the world's state; the next pass reports it.
        world.updateState(InstrumentWorld::kSection,
            [](QJsonObject &s) { s.insert(QStringLiteral("connected"), true); });
        InstrumentConversation::pump();
        QCOMPARE(state.size(), 2);
        QVERIFY(wrapper->isConnected(DeviceKeloD3));
        // No stale send stands in the way of the next reading.
        wrapper->measure(DeviceKeloD3);
        InstrumentConversation::pump();
        QCOMPARE(sets.counts, QList<long> {1});
        QVERIFY(errors.isEmpty());
    }

    void answersAfterTheWrapperAreIgnored()
    {
        SimulatedWorldFixture world;
        QVERIFY(world.isValid());
        SetCollector sets;
        InstrumentConversation conversation;
        {
            // Destroyed just after queuing Measure. The instrument still receives it on the next
            // pump, but no set reaches the collector.
            auto wrapper = makeWrapper(sets);
            wrapper->measure(DeviceKeloD3);
        }
        InstrumentConversation::pump();
        QCOMPARE(conversation.commands(), QStringList {"Measure"});
        QVERIFY(sets.counts.isEmpty());
    }

    void commandsWithoutInstrumentWait()
    {
        // A world with no instrument object at all.
        SimulatedWorldFixture world([](QJsonObject &w) { w.remove(QStringLiteral("instrument")); });
        QVERIFY(world.isValid());
        // The wrapper's warning about the missing instrument is made expected: the test fails if
        // it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no instrument")));
        SetCollector sets;
        auto wrapper = makeWrapper(sets);
        QVERIFY(wrapper->measure(DeviceKeloD3));
        // The command is accepted and waits in the queue rather than failing.
        QCOMPARE(wrapper->queuedCommands(DeviceKeloD3), QStringList {"Measure"});
    }
};

TINTORO_TEST_MAIN(TestCommandQueue)
#include "tst_commandqueue.moc"
