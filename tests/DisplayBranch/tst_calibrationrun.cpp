/*
 * Drives a display calibration from settings to a saved ICC profile and reads the result back to
 * check it against what DisplayBranchData built. Each data row picks a preset, white point,
 * luminance and flare setting. The patch series is measured on a SimulatedPanel through
 * DisplayProfileWrapper. The profile is then built on ProfileCreateThread, whose completion signal
 * ResultCatcher collects on the test thread. Other tests check that a failed build writes nothing,
 * that resetting the branch mid-build leaves the job intact, that printer jobs go to an injected
 * RecordingCreation by colour model, and that only one job runs at a time.
 */
#include "BroltSettings.h"
#include "CxfIO.h"
#include "DeviceProfileRecordManager.h"
#include "DeviceProfileRecordWriter.h"
#include "DisplayBranchData.h"
#include "DisplayPreset.h"
#include "DisplayProfile.h"
#include "DisplayProfileWrapper.h"
#include "EngineTestSupport.h"
#include "IProfileCreation.h"
#include "Logger.h"
#include "ProfileCreateThread.h"
#include "ProfileFileUtility.h"
#include "SettingsStore.h"
#include "SimulatedPanel.h"
#include "VnxColor.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QSemaphore>
#include <QtTest>

namespace {
// Records which printer job ran; can hold the worker until the test lets it go.
class RecordingCreation : public IProfileCreation
{
public:
    // Each override records its kind and patch counts through note and reports success, so a test
    // can compare the calls against an expected list such as "cmyk 2" for two patches.
    bool createCMYKProfile(QList<PatchInfo> patches, const QString &) override
    {
        return note(QStringLiteral("cmyk %1").arg(patches.size()));
    }
    bool createRGBProfile(QList<PatchInfo> patches, const QString &) override
    {
        return note(QStringLiteral("rgb %1").arg(patches.size()));
    }
    bool createOptimizedCMYKProfile(
        QList<PatchInfo> first, QList<PatchInfo> second, const QString &) override
    {
        // Both list sizes are recorded, so two first-pass patches and one second-pass patch give
        // "optimized cmyk 2+1".
        return note(QStringLiteral("optimized cmyk %1+%2").arg(first.size()).arg(second.size()));
    }
    bool createOptimizedRGBProfile(
        QList<PatchInfo> first, QList<PatchInfo> second, const QString &) override
    {
        return note(QStringLiteral("optimized rgb %1+%2").arg(first.size()).arg(second.size()));
    }

    // Appended on the worker thread; the tests read it only after the job's completion result has
    // arrived.
    QStringList calls;
    // When set, note blocks the worker inside the job until the test releases it, so a test can
    // act while a job is known to be running.
    bool hold = false;
    QSemaphore started;
    QSemaphore release;

private:
    bool note(const QString &call)
    {
        calls << call;
        // started is released before release is acquired; in the other order the test's
        // started.acquire and the worker would wait on each other forever.
        if (hold) {
            started.release();
            release.acquire();
        }
        return true;
    }
};

// The results as the GUI thread receives them, and the thread each arrived on.
class ResultCatcher : public QObject
{
public:
    explicit ResultCatcher(ProfileCreateThread &thread)
    {
        // The lambda runs in this receiver's thread, so a completion emitted by the worker arrives
        // queued on the test thread, which the thread comparison in the first test relies on.
        connect(&thread, &ProfileCreateThread::sgProfileCreationComplete, this, [this](bool ok) {
            results << ok;
            threads << QThread::currentThread();
        });
    }

    // Runs the event loop until `count` results have come.
    bool waitFor(int count)
    {
        // qWaitFor keeps processing events, which the queued results need in order to be
        // delivered; it gives up after 60 seconds and then returns false.
        return QTest::qWaitFor([this, count]() { return results.size() >= count; }, 60000);
    }

