#include "../Common/TestHome.h"

#include "FileUtility.h"

#include <QProcess>
#include <QtTest>

#include <X11/Xlib.h>

// The tray program itself, run twice on a desktop that has a system tray (trayer).
class TestTrayInstance : public QObject
{
    Q_OBJECT

private:
    QProcess _trayHost;

    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/TintoroDisplayTray");
    }

    static bool systemTrayOwned()
    {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display));
        const Atom selection = XInternAtom(display, name.constData(), False);
        const bool owned = XGetSelectionOwner(display, selection) != None;
        XCloseDisplay(display);
        return owned;
    }

    static QString logPath()
    {
        return FileUtility::getInstance()->getLoggerPath() + QStringLiteral("BroltTrayLogger.txt");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the X server of xvfb-run");
        QVERIFY(!systemTrayOwned());
        _trayHost.start(
            QStringLiteral("trayer"), {QStringLiteral("--SetDockType"), QStringLiteral("false")});
        QVERIFY2(_trayHost.waitForStarted(), "trayer (scripts/install-deps.sh) is needed");
        QTRY_VERIFY_WITH_TIMEOUT(systemTrayOwned(), 20000);
    }

    void cleanupTestCase()
    {
        _trayHost.terminate();
        _trayHost.waitForFinished();
    }

    void aSecondTrayEndsAtOnceAndTheFirstRuns()
    {
        QFile::remove(logPath());
        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(program(), QStringList());
        QVERIFY(first.waitForStarted());
        // The tray log appears once the tray is set up.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(logPath()), 30000);
        QCOMPARE(first.state(), QProcess::Running);
        {
            QFile log(logPath());
            QVERIFY(log.open(QIODevice::Append));
            log.write("first tray's line\n");
        }

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program(), QStringList());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // It set nothing up: the first tray's log is still whole.
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("first tray's line"));
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(30000));
    }
};

TINTORO_TEST_MAIN(TestTrayInstance)
#include "tst_trayinstance.moc"
