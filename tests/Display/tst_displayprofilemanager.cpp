#include "DisplayOriginals.h"
#include "DisplayOriginalsRecord.h"
#include "DisplayProfileManager.h"
#include "DisplayTestWorld.h"
#include "DisplayUtility.h"
#include "FileUtility.h"
#include "HangGuard.h"
#include "NoDataExtraction.h"
#include "ProfileSDKWrapper.h"
#include "ProfileTestFakes.h"
#include "TestProfiles.h"
#include "VetrixInterpose.h"

#include "GammaTable.h"
#include "IDisplayList.h"
#include "ProfilesDirectory.h"
#include "SystemServices.h"
#include "WorldState.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Keeping and putting back a display's profiles on the simulated world's two displays.
class TestDisplayProfileManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void originalProfileComesBackWithItsLut();
    void newProfileComesBackWithItsLut();
    void nothingKeptNothingRestored();
    void displayWithoutProfileKeepsNoOriginal();
    void storedNamesAreTheState();
    void vanishedOriginalIsAFailure();
    void colourSpaceOfCurrentProfile();
    void programOwnerPutsTheDisplayBack_data();
    void programOwnerPutsTheDisplayBack();
    void programOwnerPutsTheControlsBack_data();
    void programOwnerPutsTheControlsBack();
    void monitorSettingsNotBackAreToldAndTriedAgain_data();
    void monitorSettingsNotBackAreToldAndTriedAgain();
    void colourSpaceFallsBackToSRgb_data();
    void colourSpaceFallsBackToSRgb();

private:
    QString file(const QString &name) const { return m_world.filePath(name); }
    QString installed(const QString &name) const
    {
        return QDir(m_world.iccFolder()).filePath(name);
    }
    static QByteArray fileOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void verifyUntouched(int display) const
    {
        QCOMPARE(m_world.defaultProfile(display), m_startProfile[display]);
        QCOMPARE(m_world.lut(display), m_startLut[display]);
    }

    DisplayTestWorld m_world;
    QVector<quint16> m_newLut;
    QVector<quint16> m_startLut[2];
    QString m_startProfile[2];

    RecordingMeasurementLogger m_logger;
    NoDataExtraction m_extraction;
    std::unique_ptr<ProfileSDKWrapper> m_wrapper;
    std::unique_ptr<DisplayUtility> m_utility;
    std::unique_ptr<DisplayProfileManager> m_manager;
};

void TestDisplayProfileManager::initTestCase()
{
    QVERIFY(m_world.isValid());
    QCOMPARE(m_world.displayCount(), 2);
    m_newLut = DisplayTestWorld::scaledLut(0.55, 0.6, 0.5);
    TestProfiles::Contents made;
    made.vcgt = m_newLut;
    QVERIFY(TestProfiles::writeDisplayProfile(file(QStringLiteral("new.icc")), made));
}

void TestDisplayProfileManager::init()
{
    // Each display's profile from before the calibration, with a LUT of its own.
    for (int display = 0; display < 2; ++display) {
        m_startProfile[display] = installed(QStringLiteral("before-%1.icc").arg(display));
        TestProfiles::Contents before;
        before.vcgt = DisplayTestWorld::scaledLut(0.8, 0.85 - 0.1 * display, 0.9);
        m_startLut[display] = before.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_startProfile[display], before));
        QVERIFY(m_world.setState(display, m_startProfile[display], m_startLut[display]));
    }
    m_logger.lines.clear();
    m_wrapper = std::make_unique<ProfileSDKWrapper>(&m_logger, nullptr);
    m_utility = std::make_unique<DisplayUtility>(m_extraction, nullptr);
    m_manager = std::make_unique<DisplayProfileManager>(*m_utility, m_wrapper.get(), &m_logger);
}

void TestDisplayProfileManager::cleanup()
{
    m_manager.reset();
    m_utility.reset();
    m_wrapper.reset();
}

