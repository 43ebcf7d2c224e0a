/*
 * Exercises DeviceProfileRecordManager against the settings store. Each test starts from a cleared
 * store and a fresh manager whose clock always returns m_now. A test writes either through the
 * manager or straight into the store, then reads back through the manager or through keysOf and
 * valueOf. Display records sit under "Devices/Displays/<name>/<key>". The tests cover which keys a
 * run writes, the defaults of an absent record, connected flags, overdue reminders, range checks
 * on ambient monitoring values, and the printer, welcome and proofing settings.
 */
#include "BroltSettings.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "EngineTestSupport.h"
#include "MonitorInfo.h"
#include "PrinterBranchData.h"
#include "SettingsStore.h"

#include <QtTest>

namespace {
// Each call returns its own handle, so a test that writes through one handle releases it before
// the manager reads, as overdueDisplays and the scoped block in the range test do.
std::unique_ptr<QSettings> store()
{
    return SettingsStore::open();
}

// Sorted so the comparison does not depend on the order the store reports keys in.
QStringList keysOf(const QString &display)
{
    auto settings = store();
    settings->beginGroup(QStringLiteral("Devices/Displays/") + display);
    QStringList keys = settings->childKeys();
    keys.sort();
    return keys;
}

// An absent key gives an invalid QVariant, so the result is an empty string.
QString valueOf(const QString &display, const QString &key)
{
    return store()->value(QStringLiteral("Devices/Displays/%1/%2").arg(display, key)).toString();
}

// Only the two names and the index are set; an empty displayName stands for a display without a
// name.
MonitorInfo monitor(const QString &displayName, const QString &monitorDisplayName, int index)
{
    MonitorInfo info;
    info.displayName = displayName;
    info.monitorDisplayName = monitorDisplayName;
    info.monitorIndex = index;
    return info;
}
} // namespace

class RecordManagerTest : public QObject
{
    Q_OBJECT

private:
    // The manager's clock lambda returns this value, so written dates and overdue checks are
    // measured from it.
    const QDateTime m_now {QDate(2026, 3, 10), QTime(12, 0)};
    std::unique_ptr<DeviceProfileRecordManager> m_manager;

    // A finished run on "Studio" with the preset `key`.
    std::unique_ptr<DisplayBranchData> finishedRun(const QString &key)
    {
        auto branch = std::make_unique<DisplayBranchData>(BroltSettings::getInstance(), nullptr);
        branch->deviceName = QStringLiteral("Studio");
        branch->profileName = QStringLiteral("Studio_D50_202603101200.icc");
        branch->profileDate = m_now;
        branch->reminder = 14;
        // The lux value is read back as record.ambientLux in the advanced test; the DEFAULT run
        // writes no AmbientLuxMeasurement key.
        branch->ambientLux = 250.5;
        branch->getDisplayPresetList();
        branch->setDisplayPreset(key);
        return branch;
    }

private slots:
    void init()
    {
        // Clearing first means no test sees another's records; a new manager is built each time
        // with a new writer and the fixed clock.
        store()->clear();
        m_manager = std::make_unique<DeviceProfileRecordManager>(
            new DeviceProfileRecordWriter, [this]() { return m_now; });
    }

    void easyRunWritesTheBasicKeysOnly()
    {
        auto branch = finishedRun(QStringLiteral("DEFAULT"));
        m_manager->updateDisplayProfileRecord(*branch);
        // The DEFAULT preset gives exactly six keys; advanced-only keys such as WhitePoint and
        // AmbientLevel must be absent.
        QCOMPARE(keysOf(QStringLiteral("Studio")),
            (QStringList {"AdvancedCalibrationSettings", "DisplayType", "PresetKeyName",
                "ProfileCreatedDate", "ProfileFilename", "Reminder"}));
        QCOMPARE(valueOf("Studio", "AdvancedCalibrationSettings"), QStringLiteral("0"));
        QCOMPARE(valueOf("Studio", "PresetKeyName"), QStringLiteral("DEFAULT"));
        QCOMPARE(valueOf("Studio", "DisplayType"), QStringLiteral("LCD"));
        QCOMPARE(valueOf("Studio", "Reminder"), QStringLiteral("14"));
        QCOMPARE(
            valueOf("Studio", "ProfileFilename"), QStringLiteral("Studio_D50_202603101200.icc"));
    }

