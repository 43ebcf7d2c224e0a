/*
 * Tests the sleep inhibitor over a private D-Bus session bus that the test starts itself, with a
 * helper process that answers screen-saver calls and prints one line for each call it receives.
 * initTestCase starts dbus-daemon, reads the bus address from its first output line and points
 * DBUS_SESSION_BUS_ADDRESS at it, then starts the helper and waits for its "ready" line. Each test
 * checks the helper's next output line, so the tests share one helper and one sequence of cookies
 * (41, 42, 43), and they must run in the order they are declared. The last test terminates the
 * helper, and cleanupTestCase stops whatever is still running.
 */
#include "IsolatedEnvironment.h"
#include "LinuxSleepInhibitor.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The screen-saver inhibit over a private session bus, against a stand-in screen saver.
class TestLinuxSleepInhibitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inhibitAndReleaseReachTheScreenSaver();
    void releaseOnDestruction();
    void noScreenSaverOnTheBus();

private:
    QByteArray nextLine(QProcess &process);

    IsolatedEnvironment m_environment;
    QProcess m_bus;
    QProcess m_screenSaver;
};

// Blocks until the process has a whole line, waiting up to 30 s for each batch of output. On a
// timeout it returns an empty array, so a QCOMPARE against the expected line fails instead of
// hanging. Trimming removes the newline.
QByteArray TestLinuxSleepInhibitor::nextLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return QByteArray();
    }
    return process.readLine().trimmed();
}

void TestLinuxSleepInhibitor::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_environment.isValid());
    // Standard error goes to the test's own standard error, which leaves standard output for
    // nextLine to read.
    m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --print-address=1 writes the bus address to standard output. --nofork keeps the daemon as
    // this child process, so terminate in cleanupTestCase stops the bus itself.
    m_bus.start(daemon,
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    const QByteArray address = nextLine(m_bus);
    QVERIFY2(!address.isEmpty(), "the private bus did not start");
    // Before anything in this process opens the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    m_screenSaver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_screenSaver.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/fake_screensaver"), {});
    QCOMPARE(nextLine(m_screenSaver), QByteArray("ready"));
    // The inhibitor sends the application name with each inhibit; it appears as the third word of
    // the expected "inhibit" lines.
    QCoreApplication::setApplicationName(QStringLiteral("TintoroDisplay"));
}

void TestLinuxSleepInhibitor::cleanupTestCase()
{
    for (QProcess *process : {&m_screenSaver, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            process->waitForFinished();
        }
    }
}

void TestLinuxSleepInhibitor::inhibitAndReleaseReachTheScreenSaver()
{
    LinuxSleepInhibitor inhibitor;
    QVERIFY(!inhibitor.isHeld());
    QVERIFY(inhibitor.inhibit(QStringLiteral("Calibrating the display")));
    QVERIFY(inhibitor.isHeld());
    QCOMPARE(
        nextLine(m_screenSaver), QByteArray("inhibit 41 TintoroDisplay Calibrating the display"));

    // Held already: no second inhibit that a single release would leave behind.
    QVERIFY(inhibitor.inhibit(QStringLiteral("again")));
    // The helper's next line is the uninhibit for cookie 41, which proves the second inhibit sent
    // nothing.
    inhibitor.release();
    QVERIFY(!inhibitor.isHeld());
    QCOMPARE(nextLine(m_screenSaver), QByteArray("uninhibit 41"));
    // Nothing held: nothing reaches the screen saver, so the next call it sees is this inhibit.
    inhibitor.release();
    QVERIFY(inhibitor.inhibit(QStringLiteral("next")));
    QCOMPARE(nextLine(m_screenSaver), QByteArray("inhibit 42 TintoroDisplay next"));
    inhibitor.release();
    QCOMPARE(nextLine(m_screenSaver), QByteArray("uninhibit 42"));
}

void TestLinuxSleepInhibitor::releaseOnDestruction()
{
    {
        LinuxSleepInhibitor inhibitor;
        QVERIFY(inhibitor.inhibit(QStringLiteral("Measuring")));
        QCOMPARE(nextLine(m_screenSaver), QByteArray("inhibit 43 TintoroDisplay Measuring"));
    }
    // Leaving the scope destroys the inhibitor, and the destructor alone produces this uninhibit.
    QCOMPARE(nextLine(m_screenSaver), QByteArray("uninhibit 43"));
}

void TestLinuxSleepInhibitor::noScreenSaverOnTheBus()
{
    // With the helper gone, nothing on the bus answers. This must be the last test, because later
    // tests would find no helper.
    m_screenSaver.terminate();
    QVERIFY(m_screenSaver.waitForFinished());
    LinuxSleepInhibitor inhibitor;
    // ignoreMessage both silences the expected warning and fails the test if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Sleep inhibit")));
    QVERIFY(!inhibitor.inhibit(QStringLiteral("Calibrating")));
    QVERIFY(!inhibitor.isHeld());
}

QTEST_GUILESS_MAIN(TestLinuxSleepInhibitor)
#include "tst_linuxsleepinhibitor.moc"