void TestDisplayProfileManager::originalProfileComesBackWithItsLut()
{
    const double greyBefore = m_world.greyLuminance(1);

    // The run keeps the original, measures through a linear LUT and installs its profile.
    QVERIFY(m_manager->saveOriginalProfileInfo(1));
    QCOMPARE(m_manager->getOriginalProfileName(), m_startProfile[1]);
    QCOMPARE(m_utility->getOriginalProfileName(), m_startProfile[1]);
    QVERIFY(m_utility->resetLUT(1));
    QCOMPARE(m_world.lut(1), GammaTables::identity());
    QVERIFY(m_manager->InstallActivateMonitorProfile(file(QStringLiteral("new.icc")), 1));
    QCOMPARE(m_world.defaultProfile(1), installed(QStringLiteral("new.icc")));
    QCOMPARE(m_world.lut(1), m_newLut);
    QVERIFY(m_world.greyLuminance(1) != greyBefore);

    // The LUT handed in is not what comes back: the profile's own LUT is.
    QVERIFY(m_manager->restoreOriginalProfile(1, GammaTables::identity()));
    verifyUntouched(1);
    QCOMPARE(m_world.greyLuminance(1), greyBefore);
    verifyUntouched(0);
}

void TestDisplayProfileManager::newProfileComesBackWithItsLut()
{
    QVERIFY(m_utility->resetLUT(1));
    m_manager->storeNewProfileByName(file(QStringLiteral("new.icc")));
    QVERIFY(m_manager->isNewProfileStored());

    QVERIFY(m_manager->restoreNewProfile(1, QVector<unsigned short>()));
    QCOMPARE(m_world.defaultProfile(1), installed(QStringLiteral("new.icc")));
    QCOMPARE(m_world.lut(1), m_newLut);
    verifyUntouched(0);
}

void TestDisplayProfileManager::nothingKeptNothingRestored()
{
    QVERIFY(!m_manager->isOriginalProfileStored());
    QVERIFY(!m_manager->isNewProfileStored());

    // No original: the display keeps what it has, which is what it had.
    QVERIFY(m_manager->restoreOriginalProfile(1, m_newLut));
    // No new profile: nothing to put back is a failure to put it back.
    QVERIFY(!m_manager->restoreNewProfile(1, m_newLut));
    verifyUntouched(0);
    verifyUntouched(1);
}

void TestDisplayProfileManager::displayWithoutProfileKeepsNoOriginal()
{
    QVERIFY(m_world.setState(1, QString(), m_startLut[1]));
    m_utility->saveOriginalProfileName(QStringLiteral("stale.icc"));

    QVERIFY(!m_manager->saveOriginalProfileInfo(1));
    QVERIFY(!m_manager->isOriginalProfileStored());
    QCOMPARE(m_manager->getOriginalProfileName(), QString());
    QCOMPARE(m_utility->getOriginalProfileName(), QString());
    QCOMPARE(m_manager->GetActiveMonitorProfile(1), QString());
    QCOMPARE(m_manager->GetActiveMonitorProfile(0), m_startProfile[0]);
}

void TestDisplayProfileManager::storedNamesAreTheState()
{
    QVERIFY(m_manager->storeOriginalProfileByName(m_startProfile[0]));
    QCOMPARE(m_manager->getOriginalProfileName(), m_startProfile[0]);
    QVERIFY(!m_manager->storeOriginalProfileByName(QString()));
    QVERIFY(!m_manager->isOriginalProfileStored());

    m_manager->storeNewProfileByName(file(QStringLiteral("new.icc")));
    QVERIFY(m_manager->isNewProfileStored());
    m_manager->storeNewProfileByName(QString());
    QVERIFY(!m_manager->isNewProfileStored());
    // Keeping names installs nothing.
    verifyUntouched(0);
    verifyUntouched(1);
}

void TestDisplayProfileManager::vanishedOriginalIsAFailure()
{
    const QString gone = file(QStringLiteral("gone.icc"));
    QVERIFY(QFile::copy(m_startProfile[1], gone));
    QVERIFY(m_manager->storeOriginalProfileByName(gone));
    QVERIFY(QFile::remove(gone));

    QVERIFY(!m_manager->restoreOriginalProfile(1, m_startLut[1]));
    verifyUntouched(1);
}

