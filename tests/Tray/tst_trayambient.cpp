/*
 * Tests the tray's ambient-light monitoring against a simulated world, in which an instrument
 * reads the room's lux, and a simulated display panel. calibrate builds a real display profile
 * through DisplayBranchData and ProfileCreateThread, installs it as display 0's profile and writes
 * the tray's settings for it. Each test then builds a TrayUnderTest and follows signals from its
 * creator thread, preferences models and sensor to check rebuilt profiles, notifications and menu
 * state. initTestCase shortens the tray's intervals so a full cycle fits into seconds. init clears
 * the settings and the user's profile folder and sets the room to 100 lux, and helpers compare
 * profile files tag by tag.
 */
#include "../Common/HangGuard.h"
#include "../Common/TestHome.h"
#include "../DisplayBranch/SimulatedPanel.h"
#include "../VarnexDevice/SimulatedWorldFixture.h"
#include "../Vetrix/TestProfiles.h"
#include "TrayTestSupport.h"

#include "BroltPreferencesModel.h"
#include "BroltPreferencesView.h"
#include "BroltSettings.h"
#include "DeviceAmbientLightAwareSensorManagerEvents.h"
#include "DeviceCenter.h"
#include "DisplayBranchData.h"
#include "DisplayCreatorThread.h"
#include "DisplayProfileUtil.h"
#include "DisplayProfileWrapper.h"
#include "FileUtility.h"
#include "IDisplayList.h"
#include "IProfileStore.h"
#include "Logger.h"
#include "ProcessesOfAllUsers.h"
#include "Profile.h"
#include "ProfileCreateThread.h"
#include "ProfileFileUtility.h"
#include "SimulatedServices.h"
#include "SystemServices.h"
#include "TrayIntervals.h"
#include "WorldState.h"

#include <QJsonArray>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <algorithm>

#include <lcms2.h>

using namespace TraySupport;

namespace {
// The display name calibrate records settings under, which also appears in the notification texts
// the tests expect.
const QString kDisplay = QStringLiteral("ColorView 24");

// The instrument ready for ambient readings: plugged in, calibrated, turned to its diffuser.
void readyInstrument(QJsonObject &world)
{
    // Given to SimulatedWorldFixture in init to shape the instrument's initial state: connected,
    // calibrated, dial on ambient.
    QJsonObject instrument = world.value(QStringLiteral("instrument")).toObject();
    instrument.insert(QStringLiteral("connected"), true);
    instrument.insert(QStringLiteral("calibrationStatus"), 1);
    instrument.insert(QStringLiteral("dial"), QStringLiteral("ambient"));
    world.insert(QStringLiteral("instrument"), instrument);
}

void setRoomLight(SimulatedWorldFixture &world, double lux)
{
    // Changes only the room's lux in the simulated world; the instrument reads the room from
    // there.
    world.updateState(QStringLiteral("room"),
        [lux](QJsonObject &room) { room.insert(QStringLiteral("lux"), lux); });
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An empty array when the file cannot be opened, so a missing file compares as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tags of an ICC file by signature, as raw bytes.
QMap<QByteArray, QByteArray> tagsOf(const QByteArray &icc)
{
    // An empty map when the bytes do not open as a profile.
    QMap<QByteArray, QByteArray> tags;
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!profile)
        return tags;
    for (cmsInt32Number i = 0; i < cmsGetTagCount(profile); ++i) {
        const cmsTagSignature sig = cmsGetTagSignature(profile, cmsUInt32Number(i));
        // A first call with no buffer returns the tag's size; the second call fills a buffer of
        // that size.
        const cmsUInt32Number size = cmsReadRawTag(profile, sig, nullptr, 0);
        QByteArray bytes(int(size), '\0');
        cmsReadRawTag(profile, sig, bytes.data(), size);
        const quint32 s = quint32(sig);
        // The signature is split into its four bytes, most significant first, so a tag keys as its
        // four-character name such as "vcgt".
        const char name[4] = {char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
        tags.insert(QByteArray(name, 4), bytes);
    }
    cmsCloseProfile(profile);
    return tags;
}

// The profile's description, as a profile list shows it.
QString descriptionOf(const QByteArray &icc)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!profile)
        return QString();
    // Zero-filled, so the result is an empty string if the call writes nothing.
    char text[512] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(profile);
    return QString::fromLatin1(text);
}

// The header without its creation date and profile ID.
QByteArray maskedHeader(const QByteArray &icc)
{
    // The 128-byte ICC header with two fields zeroed: bytes 24 to 35 hold the creation date and
    // bytes 84 to 99 the profile ID, both of which change on every save.
    QByteArray header = icc.left(128);
    header.replace(24, 12, QByteArray(12, '\0'));
    header.replace(84, 16, QByteArray(16, '\0'));
    return header;
}

// A key missing from the profile's dictionary reads as "<absent>", which keeps it apart from an
// empty value; a file that fails to open gives an empty string.
QString metaValue(const QString &path, const QString &key)
{
    Profile profile(Logger::getInstance(QStringLiteral("ambient-test-profile.txt")));
    if (!profile.open(path))
        return QString();
    // The attached metadata is loaded before dictionaryTag is read.
    profile.getAttachedMetadata();
    return profile.dictionaryTag().value(key, QStringLiteral("<absent>"));
}

// The simulated services, counting the display-list reads made off the GUI thread: the list
// reads QScreen, which belongs to the GUI thread.
class ThreadCheckingServices : public SimulatedServices
{
public:
    // Wraps the simulated display list and counts, for each call, whether it ran on the
    // application's main thread.
    class List : public IDisplayList
    {
    public:
        explicit List(IDisplayList &inner)
            : _inner(inner)
        { }
        QList<DisplayDescription> displays() const override
        {
            // Compares the calling thread with the thread that owns the QCoreApplication instance.
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                offGuiThread.ref();
            else
                onGuiThread.ref();
            return _inner.displays();
        }
        // Atomic because displays() may run on any thread; mutable because it is const.
        mutable QAtomicInt offGuiThread;
        mutable QAtomicInt onGuiThread;

    private:
        // The list of the SimulatedServices base, which the list member below is built from.
        IDisplayList &_inner;
    };

    // Everything that reaches the display list through these services gets the counting wrapper.
    IDisplayList &displayList() override { return list; }
    List list {SimulatedServices::displayList()};
};