    void advancedRunWritesItsChoicesAndReadsBack()
    {
        auto branch = finishedRun(QStringLiteral("ADVANCED"));
        branch->setWhitePoint(WhitePointD50);
        branch->setNativeLuminance(true);
        branch->setFlareCorrection(true);
        branch->setPreCal(false);
        branch->setManualLuminance(false);
        m_manager->updateDisplayProfileRecord(*branch);

        // The ADVANCED preset adds seven keys to the basic six, thirteen in all.
        QCOMPARE(keysOf(QStringLiteral("Studio")),
            (QStringList {"AdvancedCalibrationSettings", "AmbientLevel", "AmbientLuxMeasurement",
                "DisplayType", "FlareCorrection", "OptimizeLuminance", "PreCal", "PresetKeyName",
                "PrintSimulation", "ProfileCreatedDate", "ProfileFilename", "Reminder",
                "WhitePoint"}));
        // With native luminance on, AmbientLevel holds the text "Native" rather than a number.
        QCOMPARE(valueOf("Studio", "AmbientLevel"), QStringLiteral("Native"));
        QCOMPARE(valueOf("Studio", "FlareCorrection"), QStringLiteral("1"));

        const DeviceProfileRecord record = m_manager->getDeviceProfileRecord(
            DeviceTypeDisplay, QStringLiteral("Studio"), QString());
        QCOMPARE(record.type, int(DeviceTypeDisplay));
        QCOMPARE(record.profileFilename, branch->profileName);
        QCOMPARE(record.profileCreatedDate, m_now);
        QCOMPARE(record.reminder, 14);
        QCOMPARE(record.advancedCalibration, true);
        QCOMPARE(record.presetKeyName, QStringLiteral("ADVANCED"));
        QCOMPARE(record.whitePoint, int(WhitePointD50));
        // Read back, the native level shows as isAmbientLevelNative with ambientLevel -1.0, while
        // the measured lux is still kept.
        QCOMPARE(record.isAmbientLevelNative, true);
        QCOMPARE(record.ambientLevel, -1.0);
        QCOMPARE(record.ambientLux, 250.5);
        QCOMPARE(record.luminanceMode, int(FromAmbient));
        QCOMPARE(record.flareCorrection, true);
        QCOMPARE(record.preCal, false);
        QCOMPARE(record.printSimulation, false);
        QCOMPARE(record.enableDDC, false);
        QCOMPARE(record.ambientMonitoringMode, 0);
    }

    // A display with no record yields the defaults: type -1, D65, a 7-day reminder, level 120,
    // print simulation on and the DEFAULT preset; reading it adds no display name.
    void unknownDisplayReadsTheEmptyRecord()
    {
        const DeviceProfileRecord record = m_manager->getDeviceProfileRecord(
            DeviceTypeDisplay, QStringLiteral("Nowhere"), QString());
        QCOMPARE(record.type, -1);
        QCOMPARE(record.whitePoint, int(WhitePointD65));
        QCOMPARE(record.reminder, 7);
        QCOMPARE(record.ambientLevel, 120.0);
        QCOMPARE(record.printSimulation, true);
        QCOMPARE(record.presetKeyName, QStringLiteral("DEFAULT"));
        QVERIFY(m_manager->getDisplayNames().isEmpty());
    }

    // Displays with and without a name are flagged under the name their records use.
    void connectedFlagsFollowTheRecordNames()
    {
        // "Old" gets a record only through a display-specific setting, so it is known but not
        // among the connected monitors.
        m_manager->updateDisplaySpecificSetting(
            QStringLiteral("EnableDDC"), true, QStringLiteral("Old"));
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        MonitorInfo named = monitor(QStringLiteral("Studio"), QStringLiteral("Studio"), 0);
        // The nameless monitor is flagged under its monitorDisplayName, "Display 1".
        MonitorInfo nameless = monitor(QString(), QStringLiteral("Display 1"), 1);
        branch.monitorsInfo = {&named, &nameless};
        m_manager->updateDisplaysConnected(branch);

        QStringList names = m_manager->getDisplayNames();
        // Sorted because the test does not rely on the order getDisplayNames returns.
        names.sort();
        QCOMPARE(names, (QStringList {"Display 1", "Old", "Studio"}));
        QCOMPARE(valueOf("Studio", "DisplayConnected"), QStringLiteral("1"));
        QCOMPARE(valueOf("Display 1", "DisplayConnected"), QStringLiteral("1"));
        QCOMPARE(valueOf("Old", "DisplayConnected"), QStringLiteral("0"));

        // Dropping the nameless monitor turns its flag to "0" while Studio stays "1".
        branch.monitorsInfo = {&named};
        m_manager->updateDisplaysConnected(branch);
        QCOMPARE(valueOf("Display 1", "DisplayConnected"), QStringLiteral("0"));
        QCOMPARE(valueOf("Studio", "DisplayConnected"), QStringLiteral("1"));
    }