void TestDisplayProfileManager::colourSpaceOfCurrentProfile()
{
    const QColorSpace space = m_manager->getCGColorSpaceFromCurrentProfile(0);
    QVERIFY(space.isValid());
    // The display's gamma-2.2 profile, not the sRGB fallback.
    QCOMPARE(space.transferFunction(), QColorSpace::TransferFunction::Gamma);
    QVERIFY(qAbs(space.gamma() - 2.2f) < 0.01f);
    QVERIFY(m_logger.lines.isEmpty());
}

void TestDisplayProfileManager::colourSpaceFallsBackToSRgb_data()
{
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("no profile") << false
                                << QStringList {
                                       QStringLiteral("Could not CMGetProfileByAVID. Error 8"),
                                       QStringLiteral("There was a problem getting the current "
                                                      "monitor Profile with ID 0")};
    QTest::newRow("profile without colour space")
        << true
        << QStringList {
               QStringLiteral("There was a problem getting the color space for monitor ID 0")};
}

void TestDisplayProfileManager::colourSpaceFallsBackToSRgb()
{
    QFETCH(bool, withProfile);
    QFETCH(QStringList, logged);
    QString profile;
    if (withProfile) {
        // A profile the system takes as a display's, which has no RGB colour space.
        profile = installed(QStringLiteral("lab.icm"));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath()
                + QStringLiteral("/share/Profiles/Lab-Profile.icm"),
            profile));
    }
    QVERIFY(m_world.setState(0, profile, m_startLut[0]));

    const QColorSpace space = m_manager->getCGColorSpaceFromCurrentProfile(0);
    QCOMPARE(space, QColorSpace(QColorSpace::SRgb));
    QCOMPARE(m_logger.lines, logged);
}

void TestDisplayProfileManager::programOwnerPutsTheDisplayBack_data()
{
    QTest::addColumn<bool>("hadProfile");
    QTest::addColumn<bool>("overwritten"); // the run's profile took the original's file
    QTest::addColumn<bool>("saved"); // the run's profile was saved, and activated unless not taken
    QTest::addColumn<bool>("crashed"); // the next start puts the display back from the record
    // How a save the display did not take went: "tool says done", the install tool exiting 0
    // without the change; "taken on the measuring profile", adopted all the same. Empty: taken.
    QTest::addColumn<QString>("notTaken");
    QTest::newRow("own profile, Home") << true << false << false << false << QString();
    QTest::newRow("own profile overwritten, crash") << true << true << false << true << QString();
    QTest::newRow("no profile, quit") << false << false << false << false << QString();
    QTest::newRow("no profile, crash") << false << false << false << true << QString();
    QTest::newRow("saved profile is the new original")
        << true << false << true << false << QString();
    QTest::newRow("saved over the original, crash") << true << true << true << true << QString();
    const QString saysDone = QStringLiteral("tool says done");
    QTest::newRow("the tool says done at the save, quit")
        << true << false << true << false << saysDone;
    QTest::newRow("the tool says done at a save over the original, crash")
        << true << true << true << true << saysDone;
    const QString measuring = QStringLiteral("taken on the measuring profile");
    QTest::newRow("taken on the measuring profile, quit")
        << true << false << true << false << measuring;
    QTest::newRow("taken on the measuring profile, no profile, crash")
        << false << false << true << true << measuring;
}

