/*
 * Tests the display listing and profile queries of ProfileMonitorSDKWrapper against a display
 * world that each test sets up through useWorld. init clears the settings store and builds a fresh
 * DeviceProfileRecordManager and wrapper for every test, so records stored by one test never reach
 * the next. Every MonitorInfo pointer handed out by getDisplayListInfo passes through list(),
 * which collects it in m_owned so that cleanup can delete it. initTestCase builds one engine
 * profile in m_engineProfile, and several tests reuse it as a default profile, as an own profile
 * or for its header date.
 */
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayPagesTestSupport.h"
#include "MeasurementLogger.h"
#include "MonitorInfo.h"
#include "ProfileMonitorSDKWrapper.h"
#include "SettingsStore.h"
#include "Utilities.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// Collects one QString member from each monitor, in list order, through a pointer to member; for
// example, field(monitors, &MonitorInfo::displayName) gives one display name per monitor.
QStringList field(const QList<MonitorInfo *> &monitors, QString MonitorInfo::*member)
{
    QStringList values;
    for (const MonitorInfo *monitor : monitors)
        values << monitor->*member;
    return values;
}

// Only the first entry gets true in its second field, and every entry gets false in its third;
// everyDisplayIsListedUnderADistinctName expects isPrimary only at index 0.
QList<WorldDisplay> named(const QStringList &names)
{
    QList<WorldDisplay> displays;
    for (int i = 0; i < names.size(); ++i)
        displays.append({names.at(i), i == 0, false});
    return displays;
}

// Reads the shown modal box, then presses OK; counts the boxes.
struct BoxAnswerer
{
    QStringList titles;
    QStringList texts;
    bool onTop = false;

    // The single-shot zero timer runs once an event loop spins, which is inside the modal box's
    // own loop while list() waits on it, so arm must come before the call that opens the box. The
    // lambda captures this, so the answerer must outlive that call. Only one box is answered, and
    // if no modal box is active nothing is recorded.
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            titles << box->windowTitle();
            texts << box->text();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Pressing OK ends the modal loop so that the listing call can return.
            box->button(QMessageBox::Ok)->click();
        });
    }
};
} // namespace

class DisplayListTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceProfileRecordManager> m_records;
    std::unique_ptr<ProfileMonitorSDKWrapper> m_wrapper;
    QString m_engineProfile;

    // Every listing is added to m_owned before it is returned, so cleanup still frees it when a
    // QCOMPARE ends the test early.
    QList<MonitorInfo *> list()
    {
        QList<MonitorInfo *> monitors = m_wrapper->getDisplayListInfo();
        m_owned.append(monitors);
        return monitors;
    }
    QList<MonitorInfo *> m_owned;