    void overdueDisplays_data()
    {
        QTest::addColumn<QVariant>("reminder"); // invalid: no key
        QTest::addColumn<int>("daysAgo"); // -1: no date
        QTest::addColumn<bool>("overdue");
        // The rows expect overdue only when the profile's age in days exceeds the reminder: 8 > 7
        // and 1 > 0 are overdue, 6 and 0 are not; -1 turns the reminder off; a missing reminder
        // key or a missing date counts as overdue.
        QTest::newRow("reminder off") << QVariant(-1) << 400 << false;
        QTest::newRow("7 days, made 8 days ago") << QVariant(7) << 8 << true;
        QTest::newRow("7 days, made 6 days ago") << QVariant(7) << 6 << false;
        QTest::newRow("0 days, made today") << QVariant(0) << 0 << false;
        QTest::newRow("0 days, made yesterday") << QVariant(0) << 1 << true;
        QTest::newRow("no reminder key") << QVariant() << 1 << true;
        QTest::newRow("no date") << QVariant(30) << -1 << true;
    }

    void overdueDisplays()
    {
        QFETCH(QVariant, reminder);
        QFETCH(int, daysAgo);
        QFETCH(bool, overdue);
        const QString group = QStringLiteral("Devices/Displays/Studio/");
        auto settings = store();
        // The Reminder key is skipped for the "no reminder key" row, so that case reads a store
        // without it.
        if (reminder.isValid())
            settings->setValue(group + QStringLiteral("Reminder"), reminder);
        if (daysAgo >= 0)
            settings->setValue(group + QStringLiteral("ProfileCreatedDate"),
                m_now.addDays(-daysAgo).toString(Qt::ISODate));
        // A profile file name is always written, so every row has a profile whose age is judged.
        settings->setValue(group + QStringLiteral("ProfileFilename"), QStringLiteral("s.icc"));
        settings.reset();
        QCOMPARE(m_manager->getDisplayWithExpiredProfilesNames(),
            overdue ? QStringList {QStringLiteral("Studio")} : QStringList());
    }

    void monitoringSettingsDefaultOnFirstRead()
    {
        const QString name = QStringLiteral("Studio");
        // The first read of a missing mode returns AutoCorrect and also stores it, seen in the
        // store as "1".
        QCOMPARE(m_manager->getAmbientMonitoringMode(name), AmbientMonitoringAutoCorrect);
        QCOMPARE(valueOf(name, "AmbientMonitoringMode"), QStringLiteral("1"));
        m_manager->setAmbientMonitoringMode(name, AmbientMonitoringNotify);
        QCOMPARE(m_manager->getAmbientMonitoringMode(name), AmbientMonitoringNotify);
        // The period defaults the same way to five minutes, and the record read afterwards carries
        // the value set through the setter.
        QCOMPARE(m_manager->getAmbientMonitoringPeriod(name), AmbientPeriodFiveMinutes);
        m_manager->setAmbientMonitoringPeriod(name, AmbientPeriodSixtyMinutes);
        QCOMPARE(m_manager->getAmbientMonitoringPeriod(name), AmbientPeriodSixtyMinutes);
        QCOMPARE(m_manager->getDeviceProfileRecord(DeviceTypeDisplay, name, QString())
                     .ambientMonitoringPeriod,
            int(AmbientPeriodSixtyMinutes));
    }

    void monitoringSettingsOutsideTheirRangeCountAsAbsent_data()
    {
        // Stored values are written raw; "mode" and "period" are expected in the record,
        // "modeRead" and "periodRead" from the getters.
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<int>("storedPeriod");
        QTest::addColumn<int>("mode"); // in the record, then from the getter
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("modeRead");
        QTest::addColumn<int>("periodRead");
        // Mode 2 and period 5 are the last accepted values and pass unchanged; one past the end
        // and -1 are rejected: the record shows 0 and the getters fall back to 1.
        QTest::newRow("last values") << 2 << 5 << 2 << 5 << 2 << 5;
        QTest::newRow("one past the end") << 3 << 6 << 0 << 0 << 1 << 1;
        QTest::newRow("negative") << -1 << -1 << 0 << 0 << 1 << 1;
    }

    void monitoringSettingsOutsideTheirRangeCountAsAbsent()
    {
        QFETCH(int, storedMode);
        QFETCH(int, storedPeriod);
        const QString name = QStringLiteral("Studio");
        {
            // The inner scope destroys this handle before the manager reads the store.
            auto settings = store();
            settings->setValue(
                QStringLiteral("Devices/Displays/Studio/AmbientMonitoringMode"), storedMode);
            settings->setValue(
                QStringLiteral("Devices/Displays/Studio/PerformAmbientLightPeriod"), storedPeriod);
        }
        const DeviceProfileRecord record
            = m_manager->getDeviceProfileRecord(DeviceTypeDisplay, name, QString());
        QTEST(record.ambientMonitoringMode, "mode");
        QTEST(record.ambientMonitoringPeriod, "period");
        QTEST(int(m_manager->getAmbientMonitoringMode(name)), "modeRead");
        QTEST(int(m_manager->getAmbientMonitoringPeriod(name)), "periodRead");
    }

