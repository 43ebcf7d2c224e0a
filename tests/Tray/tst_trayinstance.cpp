#include "../Common/HangGuard.h"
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

    // The log's first line, with its line end once it is whole.
    static QByteArray logStart()
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return QByteArray();
        return log.readLine();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "needs the X server of xvfb-run");
        QVERIFY(!systemTrayOwned());
        _trayHost.start(
            QStringLiteral("trayer"), {QStringLiteral("--SetDockType"), QStringLiteral("false")});
        QVERIFY2(_trayHost.waitForStarted(), "trayer (scripts/install-deps.sh) is needed");
        QTRY_VERIFY_WITH_TIMEOUT(systemTrayOwned(), kHangGuardMs);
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
        // The tray's log starts with a line naming its process once the tray is set up. The
        // first tray may go on writing; the start of its log stays.
        QByteArray firstLine;
        QTRY_VERIFY_WITH_TIMEOUT((firstLine = logStart()).endsWith('\n'), kHangGuardMs);
        QVERIFY2(firstLine.contains(QByteArray::number(first.processId())), firstLine.constData());
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program(), QStringList());
        QVERIFY(second.waitForFinished(kHangGuardMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // It set nothing up: the first tray's log was not started again.
        QCOMPARE(logStart(), firstLine);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(kHangGuardMs));
    }
};

TINTORO_TEST_MAIN(TestTrayInstance)
#include "tst_trayinstance.moc"
