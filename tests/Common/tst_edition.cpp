/*
 * Checks that the display edition reports its fixed texts, feature switches and single supported
 * device, and that AppVersion parses, compares, prints and copies version numbers. Each `_data`
 * slot calls AppModel or AppVersion while it builds its table and stores the result next to the
 * expected value. The matching test slot then only fetches the pair and compares it. The version
 * rows set the parsing rules: four parts, missing or unreadable parts read as 0, extra parts
 * dropped.
 */
#include "AppModel.h"
#include "AppVersion.h"
#include "TestHome.h"

#include <QtTest>

class EditionTest : public QObject
{
    Q_OBJECT

private slots:
    void textsOfTheDisplayEdition_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");

        // The AppModel values are computed here, when the row is built, so a failing getter shows
        // up under its row tag in the compare slot.
        QTest::newRow("company") << AppModel::companyName() << QStringLiteral("Varnex");
        QTest::newRow("creator") << AppModel::applicationCreatorName()
                                 << QStringLiteral("TintoroDisplay");
        QTest::newRow("instance") << AppModel::applicationInstanceName()
                                  << QStringLiteral("TintoroDisplay");
        QTest::newRow("device") << AppModel::deviceOfficialName() << QStringLiteral("Tintoro");
        QTest::newRow("bundle id")
            << QString::fromStdString(AppModel::displayCalibrationMacBundleName())
            << QStringLiteral("com.varnex.tintoro.display.calibration");
        QTest::newRow("bundle file")
            << QString::fromStdString(AppModel::displayCalibrationMacAppName())
            << QStringLiteral("TintoroDisplay.app");
        QTest::newRow("launch item")
            << AppModel::messageForLaunchinApp() << QStringLiteral("Launch Tintoro Display...");
        // correctDisplayName returns a pattern rather than a finished name; arg(2) fills its
        // placeholder, which is why the expected text is "Display 2".
        QTest::newRow("display name")
            << AppModel::correctDisplayName().arg(2) << QStringLiteral("Display 2");
        QTest::newRow("flare group")
            << AppModel::getFlareMeasurementsID() << QStringLiteral("FlareMeasurements");
        QTest::newRow("log") << AppModel::getLoggerName()
                             << QStringLiteral("TintoroDisplayTrayLogger.txt");
        // These two rows compare against getLoggerName itself rather than a literal, so the
        // measurement, display and tray logs must all carry the same name in this edition.
        QTest::newRow("measurement log")
            << AppModel::getMeasurementLoggerName() << AppModel::getLoggerName();
        QTest::newRow("display log")
            << AppModel::getDisplayLoggerName() << AppModel::getLoggerName();
    }

    void textsOfTheDisplayEdition()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void switchesOfTheDisplayEdition_data()
    {
        QTest::addColumn<bool>("actual");
        QTest::addColumn<bool>("expected");

        // The sensory device is expected to be off whether it is asked about as built-in (true) or
        // external (false).
        QTest::newRow("sensory, built-in") << AppModel::isSensoryDeviceSupported(true) << false;
        QTest::newRow("sensory, external") << AppModel::isSensoryDeviceSupported(false) << false;
        QTest::newRow("matrices") << AppModel::isDeviceMatrixSupported() << true;
        QTest::newRow("profiler style") << AppModel::isUsingKeloProfilerStyle() << false;
        QTest::newRow("reminder") << AppModel::isProfileReminderVisible() << true;
        QTest::newRow("profile message") << AppModel::shouldShowProfileMessage() << true;
        QTest::newRow("message text action") << AppModel::shouldShowMessageTextAction() << false;
        QTest::newRow("palette action") << AppModel::isLaunchPaletteActionVisible() << false;
        QTest::newRow("preferences action") << AppModel::isPreferencesActionVisible() << true;
        QTest::newRow("ambient action") << AppModel::isAmbientMonitoringActionVisible() << true;
        QTest::newRow("launch action") << AppModel::isLaunchProfileDisplayActionVisible() << true;
        QTest::newRow("quit action") << AppModel::isQuitActionVisible() << true;
    }

    void switchesOfTheDisplayEdition()
    {
        QFETCH(bool, actual);
        QFETCH(bool, expected);
        QCOMPARE(actual, expected);
    }

    void onlyTheKeloD3IsSupported_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("supported");

        // The column holds int and the test slot converts it back with MeasurementDevice(device),
        // so each enumerator survives the round trip; only DeviceKeloD3 is expected to pass.
        QTest::newRow("none") << int(DeviceNone) << false;
        QTest::newRow("brolt") << int(DeviceBrolt) << false;
        QTest::newRow("kelo display") << int(DeviceKeloDisplay) << false;
        QTest::newRow("kelo display alt") << int(DeviceKeloDisplayAlt) << false;
        QTest::newRow("kelo pro") << int(DeviceKeloPro) << false;
        QTest::newRow("kelo d3") << int(DeviceKeloD3) << true;
    }

    void onlyTheKeloD3IsSupported()
    {
        QFETCH(int, device);
        QFETCH(bool, supported);
        QCOMPARE(AppModel::isDeviceSupportedForAppFlavor(MeasurementDevice(device)), supported);
    }

    void versionTextsAreParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("numbers");

        // Every expected list has four entries (major, minor, build, revision); for "1.2" the two
        // missing trailing parts come out as 0.
        QTest::newRow("two parts") << QStringLiteral("1.2") << QList<int> {1, 2, 0, 0};
        // An empty or non-numeric part reads as 0 without moving later parts: in "1..3" the 3
        // still lands in build.
        QTest::newRow("empty part") << QStringLiteral("1..3") << QList<int> {1, 0, 3, 0};
        QTest::newRow("letters") << QStringLiteral("2.x.7") << QList<int> {2, 0, 7, 0};
        // Only the first four parts count; the fifth part, 5, is ignored.
        QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << QList<int> {1, 2, 3, 4};
        QTest::newRow("empty") << QString() << QList<int> {0, 0, 0, 0};
        // A first part too large for an int reads as 0, while the following "1" is still read as
        // minor.
        QTest::newRow("out of range") << QStringLiteral("99999999999.1") << QList<int> {0, 1, 0, 0};
        QTest::newRow("full") << QStringLiteral("10.20.30.40") << QList<int> {10, 20, 30, 40};
    }

    void versionTextsAreParsed()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, numbers);

        const AppVersion version(text);
        // The braced list sits in an extra pair of parentheses so its commas are not taken as
        // QCOMPARE argument separators.
        QCOMPARE((QList<int> {version.getMajor(), version.getMinor(), version.getBuild(),
                     version.getRevision()}),
            numbers);
    }

    void versionsAreCompared_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("result");

        QTest::newRow("older revision")
            << QStringLiteral("1.2.3.4") << QStringLiteral("1.2.3.5") << -1;
        QTest::newRow("newer major") << QStringLiteral("2.0.0.0") << QStringLiteral("1.9.9.9") << 1;
        QTest::newRow("equal") << QStringLiteral("1.2.3.4") << QStringLiteral("1.2.3.4") << 0;
        QTest::newRow("older minor")
            << QStringLiteral("1.1.9.9") << QStringLiteral("1.2.0.0") << -1;
        // Build decides before revision: 4 > 3 gives 1 even though the left side has no revision
        // and the right has 9.
        QTest::newRow("newer build") << QStringLiteral("1.2.4") << QStringLiteral("1.2.3.9") << 1;
        QTest::newRow("missing parts are zero")
            << QStringLiteral("1.2") << QStringLiteral("1.2.0.0") << 0;
    }

    void versionsAreCompared()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, result);

        QCOMPARE(AppVersion(left).compare(AppVersion(right)), result);
        // Each row is also checked with the sides swapped, so compare must be antisymmetric: a -1
        // row must give 1 reversed, and 0 stays 0.
        QCOMPARE(AppVersion(right).compare(AppVersion(left)), -result);
    }

    void versionsArePrintedAndCopied()
    {
        const AppVersion version(2, 1, 0, 15);
        QCOMPARE(version.toQString(), QStringLiteral("2.1.0.15"));
        QCOMPARE(version.toQStringNoRevision(), QStringLiteral("2.1.0"));

        const AppVersion copy(version);
        QCOMPARE(copy.toQString(), QStringLiteral("2.1.0.15"));
        // The copy constructor is expected to give the copy no QObject parent.
        QVERIFY(copy.parent() == nullptr);

        AppVersion assigned(QStringLiteral("9.9.9.9"));
        assigned = version;
        QCOMPARE(assigned.compare(version), 0);
        AppVersion copied(QStringLiteral("1"));
        // copyFromAnotherInstance takes its values from a temporary; the one-part "1" must end up
        // as all four parts 3.4.5.6.
        copied.copyFromAnotherInstance(AppVersion(QStringLiteral("3.4.5.6")));
        QCOMPARE(copied.toQString(), QStringLiteral("3.4.5.6"));
    }
};

// The moc output included after this line carries the meta-object code for the Q_OBJECT class
// declared in this source file.
TINTORO_TEST_MAIN(EditionTest)
#include "tst_edition.moc"