    void monitoringSettingsOfAHandWrittenFile()
    {
        // Mode 7 and period 21 in the store file, as another program or an editor left them.
        store()->sync();
        const QString file = store()->fileName();
        // QFile::copy does not overwrite an existing file, so the old file is removed and its
        // folder made before the fixture is copied in.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/settings-record-mode-period.conf"), file));
        // A manager made after the file is in place, as at start-up.
        m_manager = std::make_unique<DeviceProfileRecordManager>(
            new DeviceProfileRecordWriter, [this]() { return m_now; });
        // "D" is the display the fixture file describes; its out-of-range values are treated as in
        // the previous test.
        const QString name = QStringLiteral("D");
        const DeviceProfileRecord record
            = m_manager->getDeviceProfileRecord(DeviceTypeDisplay, name, QString());
        QCOMPARE(record.type, int(DeviceTypeDisplay));
        QCOMPARE(record.ambientMonitoringMode, 0);
        QCOMPARE(record.ambientMonitoringPeriod, 0);
        // Read as absent: the defaults are given and stored in their place.
        QCOMPARE(m_manager->getAmbientMonitoringMode(name), AmbientMonitoringAutoCorrect);
        QCOMPARE(m_manager->getAmbientMonitoringPeriod(name), AmbientPeriodFiveMinutes);
        QCOMPARE(valueOf(name, "AmbientMonitoringMode"), QStringLiteral("1"));
        QCOMPARE(valueOf(name, "PerformAmbientLightPeriod"), QStringLiteral("1"));
    }

    void printerRecordsAndProofing()
    {
        // The record is keyed by printer and paper: only Matte is listed and counts as optimized,
        // Gloss does not.
        PrinterBranchData printer;
        printer.deviceName = QStringLiteral("Inkjet");
        printer.paperType = QStringLiteral("Matte");
        printer.profileName = QStringLiteral("inkjet.icc");
        printer.printerType = PrinterTypeRGB;
        printer.performOptimization = true;
        m_manager->updatePrinterProfileRecord(printer);
        QCOMPARE(m_manager->getProfiledPaperListForPrinter(QStringLiteral("Inkjet")),
            QStringList {QStringLiteral("Matte")});
        QVERIFY(m_manager->isProfileOptimized(QStringLiteral("Inkjet"), QStringLiteral("Matte")));
        QVERIFY(!m_manager->isProfileOptimized(QStringLiteral("Inkjet"), QStringLiteral("Gloss")));
        // getPrinterProfileNames maps each profile file name to its printer type key.
        QCOMPARE(m_manager->getPrinterProfileNames().value(QStringLiteral("inkjet.icc")),
            DeviceProfileRecordKeys::PRINTER_TYPE_RGB);
        // Removing a paper with no record returns an empty string; removing one that exists
        // returns its profile file name and leaves the paper list empty.
        QCOMPARE(m_manager->removePrinterProfileRecord(
                     QStringLiteral("Inkjet"), QStringLiteral("Gloss")),
            QString());
        QCOMPARE(m_manager->removePrinterProfileRecord(
                     QStringLiteral("Inkjet"), QStringLiteral("Matte")),
            QStringLiteral("inkjet.icc"));
        QVERIFY(m_manager->getProfiledPaperListForPrinter(QStringLiteral("Inkjet")).isEmpty());

        // On a cleared store the welcome screen setting reads false until it is updated.
        QCOMPARE(m_manager->getWelcomeScreenSettings(), false);
        m_manager->updateWelcomeScreenSettings(true);
        QCOMPARE(m_manager->getWelcomeScreenSettings(), true);
        m_manager->updateProofingValues(QStringLiteral("p.icc"), PrinterTypeCMYK);
        // Proofing values go to the store from SettingsStore::openFamily, not to the store that
        // init clears.
        QVERIFY(!store()->contains(QStringLiteral("PrintProfile")));
        QCOMPARE(SettingsStore::openFamily()->value(QStringLiteral("PrintProfile")).toString(),
            QStringLiteral("p.icc"));
    }
};

// The class declares Q_OBJECT inside a .cpp file, so the generated moc file must be included here
// for the build to link.
TINTORO_ENGINE_TEST_MAIN(RecordManagerTest)
#include "tst_recordmanager.moc"