    QList<bool> results;
    QList<QThread *> threads;
};

// Copies the params' custom attributes into a QMap so they can be compared with the branch's
// attribute map; the VNX map is released once copied.
QMap<QString, QString> attributesOf(const VnxProfileParams *params)
{
    VnxNameValueMap *map = VnxProfileDisplayParamsGetCustomAttributes(params, nullptr);
    QMap<QString, QString> entries;
    QString error;
    VnxNameValueMapUtil::convertVnxNameValueMapToQMap(map, entries, error);
    VnxNameValueMapRelease(map);
    return entries;
}

// Returns the number of colours in the group in the given space, or -1 when the read fails, so an
// absent group such as FlareMeasurements without flare reports -1 rather than 0.
int colourCount(CxfIO &record, const QString &group, VnxColorSpace space)
{
    VnxColor **colors = nullptr;
    unsigned long count = 0;
    const bool read = record.getColorObjects(group, space, &colors, &count, false);
    VnxReleaseChart(colors, int(count));
    return read ? int(count) : -1;
}
} // namespace

class CalibrationRunTest : public QObject
{
    Q_OBJECT

private:
    // Loaded once in initTestCase and shared by every test that needs readings.
    SimulatedPanel m_panel;

    // What the patch series does: rounds until the object has no more, each measured and
    // handed over; returns the number of pairs.
    int measureAllRounds(DisplayBranchData &branch)
    {
        int pairs = 0;
        // A run must end with an empty target list at round 2, after exactly two measured rounds.
        // For example, rounds 0 and 1 return patches and round 2 returns none, so the summed pairs
        // are returned. An empty list at round 1, or targets still coming at round 3, gives -1.
        for (int round = 0; round < 4; ++round) {
            QList<PatchInfo> patches;
            if (!DisplayProfileWrapper::getNextDisplayTarget(
                    branch.getDisplayProfileObject(), patches))
                return -1;
            if (patches.isEmpty())
                return round == 2 ? pairs : -1;
            m_panel.measure(patches);
            if (!DisplayProfileWrapper::setDisplayMeasurements(branch.getDisplayProfileObject(),
                    branch.getCxfIORef(), branch.getProfileParamsRef(), patches))
                return -1;
            // The total is compared later against the Targets and Measurements counts in the
            // profile's embedded record.
            pairs += patches.size();
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_panel.load());
        PatchInfo::registerMetaType();
    }

    // Clears the settings store before each test, so a row's settings and device records don't
    // carry over into the next.
    void init() { SettingsStore::open()->clear(); }

    void wholeCalibrationEndsInAProfileThatReadsBack_data()
    {
        QTest::addColumn<QString>("key");
        // The -1 and 0 values leave the preset's own setting untouched; whiteType is the white
        // point type the saved profile must report for that row.
        QTest::addColumn<int>("whitePoint"); // -1: as the preset comes
        QTest::addColumn<double>("luminance"); // 0: as the preset comes, -1: native
        QTest::addColumn<bool>("flare");
        QTest::addColumn<int>("whiteType");
        QTest::newRow("Easy") << "DEFAULT" << -1 << 0.0 << false << 0;
        QTest::newRow("Advanced D50 100 with flare")
            << "ADVANCED" << int(WhitePointD50) << 100.0 << true << 0;
        QTest::newRow("Advanced native")
            << "ADVANCED" << int(WhitePointNative) << -1.0 << false << 1;
        QTest::newRow("Rec709") << "REC709" << -1 << 0.0 << false << 3;
        QTest::newRow("NTSC") << "NTSC" << -1 << 0.0 << false << 3;
        QTest::newRow("PAL") << "PAL_SECAM" << -1 << 0.0 << false << 3;
    }