void TestDisplayProfileManager::programOwnerPutsTheDisplayBack()
{
    QFETCH(bool, hadProfile);
    QFETCH(bool, overwritten);
    QFETCH(bool, saved);
    QFETCH(bool, crashed);
    QFETCH(QString, notTaken);
    if (!hadProfile)
        QVERIFY(m_world.setState(1, QString(), m_startLut[1]));
    const QByteArray bytesBefore = hadProfile ? fileOf(m_startProfile[1]) : QByteArray();
    QFile::remove(installed(ProfilesDirectory::LINEAR_DISPLAY_PROFILE));
    const QStringList folderBefore = QDir(m_world.iccFolder()).entryList(QDir::Files);
    QTemporaryDir data;
    const QString record = data.filePath(QStringLiteral("originals.json"));

    auto owner = std::make_unique<DisplayOriginals>(record);
    DisplayProfileManager manager(*m_utility, m_wrapper.get(), &m_logger, owner.get());
    QCOMPARE(manager.saveOriginalProfileInfo(1), hadProfile);
    QVERIFY(m_utility->resetLUT(1));
    // Asked again once the linear profile is on, it still answers with the display's own.
    manager.saveOriginalProfileInfo(1);
    QCOMPARE(manager.getOriginalProfileName(), hadProfile ? m_startProfile[1] : QString());
    QVERIFY(QFile::exists(record));

    QString newProfile = file(QStringLiteral("new.icc"));
    if (overwritten) {
        QVERIFY(QFile::remove(m_startProfile[1]));
        QVERIFY(QFile::copy(newProfile, m_startProfile[1]));
        newProfile = m_startProfile[1];
        if (!saved) {
            // The system refused the profile saved over the original's file.
            WorldState state(m_world.filePath(QStringLiteral("state")));
            state.updateSection(QStringLiteral("profileStore"), [](QJsonObject &section) {
                section.insert(QStringLiteral("refuseActivations"), 1);
            });
            QVERIFY(!manager.InstallActivateMonitorProfile(newProfile, 1));
        }
    }
    QVector<quint16> expectedLut = m_startLut[1];
    if (saved && notTaken == QLatin1String("tool says done")) {
        const QString tool = m_world.filePath(QStringLiteral("says-done.sh"));
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(script.write("#!/bin/sh\nexit 0\n") > 0);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        VetrixInterposeUseInstallTool(QFile::encodeName(tool).constData(), 0);
        const bool activated = manager.InstallActivateMonitorProfile(newProfile, 1);
        VetrixInterposeUseInstallTool(nullptr, 0);
        QVERIFY(!activated);
        QVERIFY2(manager.installFailure().contains(
                     QStringLiteral("The install tool says-done.sh reported success, but the new "
                                    "profile did not become the default profile of display "
                                    "index 1; its default is ")),
            qPrintable(manager.installFailure()));
    } else if (saved && !notTaken.isEmpty()) {
        owner->adoptCurrent(1);
    } else if (saved) {
        QVERIFY(manager.InstallActivateMonitorProfile(newProfile, 1));
        manager.storeNewProfileByName(newProfile);
        expectedLut = m_newLut;
    }
    const bool taken = saved && notTaken.isEmpty();
    const QString ownProfile = hadProfile ? m_startProfile[1] : QString();
    const QString expectedProfile
        = taken ? installed(QFileInfo(newProfile).fileName()) : ownProfile;
    const QByteArray expectedBytes = taken ? fileOf(newProfile) : bytesBefore;

    if (crashed) {
        // Nothing put back before the process ended; the next one finds the record.
        owner.reset();
        owner = std::make_unique<DisplayOriginals>(record);
    }
    QVERIFY(owner->restoreAll());
    QCOMPARE(m_world.defaultProfile(1), expectedProfile);
    QCOMPARE(m_world.lut(1), expectedLut);
    if (!expectedProfile.isEmpty())
        QCOMPARE(fileOf(expectedProfile), expectedBytes);
    verifyUntouched(0);
    // Nothing of the program's is left in the user's folder, and nothing waits to be restored.
    QStringList expectedFolder = folderBefore;
    if (taken)
        expectedFolder << QFileInfo(newProfile).fileName();
    expectedFolder.removeDuplicates();
    expectedFolder.sort();
    QCOMPARE(QDir(m_world.iccFolder()).entryList(QDir::Files, QDir::Name), expectedFolder);
    QVERIFY(!QFile::exists(record));
}

