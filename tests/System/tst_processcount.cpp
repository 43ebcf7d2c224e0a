/*
 * Checks that countProcesses counts running processes by their exact program file name, for both
 * the Linux and the simulated implementation. initTestCase copies the sleeper helper into the
 * isolated environment under a name of its own. Each data row starts two copies and expects the
 * count to rise 0, 1, 2. It then checks names that must not match, and ends the copies one at a
 * time, expecting 1, then 0.
 */
#include "IProcesses.h"
#include "IsolatedEnvironment.h"
#include "LinuxProcesses.h"
#include "SimulatedProcesses.h"
#include "WorldState.h"

#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

class TestProcessCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countFollowsRealProcesses_data();
    void countFollowsRealProcesses();

private:
    IsolatedEnvironment m_environment;
    QString m_program;
};

void TestProcessCount::initTestCase()
{
    QVERIFY(m_environment.isValid());
    // A name of its own, longer than the kernel's 15-character command name.
    m_program = m_environment.path()
        + QStringLiteral("/tintoro-sleeper-%1-long-name").arg(QCoreApplication::applicationPid());
    QVERIFY(QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/process_sleeper"), m_program));
    // Owner read and execute are the permissions the copy needs to be started.
    QVERIFY(QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner));
}

void TestProcessCount::countFollowsRealProcesses_data()
{
    QTest::addColumn<bool>("simulated");
    QTest::newRow("linux") << false;
    QTest::newRow("simulated") << true;
}

void TestProcessCount::countFollowsRealProcesses()
{
    QFETCH(bool, simulated);
    WorldState state;
    std::unique_ptr<IProcesses> processes;
    if (simulated)
        processes = std::make_unique<SimulatedProcesses>(state);
    else
        processes = std::make_unique<LinuxProcesses>();

    const QString name = QFileInfo(m_program).fileName();
    QCOMPARE(processes->countProcesses(name), 0);

    // The QProcess objects are held through unique_ptr because QProcess can be neither copied nor
    // moved.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int expected = 1; expected <= 2; ++expected) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(m_program, {});
        QVERIFY(running.back()->waitForStarted());
        QCOMPARE(processes->countProcesses(name), expected);
    }
    // Not by the kernel's truncated command name, not by a longer name, not by this test.
    QCOMPARE(processes->countProcesses(name.left(15)), 0);
    QCOMPARE(processes->countProcesses(name + QStringLiteral("x")), 0);
    // The test program itself is counted exactly once, by its own file name.
    QCOMPARE(
        processes->countProcesses(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
        1);
    // An empty name matches no process.
    QCOMPARE(processes->countProcesses(QString()), 0);

    for (int expected = 1; expected >= 0; --expected) {
        // Closing its standard input is what ends the sleeper here, and waitForFinished makes sure
        // it has exited before counting.
        running.back()->closeWriteChannel();
        QVERIFY(running.back()->waitForFinished());
        running.pop_back();
        QCOMPARE(processes->countProcesses(name), expected);
    }
}

QTEST_GUILESS_MAIN(TestProcessCount)
#include "tst_processcount.moc"