// A stand-in for the calibration program: any executable whose name is the program's.
class CalibrationProgram
{
public:
    // Copies /bin/sleep under the program's name and runs it for 300 seconds, so a process with
    // that name exists until stop kills it.
    bool start()
    {
        const QString path = _dir.filePath(QStringLiteral("TintoroDisplay"));
        // QFile::copy does not overwrite, so start fails if the copy already exists.
        if (!QFile::copy(QStringLiteral("/bin/sleep"), path))
            return false;
        _process.start(path, {QStringLiteral("300")});
        return _process.waitForStarted();
    }
    void stop()
    {
        _process.kill();
        // Waiting after the kill lets the process be reaped before the test goes on.
        _process.waitForFinished();
    }
    // The process is killed even when the test fails early.
    ~CalibrationProgram() { stop(); }

private:
    QTemporaryDir _dir;
    QProcess _process;
};
} // namespace

class TestTrayAmbient : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in each init, so every test starts from the same instrument and room.
    std::unique_ptr<SimulatedWorldFixture> _world;
    // Gives the colour readings calibrate measures and the white luminance used as the measured
    // level.
    SimulatedPanel _panel;

    // A profile of the first display as the calibration program makes it, the room at `lux`,
    // installed as the display's profile and recorded for the tray with `mode`.
    QString calibrate(double lux, bool flare, bool adaptation, int mode)
    {
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        branch.setMonitorIndex(0);
        branch.deviceName = kDisplay;
        branch.getDisplayPresetList();
        branch.setDisplayPreset(QStringLiteral("ADVANCED"));
        branch.setWhitePoint(WhitePointD65);
        branch.setNativeLuminance(false);
        branch.setTargetLuminance(120.0);
        branch.setFlareCorrection(flare);
        // Ambient adaptation of the grey axis comes with the print-simulation choice.
        branch.setPrintSimulation(adaptation);
        branch.ambientLux = lux;
        // The Y component of the panel's white reading.
        branch.measuredLuminance = _panel.read(Qt::white).xyz[1];
        // At most three rounds of targets; an empty patch list ends early, and any failure makes
        // calibrate return an empty path.
        for (int round = 0; round < 3; ++round) {
            QList<PatchInfo> patches;
            if (!DisplayProfileWrapper::getNextDisplayTarget(
                    branch.getDisplayProfileObject(), patches))
                return QString();
            if (patches.isEmpty())
                break;
            _panel.measure(patches);
            if (!DisplayProfileWrapper::setDisplayMeasurements(branch.getDisplayProfileObject(),
                    branch.getCxfIORef(), branch.getProfileParamsRef(), patches))
                return QString();
        }
        // The flare readings are the panel's black raised by 0.4 in each XYZ component, recorded
        // twice.
        if (flare) {
            PatchMeasurementData glare = _panel.read(Qt::black);
            for (double &v : glare.xyz)
                v += 0.4;
            branch.flareMeasurements = {glare, glare};
            if (!DisplayProfileWrapper::setFlareMeasurements(branch.getDisplayProfileObject(),
                    branch.getCxfIORef(), branch.getProfileParamsRef(), branch.flareMeasurements,
                    branch.ambientLux))
                return QString();
        }
        // The file name is derived from the branch's settings and cleaned of invalid characters
        // before the path is made from it.
        branch.profileName = ProfileFileUtility::removeInvalidCharactersAndChkExtension(
            ProfileFileUtility::profileFileName(branch));
        branch.profilePath = ProfileFileUtility::profileFilePath(branch.profileName);
        branch.profileDate = QDateTime::currentDateTime();
        ProfileCreateThread thread(nullptr);
        QList<bool> results;
        // The completion signal is collected here; calibrate waits up to 60 s for the first one
        // and fails unless it reports success.
        connect(&thread, &ProfileCreateThread::sgProfileCreationComplete,
            [&results](bool ok) { results << ok; });
        thread.startCreateDisplayProfileThread(branch);
        if (!QTest::qWaitFor([&results] { return !results.isEmpty(); }, 60000) || !results.first())
            return QString();
        // The thread must be stopped before thread and branch go out of scope at the end of
        // calibrate.
        thread.waitForThreadStop();
        // Installs the new file as display 0's profile, which the tray's rebuilds act on.
        if (!SystemServices::instance().profileStore().setDefaultProfile(0, branch.profilePath))
            return QString();

        // The tray's record for the display: connected, LCD, a profile made now, the file name and
        // the ambient mode the caller chose.
        auto store = SettingsStore::open();
        store->beginGroup(QStringLiteral("Devices/Displays/") + kDisplay);
        store->setValue(QStringLiteral("DisplayConnected"), true);
        store->setValue(QStringLiteral("DisplayType"), QStringLiteral("LCD"));
        store->setValue(QStringLiteral("ProfileCreatedDate"),
            QDateTime::currentDateTime().toString(Qt::ISODate));
        store->setValue(QStringLiteral("Reminder"), 28);
        store->setValue(QStringLiteral("ProfileFilename"), branch.profileName);
        store->setValue(QStringLiteral("AmbientMonitoringMode"), mode);
        store->setValue(QStringLiteral("PerformAmbientLightPeriod"), 1);
        store->endGroup();
        // Written outside the display's group: three readings make one ambient check.
        store->setValue(QStringLiteral("NumberOfSamplesForAmbientMonitoring"), 3);
        return branch.profilePath;
    }