void TestDisplayProfileManager::programOwnerPutsTheControlsBack_data()
{
    QTest::addColumn<bool>("crashed"); // the next start writes them from the record
    QTest::addColumn<bool>("writeFailsOnce"); // the monitor did not answer the first time
    QTest::addColumn<bool>("saved"); // a profile measured with the new controls was saved
    QTest::addColumn<bool>("replaced"); // the monitor kept is no longer on its output
    QTest::newRow("Home") << false << false << false << false;
    QTest::newRow("crash") << true << false << false << false;
    QTest::newRow("write fails, tried again") << false << true << false << false;
    QTest::newRow("write fails, crash") << true << true << false << false;
    QTest::newRow("saved profile keeps the new controls") << false << false << true << false;
    QTest::newRow("monitor replaced, crash") << true << false << false << true;
}

void TestDisplayProfileManager::programOwnerPutsTheControlsBack()
{
    QFETCH(bool, crashed);
    QFETCH(bool, writeFailsOnce);
    QFETCH(bool, saved);
    QFETCH(bool, replaced);
    using Controls = DisplayOriginals::MonitorControls;
    const Controls before {{0x14, 5}, {0x10, 80}, {0x12, 50}};
    QTemporaryDir data;
    const QString record = data.filePath(QStringLiteral("originals.json"));
    QList<QPair<int, Controls>> written;
    bool failNext = writeFailsOnce;
    Controls monitor = before;
    const auto reader = [&monitor](const DisplayDescription &, Controls &now, QVector<int> &) {
        now = monitor;
        return true;
    };
    const auto writer
        = [&written, &failNext, &monitor](const DisplayDescription &display,
              const Controls &controls, const std::function<bool()> &, QVector<int> &) {
              if (failNext) {
                  failNext = false;
                  return false;
              }
              written.append(qMakePair(display.id, controls));
              for (const auto &control : controls) {
                  for (auto &shown : monitor) {
                      if (shown.first == control.first)
                          shown.second = control.second;
                  }
              }
              return true;
          };

    auto owner = std::make_unique<DisplayOriginals>(record);
    owner->setControlsAccess(reader, writer);
    QVERIFY(owner->keep(0));
    QString output = SystemServices::instance().displayList().displays().at(0).outputName;
    QVERIFY(!output.isEmpty());
    if (replaced)
        output += QStringLiteral("-before"); // another monitor was on that output
    owner->keepMonitorControls(0, output, before);
    const Controls adjusted {{0x14, 11}, {0x10, 31}, {0x12, 47}};
    owner->noteControlsLeaving(0, output, adjusted);
    monitor = adjusted;
    owner->noteControlsLeft(0, output, adjusted);
    // A second adjustment in the program finds the first one's controls on the monitor.
    owner->keepMonitorControls(0, output, adjusted);
    // Controls of the monitor that was on the output are not display 0's.
    QCOMPARE(owner->controlsKept(0), !replaced);
    QVERIFY(!owner->controlsKept(1));
    if (saved)
        owner->adoptCurrent(0);
    if (writeFailsOnce) {
        // The profile is back at once; the controls follow in the background.
        QVERIFY(owner->restoreAll());
        QVERIFY(owner->waitForControls(kHangGuardMs));
        QVERIFY(written.isEmpty());
        QVERIFY(owner->controlsKept(0));
        QVERIFY(QFile::exists(record));
    }
    if (crashed) {
        owner.reset();
        owner = std::make_unique<DisplayOriginals>(record);
        owner->setControlsAccess(reader, writer);
    }
    QVERIFY(owner->restoreAll());
    QVERIFY(owner->waitForControls(kHangGuardMs));
    const QList<QPair<int, Controls>> expected = saved || replaced
        ? QList<QPair<int, Controls>>()
        : QList<QPair<int, Controls>> {{0, before}};
    QCOMPARE(written, expected);
    QVERIFY(!owner->controlsKept(0));
    // The monitor no longer on its output waits in the record for its return.
    QTRY_COMPARE_WITH_TIMEOUT(QFile::exists(record), replaced, kHangGuardMs);
    verifyUntouched(0);
}