private slots:
    // A display world has to exist before the engine profile is built; the profile is built once
    // and reused by later tests.
    void initTestCase()
    {
        QVERIFY(useWorld(named({QStringLiteral("ColorView 24")})));
        m_engineProfile = buildEngineProfile(ProfileChoices());
        QVERIFY(!m_engineProfile.isEmpty());
    }

    // Clearing the store first keeps values such as EnableDDC or ProfileFilename that an earlier
    // test stored from showing up in this test's listing.
    void init()
    {
        SettingsStore::open()->clear();
        m_records = std::make_unique<DeviceProfileRecordManager>(new DeviceProfileRecordWriter);
        m_wrapper = std::make_unique<ProfileMonitorSDKWrapper>(m_records.get(),
            Utilities::getInstance(), MeasurementLogger::getInstance(QStringLiteral("Misc.txt")));
    }

    // Frees all MonitorInfo objects that list() handed out during the test.
    void cleanup()
    {
        qDeleteAll(m_owned);
        m_owned.clear();
    }

    // A duplicate takes the next number of one counter shared by all names. Three Studios give
    // Studio, Studio(2) and Studio(3), and in A, A, B, B the second B becomes B(3), not B(2).
    void everyDisplayIsListedUnderADistinctName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("displayNames");
        QTest::addColumn<QStringList>("monitorDisplayNames");
        QTest::newRow("one display") << QStringList {"ColorView 24"} << QStringList {"ColorView 24"}
                                     << QStringList {"ColorView 24"};
        QTest::newRow("two displays")
            << QStringList {"ColorView 24", "Studio"} << QStringList {"ColorView 24", "Studio"}
            << QStringList {"ColorView 24", "Studio"};
        QTest::newRow("three of one name") << QStringList {"Studio", "Studio", "Studio"}
                                           << QStringList {"Studio", "Studio(2)", "Studio(3)"}
                                           << QStringList {"Studio", "Studio(2)", "Studio(3)"};
        QTest::newRow("two pairs share one counter")
            << QStringList {"A", "A", "B", "B"} << QStringList {"A", "A(2)", "B", "B(3)"}
            << QStringList {"A", "A(2)", "B", "B(3)"};
        // Names of nothing but blanks or characters a file name cannot hold come out empty.
        QTest::newRow("two nameless") << QStringList {" ", "**"} << QStringList {"", ""}
                                      << QStringList {"Display 1", "Display 2"};
        // The nameless display takes "Display 1" first, so the display that really carries that
        // name is treated as a duplicate and becomes "Display 1(2)".
        QTest::newRow("nameless beside a display named like it")
            << QStringList {" ", "Display 1"} << QStringList {"", "Display 1"}
            << QStringList {"Display 1", "Display 1(2)"};
        // "Studio/Main: 27*" loses the /, : and * to give "StudioMain 27". The second name also
        // loses its quotes, <, |, >, ?, ; and backslash, then the blanks at either end.
        QTest::newRow("characters a file name cannot hold")
            << QStringList {"Studio/Main: 27*", " \"Wide\" <|> ? ; \\ "}
            << QStringList {"StudioMain 27", "Wide"} << QStringList {"StudioMain 27", "Wide"};
    }
    // Besides the names, every monitor must come out as an LCD at its list index, primary only at
    // index 0, with no partner serial and, because init stored no records, DDC off.
    void everyDisplayIsListedUnderADistinctName()
    {
        QFETCH(QStringList, names);
        QVERIFY(useWorld(named(names)));
        const QList<MonitorInfo *> monitors = list();
        QTEST(field(monitors, &MonitorInfo::displayName), "displayNames");
        QTEST(field(monitors, &MonitorInfo::monitorDisplayName), "monitorDisplayNames");
        for (int i = 0; i < monitors.size(); ++i) {
            const MonitorInfo *monitor = monitors.at(i);
            QCOMPARE(monitor->monitorIndex, i);
            QCOMPARE(monitor->isPrimary, i == 0);
            QCOMPARE(monitor->monitorType, LCD);
            QCOMPARE(monitor->windowTopLeft, QPoint(0, 0));
            QVERIFY(monitor->partnerSerialNumber.isEmpty());
            QVERIFY(!monitor->isEnableTavrel);
        }
        // A second listing numbers its nameless displays from 1 again.
        QCOMPARE(field(list(), &MonitorInfo::monitorDisplayName),
            field(monitors, &MonitorInfo::monitorDisplayName));
        // The count matches the number of displays in the world, duplicates and nameless ones
        // included.
        QCOMPARE(m_wrapper->getNumberOfDisplays(), names.size());
    }

    // A record is read back under the name it was stored by, also for a numbered duplicate.
    void recordsAreReadUnderTheNumberedName_data()
    {
        // ddc holds the expected EnableDDC state for each of the two Studio monitors; only the one
        // whose listed name equals storedUnder should carry it.
        QTest::addColumn<QString>("storedUnder");
        QTest::addColumn<QList<bool>>("ddc");
        QTest::newRow("first") << "Studio" << QList<bool> {true, false};
        QTest::newRow("numbered") << "Studio(2)" << QList<bool> {false, true};
    }
    void recordsAreReadUnderTheNumberedName()
    {
        QFETCH(QString, storedUnder);
        QVERIFY(useWorld(named({QStringLiteral("Studio"), QStringLiteral("Studio")})));
        // Both records are stored before listing, because the listing reads them into
        // isEnableTavrel and monitorMatrixCalibration.
        m_records->updateDisplaySpecificSetting(QStringLiteral("EnableDDC"), true, storedUnder);
        m_records->updateDisplaySpecificSetting(
            QStringLiteral("CalibrationMatrix"), QStringLiteral("Own Matrix"), storedUnder);
        const QList<MonitorInfo *> monitors = list();
        QCOMPARE(monitors.size(), 2);
        QFETCH(QList<bool>, ddc);
        for (int i = 0; i < 2; ++i) {
            // The own matrix travels with the DDC flag, so the same expectation serves both
            // fields.
            QCOMPARE(monitors.at(i)->isEnableTavrel, ddc.at(i));
            QCOMPARE(
                monitors.at(i)->monitorMatrixCalibration == QLatin1String("Own Matrix"), ddc.at(i));
        }
    }

    // The second display's third field is true, which makes the listing open one error box and log
    // one abort line, yet both displays are still returned.
    void mirroredDisplaysAreReportedOnceAndStillListed()
    {
        QVERIFY(useWorld({{QStringLiteral("ColorView 24"), true, false},
            {QStringLiteral("Beamer"), false, true}}));
        // The log tail is opened before the listing so that the line written during it can be
        // found.
        LogTail log(QStringLiteral("Misc.txt"));
        BoxAnswerer boxes;
        boxes.arm();
        const QList<MonitorInfo *> monitors = list();
        QCOMPARE(boxes.titles, QStringList {"Error"});
        QCOMPARE(boxes.texts,
            QStringList {"Cloned display mode is not supported for monitor calibration. Please "
                         "change your display settings to 'single display' or 'extended "
                         "desktop' and re-open the application."});
        // The box has to stay on top of other windows.
        QVERIFY(boxes.onTop);
        QCOMPARE(field(monitors, &MonitorInfo::monitorDisplayName),
            QStringList({"ColorView 24", "Beamer"}));
        QVERIFY(log.has(QStringLiteral("Error: Display cloning in use; Abort.")));
    }

    // With no display at all, both listing calls give empty lists, and the failed query is logged
    // with the count 0.
    void noDisplayGivesAnEmptyList()
    {
        QVERIFY(useWorld({}));
        LogTail log(QStringLiteral("Misc.txt"));
        QVERIFY(list().isEmpty());
        QVERIFY(m_wrapper->getDisplayList().isEmpty());
        QVERIFY(log.has(QStringLiteral("Error in getting display list: 0")));
    }

    void plainListGivesNamesAndIds()
    {
        QVERIFY(useWorld(named({QStringLiteral("A"), QStringLiteral("B")})));
        const QList<DisplayInfo> displays = m_wrapper->getDisplayList();
        QCOMPARE(displays.size(), 2);
        QCOMPARE(displays.at(1).displayName, QStringLiteral("B"));
        QCOMPARE(displays.at(1).monitorDisplayName, QStringLiteral("B"));
        // displayId is the display's position in the list, so "B" at index 1 has id 1.
        QCOMPARE(displays.at(1).displayId, 1);
        QVERIFY(displays.at(1).isConnected);
    }

    // The three displays cover the three outcomes: A has a default profile set, B has only a
    // ProfileFilename record, and C has neither and gives an empty string.
    void activeProfileIsTheDefaultElseTheRecordedFile()
    {
        QVERIFY(useWorld(named({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})));
        QVERIFY(setDefaultProfile(0, m_engineProfile));
        m_records->updateDisplaySpecificSetting(
            QStringLiteral("ProfileFilename"), QStringLiteral("B_D65.icc"), QStringLiteral("B"));
        LogTail log(QStringLiteral("Misc.txt"));

        QCOMPARE(
            m_wrapper->getActiveDisplayProfileForIndex(0, QStringLiteral("A")), m_engineProfile);
        // A record's file name is resolved against the profile base path.
        QCOMPARE(m_wrapper->getActiveDisplayProfileForIndex(1, QStringLiteral("B")),
            ProfileFileUtility::getProfileBasePath() + QStringLiteral("B_D65.icc"));
        // This is checked before C is queried, so it shows that B's record lookup logs no error.
        QVERIFY(!log.has(QStringLiteral("Error in getting active display")));
        QCOMPARE(m_wrapper->getActiveDisplayProfileForIndex(2, QStringLiteral("C")), QString());
        QVERIFY(log.has(QStringLiteral("Error in getting active display for monitor index: 2")));
    }

    // engine selects the profile built in initTestCase rather than the shipped sRGB reference, and
    // own gives the expected answer of both checks.
    void ownProfilesAreKnownBySignatureAndCreator_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<bool>("own");
        QTest::newRow("built by the engine") << true << true;
        QTest::newRow("a reference profile") << false << false;
    }
    void ownProfilesAreKnownBySignatureAndCreator()
    {
        QFETCH(bool, engine);
        QFETCH(bool, own);
        QVERIFY(useWorld(named({QStringLiteral("A")})));
        const QString path = engine ? m_engineProfile
                                    : QCoreApplication::applicationDirPath()
                + QStringLiteral("/share/Profiles/sRGB-Profile.icc");
        QVERIFY(QFile::exists(path));
        QVERIFY(setDefaultProfile(0, path));
        QCOMPARE(m_wrapper->isVarnexProfile(path), own);
        QCOMPARE(m_wrapper->isCreatedByTintoroDisplay(0, QStringLiteral("A")), own);
        // A file that does not exist is never taken as an own profile.
        QVERIFY(!m_wrapper->isVarnexProfile(path + QStringLiteral(".missing")));
    }

    void creationTimeIsTheHeadersDate()
    {
        const QDateTime created = m_wrapper->getProfileCreationTime(m_engineProfile);
        QVERIFY(created.isValid());
        // The header keeps UTC; the file was written by this test run.
        const QDateTime written = QFileInfo(m_engineProfile).lastModified().toUTC();
        // The header's date and time are taken as UTC whatever time spec the result carries, then
        // compared to the file's modification time with a tolerance of 600 seconds.
        QDateTime asUtc(created.date(), created.time(), Qt::UTC);
        QVERIFY2(qAbs(asUtc.secsTo(written)) < 600, qPrintable(asUtc.toString(Qt::ISODate)));
        // A file that cannot be read gives an invalid date-time.
        QVERIFY(!m_wrapper->getProfileCreationTime(QStringLiteral("/nonexistent.icc")).isValid());
    }

    // Matching takes the target profile's embedded settings and its own white; a profile that
    // carries no settings gives nothing.
    void matchTakesOverTheTargetsSettingsOrNothing_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("profile made by this program") << true;
        QTest::newRow("profile without embedded settings") << false;
    }
    void matchTakesOverTheTargetsSettingsOrNothing()
    {
        QFETCH(bool, embedded);
        QVERIFY(useWorld(named({QStringLiteral("A"), QStringLiteral("B")})));
        ProfileChoices target;
        target.deviceName = QStringLiteral("B");
        target.whitePoint = WhitePointD50;
        target.luminance = 100.0;
        target.ambientLux = 180.0;
        // The target is built for display B with a D50 white, 100 luminance and 180 lux, so the
        // luminance and lux taken over later can be told apart from the built ones.
        QString path = buildEngineProfile(target);
        if (!embedded)
            path = copyWithoutEmbeddedRecord(
                path, ProfileFileUtility::getProfileBasePath() + QStringLiteral("NoRecord.icc"));
        QVERIFY(!path.isEmpty());
        // The profile becomes display index 1's default, so the match at index 1 reads it.
        QVERIFY(setDefaultProfile(1, path));

        DisplayBranchData branch(BroltSettings::getInstance(), Utilities::getInstance());
        branch.monitorsInfo = list();
        branch.getDisplayPresetList();
        // The branch carries the real monitors and the DEFAULT preset, so a failed match must
        // leave D65, 120 and 0 lux untouched.
        branch.setDisplayPreset(QStringLiteral("DEFAULT"));
        QCOMPARE(m_wrapper->updateFromMatchTargetProfile(1, branch), embedded);
        if (!embedded) {
            QCOMPARE(branch.whitePoint(), WhitePointD65);
            QCOMPARE(branch.targetLuminance(), 120.0);
            QCOMPARE(branch.ambientLux, 0.0);
            return;
        }
        int status = -1;
        VnxUniString *file = VnxUniStringCreate(path.toUtf8().constData());
        // The white returned by the library is released with std::free once the test ends.
        std::unique_ptr<double, decltype(&std::free)> owned(
            VnxProfileGetWhiteXYZ(file, &status), &std::free);
        const double *white = owned.get();
        VnxUniStringRelease(file);
        QCOMPARE(status, 0);
        // A match sets an explicit XYZ white equal to the file's white and takes its Y as the
        // target luminance, not the 100 given at build. The 180 lux comes over from the embedded
        // settings.
        QCOMPARE(branch.whitePoint(), WhitePointXYZ);
        PatchMeasurementData value;
        QVERIFY(branch.whitePointValue(value));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(value.xyz[i], white[i]);
        QCOMPARE(branch.targetLuminance(), white[1]);
        QVERIFY(white[1] > 0.0);
        QVERIFY(!branch.isNativeLuminance());
        QCOMPARE(branch.ambientLux, 180.0);
        // Index 2 has no display and -1 is out of range, so both matches fail.
        QVERIFY(!m_wrapper->updateFromMatchTargetProfile(2, branch));
        QVERIFY(!m_wrapper->updateFromMatchTargetProfile(-1, branch));
    }
};

int main(int argc, char **argv)
{
    // home is created before the application and lives for the whole run.
    EngineTestHome home;
    QApplication app(argc, argv);
    DisplayListTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displaylist.moc"