    void wholeCalibrationEndsInAProfileThatReadsBack()
    {
        QFETCH(QString, key);
        QFETCH(int, whitePoint);
        QFETCH(double, luminance);
        QFETCH(bool, flare);

        // The settings pages.
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        branch.setMonitorIndex(0);
        branch.deviceName = QStringLiteral("ColorView 24");
        // The preset list is fetched before a preset is chosen by key, in the same order the
        // settings pages use.
        branch.getDisplayPresetList();
        branch.setDisplayPreset(key);
        if (whitePoint >= 0)
            branch.setWhitePoint(WhitePoint(whitePoint));
        // Luminance follows the data row: a negative value selects native luminance, a positive
        // one sets a fixed target (100 in the D50 row), and 0 leaves the preset as it is.
        if (luminance < 0) {
            branch.setNativeLuminance(true);
        } else if (luminance > 0) {
            branch.setNativeLuminance(false);
            branch.setTargetLuminance(luminance);
        }
        branch.setFlareCorrection(flare);

        // Ambient and white measured before the series.
        branch.ambientLux = 180.0;
        // The Y component of the white reading is stored as the measured luminance.
        branch.measuredLuminance = m_panel.read(Qt::white).xyz[1];

        const int pairs = measureAllRounds(branch);
        QVERIFY(pairs > 0);
        if (flare) {
            // Two black readings are used, so the embedded FlareMeasurements group must later hold
            // exactly 2 colours.
            branch.flareMeasurements = {m_panel.read(Qt::black), m_panel.read(Qt::black)};
            QVERIFY(DisplayProfileWrapper::setFlareMeasurements(branch.getDisplayProfileObject(),
                branch.getCxfIORef(), branch.getProfileParamsRef(), branch.flareMeasurements,
                branch.ambientLux));
        }

        // The save page: default name, built and saved on the profile-create thread.
        branch.profileName = ProfileFileUtility::removeInvalidCharactersAndChkExtension(
            ProfileFileUtility::profileFileName(branch));
        branch.profilePath = ProfileFileUtility::profileFilePath(branch.profileName);
        branch.profileDate = QDateTime::currentDateTime();
        ProfileCreateThread thread(nullptr);
        ResultCatcher done(thread);
        // The build runs on the worker. waitFor pumps events until the queued result arrives, and
        // the thread is stopped before the file is opened.
        thread.startCreateDisplayProfileThread(branch);
        QVERIFY(done.waitFor(1));
        QCOMPARE(done.results, QList<bool> {true});
        QCOMPARE(done.threads.first(), QThread::currentThread());
        QVERIFY(thread.waitForThreadStop());
        QVERIFY(branch.profilePath.startsWith(
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc/ColorView 24_")));
        QVERIFY(QFile::exists(branch.profilePath));

        // Read back through the profile objects.
        DisplayProfile profile(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(profile.open(branch.profilePath));
        // Together with the check in the reset test, these show that contains matches the key
        // exactly but compares the value without regard to case.
        QVERIFY(profile.contains(QStringLiteral("CreatorApp"), QStringLiteral("tintorodisplay")));
        QVERIFY(!profile.contains(QStringLiteral("creatorapp"), QStringLiteral("TintoroDisplay")));
        QCOMPARE(profile.dictionaryTag().value(QStringLiteral("MeasuredAmbient")),
            QStringLiteral("180"));
        // The creator comes back as a VNX string; both the C copy and the string are released once
        // compared.
        VnxUniString *creator = VnxProfileGetCreator(profile.getProfileRef(), nullptr);
        char *creatorText = VnxUniStringCopyCStringData(creator);
        QCOMPARE(QString::fromUtf8(creatorText), QStringLiteral("VNTD"));
        VnxUniCStringRelease(creatorText);
        VnxUniStringRelease(creator);
        // Starts at -1, so the comparison only passes if getColorSpace actually wrote a value.
        VnxColorSpace space = -1;
        QVERIFY(profile.getColorSpace(space));
        QCOMPARE(space, VnxColorSpace(kVnxColorSpaceRGB));

        int status = 0;
        // Parses the display params out of the opened profile; the returned params are released
        // further down once compared.
        QVERIFY(profile.createProfileParamsRef(status));
        VnxProfileParams *read = profile.getProfileParamsRef();
        QVERIFY(read);
        VnxProfileParams *built = branch.getProfileParamsRef();
        // The white point type is checked against the row's fixed value; the other fields are
        // compared with the params the branch built, not with constants.
        QTEST(VnxProfileDisplayParamsGetWhitePointType(read, nullptr), "whiteType");
        QCOMPARE(VnxProfileDisplayParamsGetWhitePointCIEIlluminant(read, nullptr),
            VnxProfileDisplayParamsGetWhitePointCIEIlluminant(built, nullptr));
        QCOMPARE(VnxProfileDisplayParamsGetLuminanceType(read, nullptr),
            VnxProfileDisplayParamsGetLuminanceType(built, nullptr));
        QCOMPARE(VnxProfileDisplayParamsGetTargetLuminosity(read, nullptr),
            VnxProfileDisplayParamsGetTargetLuminosity(built, nullptr));
        QCOMPARE(VnxProfileDisplayParamsGetContrastRatio(read, nullptr),
            VnxProfileDisplayParamsGetContrastRatio(built, nullptr));
        QCOMPARE(VnxProfileDisplayParamsGetProfileVersion(read, nullptr),
            VnxProfileDisplayParamsGetProfileVersion(built, nullptr));
        QCOMPARE(attributesOf(read), branch.getAttributeMap());
        QCOMPARE(attributesOf(read).value(QStringLiteral("FlareCompensation")),
            flare ? QStringLiteral("On") : QStringLiteral("Off"));
        double lux = 0.0;
        QVERIFY(profile.getAmbient(lux));
        QCOMPARE(lux, 180.0);
        // The profile must carry a Lumisk tag exactly when the branch uses print simulation.
        QCOMPARE(profile.hasLumisk(), branch.printSimulation());
        VnxProfileDisplayParamsRelease(read);

        // The embedded record holds every pair of both rounds, in order and number.
        VnxUniString *path = VnxUniStringCreate(branch.profilePath.toUtf8().constData());
        VnxUniString *text = VnxProfileGetCxfDataBuffer(path, &status);
        QCOMPARE(status, 0);
        char *utf8 = VnxUniStringCopyCStringData(text);
        CxfIO embedded(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(embedded.readStream(QString::fromUtf8(utf8)));
        VnxUniCStringRelease(utf8);
        VnxUniStringRelease(text);
        VnxUniStringRelease(path);
        QCOMPARE(colourCount(embedded, QStringLiteral("Targets"), kVnxColorSpaceRGB), pairs);
        QCOMPARE(colourCount(embedded, QStringLiteral("Measurements"), kVnxColorSpaceXYZ), pairs);
        QCOMPARE(colourCount(embedded, QStringLiteral("FlareMeasurements"), kVnxColorSpaceXYZ),
            flare ? 2 : -1);

        // The save page records the profile for the tray program.
        DeviceProfileRecordManager records(new DeviceProfileRecordWriter);
        records.updateDisplayProfileRecord(branch);
        const DeviceProfileRecord record = records.getDeviceProfileRecord(
            DeviceTypeDisplay, QStringLiteral("ColorView 24"), QString());
        QCOMPARE(record.profileFilename, branch.profileName);
        QCOMPARE(record.presetKeyName, key);
        // The reminder is 7 in every row; the white point, native luminance and ambient fields are
        // checked only for the ADVANCED preset.
        QCOMPARE(record.reminder, 7);
        QCOMPARE(record.advancedCalibration, key == QLatin1String("ADVANCED"));
        if (record.advancedCalibration) {
            QCOMPARE(record.whitePoint, whitePoint);
            QCOMPARE(record.isAmbientLevelNative, luminance < 0);
            QCOMPARE(record.ambientLux, 180.0);
        }
    }

    void failedBuildWritesNothing()
    {
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        branch.setMonitorIndex(0);
        branch.getDisplayPresetList();
        branch.setDisplayPreset(QStringLiteral("DEFAULT"));
        // No rounds are measured before the build, so it must fail, report false, leave no file at
        // the path and log the build error.
        branch.profilePath = ProfileFileUtility::profileFilePath(QStringLiteral("unbuilt.icc"));
        ProfileCreateThread thread(nullptr);
        ResultCatcher done(thread);
        // Started before the build so that the error line written by the worker is captured.
        LogTail log;
        thread.startCreateDisplayProfileThread(branch);
        QVERIFY(done.waitFor(1));
        QCOMPARE(done.results, QList<bool> {false});
        QVERIFY(!QFile::exists(branch.profilePath));
        QVERIFY(log.has(QStringLiteral("VnxDiplayProfileObjectBuildProfile returned Error Code")));
    }

    // Home on the save page starts the run over while its profile is still being built.
    void resetDuringTheBuildLeavesTheJobItsObjects()
    {
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        branch.setMonitorIndex(0);
        branch.getDisplayPresetList();
        branch.setDisplayPreset(QStringLiteral("DEFAULT"));
        branch.measuredLuminance = m_panel.read(Qt::white).xyz[1];
        QVERIFY(measureAllRounds(branch) > 0);
        branch.profilePath = ProfileFileUtility::profileFilePath(QStringLiteral("restarted.icc"));
        // The path is copied now because the branch is reset while the job is still running.
        const QString path = branch.profilePath;

        ProfileCreateThread thread(nullptr);
        ResultCatcher done(thread);
        thread.startCreateDisplayProfileThread(branch);
        // Resets the branch straight after the start, before any result arrives. The job must
        // still finish true and write a readable profile at the saved path.
        branch.reset();
        QVERIFY(done.waitFor(1));
        QCOMPARE(done.results, QList<bool> {true});
        QVERIFY(thread.waitForThreadStop());
        DisplayProfile profile(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(profile.open(path));
        QVERIFY(profile.contains(QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")));
    }

    void printerJobsFollowTheColourModel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("optimized");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("result");
        QTest::newRow("CMYK") << int(PrinterTypeCMYK) << false << QStringList {"cmyk 2"} << true;
        QTest::newRow("RGB") << int(PrinterTypeRGB) << false << QStringList {"rgb 2"} << true;
        QTest::newRow("optimized CMYK")
            << int(PrinterTypeCMYK) << true << QStringList {"optimized cmyk 2+1"} << true;
        QTest::newRow("optimized RGB")
            << int(PrinterTypeRGB) << true << QStringList {"optimized rgb 2+1"} << true;
        // With no colour model, no creation call is recorded and the job reports false.
        QTest::newRow("no colour model") << int(PrinterTypeNone) << false << QStringList() << false;
    }

    void printerJobsFollowTheColourModel()
    {
        QFETCH(int, type);
        QFETCH(bool, optimized);
        RecordingCreation creation;
        // The thread is given the recording creation, so printer jobs run it instead of building
        // real profiles.
        ProfileCreateThread thread(&creation);
        ResultCatcher done(thread);

        // A printer start after a display job runs the printer job.
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        // A display job on an unprepared branch fails first; the printer job started afterwards
        // must still run and deliver a second result.
        thread.startCreateDisplayProfileThread(branch);
        QVERIFY(done.waitFor(1));
        QCOMPARE(done.results.first(), false);

        // Two first-pass patches and one second-pass patch give the counts 2 and 2+1 in the
        // expected calls.
        const QList<PatchInfo> first {PatchInfo(QColor(Qt::red)), PatchInfo(QColor(Qt::blue))};
        const QList<PatchInfo> second {PatchInfo(QColor(Qt::green))};
        if (optimized)
            thread.startCreateOptimizedProfileThread(PrinterType(type), first, second, "p.icc");
        else
            thread.startCreateProfileThread(PrinterType(type), first, "p.icc");
        QVERIFY(done.waitFor(2));
        QTEST(done.results.last(), "result");
        QTEST(creation.calls, "calls");
    }

    // The save page's wait when it is hidden is bounded, and a second start is refused.
    void waitingIsBoundedAndOneJobRunsAtATime()
    {
        RecordingCreation creation;
        creation.hold = true;
        ProfileCreateThread thread(&creation);
        // An idle thread that has run no job stops at once.
        QVERIFY(thread.waitForThreadStop());
        ResultCatcher done(thread);
        thread.startCreateProfileThread(PrinterTypeRGB, {PatchInfo(QColor(Qt::red))}, "a.icc");
        // Blocks the test until the worker is inside note, so the first job is known to be
        // running.
        creation.started.acquire();

        LogTail log;
        // A second start while the held job runs is refused and logged, never queued.
        thread.startCreateProfileThread(PrinterTypeCMYK, {}, "b.icc");
        QVERIFY(log.has(QStringLiteral("A profile is already being built")));
        // With the worker held, a stop wait under this limit must give up and return false, and no
        // result may have arrived yet.
        thread.setStopWaitLimit(1);
        QVERIFY(!thread.waitForThreadStop());
        QVERIFY(done.results.isEmpty());

        // Letting the worker go completes the first job; calls holds only "rgb 1", so the refused
        // b.icc job never ran.
        creation.release.release();
        QVERIFY(done.waitFor(1));
        QVERIFY(thread.waitForThreadStop());
        QCOMPARE(creation.calls, QStringList {QStringLiteral("rgb 1")});
    }
};

TINTORO_ENGINE_TEST_MAIN(CalibrationRunTest)
#include "tst_calibrationrun.moc"