void TestDisplayProfileManager::monitorSettingsNotBackAreToldAndTriedAgain_data()
{
    // Each try, in order: "start <fault>" (the program starts and puts the record back) or
    // "quit <fault>" (the same run tries again as it ends). Faults: none; refused (the monitor
    // reads back what it had, not what was written); unreadable (no good answer for the
    // brightness); silent (no good answer for any control); unreached (the monitor cannot be
    // asked); halted (a slow read the program's end halts).
    QTest::addColumn<QStringList>("tries");
    // What each start tells of the monitor, in order; empty: nothing is looked at.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("backAtTheEnd"); // else the monitor keeps what the run left
    const QString yetBoth = QStringLiteral("could not be put back yet: brightness, contrast;");
    const QString yetBrightness = QStringLiteral("could not be put back yet: brightness;");
    const QString givenUpBoth = QStringLiteral(
        "could not be put back: brightness 80, contrast 50; please set them on the monitor");
    const QString back = QStringLiteral("Put back as they were");
    QTest::newRow("every write refused") << QStringList {"start refused", "start refused"}
                                         << QStringList {yetBoth, givenUpBoth} << false;
    // A refusal counts once a run: the quit's try is no second start, and a monitor that
    // takes the values at the next start has them back.
    QTest::newRow("refused at a start and at its quit")
        << QStringList {"start refused", "quit refused", "start none"}
        << QStringList {yetBoth, back} << true;
    QTest::newRow("brightness unreadable once") << QStringList {"start unreadable", "start none"}
                                                << QStringList {yetBrightness, back} << true;
    // A crash left the record; the monitor does not answer for the brightness at the start nor
    // at the quit; at the next start it does.
    QTest::newRow("brightness unreadable at a start and at its quit")
        << QStringList {"start unreadable", "quit unreadable", "start none"}
        << QStringList {yetBrightness, back} << true;
    QTest::newRow("nothing answered at a start and at its quit")
        << QStringList {"start silent", "quit silent", "start none"} << QStringList {yetBoth, back}
        << true;
    QTest::newRow("monitor not reached at two starts")
        << QStringList {"start unreached", "start unreached", "start none"}
        << QStringList {yetBoth, yetBoth, back} << true;
    // DDC/CI switched off in the monitor's menu for good: given up after five starts, aloud.
    QTest::newRow("nothing answered at five starts")
        << QStringList {"start silent", "start silent", "start silent", "start silent",
               "start silent"}
        << QStringList {yetBoth, yetBoth, yetBoth, yetBoth, givenUpBoth} << false;
    // The program's end halts the reading: no fault of the monitor's, nothing counted.
    QTest::newRow("halted, then refused twice")
        << QStringList {"start halted", "start refused", "start refused"}
        << QStringList {QString(), yetBoth, givenUpBoth} << false;
    // Given up at a quit: kept in the record and told, with its value, at the next start.
    QTest::newRow("refused, then refused at a quit")
        << QStringList {"start refused", "start unreadable", "quit refused", "start none"}
        << QStringList {yetBoth, yetBrightness,
               QStringLiteral("could not be put back: brightness 80; please set them on the "
                              "monitor")}
        << false;
}