private slots:
    // Sets intervals once for the whole run; the tray reads them from TrayIntervals::instance().
    void initTestCase()
    {
        enterResourceFolder();
        PatchInfo::registerMetaType();
        // The whole cycle in seconds.
        TrayIntervals &intervals = TrayIntervals::instance();
        // Every ambient period is 800 ms, whatever reminder period is asked for.
        intervals.ambientPeriodMs = [](AmbientLightReminderPeriod) { return 800; };
        intervals.pacerMs = 60;
        intervals.retryMs = 300;
        intervals.statusPollMs = 200;
        // A reading is waited for however long the machine takes; only the test of one that
        // never comes shortens the wait.
        intervals.readingTimeoutMs = kHangGuardMs;
    }

    // Gives each test empty settings, a user profile folder without files, a ready instrument and
    // a 100 lux room.
    void init()
    {
        clearStores();
        // Each test sees only the profiles it makes.
        QDir profiles(SystemServices::instance().profileStore().userProfileFolder());
        // Only files are removed; folders in the profile folder stay.
        for (const QString &file : profiles.entryList(QDir::Files))
            QVERIFY(profiles.remove(file));
        _world = std::make_unique<SimulatedWorldFixture>(readyInstrument);
        QVERIFY(_world->isValid());
        QVERIFY(_panel.load());
        // The same lux calibrate records by default, so a tray started without changing the room
        // sees no change.
        setRoomLight(*_world, 100);
    }

    void cleanup()
    {
        // Hidden so the next test's notificationShown checks start from a hidden window.
        if (QWidget *window = notificationWindow())
            window->hide();
        _world.reset();
    }

    // Rebuilding with ambient adaptation moves the video-card curves; rebuilding with flare
    // readings does not on this panel.
    void autoCorrectRebuildsAndInstallsTheProfile_data()
    {
        QTest::addColumn<bool>("flare");
        QTest::addColumn<bool>("adaptation");
        QTest::addColumn<bool>("curvesMove");
        QTest::newRow("ambient adaptation") << false << true << true;
        // The test panel meets the target as it is, so its curves stay whatever the flare.
        QTest::newRow("flare readings") << true << false << false;
    }

    void autoCorrectRebuildsAndInstallsTheProfile()
    {
        QFETCH(bool, flare);
        QFETCH(bool, adaptation);
        QFETCH(bool, curvesMove);
        // The profile records 100 lux; the room goes to 150 before the tray starts, so its first
        // check finds a change and corrects on its own.
        const QString path = calibrate(100, flare, adaptation, AmbientMonitoringAutoCorrect);
        QVERIFY(!path.isEmpty());
        QCOMPARE(metaValue(path, QStringLiteral("MeasuredAmbient")), QStringLiteral("100"));
        const QByteArray before = readFile(path);

        setRoomLight(*_world, 150);
        TrayUnderTest t;
        QVERIFY(t.tray && t.tray->sensor());
        QSignalSpy finished(
            t.tray->creatorThread(), &DisplayCreatorThread::sgUpdatedProfileWithAmbientFinished);
        QVERIFY(finished.wait(60000));
        // The signal's arguments are success and display index: display 0 rebuilt successfully.
        QCOMPARE(finished.first(), (QList<QVariant> {true, 0}));

        const QByteArray after = readFile(path);
        QCOMPARE(metaValue(path, QStringLiteral("MeasuredAmbient")), QStringLiteral("150"));
        QCOMPARE(metaValue(path, QStringLiteral("CreatorApp")), QStringLiteral("TintoroDisplay"));
        // Only what the room light enters has changed.
        QCOMPARE(maskedHeader(after), maskedHeader(before));
        const QMap<QByteArray, QByteArray> old = tagsOf(before);
        const QMap<QByteArray, QByteArray> rebuilt = tagsOf(after);
        // The rebuild neither adds nor drops tags.
        QCOMPARE(rebuilt.keys(), old.keys());
        const QList<QByteArray> ambientTags {"vcgt", "rTRC", "gTRC", "bTRC", "meta", "VCxF"};
        QStringList changed;
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            if (rebuilt.value(it.key()) != it.value())
                changed << QString::fromLatin1(it.key());
        }
        // A tag outside the ambient set fails the test, and the message lists every tag that
        // changed.
        for (const QString &tag : qAsConst(changed))
            QVERIFY2(
                ambientTags.contains(tag.toLatin1()), qPrintable(changed.join(QLatin1Char(' '))));
        QCOMPARE(changed.contains(QStringLiteral("vcgt")), curvesMove);
        QVERIFY(changed.contains(QStringLiteral("meta")));
        // Installed: the display's profile, its curves in the video card, no file left over.
        QCOMPARE(SystemServices::instance().profileStore().defaultProfile(0), path);
        QVector<unsigned short> curves;
        QVERIFY(DisplayProfileUtil::extractVideoLuts(path, curves));
        QCOMPARE(DisplayProfileUtil::getCurrentLUTs(0), curves);
        // Only the profile remains in its folder, so no temporary from the rebuild was left there.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
            QStringList {QFileInfo(path).fileName()});
    }

    // In notify mode a change is reported, but the message waits for the initial check and nothing
    // is rebuilt until the user clicks it.
    void notifyModeShowsTheMessageOnceTheFirstCheckIsDone()
    {
        const QString path = calibrate(100, false, true, AmbientMonitoringNotify);
        QVERIFY(!path.isEmpty());
        setRoomLight(*_world, 150);
        TrayUnderTest t;
        BroltPreferencesModel *model = t.tray->preferencesModels().first();
        QSignalSpy changed(model, &BroltPreferencesModel::sgAmbientChanged);
        // The first change arrives before onInitialCheck, so no notification is shown yet.
        QVERIFY(changed.wait(30000));
        QVERIFY(!notificationShown());
        // Notify mode does not start a rebuild by itself.
        QCOMPARE(t.tray->creatorThread()->isRunning(), false);

        // After the initial check and with the message hidden, the next detected change shows the
        // notification.
        t.tray->onInitialCheck();
        t.tray->hideNotification();
        QVERIFY(changed.wait(30000));
        QVERIFY(notificationShown());
        QCOMPARE(notificationText("notificationText"),
            QStringLiteral("TintoroDisplay has detected a change in your ambient lighting. Click "
                           "Measure Ambient and Rebuild Profile in the Ambient Monitoring menu to "
                           "update your profile."));

        // A click measures the room once more and rebuilds every display's profile with it.
        QSignalSpy finished(
            t.tray->creatorThread(), &DisplayCreatorThread::sgUpdatedProfileWithAmbientFinished);
        // A click on the notification starts the rebuild, and the menu entry is disabled while it
        // runs.
        QTest::mouseClick(notificationWindow(), Qt::LeftButton, {}, QPoint(150, 100));
        QVERIFY(!t.tray->findChild<QAction *>(QStringLiteral("rebuildAction"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, 60000);
        // The two displays finish in either order, so the results are sorted by display index
        // before comparing.
        QList<QList<QVariant>> results {finished.at(0), finished.at(1)};
        std::sort(
            results.begin(), results.end(), [](const QList<QVariant> &a, const QList<QVariant> &b) {
                return a.at(1).toInt() < b.at(1).toInt();
            });
        // The second display has no profile of the calibration program's to rebuild.
        QCOMPARE(results, (QList<QList<QVariant>> {{true, 0}, {false, 1}}));
        QCOMPARE(metaValue(path, QStringLiteral("MeasuredAmbient")), QStringLiteral("150"));
        // The entry is enabled again once both rebuilds are done.
        QTRY_VERIFY_WITH_TIMEOUT(
            t.tray->findChild<QAction *>(QStringLiteral("rebuildAction"))->isEnabled(),
            kHangGuardMs);
        // The user is told what became of each display's profile.
        QTRY_VERIFY_WITH_TIMEOUT(notificationShown(), kHangGuardMs);
        QCOMPARE(notificationText("notificationText"),
            QStringLiteral("The profile of ColorView 24 was rebuilt for the room light.\nThe "
                           "profile of Built-in Display could not be rebuilt; the tray log tells "
                           "why."));
    }

    // Starts the tray in a 112 lux room against a profile that records 100 lux, and waits for at
    // least two finished checks.
    void aSmallChangeDoesNothing()
    {
        const QString path = calibrate(100, true, false, AmbientMonitoringNotify);
        setRoomLight(*_world, 112);
        TrayUnderTest t;
        t.tray->onInitialCheck();
        t.tray->hideNotification();
        BroltPreferencesModel *model = t.tray->preferencesModels().first();
        QSignalSpy checks(model, &BroltPreferencesModel::sgModelFinishedMeasuring);
        QSignalSpy changed(model, &BroltPreferencesModel::sgAmbientChanged);
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= 2, 30000);
        // No change was reported, no notification is shown, and the average comes out within 2 lux
        // of the room.
        QVERIFY(changed.isEmpty());
        QVERIFY(qAbs(model->averageLux() - 112) < 2);
        QVERIFY(!notificationShown());
    }

    // Two displays in notify mode check the room at once; the counters track how many readings are
    // in flight at the same moment.
    void displaysMeasuringTogetherShareOneReadingAtATime()
    {
        QVERIFY(!calibrate(100, false, true, AmbientMonitoringNotify).isEmpty());
        auto store = SettingsStore::open();
        store->setValue(QStringLiteral("Devices/Displays/Built-in Display/AmbientMonitoringMode"),
            int(AmbientMonitoringNotify));
        // The settings store is released before the tray is built.
        store.reset();
        TrayUnderTest t;
        auto *sensor = qobject_cast<DeviceAmbientLightAwareSensorManagerEvents *>(t.tray->sensor());
        int underWay = 0;
        int mostUnderWay = 0;
        int readings = 0;
        // Each started reading raises underWay and each received one lowers it, so mostUnderWay is
        // the highest number in flight together.
        connect(sensor, &DeviceAmbientLightAwareSensorManagerEvents::sgMeasurementStarted, this,
            [&] { mostUnderWay = qMax(mostUnderWay, ++underWay); });
        connect(sensor, &IAmbientLightAwareSensorManagerEvents::sgMeasurementReceived, this, [&] {
            --underWay;
            ++readings;
        });
        const QList<BroltPreferencesModel *> models = t.tray->preferencesModels();
        QCOMPARE(models.size(), 2);
        QSignalSpy first(models.at(0), &BroltPreferencesModel::sgModelFinishedMeasuring);
        QSignalSpy second(models.at(1), &BroltPreferencesModel::sgModelFinishedMeasuring);
        QTRY_VERIFY_WITH_TIMEOUT(first.size() >= 2 && second.size() >= 2, 30000);
        // Never more than one reading in flight, even with both models measuring.
        QCOMPARE(mostUnderWay, 1);
        // With three samples per check (set in calibrate), one model's two checks alone account
        // for six readings.
        QVERIFY(readings >= 6);
        // Both displays averaged the same room.
        QVERIFY(qAbs(models.at(0)->averageLux() - 100) < 2);
        QVERIFY(qAbs(models.at(1)->averageLux() - 100) < 2);
    }

    // While a process named like the calibration program runs, the tray polls the instrument but
    // starts no reading; once that process ends, readings start.
    void theCalibrationProgramStopsEveryRequest()
    {
        QVERIFY(!calibrate(100, true, false, AmbientMonitoringAutoCorrect).isEmpty());
        CalibrationProgram program;
        QVERIFY(program.start());
        setRoomLight(*_world, 150);
        // The instrument's LED state before any tray exists, compared once the first tray is gone.
        const QJsonObject ledBefore = _world->readState(QStringLiteral("instrument"))
                                          .value(QStringLiteral("led"))
                                          .toObject();
        {
            TrayUnderTest t;
            auto *sensor
                = qobject_cast<DeviceAmbientLightAwareSensorManagerEvents *>(t.tray->sensor());
            QVERIFY(sensor);
            QSignalSpy started(
                sensor, &DeviceAmbientLightAwareSensorManagerEvents::sgMeasurementStarted);
            QSignalSpy polled(
                sensor, &IAmbientLightAwareSensorManagerEvents::sgDeviceStatusChanged);
            QSignalSpy requests(t.tray->preferencesModels().first(),
                &BroltPreferencesModel::sgAmbientMeasurementRequest);
            // The first change of the instrument's state finds the program and starts the watch.
            sensor->onDeviceStatusChanged();
            // Several checks are asked for while the program keeps being found.
            QTRY_VERIFY_WITH_TIMEOUT(polled.size() >= 5 && requests.size() >= 2, 30000);
            // Requests were asked for, yet no reading started and no measurement is in progress.
            QVERIFY(started.isEmpty());
            QVERIFY(!t.tray->isMeasurementInProgress());
            // The tray goes while the program runs: the instrument's indicator stays its own.
        }
        // Destroying the tray while the program runs leaves the LED as it was before.
        QCOMPARE(
            _world->readState(QStringLiteral("instrument")).value(QStringLiteral("led")).toObject(),
            ledBefore);

        TrayUnderTest t;
        auto *sensor = qobject_cast<DeviceAmbientLightAwareSensorManagerEvents *>(t.tray->sensor());
        QSignalSpy finishedApp(
            sensor, &DeviceAmbientLightAwareSensorManagerEvents::sgMainAppFinished);
        QSignalSpy started(
            sensor, &DeviceAmbientLightAwareSensorManagerEvents::sgMeasurementStarted);
        // The check that finds the program sets the watch going; its end is noticed by the watch.
        sensor->onDeviceStatusChanged();
        // Stopping the program ends the watch with sgMainAppFinished, and a reading starts after
        // it.
        program.stop();
        QVERIFY(finishedApp.wait(30000));
        QVERIFY(started.wait(30000));
    }

    // The first Measure command goes unanswered; with a 1.5 s reading timeout, monitoring carries
    // on past it and still reports the change.
    void aReadingThatNeverComesDoesNotStopMonitoring()
    {
        QVERIFY(!calibrate(100, true, false, AmbientMonitoringNotify).isEmpty());
        _world->updateState(QStringLiteral("instrument"), [](QJsonObject &s) {
            s.insert(QStringLiteral("failures"),
                QJsonArray {
                    QJsonObject {{"command", "Measure"}, {"kind", "unanswered"}, {"count", 1}}});
        });
        setRoomLight(*_world, 150);
        TrayIntervals &intervals = TrayIntervals::instance();
        const int readingTimeout = intervals.readingTimeoutMs;
        intervals.readingTimeoutMs = 1500;
        // The earlier timeout is restored even when a check fails and the test returns early.
        auto restore = qScopeGuard([&] { intervals.readingTimeoutMs = readingTimeout; });
        TrayUnderTest t;
        t.tray->onInitialCheck();
        t.tray->hideNotification();
        BroltPreferencesModel *model = t.tray->preferencesModels().first();
        QSignalSpy changed(model, &BroltPreferencesModel::sgAmbientChanged);
        QVERIFY(changed.wait(60000));
        QVERIFY(notificationShown());
    }

    // Each row lists fake processes as "pid comm argv0" and the number of them that count as the
    // calibration program.
    void theCalibrationProgramOfAnyUserCounts_data()
    {
        QTest::addColumn<QStringList>("processes"); // "pid comm argv0"
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QStringList {"12 bash /bin/bash"} << 0;
        QTest::newRow("this and another user's")
            << QStringList {"12 TintoroDisplay /opt/a/TintoroDisplay",
                   "40 TintoroDisplay /home/other/TintoroDisplay", "41 bash bash"}
            << 2;
        // The tray's own name shares the first 15 characters of the kernel's command name.
        QTest::newRow("the tray is not the program")
            << QStringList {"13 TintoroDisplayT /opt/a/TintoroDisplayTray"} << 0;
        QTest::newRow("other names") << QStringList {"14 TintoroDisplay2 TintoroDisplay2"} << 0;
    }

    void theCalibrationProgramOfAnyUserCounts()
    {
        QFETCH(QStringList, processes);
        QFETCH(int, count);
        // A temporary folder laid out like /proc, with a "self" folder and one folder per pid,
        // each holding comm and cmdline.
        QTemporaryDir proc;
        QDir().mkpath(proc.filePath(QStringLiteral("self")));
        for (const QString &process : processes) {
            const QStringList fields = process.split(QLatin1Char(' '));
            const QString folder = proc.filePath(fields.at(0));
            QDir().mkpath(folder);
            QFile comm(folder + QStringLiteral("/comm"));
            QVERIFY(comm.open(QIODevice::WriteOnly));
            // comm ends with a newline, like the kernel's.
            comm.write(fields.at(1).toUtf8() + '\n');
            QFile cmdline(folder + QStringLiteral("/cmdline"));
            QVERIFY(cmdline.open(QIODevice::WriteOnly));
            // cmdline holds NUL-separated arguments; the explicit length of 8 keeps the NULs that
            // the literal contains.
            cmdline.write(fields.at(2).toUtf8() + QByteArray("\0--flag\0", 8));
        }
        // "TintoroDisplayT" matches the program's name only in its first 15 characters; the row
        // expects it not to count, because its argv0 names the tray.
        QCOMPARE(ProcessesOfAllUsers(proc.path()).count(QStringLiteral("TintoroDisplay")), count);
    }

    // Destroying the tray right after startRebuild must still let the rebuild finish and leave the
    // profile whole.
    void aRebuildUnderWayIsFinishedBeforeTheTrayGoes()
    {
        // Monitoring is off, so only the explicit rebuild touches the profile.
        const QString path = calibrate(100, false, true, AmbientMonitoringOff);
        QVERIFY(!path.isEmpty());
        {
            TrayUnderTest t;
            t.tray->creatorThread()->startRebuild(180, {0});
        }
        // The rebuild ran to its end: the whole new profile is in place, no part file beside it.
        QCOMPARE(metaValue(path, QStringLiteral("MeasuredAmbient")), QStringLiteral("180"));
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
            QStringList {QFileInfo(path).fileName()});
    }

    // Whatever of the user's lies beside the profile, even under a name the rebuild could take
    // for a temporary of its own, stays as it is; the rebuild keeps its temporary to itself.
    void theRebuildLeavesTheUsersFilesAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file elsewhere") << "link";
        QTest::newRow("a folder") << "folder";
    }

    // A file, link or folder named "<profile base>.rebuilding" lies beside the profile; the
    // rebuild must leave it alone, leave the folder's listing unchanged and leave TMPDIR empty.
    void theRebuildLeavesTheUsersFilesAlone()
    {
        QFETCH(QString, kind);
        const QString path = calibrate(100, false, true, AmbientMonitoringOff);
        QVERIFY(!path.isEmpty());
        const QFileInfo profile(path);
        const QString folder = profile.absolutePath();
        const QString users
            = QDir(folder).filePath(profile.completeBaseName() + QStringLiteral(".rebuilding"));
        const QString elsewhere = QDir::home().filePath(QStringLiteral("notes.txt"));
        const QByteArray notes("The user's own notes, not a profile.\n");
        const auto write = [](const QString &file, const QByteArray &bytes) {
            QFile out(file);
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        };
        // Gone with the test, so the next one sees only the profiles it makes.
        const auto remove = qScopeGuard([&] {
            // A real folder is removed with its contents; a link is removed as a file, so what it
            // points at stays.
            if (QFileInfo(users).isDir() && !QFileInfo(users).isSymLink())
                QDir(users).removeRecursively();
            else
                QFile::remove(users);
        });
        if (kind == QLatin1String("file")) {
            QVERIFY(write(users, notes));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(write(elsewhere, notes));
            QVERIFY(QFile::link(elsewhere, users));
        } else {
            QVERIFY(QDir().mkpath(users));
            QVERIFY(write(users + QStringLiteral("/inside.txt"), notes));
        }
        // Hidden and system entries are included, so a hidden leftover would still show in the
        // comparison.
        const QDir::Filters everything
            = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList folderBefore = QDir(folder).entryList(everything, QDir::Name);
        // The temporary folder is the test's own, so what the rebuild leaves there shows.
        const QString temporaries = QDir::home().filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporaries));
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        // TMPDIR is put back as it was, or unset if it was unset, when the test ends.
        const auto restore = qScopeGuard([&] {
            if (hadTmpdir)
                qputenv("TMPDIR", tmpdir);
            else
                qunsetenv("TMPDIR");
        });
        // From here on, temporaries that honour TMPDIR land in the test's own folder, where the
        // last check looks for them.
        qputenv("TMPDIR", QFile::encodeName(temporaries));

        TrayUnderTest t;
        QSignalSpy finished(
            t.tray->creatorThread(), &DisplayCreatorThread::sgUpdatedProfileWithAmbientFinished);
        QVERIFY(t.tray->creatorThread()->startRebuild(180, {0}));
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first(), (QList<QVariant> {true, 0}));
        QCOMPARE(metaValue(path, QStringLiteral("MeasuredAmbient")), QStringLiteral("180"));
        // The rebuilt profile keeps its description, which comes from its file's name.
        QCOMPARE(descriptionOf(readFile(path)), profile.completeBaseName());

        if (kind == QLatin1String("file")) {
            QVERIFY(!QFileInfo(users).isSymLink());
            QCOMPARE(readFile(users), notes);
        } else if (kind == QLatin1String("link")) {
            // The link still points at the same file, and that file still holds the notes.
            QCOMPARE(QFileInfo(users).symLinkTarget(), elsewhere);
            QCOMPARE(readFile(elsewhere), notes);
        } else {
            QCOMPARE(QDir(users).entryList(everything), QStringList {QStringLiteral("inside.txt")});
            QCOMPARE(readFile(users + QStringLiteral("/inside.txt")), notes);
        }
        QCOMPARE(QDir(folder).entryList(everything, QDir::Name), folderBefore);
        QCOMPARE(QDir(temporaries).entryList(everything), QStringList());
    }

    // The reading for the rebuild the user asked for ends without a result: the entry comes
    // back and the user learns why nothing was rebuilt.
    void aRebuildWithoutAReadingGivesTheEntryBack_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("diffuser turned away") << "dial" << QVariant(QStringLiteral("display"));
        QTest::newRow("instrument unplugged") << "connected" << QVariant(false);
    }

    // A rebuild the user asked for, whose reading is cut off by turning the dial or unplugging the
    // instrument, gives the entry back, shows why and leaves the profile unchanged.
    void aRebuildWithoutAReadingGivesTheEntryBack()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const QString path = calibrate(100, false, true, AmbientMonitoringOff);
        QVERIFY(!path.isEmpty());
        const QByteArray before = readFile(path);
        // More readings than the test lets come, so the check is still open when the
        // instrument goes.
        SettingsStore::open()->setValue(
            QStringLiteral("NumberOfSamplesForAmbientMonitoring"), 100000);
        TrayUnderTest t;
        auto *rebuild = t.tray->findChild<QAction *>(QStringLiteral("rebuildAction"));
        QTRY_VERIFY_WITH_TIMEOUT(rebuild->isEnabled(), kHangGuardMs);
        rebuild->trigger();
        // The entry is disabled and relabelled as soon as it is triggered.
        QVERIFY(!rebuild->isEnabled());
        QCOMPARE(rebuild->text(), QStringLiteral("Profile update in progress"));
        QVERIFY(t.tray->preferencesModels().first()->isMeasuring());

        // Sets the row's field in the instrument state, which ends the reading without a result.
        _world->updateState(QStringLiteral("instrument"),
            [&](QJsonObject &s) { s.insert(field, QJsonValue::fromVariant(value)); });
        QTRY_COMPARE_WITH_TIMEOUT(
            rebuild->text(), QStringLiteral("Measure Ambient and Rebuild Profile"), kHangGuardMs);
        QVERIFY(notificationShown());
        QVERIFY2(notificationText("notificationText")
                     .startsWith(QLatin1String("No profile was rebuilt: the room light could not "
                                               "be measured.")),
            qPrintable(notificationText("notificationText")));
        QCOMPARE(readFile(path), before);

        // Back in place, the entry works again.
        _world->updateState(QStringLiteral("instrument"), [](QJsonObject &s) {
            s.insert(QStringLiteral("dial"), QStringLiteral("ambient"));
            s.insert(QStringLiteral("connected"), true);
        });
        QTRY_VERIFY_WITH_TIMEOUT(rebuild->isEnabled(), kHangGuardMs);
    }

    // A rebuild of the display's own reports what it did when the messages are on.
    void aDisplaysOwnRebuildReportsItsOutcome_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        QTest::newRow("another program's profile")
            << "OtherApp" << int(BroltTrayAppHelper::ProfileNotOurs)
            << "The profile of ColorView 24 was not rebuilt: it was not made by TintoroDisplay.";
        QTest::newRow("ours without its record")
            << "TintoroDisplay" << int(BroltTrayAppHelper::ProfileNotRebuilt)
            << "The profile of ColorView 24 could not be rebuilt; the tray log tells why.";
    }

    // A profile written directly, with a chosen creator, is rebuilt for display 0 and the outcome
    // shown to the user is checked.
    void aDisplaysOwnRebuildReportsItsOutcome()
    {
        QFETCH(QString, creator);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        TestProfiles::Contents contents;
        contents.meta = {{QStringLiteral("CreatorApp"), creator},
            {QStringLiteral("MeasuredAmbient"), QStringLiteral("100")}};
        const QString path = SystemServices::instance().profileStore().userProfileFolder()
            + QStringLiteral("/other.icc");
        QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
        QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(0, path));

        TrayUnderTest t;
        t.tray->onInitialCheck();
        t.tray->hideNotification();
        QSignalSpy outcomes(
            t.tray->creatorThread(), &DisplayCreatorThread::sgProfileRebuildOutcome);
        QVERIFY(t.tray->creatorThread()->startRebuild(150, {0}));
        QVERIFY(outcomes.wait(30000));
        // The outcome signal carries the display index and then the outcome code.
        QCOMPARE(outcomes.first(), (QList<QVariant> {0, outcome}));
        QTRY_VERIFY_WITH_TIMEOUT(notificationShown(), kHangGuardMs);
        QCOMPARE(notificationText("notificationText"), text);
    }

    // Each row gives the readings, the number per check and the expected mean.
    void trimmedMean_data()
    {
        QTest::addColumn<QList<float>>("samples");
        QTest::addColumn<int>("perCheck");
        QTest::addColumn<double>("mean");
        QTest::newRow("two: plain mean") << QList<float> {100, 103} << 2 << 101.5;
        // With three readings the lowest and highest are dropped, which leaves 101.
        QTest::newRow("three: the middle one") << QList<float> {90, 130, 101} << 3 << 101.0;
        QTest::newRow("one per check") << QList<float> {77.5f} << 1 << 77.5;
        // perCheck 0 averages every reading given.
        QTest::newRow("none asked: every reading") << QList<float> {64.25f} << 0 << 64.25;
        // The extremes leave the sum exactly, not cut to whole lux.
        QTest::newRow("dim room") << QVector<float>(10, 0.5f).toList() << 10 << 0.5;
        // The extremes 101.75 and 99.25 are taken out of the sum exactly: 1001 minus 201 leaves
        // 800, and 800 over eight readings gives 100.
        QTest::newRow("fractional extremes") << QList<float> {100.f, 101.75f, 99.25f, 100.f, 100.f,
            100.f, 100.f, 100.f, 100.f, 100.f}
                                             << 10 << 100.0;
    }

    void trimmedMean()
    {
        QFETCH(QList<float>, samples);
        QFETCH(int, perCheck);
        QFETCH(double, mean);
        QCOMPARE(BroltPreferencesModel::trimmedMean(samples, perCheck), mean);
    }

    void profileAmbientIsANumberOrNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("lux");
        QTest::newRow("number") << "123.456" << true << 123.456;
        QTest::newRow("not a number") << "bright" << false << 0.0;
        QTest::newRow("absent") << QString() << false << 0.0;
    }

    // Only a MeasuredAmbient value that parses as a number is found; text or a missing key gives
    // false and leaves 0.
    void profileAmbientIsANumberOrNothing()
    {
        QFETCH(QString, stored);
        QFETCH(bool, found);
        QFETCH(double, lux);
        TestProfiles::Contents contents;
        contents.meta = {{QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")}};
        // A null string stands for no MeasuredAmbient key at all.
        if (!stored.isNull())
            contents.meta.append({QStringLiteral("MeasuredAmbient"), stored});
        const QString path = SystemServices::instance().profileStore().userProfileFolder()
            + QStringLiteral("/meta.icc");
        QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
        QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(0, path));
        BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
        BroltTrayAppHelper helper(&logger);
        double read = 0.0;
        QCOMPARE(helper.getProfileAmbient(read, 0), found);
        QCOMPARE(read, lux);
    }

    // Each row is a profile the helper must refuse to rebuild, with the text the tray log must
    // contain.
    void profilesTheTrayMustNotRebuildStayAsTheyAre_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<bool>("adaptation");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("logged");
        QTest::newRow("another program's profile") << false << false << "OtherApp"
                                                   << "Profile does not contain correct creator";
        QTest::newRow("neither flare nor ambient adaptation")
            << true << false << QString() << "has neither ALSC nor flare. Will not regenerate.";
        // The failure names the colour library's code, not a success.
        QTest::newRow("ours without the record to rebuild from")
            << false << false << "TintoroDisplay"
            << "other.icc] -- [Error Code: ";
    }

    void profilesTheTrayMustNotRebuildStayAsTheyAre()
    {
        QFETCH(bool, engine);
        QFETCH(bool, adaptation);
        QFETCH(QString, creator);
        QFETCH(QString, logged);
        QString path;
        // Engine rows build a real profile with neither flare nor adaptation; the others write a
        // profile with the given creator.
        if (engine) {
            path = calibrate(100, false, adaptation, AmbientMonitoringAutoCorrect);
        } else {
            TestProfiles::Contents contents;
            contents.meta = {{QStringLiteral("CreatorApp"), creator},
                {QStringLiteral("MeasuredAmbient"), QStringLiteral("100")}};
            path = SystemServices::instance().profileStore().userProfileFolder()
                + QStringLiteral("/other.icc");
            QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
            QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(0, path));
        }
        QVERIFY(!path.isEmpty());
        const QByteArray before = readFile(path);
        BroltTrayLogger logger(QStringLiteral("BroltTrayLogger.txt"));
        BroltTrayAppHelper helper(&logger);
        // The helper returns false, leaves the file byte for byte as it was and logs why.
        QVERIFY(!helper.rebuildProfilesWithAmbient(150, 0));
        QCOMPARE(readFile(path), before);
        const QString log = QString::fromUtf8(readFile(logger.filePath()));
        QVERIFY(log.contains(logged));
        // The logged error carries a code other than 0.
        QVERIFY(!log.contains(QLatin1String("[Error Code: 0]")));
        // Displays are found by their ID: there is no display 7.
        QVERIFY(!helper.rebuildProfilesWithAmbient(150, 7));
    }

    // The display's profile is kept outside the user's profile folder, or reached through a
    // link there: the rebuild the user asks for leaves that file as it is and puts the rebuilt
    // profile into the user's folder, under a name no other file holds, as the display's profile.
    void aRebuildOfAProfileKeptElsewhereGoesIntoTheUserFolder_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("nameTaken");
        QTest::newRow("in ~/Profiles") << false << false;
        // The copy an earlier installation left there.
        QTest::newRow("in ~/Profiles, its name taken in the user's folder") << false << true;
        QTest::newRow("in ~/Profiles, behind a link in the user's folder") << true << false;
    }

    // Moves the calibrated profile into ~/Profiles, optionally leaving a link or a copy under its
    // old name, then checks where the rebuild puts its result.
    void aRebuildOfAProfileKeptElsewhereGoesIntoTheUserFolder()
    {
        QFETCH(bool, throughLink);
        QFETCH(bool, nameTaken);
        const QString made = calibrate(100, false, true, AmbientMonitoringOff);
        QVERIFY(!made.isEmpty());
        const QFileInfo madeInfo(made);
        const QString folder = madeInfo.absolutePath();
        const QString elsewhere = QDir::home().filePath(QStringLiteral("Profiles"));
        const QString kept = QDir(elsewhere).filePath(madeInfo.fileName());
        // Emptied first: an earlier row's profile, named in another minute, would stay beside.
        QVERIFY(QDir(elsewhere).removeRecursively());
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::rename(made, kept));
        if (throughLink)
            QVERIFY(QFile::link(kept, made));
        else if (nameTaken)
            QVERIFY(QFile::copy(kept, made));
        // The display's profile is set to the link in the link row and to the moved file
        // otherwise.
        QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(
            0, throughLink ? made : kept));
        const QByteArray before = readFile(kept);
        // When the original name in the user's folder is taken by a link or a copy, the rebuilt
        // profile gets "<base> 2.icc"; otherwise it takes the freed name.
        const QString rebuilt = throughLink || nameTaken
            ? QDir(folder).filePath(madeInfo.completeBaseName() + QStringLiteral(" 2.icc"))
            : made;
        const QDir::Filters everything = QDir::Files | QDir::Hidden | QDir::System;
        // The expected listing afterwards is the current one plus the rebuilt file's name, sorted.
        QStringList folderAfter = QDir(folder).entryList(everything);
        if (!folderAfter.contains(QFileInfo(rebuilt).fileName()))
            folderAfter << QFileInfo(rebuilt).fileName();
        folderAfter.sort();

        setRoomLight(*_world, 150);
        TrayUnderTest t;
        QSignalSpy finished(
            t.tray->creatorThread(), &DisplayCreatorThread::sgUpdatedProfileWithAmbientFinished);
        auto *rebuild = t.tray->findChild<QAction *>(QStringLiteral("rebuildAction"));
        QTRY_VERIFY_WITH_TIMEOUT(rebuild->isEnabled(), kHangGuardMs);
        rebuild->trigger();
        // Every display is rebuilt; the first is the one with a profile of the program's.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(finished.cbegin(), finished.cend(),
                [](const QList<QVariant> &signal) { return signal.at(1).toInt() == 0; }),
            60000);
        QVERIFY(finished.contains(QList<QVariant> {true, 0}));

        // The file kept elsewhere is unchanged and alone in its folder.
        QCOMPARE(readFile(kept), before);
        QCOMPARE(QDir(elsewhere).entryList(everything), QStringList {madeInfo.fileName()});
        if (throughLink)
            QCOMPARE(QFileInfo(made).symLinkTarget(), kept);
        if (nameTaken)
            QCOMPARE(readFile(made), before);
        QCOMPARE(metaValue(rebuilt, QStringLiteral("MeasuredAmbient")), QStringLiteral("150"));
        // The rebuilt file is now the display's profile, and its curves are in the video card.
        QCOMPARE(SystemServices::instance().profileStore().defaultProfile(0), rebuilt);
        QVector<unsigned short> curves;
        QVERIFY(DisplayProfileUtil::extractVideoLuts(rebuilt, curves));
        QCOMPARE(DisplayProfileUtil::getCurrentLUTs(0), curves);
        QCOMPARE(QDir(folder).entryList(everything), folderAfter);
    }

    // Installs the counting services before anything else reads the display list, then checks that
    // a rebuild of two displays reads it only on the main thread.
    void theRebuildReadsTheDisplayListOnTheGuiThreadOnly()
    {
        auto services = std::make_unique<ThreadCheckingServices>();
        // The reference is taken before ownership moves into SystemServices.
        ThreadCheckingServices::List &list = services->list;
        SystemServices::install(std::move(services));
        const QString path = calibrate(100, false, true, AmbientMonitoringOff);
        QVERIFY(!path.isEmpty());
        {
            TrayUnderTest t;
            QSignalSpy finished(t.tray->creatorThread(),
                &DisplayCreatorThread::sgUpdatedProfileWithAmbientFinished);
            QVERIFY(t.tray->creatorThread()->startRebuild(180, {0, 1}));
            QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, 60000);
            QCOMPARE(finished.first(), (QList<QVariant> {true, 0}));
        }
        QCOMPARE(metaValue(path, QStringLiteral("MeasuredAmbient")), QStringLiteral("180"));
        QVERIFY(list.onGuiThread.loadAcquire() > 0);
        QCOMPARE(list.offGuiThread.loadAcquire(), 0);
        // Puts the plain simulated services back for the tests that follow.
        SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
    }

    // With the instrument unplugged, the ambient menu is not the first entry of the tray menu and
    // the preferences' ambient group is disabled.
    void anUnreadySensorTakesTheAmbientMenuAway()
    {
        _world->updateState(QStringLiteral("instrument"),
            [](QJsonObject &s) { s.insert(QStringLiteral("connected"), false); });
        TrayUnderTest t;
        QMenu *trayMenu = t.tray->trayIcon()->contextMenu();
        QCOMPARE(trayMenu->actions().first()->text(), QStringLiteral("Profile Reminder"));
        QVERIFY(!t.tray->preferencesViews()
                     .first()
                     ->findChild<QWidget *>(QStringLiteral("ambientLightGroupWidget"))
                     ->isEnabled());
    }

    // With the dial turned to the display, the ambient menu comes first, tells the diffuser is in
    // the wrong position and keeps rebuilding disabled.
    void theAmbientMenuTellsTheDiffuserPosition()
    {
        _world->updateState(QStringLiteral("instrument"),
            [](QJsonObject &s) { s.insert(QStringLiteral("dial"), QStringLiteral("display")); });
        TrayUnderTest t;
        QMenu *ambient = t.tray->findChild<QMenu *>(QStringLiteral("ambientMonitoringMenu"));
        QCOMPARE(t.tray->trayIcon()->contextMenu()->actions().first(), ambient->menuAction());
        QStringList texts;
        for (QAction *action : ambient->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        QCOMPARE(texts,
            QStringList({"Ambient Monitoring Disabled for ColorView 24", "Profile never created",
                "--", "Ambient Monitoring Disabled for Built-in Display", "Profile never created",
                "--", "Measure Ambient and Rebuild Profile", "Diffuser in wrong position."}));
        QVERIFY(!t.tray->findChild<QAction *>(QStringLiteral("rebuildAction"))->isEnabled());
        // The device framework knows who talks to the instrument.
        QCOMPARE(
            VnxOpaqueDeviceCenter::instance().sourceName(), QStringLiteral("TintoroDisplayTray"));
    }
};

// Uses the project's own test main macro, which the GUI tests here rely on; the moc include is
// needed for the Q_OBJECT class declared in this .cpp file.
TINTORO_GUI_TEST_MAIN(TestTrayAmbient)
#include "tst_trayambient.moc"
