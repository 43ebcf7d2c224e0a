/*
 * Checks, against what the platform itself reports through WorldState, that the running
 * PowerAwareApplication is qApp and that disableSleep and enableSleep take and release the sleep
 * inhibit. main makes a TestHome, then the application, then the test object, so every slot runs
 * inside that one application instance. The slots share it, and each one that touches the inhibit
 * leaves it released for the next.
 */
#include "ISleepInhibitor.h"
#include "PowerAwareApplication.h"
#include "SystemServices.h"
#include "TestHome.h"
#include "WorldState.h"

#include <QtTest>

namespace {
// What the platform shows of the inhibit: held, and by whom.
WorldState::SleepInhibit platformInhibit()
{
    // Each call makes its own WorldState and reads the inhibit again, so a check always sees the
    // platform's state at that moment.
    WorldState::SleepInhibit inhibit;
    WorldState().sleepInhibit(inhibit);
    return inhibit;
}
} // namespace

class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void isTheRunningApplication()
    {
        QVERIFY(PowerAwareApplication::instance() != nullptr);
        QCOMPARE(PowerAwareApplication::instance(), qApp);
        QVERIFY(!PowerAwareApplication::instance()->isRunning()); // the first instance
    }

    void sleepInhibitIsHeldAndReleased()
    {
        PowerAwareApplication *application = PowerAwareApplication::instance();
        QVERIFY(!platformInhibit().held);

        application->disableSleep();
        const WorldState::SleepInhibit held = platformInhibit();
        QVERIFY(held.held);
        // The pid shows the inhibit belongs to this test process and not to some other program
        // holding one.
        QCOMPARE(held.pid, QCoreApplication::applicationPid());
        QVERIFY(SystemServices::instance().sleepInhibitor().isHeld());

        application->enableSleep();
        QVERIFY(!platformInhibit().held);
        QVERIFY(!SystemServices::instance().sleepInhibitor().isHeld());

        application->enableSleep(); // a second release at exit is harmless
        QVERIFY(!platformInhibit().held);
    }

    void releaseWithoutInhibitDoesNothing()
    {
        PowerAwareApplication::instance()->enableSleep();
        QVERIFY(!platformInhibit().held);
        PowerAwareApplication::instance()->disableSleep();
        PowerAwareApplication::instance()->disableSleep(); // once per run, but not harmful twice
        QVERIFY(platformInhibit().held);
        PowerAwareApplication::instance()->enableSleep();
        QVERIFY(!platformInhibit().held);
    }
};

int main(int argc, char **argv)
{
    // Made before the application, so by the language's reverse order of destruction it outlives
    // the application.
    TestHome home;
    PowerAwareApplication app(argc, argv);
    ApplicationTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_application.moc"