// Monitor settings that are not back are never reported back: they stay in the record, the
// start names those not back, and they are tried again. Only the monitor's own refusal, at two
// starts, gives one up, or a monitor that answers at none of five starts; a give-up is told with
// the values to set by hand.
void TestDisplayProfileManager::monitorSettingsNotBackAreToldAndTriedAgain()
{
    QFETCH(QStringList, tries);
    QFETCH(QStringList, told);
    QFETCH(bool, backAtTheEnd);
    using Controls = DisplayOriginals::MonitorControls;
    QTemporaryDir data;
    const QString record = data.filePath(QStringLiteral("originals.json"));
    const Controls before {{0x10, 80}, {0x12, 50}};
    const Controls adjusted {{0x10, 20}, {0x12, 60}};
    Controls monitor = before;
    QString fault;
    std::atomic<bool> halted {false};
    const auto reader = [&](const DisplayDescription &, Controls &now, QVector<int> &unreadable) {
        if (fault == QLatin1String("halted")) {
            // A slow monitor: the read ends only when the program's end halts it.
            while (!halted)
                QThread::msleep(5);
            unreadable = {0x10, 0x12};
            return true;
        }
        if (fault == QLatin1String("unreached"))
            return false;
        now.clear();
        for (const auto &control : monitor) {
            if (fault == QLatin1String("silent")
                || (fault == QLatin1String("unreadable") && control.first == 0x10))
                unreadable << control.first;
            else
                now << control;
        }
        return true;
    };
    const auto writer = [&](const DisplayDescription &, const Controls &controls,
                            const std::function<bool()> &, QVector<int> &) {
        if (fault == QLatin1String("refused") || fault == QLatin1String("halted"))
            return false;
        for (const auto &control : controls) {
            for (auto &shown : monitor) {
                if (shown.first == control.first)
                    shown.second = control.second;
            }
        }
        return true;
    };
    const QString output = SystemServices::instance().displayList().displays().at(0).outputName;
    {
        DisplayOriginals run(record);
        QVERIFY(run.keepMonitorControls(0, output, before));
        QVERIFY(run.noteControlsLeaving(0, output, adjusted));
        monitor = adjusted;
        run.noteControlsLeft(0, output, adjusted);
        // The process ends here.
    }
    std::unique_ptr<DisplayOriginals> owner;
    int start = 0;
    for (const QString &attempt : qAsConst(tries)) {
        fault = attempt.section(QLatin1Char(' '), 1);
        halted = false;
        if (attempt.startsWith(QLatin1String("quit"))) {
            // The same run puts the displays back as it ends.
            QVERIFY(owner->restoreAll());
            QVERIFY(owner->waitForControls(kHangGuardMs));
            owner->noteRunEnded();
            continue;
        }
        if (owner)
            owner->noteRunEnded();
        owner.reset();
        owner = std::make_unique<DisplayOriginals>(record);
        owner->setControlsAccess(reader, writer, [&halted] { halted = true; });
        QVERIFY(owner->restoreAll());
        const QString expected = told.value(start++);
        if (fault == QLatin1String("halted")) {
            owner->finishControls(0, kHangGuardMs);
            QVERIFY(halted);
            DisplayOriginalsRecord::Contents contents;
            QStringList refused;
            QString problem;
            QCOMPARE(DisplayOriginalsRecord::read(record, contents, refused, problem),
                DisplayOriginalsRecord::Outcome::Read);
            QCOMPARE(contents.entries.size(), 1);
            QCOMPARE(contents.entries.at(0).controls.size(), before.size());
            for (const DisplayOriginalsRecord::Control &control : contents.entries.at(0).controls)
                QCOMPARE(control.refusals, 0);
            QCOMPARE(contents.entries.at(0).unansweredStarts, 0);
            QCOMPARE(monitor, adjusted);
            continue;
        }
        // A hang guard only: the monitor answers at once.
        QVERIFY(owner->waitForControls(kHangGuardMs));
        const QString message = owner->takeStartMessage();
        QVERIFY2(message.contains(expected),
            qPrintable(expected + QStringLiteral(" not in: ") + message));
        if (expected.startsWith(QLatin1String("Put back"))) {
            QVERIFY2(!message.contains(QLatin1String("monitor settings")), qPrintable(message));
            QVERIFY2(
                !message.contains(QLatin1String("could not be put back")), qPrintable(message));
        } else {
            QVERIFY2(
                !message.contains(QLatin1String("Put back as they were")), qPrintable(message));
        }
        const bool waiting = expected.contains(QLatin1String("yet:"));
        QCOMPARE(owner->controlsKept(0), waiting);
        if (waiting)
            QVERIFY(QFile::exists(record));
        else
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(record), kHangGuardMs);
    }
    QCOMPARE(start, told.size());
    if (backAtTheEnd) {
        QCOMPARE(monitor, before);
        return;
    }
    // What was given up stays as the run left it; what went back is back.
    QCOMPARE(monitor.at(0), adjusted.at(0));
    for (const auto &control : monitor)
        QVERIFY(control == adjusted.at(0) || control == adjusted.at(1) || control == before.at(1));
}

QTEST_MAIN(TestDisplayProfileManager)
#include "tst_displayprofilemanager.moc"
