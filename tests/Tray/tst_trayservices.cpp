/*
 * Tests the tray's logger and helper services against real files. BroltTrayLogger writes one line
 * per message to a file under a Logs folder, starting a fresh file each time one is constructed,
 * and logLines reads that file back for comparison. BroltTrayAppHelper opens ICC profiles written
 * by PrinterFixtures and reports their colour space, description and device class. It also
 * resolves active profile paths through the system profile store, and logs what it cannot find
 * through the logger it is given.
 */
#include "../Common/TestHome.h"
#include "PrinterFixtures.h"

#include "BroltTrayAppHelper.h"
#include "BroltTrayLogger.h"
#include "IProfileStore.h"
#include "ProfileFileUtility.h"
#include "QtUnicodeUtil.h"
#include "SystemServices.h"
#include "VnxUniString.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// Returns the logged lines, or an empty list when the file cannot be opened. Empty lines are
// skipped, so a trailing newline adds no entry.
QStringList logLines(const BroltTrayLogger &logger)
{
    QFile file(logger.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Converts a path the helper returned and then releases it, so each call site compares text
// without keeping the string alive.
QString takePath(VnxUniString *path)
{
    const QString text = QtUnicodeUtil::fromUnicodeStringRef(path);
    VnxUniStringRelease(path);
    return text;
}
} // namespace

class TestTrayServices : public QObject
{
    Q_OBJECT

private slots:
    void logLinesCarryNoStampAndEachStartBeginsAFile()
    {
        {
            BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
            logger.info(QStringLiteral("earlier run"));
        }
        // A second logger with the same name starts over, so the earlier run's line is not among
        // the lines checked below.
        BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
        QVERIFY(logger.filePath().endsWith(QStringLiteral("/Logs/BroltTrayLogger.txt")));
        logger.info(QStringLiteral("Tray started"));
        // An error line is the message, then " : ", then the location. Neither kind of line
        // carries a timestamp.
        logger.error(QStringLiteral("BroltTrayApp.cpp:12"),
            QStringLiteral("Failed calling VnxGetDisplayList(). Error Code: %1").arg(-3));
        QCOMPARE(logLines(logger),
            QStringList({QStringLiteral("Tray started"),
                QStringLiteral("Failed calling VnxGetDisplayList(). Error Code: -3 : "
                               "BroltTrayApp.cpp:12")}));
    }

    void linesFromTwoThreadsStayWhole()
    {
        BroltTrayLogger logger(QStringLiteral("ThreadedTrayLog.txt"));
        const QString rebuild = QStringLiteral("rebuild thread line with some length to it");
        const QString gui = QStringLiteral("gui thread line");
        // The worker logs 2000 error lines while this thread logs 2000 info lines. Getting 4000
        // whole lines, each exactly one of the two expected forms, shows that writes from the two
        // threads never mix within a line.
        QThread *worker = QThread::create([&] {
            for (int i = 0; i < 2000; ++i)
                logger.error(QStringLiteral("DisplayCreatorThread.cpp:1"), rebuild);
        });
        worker->start();
        for (int i = 0; i < 2000; ++i)
            logger.info(gui);
        worker->wait();
        delete worker;
        const QStringList lines = logLines(logger);
        QCOMPARE(lines.size(), 4000);
        const QString errorLine = rebuild + QStringLiteral(" : DisplayCreatorThread.cpp:1");
        for (const QString &line : lines)
            QVERIFY2(line == gui || line == errorLine, qPrintable(line));
    }

    void bundleNames_data()
    {
        QTest::addColumn<QString>("folders");
        QTest::addColumn<QString>("name");
        // The bundle name is the folder before a ".app" suffix, matched in any case, found from an
        // executable inside Contents/MacOS. A path with no bundle gives an empty name.
        QTest::newRow("bundle, case ignored") << "Example Tray.APP/Contents/MacOS"
                                              << "Example Tray";
        QTest::newRow("plain bundle") << "TintoroDisplayTray.app/Contents/MacOS"
                                      << "TintoroDisplayTray";
        QTest::newRow("no bundle") << "opt/tintoro/bin" << QString();
    }

    void bundleNames()
    {
        QFETCH(QString, folders);
        QFETCH(QString, name);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(folders));
        QCOMPARE(BroltTrayAppHelper::bundleNameFromExecutable(
                     root.path() + QLatin1Char('/') + folders + QStringLiteral("/program")),
            name);
    }

    void profileColourSpaces_data()
    {
        QTest::addColumn<QByteArray>("space");
        QTest::addColumn<QString>("text");
        QTest::newRow("RGB") << QByteArray("RGB ") << "RGB ";
        QTest::newRow("CMYK") << QByteArray("CMYK") << "CMYK";
        // Only "RGB " and "CMYK" are reported as themselves; the Lab and grey signatures both
        // report "Unknown".
        QTest::newRow("Lab") << QByteArray("Lab ") << "Unknown";
        QTest::newRow("grey") << QByteArray("GRAY") << "Unknown";
    }

    void profileColourSpaces()
    {
        QFETCH(QByteArray, space);
        QFETCH(QString, text);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("p.icc"));
        QVERIFY(PrinterFixtures::writeProfile(path, QStringLiteral("Paper"), "prtr", space));
        BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
        BroltTrayAppHelper helper(&logger);
        VnxProfile *profile = helper.openProfile(path.toUtf8());
        QVERIFY(profile);
        QCOMPARE(helper.getProfileColorSpace(profile), text);
        QCOMPARE(helper.getProfileDesc(profile), QStringLiteral("Paper"));
        bool ok = false;
        // ok comes back true for a readable profile, both from this call and from the check that
        // follows.
        QCOMPARE(helper.getProfileDeviceClass(profile, &ok), QStringLiteral("prtr"));
        QVERIFY(ok);
        QVERIFY(helper.isVarnexProfile(profile, &ok));
        QVERIFY(ok);
        helper.releaseProfile(profile);
    }

    void missingProfilesAreLogged()
    {
        BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
        BroltTrayAppHelper helper(&logger);
        // Three lines are logged: one for the missing file, then one for each of the two calls
        // made with a null handle.
        QVERIFY(!helper.openProfile("/nowhere/missing.icc"));
        QCOMPARE(helper.getProfileColorSpace(nullptr), QStringLiteral("Unknown"));
        bool ok = true;
        // A null handle gives an empty device class and sets ok to false.
        QCOMPARE(helper.getProfileDeviceClass(nullptr, &ok), QString());
        QVERIFY(!ok);
        const QStringList lines = logLines(logger);
        // Only the first two lines are checked in detail. The second must name the helper's source
        // file as its location.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(
            QStringLiteral("Failed to create profile from: /nowhere/missing.icc : ")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Uninitialized profile handle : ")));
        QVERIFY(lines.at(1).contains(QStringLiteral("BroltTrayAppHelper.cpp:")));
    }

    void activeProfilePaths()
    {
        QTemporaryDir folder;
        const QString installed = folder.filePath(QStringLiteral("desk.icc"));
        QVERIFY(PrinterFixtures::writeProfile(installed, QStringLiteral("Desk"), "mntr", "RGB "));
        // Display 0 gets an installed default profile and display 1 gets none, so the calls below
        // cover both the found and the not-found case.
        QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(0, installed));
        QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(1, QString()));

        BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
        BroltTrayAppHelper helper(&logger);
        // The library knows display 0's profile: no stored name is needed.
        QCOMPARE(takePath(helper.getActiveProfilePath(0)), installed);
        // With no profile and no stored file name, display 1 gives a null path and exactly one log
        // line naming its display id.
        QVERIFY(!helper.getActiveProfilePath(1));
        const QStringList lines = logLines(logger);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.at(0).startsWith(
            QStringLiteral("Could not find active profile.\t[Display ID 1] : ")));
        // Once a file name is stored for display 1, its path is the profile base path plus that
        // name. The name given for id 100 is not kept, so profileFilename returns empty for it.
        helper.setProfileFilename(1, QStringLiteral("laptop.icc"));
        helper.setProfileFilename(100, QStringLiteral("ignored.icc"));
        QCOMPARE(takePath(helper.getActiveProfilePath(1)),
            ProfileFileUtility::getProfileBasePath() + QStringLiteral("laptop.icc"));
        QCOMPARE(helper.profileFilename(100), QString());
    }
};

TINTORO_GUI_TEST_MAIN(TestTrayServices)
#include "tst_trayservices.moc"
