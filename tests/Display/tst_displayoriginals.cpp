#include "../Common/HangGuard.h"
#include "ActingAsNobody.h"
#include "DisplayOriginals.h"
#include "DisplayOriginalsRecord.h"
#include "DisplayProfileUtil.h"
#include "DisplayTestWorld.h"
#include "FileUtility.h"
#include "ProfilesDirectory.h"
#include "RegularFile.h"
#include "TestMonitor.h"
#include "TestProfiles.h"

#include "GammaTable.h"
#include "IBacklight.h"
#include "IDisplayList.h"
#include "IGammaTables.h"
#include "IProfileStore.h"
#include "SystemServices.h"
#include "WorldState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The monitor's registers, kept in a static as a DDC library keeps its state: they go with the
// process's statics, while a writer left by its owner may still be asking the monitor.
const std::vector<int> g_monitorRegisters(64, 50);
} // namespace

// The record a run leaves when it ends without putting the displays back, read by the next
// start as it finds it: damaged, planted, or describing displays the user has changed since.
class TestDisplayOriginals : public QObject
{
    Q_OBJECT

public:
    enum Change {
        Nothing,
        Truncated,
        Garbage,
        MillionEntries,
        OlderRecord,
        PathOutsideFolders,
        PathThroughParent,
        PathThroughLink,
        DevZero,
        MachineWideProfile,
        NamedPipe,
        BytesNoProfile,
        LutWrongSize,
        LutAllZero,
        LutFalling,
        BacklightOutOfRange,
        BacklightZero,
        ControlNotKept,
        ControlValueOutOfRange,
        ControlsDark,
        UnknownDisplay,
        DisplayRenumbered,
        UserChoseAnotherProfile,
        UserRemadeProfile,
        UserDeletedProfile,
        UserChangedBacklight,
    };
    Q_ENUM(Change)

    // How display 1, the one measured, is found after the start.
    enum Outcome {
        Original, // its own profile, curves and backlight again
        WithoutProfile, // no profile, linear curves: the original could not come back
        UsersChoice, // as the user set it after the crash
        UsersRemade, // the profile the user made again under the original's name
        OriginalAfterRenumbering, // its own state, now as the only display
    };
    Q_ENUM(Outcome)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startAfterACrash_data();
    void startAfterACrash();
    void absentDisplayWaitsForItsReturn();
    void refusedRestoreIsGivenUpAfterOneMoreStart_data();
    void refusedRestoreIsGivenUpAfterOneMoreStart();
    void displayLeftIsPutBackAtOnce();
    void homeLeavesAProfileChosenInAnotherTool();
    void defaultWhereverItLives_data();
    void defaultWhereverItLives();
    void monitorsSharingAnOutputEachGetTheirOwn();
    void crashBetweenTheStepsOfAChange_data();
    void crashBetweenTheStepsOfAChange();
    void linkPlantedAfterTheStartIsNotWrittenThrough_data();
    void linkPlantedAfterTheStartIsNotWrittenThrough();
    void randomRunsEndOnTheOriginalOrTheUsersChoice_data();
    void randomRunsEndOnTheOriginalOrTheUsersChoice();
    void originalThatCannotBeNamedAgain_data();
    void originalThatCannotBeNamedAgain();
    void pathsAsTheFileSystemAllows_data();
    void pathsAsTheFileSystemAllows();
    void recordReadsBackEveryPathItWrites();
    void recordThatCannotBeWrittenStopsTheChange_data();
    void recordThatCannotBeWrittenStopsTheChange();
    void startTellsOnlyWhatHappened_data();
    void startTellsOnlyWhatHappened();
    void darkMonitorSettingsAreRefusedAndTold_data();
    void darkMonitorSettingsAreRefusedAndTold();
    void startNamesThePartOfADisplayEachLineIsAbout_data();
    void startNamesThePartOfADisplayEachLineIsAbout();
    void programEndCutsAPutBackShort_data();
    void programEndCutsAPutBackShort();
    void settingsWaitingAtASaveAreGivenUpAloud_data();
    void settingsWaitingAtASaveAreGivenUpAloud();
    void oneUnreadControlOfAnAnsweringMonitorIsKept_data();
    void oneUnreadControlOfAnAnsweringMonitorIsKept();
    void entryOfAnotherBuildIsNeverDroppedInSilence_data();
    void entryOfAnotherBuildIsNeverDroppedInSilence();
    void withdrawnPutBackWritesNoMore_data();
    void withdrawnPutBackWritesNoMore();
    void runWaitsForAWriteOnItsWay_data();
    void runWaitsForAWriteOnItsWay();
    void quitSaysOnceWhatIsNotBack();
    void longListsAreCutInTheStartMessage();

private:
    QString icc(const QString &name) const { return QDir(m_world.iccFolder()).filePath(name); }
    QString home(const QString &name) const
    {
        return QDir(m_world.filePath(QStringLiteral("home"))).filePath(name);
    }
    static QByteArray bytesOf(const QString &path)
    {
        QByteArray bytes;
        RegularFile::read(path, 1 << 20, bytes);
        return bytes;
    }
    static double backlight(int display)
    {
        double level = -1.0;
        SystemServices::instance().backlight().brightness(display, level);
        return level;
    }
    // A run that measured display 1 and ended without putting it back.
    void crashedRun();
    QJsonObject record() const;
    void writeRecord(const QJsonObject &root) const;
    void writeRecordBytes(const QByteArray &bytes) const;
    void change(Change what);
    // Every file of the test's folder outside the program's data and the user's ICC folder,
    // with a digest of what it holds.
    QMap<QString, QByteArray> filesOutside() const;
    // The ICC folder's files but the measured display's own profile and the program's linear
    // one, with digests.
    QMap<QString, QByteArray> iccFiles() const;
    QString displayLog() const;
    // The profile the program measures with, as the install shim puts it into the ICC folder.
    QString linearInIccFolder() const;
    // What the program does to activate a profile, step by step; `curves` false: the process
    // ends after the default profile was set, before the curves.
    void programActivates(int display, const QString &profile, const GammaTable &lut, bool curves);
    // The record as the next start reads it: every entry taken.
    void verifyRecordReadsWhole() const;
    // After crashedRun(): the record also keeps display 1's monitor controls ("code=original
    // ..."), each left 30 above its original unless given ("code=original:left"); what the
    // monitor shows now is returned.
    DisplayOriginals::MonitorControls keepControlsInRecord(const QString &kept);
    // Display 1 as the start message names it.
    static QString measuredName();

    DisplayTestWorld m_world;
    QString m_record;
    QString m_canary;
    QString m_own[2];
    GammaTable m_ownLut[2];
    QString m_userProfile;
    GammaTable m_userLut;
    QByteArray m_ownBytes;
    QByteArray m_dataDirs;
};

void TestDisplayOriginals::initTestCase()
{
    QVERIFY(m_world.isValid());
    QCOMPARE(m_world.displayCount(), 2);
    m_dataDirs = qgetenv("XDG_DATA_DIRS");
    m_record = DisplayOriginals::defaultRecordPath();
    QVERIFY(!m_record.isEmpty());
    m_canary = home(QStringLiteral("notes.txt"));
    m_userProfile = icc(QStringLiteral("chosen-later.icc"));
    m_userLut = DisplayTestWorld::scaledLut(0.7, 0.7, 0.75);
    TestProfiles::Contents chosen;
    chosen.vcgt = m_userLut;
    QVERIFY(TestProfiles::writeDisplayProfile(m_userProfile, chosen));
}

void TestDisplayOriginals::init()
{
    m_world.restoreWorld();
    WorldState(m_world.filePath(QStringLiteral("state")))
        .updateSection(QStringLiteral("profileStore"),
            [](QJsonObject &section) { section.remove(QStringLiteral("refuseActivations")); });
    QFile canary(m_canary);
    QVERIFY(canary.open(QIODevice::WriteOnly | QIODevice::Truncate));
    canary.write("the user's own notes\n");
    canary.close();
    for (int display = 0; display < 2; ++display) {
        m_own[display] = icc(QStringLiteral("own-%1.icc").arg(display));
        TestProfiles::Contents own;
        own.vcgt = DisplayTestWorld::scaledLut(0.8, 0.85 - 0.1 * display, 0.9);
        m_ownLut[display] = own.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_own[display], own));
        QVERIFY(m_world.setState(display, m_own[display], m_ownLut[display]));
    }
    m_ownBytes = bytesOf(m_own[1]);
    QVERIFY(SystemServices::instance().backlight().setBrightness(1, 0.7));
    QFile::remove(icc(ProfilesDirectory::LINEAR_DISPLAY_PROFILE));
    for (const QString &name : QDir(QFileInfo(m_record).absolutePath()).entryList(QDir::Files))
        QFile::remove(QDir(QFileInfo(m_record).absolutePath()).filePath(name));
}

void TestDisplayOriginals::cleanup()
{
    qputenv("XDG_DATA_DIRS", m_dataDirs);
    QFile::remove(icc(QStringLiteral("pipe.icc")));
    QFile::remove(icc(QStringLiteral("link.icc")));
    QFile::remove(icc(QStringLiteral("notes.icc")));
}

void TestDisplayOriginals::crashedRun()
{
    DisplayOriginals owner(m_record);
    QVERIFY(owner.keep(1));
    // What the measurement puts on the display: the linear profile and a dimmer backlight.
    QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
    QVERIFY(SystemServices::instance().backlight().setBrightness(1, 0.4));
    DisplayOriginals::noteProgramChange(1);
    QVERIFY(QFile::exists(m_record));
    QCOMPARE(
        QFileInfo(m_world.defaultProfile(1)).fileName(), ProfilesDirectory::LINEAR_DISPLAY_PROFILE);
    // The process ends here without putting anything back.
}

QJsonObject TestDisplayOriginals::record() const
{
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestDisplayOriginals::writeRecord(const QJsonObject &root) const
{
    writeRecordBytes(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void TestDisplayOriginals::writeRecordBytes(const QByteArray &bytes) const
{
    QFile file(m_record);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestDisplayOriginals::change(Change what)
{
    QJsonObject root = record();
    QJsonArray displays = root.value(QStringLiteral("displays")).toArray();
    QCOMPARE(displays.size(), 1);
    QJsonObject entry = displays.at(0).toObject();
    QJsonObject original = entry.value(QStringLiteral("original")).toObject();
    // A planted path: the record also claims that the file holds the program's own bytes, so
    // that only the path's checks stand between the record and the file.
    const auto plant = [&](const QString &path) {
        original.insert(QStringLiteral("profile"), path);
        entry.insert(QStringLiteral("ownBytes"),
            QJsonArray {QString::fromLatin1(DisplayOriginalsRecord::digest(bytesOf(path)))});
    };
    QJsonArray lut = original.value(QStringLiteral("lut")).toArray();
    // One (code, value) pair; built by append, as braces around a lone array would copy it.
    const auto controls = [](const QJsonArray &pair) {
        QJsonArray list;
        list.append(pair);
        return list;
    };
    switch (what) {
    case Nothing:
    case UnknownDisplay:
    case DisplayRenumbered:
    case UserChoseAnotherProfile:
    case UserRemadeProfile:
    case UserDeletedProfile:
    case UserChangedBacklight:
        break;
    case Truncated: {
        const QByteArray whole = QJsonDocument(root).toJson(QJsonDocument::Compact);
        writeRecordBytes(whole.left(whole.size() / 2));
        return;
    }
    case Garbage:
        writeRecordBytes(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16).repeated(40));
        return;
    case MillionEntries:
        writeRecordBytes(
            "{\"version\":2,\"displays\":[" + QByteArray("{},").repeated(1000000) + "{}]}");
        return;
    case OlderRecord:
        root.remove(QStringLiteral("version"));
        break;
    case PathOutsideFolders:
        plant(m_canary);
        break;
    case PathThroughParent:
        plant(m_world.iccFolder() + QStringLiteral("/../../home/notes.txt"));
        break;
    case PathThroughLink:
        QVERIFY(QFile::link(m_canary, icc(QStringLiteral("link.icc"))));
        plant(icc(QStringLiteral("link.icc")));
        break;
    case DevZero:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), icc(QStringLiteral("link.icc"))));
        original.insert(QStringLiteral("profile"), icc(QStringLiteral("link.icc")));
        break;
    case MachineWideProfile: {
        // A display profile in a machine-wide folder, and a record that claims it as the
        // program's own and would write the original's bytes over it.
        const QString system = m_world.filePath(QStringLiteral("system/color/icc"));
        QVERIFY(QDir().mkpath(system));
        const QString profile = QDir(system).filePath(QStringLiteral("Vendor.icc"));
        TestProfiles::Contents vendor;
        vendor.luminance = 300.0;
        QVERIFY(TestProfiles::writeDisplayProfile(profile, vendor));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_world.filePath(QStringLiteral("system"))));
        plant(profile);
        break;
    }
    case NamedPipe:
        QCOMPARE(::mkfifo(QFile::encodeName(icc(QStringLiteral("pipe.icc"))).constData(), 0600), 0);
        original.insert(QStringLiteral("profile"), icc(QStringLiteral("pipe.icc")));
        break;
    case BytesNoProfile: {
        // A text file in the ICC folder, and a record that would write "profile" bytes over it.
        QVERIFY(QFile::copy(m_canary, icc(QStringLiteral("notes.icc"))));
        plant(icc(QStringLiteral("notes.icc")));
        const QByteArray text = "not a profile at all, but the record says so";
        original.insert(QStringLiteral("profileBytes"), QString::fromLatin1(text.toBase64()));
        original.insert(QStringLiteral("profileDigest"),
            QString::fromLatin1(DisplayOriginalsRecord::digest(text)));
        break;
    }
    case LutWrongSize:
        lut.removeLast();
        original.insert(QStringLiteral("lut"), lut);
        break;
    case LutAllZero:
        for (int i = 0; i < lut.size(); ++i)
            lut[i] = 0;
        original.insert(QStringLiteral("lut"), lut);
        break;
    case LutFalling:
        for (int i = 0; i < lut.size(); ++i)
            lut[i] = 65535 - lut.at(i).toInt();
        original.insert(QStringLiteral("lut"), lut);
        break;
    case BacklightOutOfRange:
        original.insert(QStringLiteral("backlight"), 5.0);
        break;
    case BacklightZero:
        original.insert(QStringLiteral("backlight"), 0.0);
        break;
    case ControlNotKept:
        // Restore factory defaults: the user's monitor settings would be lost.
        entry.insert(QStringLiteral("controls"), controls({0x04, 1}));
        break;
    case ControlsDark: {
        // A contrast of 0 is a black screen whatever the brightness, never a state to go back
        // to; the profile and curves still are.
        QJsonArray dark;
        dark.append(QJsonObject {{QStringLiteral("code"), 0x10}, {QStringLiteral("original"), 80}});
        dark.append(QJsonObject {{QStringLiteral("code"), 0x12}, {QStringLiteral("original"), 0}});
        entry.insert(QStringLiteral("controls"), dark);
        break;
    }
    case ControlValueOutOfRange:
        entry.insert(QStringLiteral("controls"), controls({0x10, 70000}));
        break;
    }
    entry.insert(QStringLiteral("original"), original);
    displays[0] = entry;
    root.insert(QStringLiteral("displays"), displays);
    writeRecord(root);

    switch (what) {
    case UnknownDisplay:
        // Another monitor on the same output: not the display the record names.
        entry.insert(QStringLiteral("edid"), QString(64, QLatin1Char('a')));
        displays[0] = entry;
        root.insert(QStringLiteral("displays"), displays);
        writeRecord(root);
        break;
    case DisplayRenumbered:
        QVERIFY(m_world.keepOnlyDisplays({1}));
        break;
    case UserChoseAnotherProfile:
        QVERIFY(m_world.setState(1, m_userProfile, m_userLut));
        break;
    case UserRemadeProfile: {
        TestProfiles::Contents remade;
        remade.vcgt = m_userLut;
        remade.luminance = 120.0;
        QVERIFY(TestProfiles::writeDisplayProfile(m_own[1], remade));
        break;
    }
    case UserDeletedProfile:
        QVERIFY(QFile::remove(m_own[1]));
        break;
    case UserChangedBacklight:
        QVERIFY(SystemServices::instance().backlight().setBrightness(1, 0.9));
        break;
    default:
        break;
    }
}

QMap<QString, QByteArray> TestDisplayOriginals::filesOutside() const
{
    const QString data
        = QFileInfo(FileUtility::getInstance()->getApplicationDataPath()).absoluteFilePath();
    const QString iccFolder = QFileInfo(m_world.iccFolder()).absoluteFilePath();
    const QString state = QFileInfo(m_world.filePath(QStringLiteral("state"))).absoluteFilePath();
    QMap<QString, QByteArray> files;
    QDirIterator it(m_world.filePath(QStringLiteral(".")),
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        // The world's state is the displays' own; the program's data and the ICC folder are
        // where it may write.
        if (path.startsWith(data) || path.startsWith(iccFolder + QLatin1Char('/'))
            || path.startsWith(state + QLatin1Char('/')))
            continue;
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        files.insert(path,
            S_ISREG(status.st_mode) ? DisplayOriginalsRecord::digest(bytesOf(path))
                                    : QByteArray::number(status.st_mode));
    }
    return files;
}

QMap<QString, QByteArray> TestDisplayOriginals::iccFiles() const
{
    QMap<QString, QByteArray> files;
    const QDir folder(m_world.iccFolder());
    for (const QString &name : folder.entryList(QDir::Files | QDir::System)) {
        if (name != QFileInfo(m_own[1]).fileName()
            && name != ProfilesDirectory::LINEAR_DISPLAY_PROFILE)
            files.insert(name, DisplayOriginalsRecord::digest(bytesOf(folder.filePath(name))));
    }
    return files;
}

QString TestDisplayOriginals::displayLog() const
{
    QFile log(FileUtility::getInstance()->getLoggerPath() + QStringLiteral("DisplayLogger.txt"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void TestDisplayOriginals::startAfterACrash_data()
{
    QTest::addColumn<Change>("what");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("movedAside");
    QTest::addColumn<QString>("logged"); // a line naming what was refused or left
    QTest::addColumn<double>("backlightAfter"); // 0.7 its own, 0.4 what the program left

    const QString cannotRead = QStringLiteral("cannot be read");
    const QString refused = QStringLiteral("refused entry 0");
    QTest::newRow("nothing changed")
        << Nothing << Original << false << QStringLiteral("is back as it was") << 0.7;
    QTest::newRow("truncated") << Truncated << WithoutProfile << true << cannotRead << 0.4;
    QTest::newRow("garbage") << Garbage << WithoutProfile << true << cannotRead << 0.4;
    QTest::newRow("10^6 entries") << MillionEntries << WithoutProfile << true
                                  << QStringLiteral("more entries than a record can have") << 0.4;
    QTest::newRow("older record") << OlderRecord << WithoutProfile << true << cannotRead << 0.4;
    // A path is only read and named as a default, wherever it lies; bytes go back only over
    // the program's own file in the user's profile folder.
    const QString noProfile = QStringLiteral("holds no display profile");
    QTest::newRow("path outside the profile folders")
        << PathOutsideFolders << WithoutProfile << false << noProfile << 0.7;
    QTest::newRow("path through ..")
        << PathThroughParent << WithoutProfile << false << noProfile << 0.7;
    QTest::newRow("link to a file")
        << PathThroughLink << WithoutProfile << false << noProfile << 0.7;
    QTest::newRow("/dev/zero") << DevZero << WithoutProfile << false
                               << QStringLiteral("not a regular file") << 0.7;
    QTest::newRow("machine-wide profile with the program's own bytes")
        << MachineWideProfile << WithoutProfile << false
        << QStringLiteral("outside your profile folder") << 0.7;
    QTest::newRow("named pipe") << NamedPipe << WithoutProfile << false
                                << QStringLiteral("not a regular file") << 0.7;
    QTest::newRow("bytes that are no profile")
        << BytesNoProfile << WithoutProfile << false << QStringLiteral("no display profile") << 0.4;
    QTest::newRow("LUT wrong size")
        << LutWrongSize << WithoutProfile << false << QStringLiteral("767 entries") << 0.4;
    QTest::newRow("LUT all zero") << LutAllZero << WithoutProfile << false
                                  << QStringLiteral("do not rise from dark to light") << 0.4;
    QTest::newRow("LUT falling") << LutFalling << WithoutProfile << false
                                 << QStringLiteral("do not rise from dark to light") << 0.4;
    QTest::newRow("backlight 5") << BacklightOutOfRange << WithoutProfile << false
                                 << QStringLiteral("backlight out of range") << 0.4;
    QTest::newRow("backlight 0") << BacklightZero << WithoutProfile << false
                                 << QStringLiteral("backlight out of range") << 0.4;
    // A control the program does not keep is never written; the rest of the entry goes back.
    QTest::newRow("control the program never keeps")
        << ControlNotKept << Original << false << QStringLiteral("none the program keeps") << 0.7;
    QTest::newRow("contrast 0, which leaves the screen dark")
        << ControlsDark << Original << false
        << QStringLiteral("monitor controls that leave the screen dark") << 0.7;
    // It refuses the monitor's controls, not the profile beside them.
    QTest::newRow("control value out of range")
        << ControlValueOutOfRange << Original << false << QStringLiteral("out of range") << 0.7;
    QTest::newRow("unknown display")
        << UnknownDisplay << WithoutProfile << false << QStringLiteral("is not connected") << 0.4;
    QTest::newRow("display renumbered") << DisplayRenumbered << OriginalAfterRenumbering << false
                                        << QStringLiteral("is back as it was") << -1.0;
    QTest::newRow("user chose another profile") << UserChoseAnotherProfile << UsersChoice << false
                                                << QStringLiteral("did not leave there") << 0.7;
    QTest::newRow("user re-made the profile under its name")
        << UserRemadeProfile << UsersRemade << false << QStringLiteral("holds another profile")
        << 0.7;
    QTest::newRow("user deleted the profile") << UserDeletedProfile << WithoutProfile << false
                                              << QStringLiteral("the file was deleted") << 0.7;
    QTest::newRow("user changed the backlight")
        << UserChangedBacklight << Original << false << QStringLiteral("backlight of") << 0.9;
}

void TestDisplayOriginals::startAfterACrash()
{
    QFETCH(Change, what);
    QFETCH(Outcome, outcome);
    QFETCH(bool, movedAside);
    QFETCH(QString, logged);
    QFETCH(double, backlightAfter);
    crashedRun();
    const GammaTable untouchedLut = m_world.lut(0);
    const QString untouchedProfile = m_world.defaultProfile(0);
    change(what);
    const QByteArray recordBytes = bytesOf(m_record);
    const QByteArray ownFileBefore = bytesOf(m_own[1]);
    const QMap<QString, QByteArray> outsideBefore = filesOutside();
    const QMap<QString, QByteArray> otherProfilesBefore = iccFiles();
    const int logBefore = displayLog().size();

    QElapsedTimer started;
    started.start();
    DisplayOriginals owner(m_record);
    owner.restoreAll();
    // No file named by the record may hold the start up: a pipe or a device read to its end
    // never returns. Only a hang guard, so generous.
    QVERIFY2(started.elapsed() < kHangGuardMs, qPrintable(QString::number(started.elapsed())));

    QCOMPARE(filesOutside(), outsideBefore);
    QCOMPARE(iccFiles(), otherProfilesBefore);
    const int measured = outcome == OriginalAfterRenumbering ? 0 : 1;
    switch (outcome) {
    case Original:
    case OriginalAfterRenumbering:
        QCOMPARE(m_world.defaultProfile(measured), m_own[1]);
        QCOMPARE(m_world.lut(measured), m_ownLut[1]);
        QCOMPARE(bytesOf(m_own[1]), m_ownBytes);
        break;
    case WithoutProfile:
        QCOMPARE(m_world.defaultProfile(1), QString());
        QCOMPARE(m_world.lut(1), GammaTables::identity());
        // Nothing the user had is written over or brought back.
        QCOMPARE(bytesOf(m_own[1]), ownFileBefore);
        QCOMPARE(QFile::exists(m_own[1]), what != UserDeletedProfile);
        break;
    case UsersChoice:
        QCOMPARE(m_world.defaultProfile(1), m_userProfile);
        QCOMPARE(m_world.lut(1), m_userLut);
        QCOMPARE(bytesOf(m_own[1]), m_ownBytes);
        break;
    case UsersRemade:
        QCOMPARE(m_world.defaultProfile(1), m_own[1]);
        QCOMPARE(bytesOf(m_own[1]), ownFileBefore);
        QVERIFY(bytesOf(m_own[1]) != m_ownBytes);
        QCOMPARE(m_world.lut(1), m_userLut);
        break;
    }
    if (outcome != OriginalAfterRenumbering) {
        QCOMPARE(m_world.defaultProfile(0), untouchedProfile);
        QCOMPARE(m_world.lut(0), untouchedLut);
    }
    // The backlight goes back unless the user set another since, or its entry was refused.
    if (backlightAfter >= 0.0)
        QVERIFY2(
            qAbs(backlight(1) - backlightAfter) < 1e-6, qPrintable(QString::number(backlight(1))));

    const QString aside = m_record + QStringLiteral(".damaged");
    QCOMPARE(QFile::exists(aside), movedAside);
    if (movedAside)
        QCOMPARE(bytesOf(aside), recordBytes);
    // An entry whose display is absent waits; every other entry is done with.
    QCOMPARE(QFile::exists(m_record), what == UnknownDisplay);
    const QString logLines = displayLog().mid(logBefore);
    QVERIFY2(
        logLines.contains(logged), qPrintable(logged + QStringLiteral(" not in:\n") + logLines));
    const QString message = owner.takeStartMessage();
    QVERIFY(!message.isEmpty());
    QVERIFY(owner.takeStartMessage().isEmpty());
}

void TestDisplayOriginals::absentDisplayWaitsForItsReturn()
{
    crashedRun();
    // Undocked before the next start: the other display is still there.
    QVERIFY(m_world.keepOnlyDisplays({0}));
    const GammaTable untouched = m_world.lut(0);
    {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.restoreAll());
        QVERIFY(owner.takeStartMessage().contains(QStringLiteral("connected again")));
    }
    QCOMPARE(m_world.lut(0), untouched);
    QVERIFY(QFile::exists(m_record));

    m_world.restoreWorld();
    DisplayOriginals owner(m_record);
    QVERIFY(owner.restoreAll());
    QCOMPARE(m_world.defaultProfile(1), m_own[1]);
    QCOMPARE(m_world.lut(1), m_ownLut[1]);
    QVERIFY(!QFile::exists(m_record));
}

void TestDisplayOriginals::refusedRestoreIsGivenUpAfterOneMoreStart_data()
{
    // Whether the record also keeps the monitor's controls, which the monitor does not give.
    QTest::addColumn<bool>("withControls");
    QTest::newRow("its profile") << false;
    QTest::newRow("its profile and its monitor's controls") << true;
}

void TestDisplayOriginals::refusedRestoreIsGivenUpAfterOneMoreStart()
{
    QFETCH(bool, withControls);
    crashedRun();
    TestMonitor monitor(withControls ? keepControlsInRecord(QStringLiteral("16=80 18=50"))
                                     : DisplayOriginals::MonitorControls());
    monitor.beSilent();
    // A driver that takes no curves: nothing the program can put on the display helps.
    WorldState state(m_world.filePath(QStringLiteral("state")));
    state.updateSection(QStringLiteral("gammaDriver"),
        [](QJsonObject &section) { section.insert(QStringLiteral("refuseChanges"), 10); });
    auto driverBack = qScopeGuard([&state] {
        state.updateSection(QStringLiteral("gammaDriver"),
            [](QJsonObject &section) { section.remove(QStringLiteral("refuseChanges")); });
    });
    {
        DisplayOriginals owner(m_record);
        monitor.attach(owner);
        QVERIFY(!owner.restoreAll());
        QVERIFY(owner.waitForControls(kHangGuardMs));
    }
    QVERIFY(QFile::exists(m_record));
    DisplayOriginals owner(m_record);
    monitor.attach(owner);
    QVERIFY(!owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    // Given up aloud: no longer tried at every start, the user told which display to check.
    QVERIFY(displayLog().contains(QStringLiteral("given up")));
    const QString message = owner.takeStartMessage();
    QVERIFY2(message.contains(QStringLiteral("check")), qPrintable(message));
    // The monitor's own settings are not given up with the profile: they wait, and are told.
    QCOMPARE(QFile::exists(m_record), withControls);
    QCOMPARE(owner.controlsKept(1), withControls);
    QCOMPARE(message.contains(QLatin1String("could not be put back yet: brightness, contrast;")),
        withControls);
}

void TestDisplayOriginals::displayLeftIsPutBackAtOnce()
{
    DisplayOriginals owner(m_record);
    QVERIFY(owner.keep(1));
    QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
    // Another display chosen: the first is back at once, not when the program ends.
    QVERIFY(owner.keep(0));
    QCOMPARE(m_world.defaultProfile(1), m_own[1]);
    QCOMPARE(m_world.lut(1), m_ownLut[1]);
    QVERIFY(owner.isKept(0));
    QVERIFY(!owner.isKept(1));
    QVERIFY(owner.restoreAll());
    QVERIFY(!QFile::exists(m_record));
    // Nothing to tell: the program was not interrupted.
    QVERIFY(owner.takeStartMessage().isEmpty());
}

void TestDisplayOriginals::homeLeavesAProfileChosenInAnotherTool()
{
    DisplayOriginals owner(m_record);
    QVERIFY(owner.keep(1));
    QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
    // Installed by another tool while the wizard was open.
    QVERIFY(m_world.setState(1, m_userProfile, m_userLut));
    QVERIFY(owner.restoreAll());
    QCOMPARE(m_world.defaultProfile(1), m_userProfile);
    QCOMPARE(m_world.lut(1), m_userLut);
}

QString TestDisplayOriginals::linearInIccFolder() const
{
    const QString linear = icc(ProfilesDirectory::LINEAR_DISPLAY_PROFILE);
    if (!QFile::exists(linear))
        QFile::copy(ProfilesDirectory::getInstance()->linearDisplayProfilePath, linear);
    return linear;
}

void TestDisplayOriginals::programActivates(
    int display, const QString &profile, const GammaTable &lut, bool curves)
{
    SystemServices &system = SystemServices::instance();
    DisplayOriginals::noteProgramChanging(display, profile, lut);
    QVERIFY(system.profileStore().setDefaultProfile(display, profile));
    if (!curves)
        return;
    QVERIFY(system.gammaTables().setGammaTable(display, lut));
    DisplayOriginals::noteProgramChange(display);
}

void TestDisplayOriginals::verifyRecordReadsWhole() const
{
    DisplayOriginalsRecord::Contents contents;
    QStringList refused;
    QString problem;
    const auto outcome = DisplayOriginalsRecord::read(m_record, contents, refused, problem);
    QVERIFY2(outcome != DisplayOriginalsRecord::Outcome::Damaged, qPrintable(problem));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
}

void TestDisplayOriginals::defaultWhereverItLives_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("crash");
    for (const char *where : {"link into the profile folder", "link to ~/Profiles", "~/Profiles"}) {
        QTest::addRow("%s, put back in the same run", where) << QString::fromLatin1(where) << false;
        QTest::addRow("%s, put back after a crash", where) << QString::fromLatin1(where) << true;
    }
}

void TestDisplayOriginals::defaultWhereverItLives()
{
    QFETCH(QString, where);
    QFETCH(bool, crash);
    const QString profiles = home(QStringLiteral("Profiles"));
    QVERIFY(QDir().mkpath(profiles));
    const QString studio = where.startsWith(QLatin1String("link into"))
        ? icc(QStringLiteral("Studio.icc"))
        : QDir(profiles).filePath(QStringLiteral("Studio.icc"));
    TestProfiles::Contents contents;
    contents.vcgt = DisplayTestWorld::scaledLut(0.9, 0.8, 0.7);
    QVERIFY(TestProfiles::writeDisplayProfile(studio, contents));
    const QByteArray studioBytes = bytesOf(studio);
    QString current = studio;
    if (where.startsWith(QLatin1String("link"))) {
        current = icc(QStringLiteral("Current.icc"));
        QFile::remove(current);
        QVERIFY(QFile::link(studio, current));
    }
    QVERIFY(m_world.setState(1, current, contents.vcgt));
    auto cleanFiles = qScopeGuard([&] {
        QFile::remove(icc(QStringLiteral("Current.icc")));
        QFile::remove(studio);
    });

    auto owner = std::make_unique<DisplayOriginals>(m_record);
    QVERIFY(owner->keep(1));
    QCOMPARE(owner->originalProfile(1), current);
    QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
    if (crash) {
        owner = std::make_unique<DisplayOriginals>(m_record);
        verifyRecordReadsWhole();
    }
    QVERIFY(owner->restoreAll());

    QCOMPARE(m_world.defaultProfile(1), current);
    QCOMPARE(m_world.lut(1), contents.vcgt);
    QCOMPARE(bytesOf(studio), studioBytes);
    if (current != studio)
        QCOMPARE(QFileInfo(current).symLinkTarget(), studio);
    QVERIFY(!QFile::exists(m_record));
    if (crash)
        QVERIFY(owner->takeStartMessage().contains(QStringLiteral("Put back as they were")));
}

void TestDisplayOriginals::monitorsSharingAnOutputEachGetTheirOwn()
{
    // Monitor A on display 1's output is measured and the process ends; monitor B takes its
    // place, is measured and the process ends again; each comes back to its own state.
    const QVector<int> a {0, 0};
    const QVector<int> b {0, 1};
    const QList<int> both {0, 1};
    auto crashedMeasuring = [&] {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.restoreAll());
        QVERIFY(owner.keep(1));
        QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
        verifyRecordReadsWhole();
    };
    crashedMeasuring();
    QVERIFY(m_world.useMonitors(b, both));
    // B finds the measuring profile A's run left: it goes, as the program's own doing.
    const GammaTable bOriginal = GammaTables::identity();
    crashedMeasuring();
    QCOMPARE(m_world.defaultProfile(1), linearInIccFolder());

    QVERIFY(m_world.useMonitors(a, both));
    {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.restoreAll());
        QCOMPARE(m_world.defaultProfile(1), m_own[1]);
        QCOMPARE(m_world.lut(1), m_ownLut[1]);
        const QString message = owner.takeStartMessage();
        QVERIFY2(message.contains(QStringLiteral("Put back as they were")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("as you set them")), qPrintable(message));
        verifyRecordReadsWhole();
    }
    QVERIFY(QFile::exists(m_record)); // B's entry waits for B
    QVERIFY(m_world.useMonitors(b, both));
    {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.restoreAll());
        QCOMPARE(m_world.defaultProfile(1), QString());
        QCOMPARE(m_world.lut(1), bOriginal);
    }
    QVERIFY(!QFile::exists(m_record));
    QCOMPARE(bytesOf(m_own[1]), m_ownBytes);
}

void TestDisplayOriginals::crashBetweenTheStepsOfAChange_data()
{
    QTest::addColumn<bool>("overOriginal"); // the profile is saved under the original's name
    QTest::addColumn<int>("steps"); // 1 file written, 2 default set, 3 curves loaded too
    QTest::newRow("series start, profile set, curves not") << false << 2;
    QTest::newRow("save over the original, file written") << true << 1;
    QTest::newRow("save over the original, profile set, curves not") << true << 2;
    QTest::newRow("save over the original, activated") << true << 3;
}

void TestDisplayOriginals::crashBetweenTheStepsOfAChange()
{
    QFETCH(bool, overOriginal);
    QFETCH(int, steps);
    {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.keep(1));
        const GammaTable identity = GammaTables::identity();
        if (!overOriginal) {
            programActivates(1, linearInIccFolder(), identity, steps > 2);
        } else {
            QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
            // "Overwrite? Yes": the new profile takes the original's file.
            DisplayOriginals::noteWritingOwnFile(m_own[1]);
            TestProfiles::Contents made;
            made.vcgt = DisplayTestWorld::scaledLut(0.6, 0.6, 0.6);
            made.luminance = 110.0;
            QVERIFY(TestProfiles::writeDisplayProfile(m_own[1], made));
            if (steps > 1) {
                owner.noteOwnFile(m_own[1]);
                programActivates(1, m_own[1], made.vcgt, steps > 2);
            }
        }
        QVERIFY(bytesOf(m_own[1]) != m_ownBytes || !overOriginal);
        // The process ends here.
    }
    verifyRecordReadsWhole();
    DisplayOriginals owner(m_record);
    QVERIFY(owner.restoreAll());
    QCOMPARE(bytesOf(m_own[1]), m_ownBytes);
    QCOMPARE(m_world.defaultProfile(1), m_own[1]);
    QCOMPARE(m_world.lut(1), m_ownLut[1]);
    QVERIFY(owner.takeStartMessage().contains(QStringLiteral("Put back as they were")));
}

void TestDisplayOriginals::linkPlantedAfterTheStartIsNotWrittenThrough_data()
{
    QTest::addColumn<bool>("atRecord"); // else at the original's file
    QTest::newRow("at the record") << true;
    QTest::newRow("at the original's file") << false;
}

void TestDisplayOriginals::linkPlantedAfterTheStartIsNotWrittenThrough()
{
    QFETCH(bool, atRecord);
    const QString profiles = home(QStringLiteral("Profiles"));
    QVERIFY(QDir().mkpath(profiles));
    DisplayOriginals owner(m_record);
    QVERIFY(owner.keep(1));
    QString target = m_canary;
    if (atRecord) {
        QVERIFY(QFile::remove(m_record));
        QVERIFY(QFile::link(m_canary, m_record));
    } else {
        // The program saved under the original's name; then a link to a copy of its bytes
        // takes the file's place, where the write-back would go.
        DisplayOriginals::noteWritingOwnFile(m_own[1]);
        TestProfiles::Contents made;
        made.luminance = 90.0;
        QVERIFY(TestProfiles::writeDisplayProfile(m_own[1], made));
        owner.noteOwnFile(m_own[1]);
        target = QDir(profiles).filePath(QStringLiteral("copy.icc"));
        QFile::remove(target);
        QVERIFY(QFile::copy(m_own[1], target));
        QVERIFY(QFile::remove(m_own[1]));
        QVERIFY(QFile::link(target, m_own[1]));
    }
    const QByteArray before = bytesOf(target);
    // A record that cannot be written leaves the display as it is.
    QCOMPARE(DisplayProfileUtil::setLinearLUTs(1), !atRecord);
    // Neither followed nor replaced by the program's own file.
    QVERIFY(QFileInfo(atRecord ? m_record : m_own[1]).isSymLink());
    QCOMPARE(bytesOf(target), before);
    owner.restoreAll();
    QCOMPARE(bytesOf(target), before);
    QFile::remove(atRecord ? m_record : m_own[1]);
    if (!atRecord)
        QVERIFY(QFile::copy(target, m_own[1]));
}

void TestDisplayOriginals::randomRunsEndOnTheOriginalOrTheUsersChoice_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 16; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Random runs over two outputs, each with two monitors that take turns on it: the program
// keeps displays, changes them (whole, interrupted, curves only), the user chooses profiles,
// monitors are swapped and unplugged, the process is killed, Home is pressed. A model says
// what each monitor must show whenever the program puts it back: its original, or the
// user's later choice. Every record written must read back whole.
void TestDisplayOriginals::randomRunsEndOnTheOriginalOrTheUsersChoice()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    struct State
    {
        QString profile;
        GammaTable lut;
        bool operator==(const State &other) const
        {
            return profile == other.profile && lut == other.lut;
        }
    };
    struct Expected
    {
        bool pending = false;
        State original;
        bool userChanged = false;
        State user;
    };
    Expected expected[2][2]; // [output][monitor]
    QVector<int> monitor {0, 0};
    bool secondConnected = true;
    int userChoices = 0;
    const QString linear = linearInIccFolder();
    QByteArray linearBytes = bytesOf(linear);
    QString trace;

    const auto connected = [&] { return secondConnected ? QList<int> {0, 1} : QList<int> {0}; };
    const auto stateOf = [&](int output) {
        return State {m_world.defaultProfile(output), m_world.lut(output)};
    };
    // What the outputs showed before the program put displays back.
    State before[2];
    const auto snapshot = [&] {
        for (int output : connected())
            before[output] = stateOf(output);
    };
    const auto programChanged = [&](int output) {
        for (Expected &e : expected[output])
            e.userChanged = false;
    };
    const auto resolve = [&](int output) {
        Expected &e = expected[output][monitor[output]];
        if (!e.pending)
            return;
        // Putting this monitor back changed the output: a choice made there for another
        // monitor is gone, and that one gets its own original when it is back.
        if (!(stateOf(output) == before[output]))
            programChanged(output);
        const State want = e.userChanged ? e.user : e.original;
        const State now = stateOf(output);
        QVERIFY2(now == want,
            qPrintable(QStringLiteral("output %1 monitor %2 shows %3, not %4; steps:\n%5")
                           .arg(output)
                           .arg(monitor[output])
                           .arg(now.profile, want.profile, trace)));
        e.pending = false;
    };
    const auto anyPending = [&] {
        for (const auto &output : expected) {
            for (const Expected &e : output) {
                if (e.pending)
                    return true;
            }
        }
        return false;
    };
    std::unique_ptr<DisplayOriginals> owner;
    const auto start = [&] {
        // A start with a record drops the measuring profile from a display no entry puts back.
        const bool record = anyPending();
        owner = std::make_unique<DisplayOriginals>(m_record);
        verifyRecordReadsWhole();
        for (int output : connected()) {
            if (record && !expected[output][monitor[output]].pending
                && bytesOf(m_world.defaultProfile(output)) == linearBytes)
                programChanged(output);
        }
        snapshot();
        owner->restoreAll();
        for (int output : connected()) {
            if (record && !expected[output][monitor[output]].pending
                && bytesOf(m_world.defaultProfile(output)) == linearBytes)
                QFAIL(qPrintable(
                    QStringLiteral("output %1 left on the measuring profile").arg(output)));
            resolve(output);
        }
    };
    start();

    for (int step = 0; step < 16 && !QTest::currentTestFailed(); ++step) {
        const int output = secondConnected ? random.bounded(2) : 0;
        Expected &e = expected[output][monitor[output]];
        const int what = random.bounded(14);
        trace += QStringLiteral("%1 on output %2 (monitor %3)\n")
                     .arg(what)
                     .arg(output)
                     .arg(monitor[output]);
        if (what < 3) { // the run takes this display
            if (!e.pending) {
                e = Expected();
                e.pending = true;
                e.original = stateOf(output);
            }
            snapshot();
            QVERIFY(owner->keep(output));
            for (int other : connected()) {
                if (other != output)
                    resolve(other);
            }
        } else if (what < 6) { // the program changes the display it measures
            if (!e.pending)
                continue;
            programChanged(output);
            if (what == 3)
                programActivates(output, linear, GammaTables::identity(), true);
            else if (what == 4)
                QVERIFY(DisplayProfileUtil::setLUTs(
                    output, DisplayTestWorld::scaledLut(0.5, 0.6, 0.7)));
            else
                QVERIFY(DisplayProfileUtil::setLinearLUTs(output));
        } else if (what == 6) { // killed between the two steps of a change
            if (!e.pending)
                continue;
            programChanged(output);
            programActivates(output, linear, DisplayTestWorld::scaledLut(0.4, 0.4, 0.4), false);
            owner.reset();
            start();
        } else if (what < 9) { // the user chooses another profile in another tool
            const double scale = 0.9 - 0.01 * ++userChoices;
            TestProfiles::Contents chosen;
            chosen.vcgt = DisplayTestWorld::scaledLut(scale, scale, scale);
            const QString path = icc(QStringLiteral("user-%1.icc").arg(userChoices));
            QVERIFY(TestProfiles::writeDisplayProfile(path, chosen));
            QVERIFY(m_world.setState(output, path, chosen.vcgt));
            for (Expected &kept : expected[output]) {
                if (kept.pending) {
                    kept.userChanged = true;
                    kept.user = State {path, chosen.vcgt};
                }
            }
        } else if (what < 11) { // killed
            owner.reset();
            start();
        } else if (what == 11) { // Home
            snapshot();
            QVERIFY(owner->restoreAll());
            for (int each : connected())
                resolve(each);
        } else if (what == 12) { // another monitor on the output
            monitor[output] ^= 1;
            QVERIFY(m_world.useMonitors(monitor, connected()));
        } else { // the second display unplugged or plugged in
            secondConnected = !secondConnected;
            QVERIFY(m_world.useMonitors(monitor, connected()));
        }
        verifyRecordReadsWhole();
    }
    // Every monitor comes back once more, each after a start.
    for (const QVector<int> &last : {QVector<int> {0, 0}, QVector<int> {1, 1}}) {
        owner.reset();
        monitor = last;
        secondConnected = true;
        QVERIFY(m_world.useMonitors(monitor, connected()));
        start();
    }
    QVERIFY2(!anyPending(), qPrintable(trace));
    QVERIFY(!QFile::exists(m_record));
    owner.reset();
    m_world.restoreWorld();
    for (int i = 1; i <= userChoices; ++i)
        QFile::remove(icc(QStringLiteral("user-%1.icc").arg(i)));
}

void TestDisplayOriginals::originalThatCannotBeNamedAgain_data()
{
    QTest::addColumn<QString>("what");
    // Root reads a file of mode 000: its original is named again, as any readable one.
    const bool rootReads = ::geteuid() == 0;
    QTest::addColumn<bool>("namedAgain");
    for (const char *what : {"link to /dev/zero", "named pipe", "link to a named pipe", "directory",
             "chain of 50 links", "2 GiB file", "refused by the system"})
        QTest::newRow(what) << QString::fromLatin1(what) << false;
    QTest::newRow("mode 000") << QStringLiteral("mode 000") << rootReads;
}

// A default profile that exists but cannot be read or named when the run keeps it, or that
// the system no longer takes: after a crash the display goes without a profile and with
// linear curves, never stays on the program's measuring profile, and the start says so.
void TestDisplayOriginals::originalThatCannotBeNamedAgain()
{
    QFETCH(QString, what);
    QFETCH(bool, namedAgain);
    const QString path = icc(QStringLiteral("Unreadable.icc"));
    const QString real = home(QStringLiteral("real.icc"));
    TestProfiles::Contents contents;
    contents.vcgt = DisplayTestWorld::scaledLut(0.9, 0.8, 0.7);
    QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
    QVERIFY(m_world.setState(1, path, contents.vcgt));
    auto cleanFiles = qScopeGuard([&] {
        ::chmod(QFile::encodeName(path).constData(), 0644);
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
        for (int i = 1; i <= 50; ++i)
            QFile::remove(home(QStringLiteral("link-%1").arg(i)));
        QFile::remove(real);
        QFile::remove(home(QStringLiteral("pipe")));
    });
    const auto replaceBy = [&](const std::function<bool()> &make) {
        QVERIFY(QFile::remove(path));
        QVERIFY(make());
    };
    if (what == QLatin1String("link to /dev/zero")) {
        replaceBy([&] { return QFile::link(QStringLiteral("/dev/zero"), path); });
    } else if (what == QLatin1String("named pipe")) {
        replaceBy([&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; });
    } else if (what == QLatin1String("link to a named pipe")) {
        replaceBy([&] {
            return ::mkfifo(QFile::encodeName(home(QStringLiteral("pipe"))).constData(), 0600) == 0
                && QFile::link(home(QStringLiteral("pipe")), path);
        });
    } else if (what == QLatin1String("directory")) {
        replaceBy([&] { return QDir().mkdir(path); });
    } else if (what == QLatin1String("chain of 50 links")) {
        // More links than the system follows: the path names nothing it can open.
        replaceBy([&] {
            bool made = TestProfiles::writeDisplayProfile(real, contents)
                && QFile::link(real, home(QStringLiteral("link-50")));
            for (int i = 49; i >= 1; --i)
                made = made
                    && QFile::link(home(QStringLiteral("link-%1").arg(i + 1)),
                        home(QStringLiteral("link-%1").arg(i)));
            return made && QFile::link(home(QStringLiteral("link-1")), path);
        });
    } else if (what == QLatin1String("2 GiB file")) {
        QFile big(path);
        QVERIFY(big.resize(qint64(2) << 30));
    } else if (what == QLatin1String("mode 000")) {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
    }
    const QMap<QString, QByteArray> outsideBefore = filesOutside();
    {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.keep(1));
        QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
        // The process ends here.
    }
    verifyRecordReadsWhole();
    WorldState state(m_world.filePath(QStringLiteral("state")));
    if (what == QLatin1String("refused by the system"))
        state.updateSection(QStringLiteral("profileStore"),
            [](QJsonObject &section) { section.insert(QStringLiteral("refuseActivations"), 1); });

    DisplayOriginals owner(m_record);
    QVERIFY(owner.restoreAll());
    if (namedAgain) {
        QCOMPARE(m_world.defaultProfile(1), path);
        QCOMPARE(m_world.lut(1), contents.vcgt);
    } else {
        QCOMPARE(m_world.defaultProfile(1), QString());
        QCOMPARE(m_world.lut(1), GammaTables::identity());
        const QString message = owner.takeStartMessage();
        QVERIFY2(
            message.contains(QStringLiteral("please check their profiles")), qPrintable(message));
    }
    QVERIFY(!QFile::exists(m_record));
    QCOMPARE(filesOutside(), outsideBefore);
}

void TestDisplayOriginals::pathsAsTheFileSystemAllows_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("tab") << QStringLiteral("Studio\tOffice.icc");
    QTest::newRow("newline") << QStringLiteral("Studio\nOffice.icc");
    QTest::newRow("quote, backslash, escape") << QStringLiteral("St\"u\\d\x1bio.icc");
    QTest::newRow("not Latin") << QString::fromUtf8(
        "\xe6\x98\xbe\xe7\xa4\xba\xe5\x99\xa8 \xf0\x9f\x96\xa5.icc");
}

// Whatever the file system allows in a name the record keeps and the next start names again.
void TestDisplayOriginals::pathsAsTheFileSystemAllows()
{
    QFETCH(QString, name);
    const QString path = icc(name);
    TestProfiles::Contents contents;
    contents.vcgt = DisplayTestWorld::scaledLut(0.95, 0.9, 0.85);
    QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
    auto cleanFile = qScopeGuard([&] { QFile::remove(path); });
    QVERIFY(m_world.setState(1, path, contents.vcgt));
    {
        DisplayOriginals owner(m_record);
        QVERIFY(owner.keep(1));
        QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
    }
    verifyRecordReadsWhole();
    DisplayOriginals owner(m_record);
    QVERIFY(owner.restoreAll());
    QCOMPARE(m_world.defaultProfile(1), path);
    QCOMPARE(m_world.lut(1), contents.vcgt);
    QVERIFY(owner.takeStartMessage().contains(QStringLiteral("Put back as they were")));
    QVERIFY(!QFile::exists(m_record));
}

// Paths of random characters, anything but NUL: each reads back as it was written, in every
// place the record keeps one.
void TestDisplayOriginals::recordReadsBackEveryPathItWrites()
{
    QRandomGenerator random(20261213);
    const auto randomPath = [&random] {
        QString path = QStringLiteral("/");
        const int length = 1 + random.bounded(120);
        while (path.size() < length) {
            // Mostly the control and Latin range, where escapes live; now and then any plane.
            const uint code
                = random.bounded(4) == 0 ? 1 + random.bounded(0x10FFFF) : 1 + random.bounded(0x250);
            if (QChar::isSurrogate(code))
                continue;
            path += QString::fromUcs4(&code, 1);
        }
        return path;
    };
    const QString file = m_world.filePath(QStringLiteral("paths.json"));
    for (int round = 0; round < 200; ++round) {
        DisplayOriginalsRecord::Contents written;
        DisplayOriginalsRecord::Entry entry;
        entry.identity.output = QStringLiteral("DP-%1").arg(round);
        entry.hasState = true;
        entry.profilePath = randomPath();
        entry.lut = GammaTables::identity();
        entry.left.profilePath = randomPath();
        entry.left.lutDigest = DisplayOriginalsRecord::lutDigest(entry.lut);
        entry.leavingProfile = DisplayOriginalsRecord::Shows::profileKeyOf(randomPath(), {});
        written.entries << entry;
        QString why;
        QVERIFY2(DisplayOriginalsRecord::write(file, written, &why), qPrintable(why));
        DisplayOriginalsRecord::Contents read;
        QStringList refused;
        QString problem;
        QCOMPARE(DisplayOriginalsRecord::read(file, read, refused, problem),
            DisplayOriginalsRecord::Outcome::Read);
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
        QCOMPARE(read.entries.size(), 1);
        QCOMPARE(read.entries.at(0).profilePath, entry.profilePath);
        QCOMPARE(read.entries.at(0).left.profilePath, entry.left.profilePath);
        QCOMPARE(read.entries.at(0).leavingProfile, entry.leavingProfile);
    }
}

void TestDisplayOriginals::recordThatCannotBeWrittenStopsTheChange_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<bool>("midRun"); // else at the run's start
    for (const char *blocker : {"a folder", "a link"}) {
        QTest::addRow("%s at the record's name, at the start", blocker)
            << QString::fromLatin1(blocker) << false;
        QTest::addRow("%s at the record's name, mid-run", blocker)
            << QString::fromLatin1(blocker) << true;
    }
}

// The record is written before the display changes, or the display does not change; putting
// back is never held back by it.
void TestDisplayOriginals::recordThatCannotBeWrittenStopsTheChange()
{
    QFETCH(QString, blocker);
    QFETCH(bool, midRun);
    const auto block = [&] {
        QFile::remove(m_record);
        if (blocker == QLatin1String("a folder"))
            QVERIFY(QDir().mkpath(m_record));
        else
            QVERIFY(QFile::link(m_canary, m_record));
    };
    auto unblock = qScopeGuard([&] {
        if (!QFile::remove(m_record))
            QDir(m_record).removeRecursively();
    });
    const QByteArray canary = bytesOf(m_canary);
    DisplayOriginals owner(m_record);
    if (!midRun) {
        block();
        QVERIFY(!owner.keep(1));
        QVERIFY2(owner.recordFailure().contains(m_record), qPrintable(owner.recordFailure()));
        QVERIFY(!owner.isKept(1));
    } else {
        QVERIFY(owner.keep(1));
        QVERIFY(owner.recordFailure().isEmpty());
        block();
        // Neither the profile nor the curves change without the record saying so first.
        QVERIFY(!DisplayProfileUtil::setLinearLUTs(1));
        QVERIFY(!DisplayProfileUtil::setLUTs(1, DisplayTestWorld::scaledLut(0.5, 0.5, 0.5)));
    }
    QCOMPARE(m_world.defaultProfile(1), m_own[1]);
    QCOMPARE(m_world.lut(1), m_ownLut[1]);
    if (midRun) {
        // Changed behind the record's back, as by a step that had its record: still put back.
        QVERIFY(m_world.setState(1, linearInIccFolder(), GammaTables::identity()));
        DisplayOriginals::noteProgramChange(1);
        QVERIFY(owner.restoreAll());
        QCOMPARE(m_world.defaultProfile(1), m_own[1]);
        QCOMPARE(m_world.lut(1), m_ownLut[1]);
        QVERIFY(displayLog().contains(QStringLiteral("Cannot write ") + m_record));
    }
    QCOMPARE(bytesOf(m_canary), canary);
}

void TestDisplayOriginals::startTellsOnlyWhatHappened_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("notTold");
    const QString notNormal = QStringLiteral("did not end normally");
    QTest::newRow("a crash") << QStringLiteral("a crash")
                             << QStringList {notNormal, QStringLiteral("Put back as they were")}
                             << QStringList();
    QTest::newRow("a normal end with a display away")
        << QStringLiteral("a normal end with a display away")
        << QStringList {QStringLiteral("Put back as they were")} << QStringList {notNormal};
    // A record of the build before, which wrote the key only after a normal end.
    QTest::newRow("a normal end with a display away, recorded by the build before")
        << QStringLiteral("an earlier build's normal end")
        << QStringList {QStringLiteral("Put back as they were")} << QStringList {notNormal};
    // As when the record could not be removed: everything is as it was already.
    QTest::newRow("a record that stayed after the put-back")
        << QStringLiteral("a record that stayed") << QStringList() << QStringList();
    QTest::newRow("a damaged record that cannot be moved aside")
        << QStringLiteral("damaged, not moved") << QStringList {QStringLiteral("nor moved aside")}
        << QStringList {QStringLiteral("kept aside")};
}

void TestDisplayOriginals::startTellsOnlyWhatHappened()
{
    QFETCH(QString, what);
    QFETCH(QStringList, told);
    QFETCH(QStringList, notTold);
    if (what == QLatin1String("a normal end with a display away")
        || what == QLatin1String("an earlier build's normal end")) {
        {
            DisplayOriginals owner(m_record);
            QVERIFY(owner.keep(1));
            QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
            QVERIFY(m_world.keepOnlyDisplays({0}));
            QVERIFY(owner.restoreAll());
            owner.noteRunEnded();
        }
        QVERIFY(QFile::exists(m_record));
        QCOMPARE(record().value(QStringLiteral("ended")), QJsonValue(true));
        if (what == QLatin1String("an earlier build's normal end")) {
            QJsonObject earlier = record();
            earlier.remove(QStringLiteral("ended"));
            writeRecord(earlier);
        }
        m_world.restoreWorld();
    } else {
        crashedRun();
    }
    const QString folder = QFileInfo(m_record).absolutePath();
    const QByteArray recordBytes = bytesOf(m_record);
    if (what == QLatin1String("a record that stayed")) {
        DisplayOriginals first(m_record);
        QVERIFY(first.restoreAll());
        QVERIFY(first.takeStartMessage().contains(QStringLiteral("Put back as they were")));
        writeRecordBytes(recordBytes);
    } else if (what == QLatin1String("damaged, not moved")) {
        writeRecordBytes("{\"version\":");
    }
    const QMap<QString, QByteArray> outsideBefore = filesOutside();
    const QString profileBefore = m_world.defaultProfile(1);
    std::unique_ptr<DisplayOriginals> owner;
    if (what == QLatin1String("damaged, not moved")) {
        // The record's folder takes no new name: the record cannot be moved aside.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        {
            const ActingAsNobody nobody;
            owner = std::make_unique<DisplayOriginals>(m_record);
        }
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QFile::exists(m_record));
    } else {
        owner = std::make_unique<DisplayOriginals>(m_record);
    }
    QVERIFY(owner->restoreAll());
    const QString message = owner->takeStartMessage();
    QCOMPARE(message.isEmpty(), told.isEmpty());
    for (const QString &line : told)
        QVERIFY2(message.contains(line), qPrintable(line + QStringLiteral(" not in: ") + message));
    for (const QString &line : notTold)
        QVERIFY2(!message.contains(line), qPrintable(line + QStringLiteral(" in: ") + message));
    if (what == QLatin1String("a record that stayed")) {
        QCOMPARE(m_world.defaultProfile(1), profileBefore);
        QCOMPARE(filesOutside(), outsideBefore);
    } else if (what != QLatin1String("damaged, not moved")) {
        QCOMPARE(m_world.defaultProfile(1), m_own[1]);
        QCOMPARE(m_world.lut(1), m_ownLut[1]);
    }
}

void TestDisplayOriginals::darkMonitorSettingsAreRefusedAndTold_data()
{
    // The monitor controls a crashed run left kept, as "code=original ...".
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("dark");
    QTest::newRow("contrast 0") << QStringLiteral("16=80 18=0") << true;
    QTest::newRow("brightness 0 and contrast 0") << QStringLiteral("16=0 18=0") << true;
    QTest::newRow("backlight 0") << QStringLiteral("16=80 19=0") << true;
    QTest::newRow("all three gains 0") << QStringLiteral("16=80 22=0 24=0 26=0") << true;
    QTest::newRow("two gains 0") << QStringLiteral("16=80 22=0 24=0 26=90") << false;
    QTest::newRow("brightness 0") << QStringLiteral("16=0 18=50") << false;
}

// Saved monitor settings that would leave the screen dark are never written back: the display's
// profile still goes back, and the start says the monitor settings could not be put back.
DisplayOriginals::MonitorControls TestDisplayOriginals::keepControlsInRecord(const QString &kept)
{
    QJsonObject root = record();
    QJsonArray displays = root.value(QStringLiteral("displays")).toArray();
    QJsonObject entry = displays.at(0).toObject();
    QJsonArray controls;
    DisplayOriginals::MonitorControls monitor;
    for (const QString &pair : kept.split(QLatin1Char(' '))) {
        const int code = pair.section(QLatin1Char('='), 0, 0).toInt();
        const QString values = pair.section(QLatin1Char('='), 1);
        const int original = values.section(QLatin1Char(':'), 0, 0).toInt();
        const int left = values.contains(QLatin1Char(':'))
            ? values.section(QLatin1Char(':'), 1).toInt()
            : original + 30;
        controls.append(QJsonObject {{QStringLiteral("code"), code},
            {QStringLiteral("original"), original}, {QStringLiteral("left"), left}});
        monitor.append(qMakePair(code, quint16(left)));
    }
    entry.insert(QStringLiteral("controls"), controls);
    displays[0] = entry;
    root.insert(QStringLiteral("displays"), displays);
    writeRecord(root);
    return monitor;
}

void TestDisplayOriginals::darkMonitorSettingsAreRefusedAndTold()
{
    QFETCH(QString, kept);
    QFETCH(bool, dark);
    crashedRun();
    // What the crashed run left on the monitor: each 30 more than its original.
    TestMonitor monitor(keepControlsInRecord(kept));

    DisplayOriginals owner(m_record);
    monitor.attach(owner);
    QVERIFY(owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    QCOMPARE(m_world.defaultProfile(1), m_own[1]);
    QCOMPARE(m_world.lut(1), m_ownLut[1]);
    const QString message = owner.takeStartMessage();
    const QString name = message.section(QStringLiteral("Put back as they were: "), 1)
                             .section(QLatin1Char('.'), 0, 0);
    QVERIFY2(!name.isEmpty(), qPrintable(message));
    if (!dark) {
        QCOMPARE(monitor.written().size(), 1);
        QCOMPARE(monitor.written().first().size(), monitor.values().size());
        QVERIFY2(!message.contains(QLatin1String("monitor settings")), qPrintable(message));
        return;
    }
    QVERIFY(monitor.written().isEmpty());
    // The profile is named as what is back; the monitor settings as what is not.
    QVERIFY2(name.startsWith(QLatin1String("the profile of ")), qPrintable(message));
    const QString display = name.mid(int(qstrlen("the profile of ")));
    QVERIFY2(message.contains(
                 QStringLiteral("The monitor settings of %1 could not be put back: ").arg(display)),
        qPrintable(message));
    QVERIFY2(
        message.contains(QLatin1String("please set them on the monitor")), qPrintable(message));
    QVERIFY(!owner.controlsKept(1));
}

void TestDisplayOriginals::startNamesThePartOfADisplayEachLineIsAbout_data()
{
    QTest::addColumn<bool>("profileChosenSince");
    QTest::addColumn<bool>("controlsSetSince");
    QTest::addColumn<QStringList>("told"); // %1 the display's name
    QTest::newRow("both back") << false << false
                               << QStringList {QStringLiteral("Put back as they were: %1.")};
    QTest::newRow("monitor settings set since")
        << false << true
        << QStringList {QStringLiteral("Put back as they were: the profile of %1."),
               QStringLiteral("Left as you set them since: the monitor settings of %1.")};
    QTest::newRow("profile chosen since")
        << true << false
        << QStringList {QStringLiteral("Put back as they were: the monitor settings of %1."),
               QStringLiteral("Left as you set them since: the profile of %1.")};
    QTest::newRow("both set since")
        << true << true << QStringList {QStringLiteral("Left as you set them since: %1.")};
}

// A display's profile and its monitor's settings may fare apart at the start after a crash:
// each line of the message then says which part it is about.
void TestDisplayOriginals::startNamesThePartOfADisplayEachLineIsAbout()
{
    QFETCH(bool, profileChosenSince);
    QFETCH(bool, controlsSetSince);
    QFETCH(QStringList, told);
    crashedRun();
    TestMonitor monitor(keepControlsInRecord(QStringLiteral("16=80 18=50")));
    if (controlsSetSince)
        monitor.set(16, 33);
    if (profileChosenSince)
        QVERIFY(m_world.setState(1, m_userProfile, m_userLut));
    DisplayOriginals owner(m_record);
    monitor.attach(owner);
    QVERIFY(owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    const QString message = owner.takeStartMessage();
    const QString name = measuredName();
    for (const QString &line : qAsConst(told))
        QVERIFY2(message.contains(line.arg(name)),
            qPrintable(line.arg(name) + QStringLiteral(" not in: ") + message));
}

void TestDisplayOriginals::programEndCutsAPutBackShort_data()
{
    QTest::addColumn<bool>("monitorStops"); // its request ends once the writer is stopped
    QTest::newRow("monitor ends its request when stopped") << true;
    QTest::newRow("monitor holds its request") << false;
}

// The process ends (its statics go) while a monitor's controls go back and their owner is gone
// already: the process ends cleanly, promptly, and the controls stay in the record. In a
// process of its own, which the row starts.
void TestDisplayOriginals::programEndCutsAPutBackShort()
{
    QFETCH(bool, monitorStops);
    const char *const childMark = "TINTORO_TEST_PROCESS_END";
    if (!qEnvironmentVariableIsSet(childMark)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("programEndCutsAPutBackShort:%1")
                    .arg(QString::fromLatin1(QTest::currentDataTag()))});
        const bool ended = child.waitForFinished(kHangGuardMs);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                && output.contains(QLatin1String("PASS   : TestDisplayOriginals::"
                                                 "programEndCutsAPutBackShort("))
                && output.contains(QLatin1String(" 0 failed,")),
            qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("Sanitizer")), qPrintable(output));
        return;
    }
    crashedRun();
    keepControlsInRecord(QStringLiteral("16=50 18=40"));
    struct Monitor
    {
        std::atomic<bool> asked {false};
        std::atomic<bool> stopped {false};
    };
    auto monitor = std::make_shared<Monitor>();
    // Long enough for a request that ends when stopped; none for one that is held.
    DisplayOriginals::setEndWait(monitorStops ? 2 * kHangGuardMs : 0);
    {
        DisplayOriginals owner(m_record);
        owner.setControlsAccess(
            [monitor, monitorStops](
                const DisplayDescription &, DisplayOriginals::MonitorControls &, QVector<int> &) {
                monitor->asked = true;
                volatile int seen = 0;
                while (!(monitorStops && monitor->stopped)) {
                    seen = seen + g_monitorRegisters.at(0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                return false;
            },
            [](const DisplayDescription &, const DisplayOriginals::MonitorControls &,
                const std::function<bool()> &, QVector<int> &) { return false; },
            [monitor] { monitor->stopped = true; });
        owner.restoreAll();
        QVERIFY(QTest::qWaitFor([&monitor] { return monitor->asked.load(); }, kHangGuardMs));
        QVERIFY(DisplayOriginals::controlsStillBeingWritten());
    }
    // Not reported as done: the next start puts them back.
    QStringList kept;
    for (const QJsonValue &entry : record().value(QStringLiteral("displays")).toArray()) {
        for (const QJsonValue &control :
            entry.toObject().value(QStringLiteral("controls")).toArray())
            kept << QString::number(control.toObject().value(QStringLiteral("code")).toInt());
    }
    QCOMPARE(kept, QStringList({"16", "18"}));
}

QString TestDisplayOriginals::measuredName()
{
    const DisplayDescription display = SystemServices::instance().displayList().displays().at(1);
    return display.name.isEmpty() || display.name == display.outputName
        ? display.outputName
        : QStringLiteral("%1 (%2)").arg(display.name, display.outputName);
}

void TestDisplayOriginals::settingsWaitingAtASaveAreGivenUpAloud_data()
{
    // The monitor at the start after the crash: "silent" (it gives no value, and answers again
    // later in the run), "held" (it answers no request until let go) or "answers".
    QTest::addColumn<QString>("atStart");
    // When a held monitor is let go: "after the save", or "after the quit" (it holds the
    // put-back through the program's end).
    QTest::addColumn<QString>("letGo");
    // The run's own adjustment: the controls it changes ("code=value ..."), read from the
    // monitor and kept first; those go with the saved profile.
    QTest::addColumn<QString>("adjusted");
    // Whether the monitor then refused them at Home, before the display was measured again.
    QTest::addColumn<bool>("refusedAtHome");
    // The values the save gives up, told at once and at the next start; empty: none.
    QTest::addColumn<QString>("givenUp");
    // The contrast and backlight the monitor has as they were are nothing to set by hand.
    const QString waiting = QStringLiteral("brightness 80, colour preset user 1");
    QTest::newRow("silent at the start") << "silent" << QString() << QString() << false << waiting;
    QTest::newRow("held at the start, let go after the save")
        << "held"
        << "after the save" << QString() << false << waiting;
    QTest::newRow("held through the quit") << "held"
                                           << "after the quit" << QString() << false << waiting;
    // What the record kept from the crashed run is still its original, not what the monitor
    // shows; the red gain is the adjustment's own.
    QTest::newRow("silent at the start, adjusted in the run")
        << "silent" << QString() << QStringLiteral("16=40 22=90") << false << waiting;
    QTest::newRow("all back at the start, adjusted in the run")
        << "answers" << QString() << QStringLiteral("16=40 22=90") << false << QString();
    // An adjustment of an earlier branch of this run: Home did not bring its brightness back.
    QTest::newRow("adjusted, refused at Home, measured again")
        << "answers" << QString() << QStringLiteral("16=40") << true
        << QStringLiteral("brightness 80");
}

// The state a kill during the automatic adjustment leaves: the monitor at brightness 0 and
// colour preset 5, the record keeping its brightness 80, contrast 50, backlight 100 and preset 11
// (the user preset). The monitor does not take them back at the next start, and the user saves a
// profile measured as the monitor is: they are not put back over that profile, and are never
// dropped in silence either. The save tells the values the monitor does not have, the record
// keeps them until the next start has told them too, and every log line says what became of
// them.
void TestDisplayOriginals::settingsWaitingAtASaveAreGivenUpAloud()
{
    QFETCH(QString, atStart);
    QFETCH(QString, letGo);
    QFETCH(QString, adjusted);
    QFETCH(bool, refusedAtHome);
    QFETCH(QString, givenUp);
    crashedRun();
    DisplayOriginals::MonitorControls shown
        = keepControlsInRecord(QStringLiteral("16=80:0 18=50:50 19=100:100 20=11:5"));
    shown << qMakePair(0x16, quint16(100));
    TestMonitor monitor(shown);
    const QString output = SystemServices::instance().displayList().displays().at(1).outputName;
    const QString told = givenUp.isEmpty()
        ? QString()
        : QStringLiteral("The monitor settings of %1 could not be put back before a profile was "
                         "saved for it: %2; please set them on the monitor, and profile again if "
                         "you do.")
              .arg(measuredName(), givenUp);

    auto owner = std::make_unique<DisplayOriginals>(m_record);
    // A row that fails leaves no read held for the monitor it goes with.
    const auto letGoAtTheEnd = qScopeGuard([&monitor, &owner] {
        monitor.hold(false);
        if (owner)
            owner->waitForControls(kHangGuardMs);
    });
    monitor.attach(*owner);
    if (atStart == QLatin1String("silent"))
        monitor.beSilent();
    monitor.hold(atStart == QLatin1String("held"));
    QVERIFY(owner->restoreAll());
    if (atStart == QLatin1String("held")) {
        QTRY_VERIFY_WITH_TIMEOUT(monitor.holding(), kHangGuardMs);
    } else {
        QVERIFY(owner->waitForControls(kHangGuardMs));
        const QString message = owner->takeStartMessage();
        if (atStart == QLatin1String("silent"))
            QVERIFY2(message.contains(QLatin1String("could not be put back yet: brightness, "
                                                    "contrast, backlight, colour preset;")),
                qPrintable(message));
    }
    monitor.giveNoValueFor({});

    // The run: the display is measured, perhaps after its monitor was adjusted, and saved.
    QVERIFY(owner->keep(1));
    if (!adjusted.isEmpty()) {
        QVERIFY(owner->keepMonitorControls(1, output, monitor.values()));
        DisplayOriginals::MonitorControls changes;
        for (const QString &pair : adjusted.split(QLatin1Char(' ')))
            changes << qMakePair(pair.section(QLatin1Char('='), 0, 0).toInt(),
                quint16(pair.section(QLatin1Char('='), 1).toInt()));
        QVERIFY(owner->noteControlsLeaving(1, output, changes));
        for (const auto &change : qAsConst(changes))
            monitor.set(change.first, change.second);
        owner->noteControlsLeft(1, output, changes);
    }
    if (refusedAtHome) {
        monitor.refuse(true);
        QVERIFY(owner->restoreAll());
        QVERIFY(owner->waitForControls(kHangGuardMs));
        monitor.refuse(false);
        QVERIFY(owner->keep(1));
    }
    const DisplayOriginals::MonitorControls atSave = monitor.values();
    const int writesBeforeSave = monitor.writes();
    const int logBefore = displayLog().size();
    owner->adoptCurrent(1);
    const QString savedMessage = owner->takeStartMessage();
    if (told.isEmpty()) {
        QVERIFY2(savedMessage.isEmpty(), qPrintable(savedMessage));
    } else {
        QVERIFY2(savedMessage.contains(told), qPrintable(savedMessage));
        QVERIFY2(!savedMessage.contains(QLatin1String("red gain")), qPrintable(savedMessage));
    }
    const QString saveLog = displayLog().mid(logBefore);
    if (givenUp.isEmpty())
        QVERIFY2(!saveLog.contains(QLatin1String("given up")), qPrintable(saveLog));
    else
        QVERIFY2(saveLog.contains(QStringLiteral("given up (%1), kept in the record until a start "
                                                 "has told them")
                                      .arg(givenUp)),
            qPrintable(saveLog));
    DisplayOriginalsRecord::Contents contents;
    QStringList refused;
    QString problem;
    DisplayOriginalsRecord::read(m_record, contents, refused, problem);
    QStringList kept;
    for (const DisplayOriginalsRecord::Entry &entry : qAsConst(contents.entries)) {
        for (const DisplayOriginalsRecord::Control &control : entry.controls) {
            QVERIFY(control.givenUp && control.profiled);
            kept << DisplayOriginalsRecord::controlValue(control.code, control.original);
        }
    }
    QCOMPARE(kept.join(QStringLiteral(", ")), givenUp);

    if (letGo == QLatin1String("after the save")) {
        monitor.hold(false);
        QVERIFY(owner->waitForControls(kHangGuardMs));
    }
    // The quit.
    const int logAtQuit = displayLog().size();
    QVERIFY(owner->restoreAll());
    if (letGo == QLatin1String("after the quit")) {
        QVERIFY(!owner->finishControls(0, 0));
        const QString quitLog = displayLog().mid(logAtQuit);
        QVERIFY2(quitLog.contains(QLatin1String("brightness, colour preset, given up, stay in the "
                                                "record until a start has told them")),
            qPrintable(quitLog));
        QVERIFY2(!quitLog.contains(QLatin1String("for the next start to put back")),
            qPrintable(quitLog));
        monitor.hold(false);
    }
    QVERIFY(owner->waitForControls(kHangGuardMs));
    owner->noteRunEnded();
    owner.reset();
    // Nothing went back over the saved profile.
    QCOMPARE(monitor.values(), atSave);
    QCOMPARE(monitor.writes(), writesBeforeSave);
    QCOMPARE(QFile::exists(m_record), !givenUp.isEmpty());

    // The next start, the monitor answering: told once more, then gone from the record.
    owner = std::make_unique<DisplayOriginals>(m_record);
    monitor.attach(*owner);
    QVERIFY(owner->restoreAll());
    QVERIFY(owner->waitForControls(kHangGuardMs));
    const QString message = owner->takeStartMessage();
    if (told.isEmpty())
        QVERIFY2(!message.contains(QLatin1String("monitor settings")), qPrintable(message));
    else
        QVERIFY2(message.contains(told), qPrintable(message));
    QCOMPARE(monitor.values(), atSave);
    QCOMPARE(monitor.writes(), writesBeforeSave);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_record), kHangGuardMs);
    owner.reset();
    owner = std::make_unique<DisplayOriginals>(m_record);
    QVERIFY(owner->restoreAll());
    QVERIFY(owner->takeStartMessage().isEmpty());
}

void TestDisplayOriginals::oneUnreadControlOfAnAnsweringMonitorIsKept_data()
{
    QTest::addColumn<QString>("kept"); // in the record, as "code=original"
    QTest::newRow("alone in the record") << QStringLiteral("18=50");
    QTest::newRow("beside one that goes back") << QStringLiteral("16=80 18=50");
}

// The monitor answers for its other controls at every start, but gives no value for the contrast
// the record keeps: a failed read, never the monitor's silence. The contrast is kept and tried
// again at six starts in a row, and goes back once the monitor gives it.
void TestDisplayOriginals::oneUnreadControlOfAnAnsweringMonitorIsKept()
{
    QFETCH(QString, kept);
    crashedRun();
    DisplayOriginals::MonitorControls shown = keepControlsInRecord(kept);
    shown << qMakePair(0x14, quint16(5));
    if (shown.size() == 2)
        shown << qMakePair(0x10, quint16(70));
    TestMonitor monitor(shown);
    monitor.giveNoValueFor({0x12});
    const int logBefore = displayLog().size();
    for (int start = 1; start <= 6; ++start) {
        DisplayOriginals owner(m_record);
        monitor.attach(owner);
        QVERIFY(owner.restoreAll());
        QVERIFY(owner.waitForControls(kHangGuardMs));
        const QString message = owner.takeStartMessage();
        QVERIFY2(message.contains(QLatin1String("could not be put back yet: contrast;")),
            qPrintable(QStringLiteral("start %1: %2").arg(start).arg(message)));
        QVERIFY2(!message.contains(QLatin1String("could not be put back: ")), qPrintable(message));
        QVERIFY(owner.controlsKept(1));
        const QJsonArray displays = record().value(QStringLiteral("displays")).toArray();
        QCOMPARE(displays.size(), 1);
        QVERIFY2(!displays.at(0).toObject().contains(QStringLiteral("unanswered")),
            qPrintable(QJsonDocument(displays.at(0).toObject()).toJson()));
    }
    QVERIFY(!displayLog().mid(logBefore).contains(QLatin1String("answered at none")));
    monitor.giveNoValueFor({});
    DisplayOriginals owner(m_record);
    monitor.attach(owner);
    QVERIFY(owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    QVERIFY(monitor.values().contains(qMakePair(0x12, quint16(50))));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_record), kHangGuardMs);
}

void TestDisplayOriginals::entryOfAnotherBuildIsNeverDroppedInSilence_data()
{
    // What is planted in the record's entry of display 1, which keeps its profile own-1.icc
    // (backlight 0.7) and the monitor's brightness 80 and contrast 50: "key=JSON" on the entry,
    // "each control key=JSON" on each of its controls, "another control JSON" beside them.
    QTest::addColumn<QStringList>("planted");
    // The controls the entry keeps, as keepControlsInRecord takes them.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("monitorDoes"); // "answer", "nothing" (no value) or "refuse"
    QTest::addColumn<bool>("profileBack");
    QTest::addColumn<bool>("controlsBack");
    QTest::addColumn<QStringList>("told"); // %1 the display's name
    // What the log says was left out of the entry, the rest taken: no refusal.
    QTest::addColumn<QString>("leftOut");
    const QString two = QStringLiteral("16=80 18=50");
    const QString back = QStringLiteral("Put back as they were: %1.");
    const QString givenUp = QStringLiteral("The monitor settings of %1 could not be put back: "
                                           "brightness 80, contrast 50; please set them on the "
                                           "monitor.");
    // Counts past what this build writes: read as the most it writes.
    QTest::newRow("unanswered 5, silent again")
        << QStringList {"unanswered=5"} << two << "nothing" << true << false
        << QStringList {givenUp} << QString();
    // One more start would take the count past the largest int.
    QTest::newRow("unanswered 2147483647, silent again")
        << QStringList {"unanswered=2147483647"} << two << "nothing" << true << false
        << QStringList {givenUp} << QString();
    QTest::newRow("unanswered 5, answering") << QStringList {"unanswered=5"} << two << "answer"
                                             << true << true << QStringList {back} << QString();
    QTest::newRow("refusals 2, refused again")
        << QStringList {"each control refusals=2"} << two << "refuse" << true << false
        << QStringList {givenUp} << QString();
    QTest::newRow("failures 2") << QStringList {"failures=2"} << two << "answer" << true << true
                                << QStringList {back} << QString();
    QTest::newRow("unanswered not a number")
        << QStringList {"unanswered=\"five\""} << two << "nothing" << true << false
        << QStringList {QStringLiteral("The monitor settings of %1 could not be put back yet: "
                                       "brightness, contrast;")}
        << QString();
    // A code another build keeps is left out; the rest goes back.
    const QString newerControl
        = QStringLiteral("another control {\"code\":98,\"original\":95,\"left\":40}");
    const QString controlLeftOut
        = QStringLiteral("monitor control 0x62 (95) of entry 0 (%1) is none the program keeps; "
                         "left out");
    QTest::newRow("a control this build does not keep")
        << QStringList {newerControl} << two << "answer" << true << true
        << QStringList {back,
               QStringLiteral("The monitor settings of %1 that this version of the program does "
                              "not keep were not put back: control 0x62 95; please set them on "
                              "the monitor.")}
        << controlLeftOut;
    // Besides every control this build keeps: still only that one is left out.
    QTest::newRow("every control this build keeps, and one it does not")
        << QStringList {newerControl}
        << "16=80 18=50 19=60 20=5 22=50 24=50 26=50 108=50 110=50 112=50"
        << "answer" << true << true
        << QStringList {back,
               QStringLiteral("The monitor settings of %1 that this version of the program does "
                              "not keep were not put back: control 0x62 95; please set them on "
                              "the monitor.")}
        << controlLeftOut;
    // Parts of the entry another build keeps are told as its controls are, by names that do
    // not split a line; the rest goes back.
    QTest::newRow("parts this build does not know")
        << QStringList {"hdrState={\"mode\":\"pq\",\"peak\":600}", "note\nsplit=1"} << two
        << "answer" << true << true
        << QStringList {back,
               QStringLiteral("The settings of %1 that this version of the program does not keep "
                              "were not put back: hdrState, note\ufffdsplit; please check them.")}
        << QStringLiteral("the part \"hdrState\" of entry 0 (%1) is none the program keeps; left "
                          "out");
    // A part that does not read is refused and named; the other part goes back.
    QTest::newRow("curves that do not read")
        << QStringList {"original={\"profile\":\"\"}"} << two << "answer" << false << true
        << QStringList {QStringLiteral("Put back as they were: the monitor settings of %1."),
               QStringLiteral("What the last run kept of %1 could not be read, so it was not put "
                              "back: its profile, curves and backlight; please check them.")}
        << QString();
    QTest::newRow("controls that do not read")
        << QStringList {"controls=[{\"code\":16,\"original\":\"80\"},{\"code\":18,\"original\":50}"
                        "]"}
        << two << "answer" << true << false
        << QStringList {QStringLiteral("Put back as they were: the profile of %1."),
               QStringLiteral("What the last run kept of %1 could not be read, so it was not put "
                              "back: contrast 50, brightness; please check them.")}
        << QString();
    // Refused whole, as its display cannot be named: every value it kept is.
    QTest::newRow("E-EDID digest that does not read")
        << QStringList {"edid=\"not a digest\"", newerControl} << two << "answer" << false << false
        << QStringList {QStringLiteral("What the last run kept of %1 could not be read, so it was "
                                       "not put back: its profile own-1.icc, curves and backlight "
                                       "70%, brightness 80, contrast 50, control 0x62 95; please "
                                       "check them.")}
        << QString();
}

// A record entry written by another build or program, with counts past what this build writes
// or parts it cannot read, is never dropped without the start naming what it did not put back;
// what does read goes back.
void TestDisplayOriginals::entryOfAnotherBuildIsNeverDroppedInSilence()
{
    QFETCH(QStringList, planted);
    QFETCH(QString, kept);
    QFETCH(QString, monitorDoes);
    QFETCH(bool, profileBack);
    QFETCH(bool, controlsBack);
    QFETCH(QStringList, told);
    QFETCH(QString, leftOut);
    crashedRun();
    TestMonitor monitor(keepControlsInRecord(kept));
    const DisplayOriginals::MonitorControls left = monitor.values();
    QJsonObject root = record();
    QJsonArray displays = root.value(QStringLiteral("displays")).toArray();
    QJsonObject entry = displays.at(0).toObject();
    QJsonArray controls = entry.value(QStringLiteral("controls")).toArray();
    const auto json = [](const QString &text) {
        return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
    };
    for (const QString &planting : qAsConst(planted)) {
        const QLatin1String another("another control ");
        const QLatin1String each("each control ");
        if (planting.startsWith(another)) {
            QVERIFY(json(planting.mid(another.size())).isObject());
            controls.append(json(planting.mid(another.size())));
            entry.insert(QStringLiteral("controls"), controls);
            continue;
        }
        const QString assignment = planting.startsWith(each) ? planting.mid(each.size()) : planting;
        const QString key = assignment.section(QLatin1Char('='), 0, 0);
        const QJsonValue value = json(assignment.section(QLatin1Char('='), 1));
        QVERIFY(!value.isUndefined());
        if (planting.startsWith(each)) {
            for (int c = 0; c < controls.size(); ++c) {
                QJsonObject control = controls.at(c).toObject();
                control.insert(key, value);
                controls[c] = control;
            }
            entry.insert(QStringLiteral("controls"), controls);
        } else {
            entry.insert(key, value);
        }
    }
    displays[0] = entry;
    root.insert(QStringLiteral("displays"), displays);
    writeRecord(root);

    const int logBefore = displayLog().size();
    DisplayOriginals owner(m_record);
    monitor.attach(owner);
    if (monitorDoes == QLatin1String("nothing"))
        monitor.beSilent();
    monitor.refuse(monitorDoes == QLatin1String("refuse"));
    QVERIFY(owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    const QString message = owner.takeStartMessage();
    for (const QString &line : qAsConst(told))
        QVERIFY2(message.contains(line.arg(measuredName())),
            qPrintable(line.arg(measuredName()) + QStringLiteral(" not in: ") + message));
    if (!leftOut.isEmpty()) {
        const QString output = SystemServices::instance().displayList().displays().at(1).outputName;
        const QStringList logged = displayLog().mid(logBefore).split(QLatin1Char('\n'));
        const QStringList lines = logged.filter(leftOut.arg(output));
        QVERIFY2(lines.size() == 1 && lines.first().contains(QLatin1String("  INFO  ")),
            qPrintable(leftOut.arg(output) + QStringLiteral(" not logged once as a message in:\n")
                + logged.join(QLatin1Char('\n'))));
        QVERIFY2(logged.filter(QStringLiteral("refused")).isEmpty(),
            qPrintable(logged.filter(QStringLiteral("refused")).join(QLatin1Char('\n'))));
    }
    QCOMPARE(m_world.defaultProfile(1), profileBack ? m_own[1] : QString());
    QCOMPARE(m_world.lut(1), profileBack ? m_ownLut[1] : GammaTables::identity());
    QVERIFY2(qAbs(backlight(1) - (profileBack ? 0.7 : 0.4)) < 1e-6,
        qPrintable(QString::number(backlight(1))));
    DisplayOriginals::MonitorControls original;
    for (const QString &pair : kept.split(QLatin1Char(' ')))
        original << qMakePair(pair.section(QLatin1Char('='), 0, 0).toInt(),
            quint16(pair.section(QLatin1Char('='), 1).toUShort()));
    QCOMPARE(monitor.values(), controlsBack ? original : left);
    // No code but the kept ones ever reaches the monitor.
    for (const DisplayOriginals::MonitorControls &written : monitor.written()) {
        for (const auto &control : written)
            QVERIFY2(DisplayOriginalsRecord::isSavedControl(control.first),
                qPrintable(QString::number(control.first, 16)));
    }
}

void TestDisplayOriginals::withdrawnPutBackWritesNoMore_data()
{
    // "a save": a profile is saved for the display; "a run": a run goes on to measure it.
    QTest::addColumn<QString>("withdrawnBy");
    QTest::newRow("withdrawn at a save") << QStringLiteral("a save");
    QTest::newRow("withdrawn for a run") << QStringLiteral("a run");
}

// The start after a crash puts back brightness 80, contrast 50 and colour preset 11; the monitor
// takes the brightness, then holds the request that follows. Meanwhile the put-back is
// withdrawn. Let go, the monitor gets nothing more. The others stay as the run left them, given
// up at the save and told, or waiting for the run's end, which puts them back. The brightness it
// took is never told as not put back: for a run it is as it was, gone from the record; at a save
// it came from a write on its way over the profile just measured, which it no longer describes,
// told at once and by the next start, and never as put back.
void TestDisplayOriginals::withdrawnPutBackWritesNoMore()
{
    QFETCH(QString, withdrawnBy);
    crashedRun();
    TestMonitor monitor(keepControlsInRecord(QStringLiteral("16=80:0 18=50:20 20=11:5")));
    const DisplayOriginals::MonitorControls adjusted = monitor.values();
    DisplayOriginals owner(m_record);
    const auto letGoAtTheEnd = qScopeGuard([&monitor, &owner] {
        monitor.hold(false);
        owner.waitForControls(kHangGuardMs);
    });
    monitor.attach(owner);
    monitor.holdAfterNextWrite();
    QVERIFY(owner.restoreAll());
    QTRY_VERIFY_WITH_TIMEOUT(monitor.holding(), kHangGuardMs);
    const DisplayDescription measured = SystemServices::instance().displayList().displays().at(1);
    QCOMPARE(owner.controlsGoingBack(),
        QStringList {measured.name.isEmpty() ? measured.outputName : measured.name});
    if (withdrawnBy == QLatin1String("a save")) {
        QVERIFY(owner.keep(1));
        owner.adoptCurrent(1);
    } else {
        owner.withdrawControls();
    }
    QVERIFY(owner.controlsGoingBack().isEmpty());
    monitor.hold(false);
    QVERIFY(owner.waitForControls(kHangGuardMs));

    const DisplayOriginals::MonitorControls brightness {qMakePair(0x10, quint16(80))};
    QCOMPARE(monitor.landed(), brightness);
    QCOMPARE(monitor.values(), DisplayOriginals::MonitorControls(brightness) + adjusted.mid(1));
    const QString message = owner.takeStartMessage();
    const QString overProfile = QStringLiteral(
        "The monitor of %1 took brightness 80 after a profile was measured for it: "
        "that profile no longer describes the display; please profile it again.")
                                    .arg(measuredName());
    QVERIFY2(!message.contains(QStringLiteral("Put back as they were: %1.").arg(measuredName())),
        qPrintable(message));
    if (withdrawnBy == QLatin1String("a run"))
        QVERIFY2(!message.contains(QLatin1String("brightness")), qPrintable(message));
    QStringList kept;
    for (const QJsonValue &entry : record().value(QStringLiteral("displays")).toArray()) {
        for (const QJsonValue &control :
            entry.toObject().value(QStringLiteral("controls")).toArray()) {
            const QJsonObject c = control.toObject();
            kept << QStringLiteral("%1%2")
                        .arg(c.value(QStringLiteral("code")).toInt())
                        .arg(c.value(QStringLiteral("givenUp")).toBool() ? " given up" : "");
        }
    }
    if (withdrawnBy == QLatin1String("a save")) {
        QCOMPARE(kept, QStringList({"16 given up", "18 given up", "20 given up"}));
        const QString notTaken = QStringLiteral(
            "The monitor settings of %1 could not be put back before a profile was saved for it: "
            "contrast 50, colour preset user 1;")
                                     .arg(measuredName());
        QVERIFY2(message.contains(overProfile), qPrintable(message));
        QVERIFY2(message.contains(notTaken), qPrintable(message));
        // The next start tells both again, writes nothing, and the record goes.
        DisplayOriginals next(m_record);
        monitor.attach(next);
        QVERIFY(next.restoreAll());
        QVERIFY(next.waitForControls(kHangGuardMs));
        const QString told = next.takeStartMessage();
        QVERIFY2(told.contains(overProfile) && told.contains(notTaken), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("Put back as they were: %1.").arg(measuredName())),
            qPrintable(told));
        QCOMPARE(monitor.landed(), brightness);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_record), kHangGuardMs);
        return;
    }
    QVERIFY2(!message.contains(overProfile), qPrintable(message));
    QCOMPARE(kept, QStringList({"18", "20"}));
    // The run's end.
    QVERIFY(owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    QCOMPARE(monitor.values(),
        DisplayOriginals::MonitorControls({qMakePair(0x10, quint16(80)),
            qMakePair(0x12, quint16(50)), qMakePair(0x14, quint16(11))}));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_record), kHangGuardMs);
}

void TestDisplayOriginals::runWaitsForAWriteOnItsWay_data()
{
    // "a write": the monitor took the brightness and holds the request after it, the writing
    // not over; "a read": it holds the reading that comes before any write.
    QTest::addColumn<QString>("held");
    QTest::newRow("a write on its way") << QStringLiteral("a write");
    QTest::newRow("a read held") << QStringLiteral("a read");
}

// The start after a crash puts back brightness 80 and contrast 50; a run withdraws the put-back
// while the monitor holds it. A write already on its way cannot be called back: the run is let
// go on only once it has ended, and the brightness the monitor took is then its original, gone
// from the record, the contrast not written. A held read writes nothing: the run goes on at once,
// and nothing reaches the monitor afterwards.
void TestDisplayOriginals::runWaitsForAWriteOnItsWay()
{
    QFETCH(QString, held);
    crashedRun();
    TestMonitor monitor(keepControlsInRecord(QStringLiteral("16=80:0 18=50:20")));
    DisplayOriginals owner(m_record);
    const auto letGoAtTheEnd = qScopeGuard([&monitor, &owner] {
        monitor.hold(false);
        owner.waitForControls(kHangGuardMs);
    });
    monitor.attach(owner);
    if (held == QLatin1String("a write"))
        monitor.holdAfterNextWrite();
    else
        monitor.hold(true);
    QVERIFY(owner.restoreAll());
    QTRY_VERIFY_WITH_TIMEOUT(monitor.holding(), kHangGuardMs);
    QObject run;
    bool goesOn = false;
    owner.whenControlsBack(&run, [&goesOn] { goesOn = true; });
    QCoreApplication::processEvents();
    QVERIFY(!goesOn);

    owner.withdrawControls();
    QCoreApplication::processEvents();
    QVERIFY(owner.controlsGoingBack().isEmpty());
    if (held == QLatin1String("a read")) {
        QVERIFY(goesOn);
        QVERIFY(owner.controlsFinishingAWrite().isEmpty());
        monitor.hold(false);
        QVERIFY(owner.waitForControls(kHangGuardMs));
        QVERIFY(monitor.written().isEmpty());
        return;
    }
    const DisplayDescription measured = SystemServices::instance().displayList().displays().at(1);
    QCOMPARE(owner.controlsFinishingAWrite(),
        QStringList {measured.name.isEmpty() ? measured.outputName : measured.name});
    QVERIFY(monitor.holding());
    QVERIFY(!goesOn);
    monitor.hold(false);
    QTRY_VERIFY_WITH_TIMEOUT(goesOn, kHangGuardMs);
    QVERIFY(owner.controlsFinishingAWrite().isEmpty());
    QCOMPARE(monitor.landed(), DisplayOriginals::MonitorControls({qMakePair(0x10, quint16(80))}));
    QStringList kept;
    for (const QJsonValue &entry : record().value(QStringLiteral("displays")).toArray()) {
        for (const QJsonValue &control :
            entry.toObject().value(QStringLiteral("controls")).toArray())
            kept << QString::number(control.toObject().value(QStringLiteral("code")).toInt());
    }
    QCOMPARE(kept, QStringList({"18"}));
}

// At the quit the monitor still gives no value for the contrast: it waits in the record for the
// next start, and the quit says so once, not at each step of the program's end.
void TestDisplayOriginals::quitSaysOnceWhatIsNotBack()
{
    crashedRun();
    TestMonitor monitor(keepControlsInRecord(QStringLiteral("16=80:0 18=50:20")));
    monitor.giveNoValueFor({0x12});
    auto owner = std::make_unique<DisplayOriginals>(m_record);
    monitor.attach(*owner);
    QVERIFY(owner->restoreAll());
    QVERIFY(owner->waitForControls(kHangGuardMs));
    const int logAtQuit = displayLog().size();
    // The quit, as the program ends.
    QVERIFY(owner->restoreAll());
    QVERIFY(owner->finishControls(kHangGuardMs, kHangGuardMs));
    QVERIFY(owner->restoreAll());
    QVERIFY(owner->waitForControls(kHangGuardMs));
    owner->noteRunEnded();
    owner.reset();
    const QString quitLog = displayLog().mid(logAtQuit);
    QCOMPARE(quitLog.count(QLatin1String("are not all put back yet (contrast)")), 1);
    QCOMPARE(monitor.values(),
        DisplayOriginals::MonitorControls(
            {qMakePair(0x10, quint16(80)), qMakePair(0x12, quint16(20))}));

    // The next start tries the contrast again.
    monitor.giveNoValueFor({});
    DisplayOriginals next(m_record);
    monitor.attach(next);
    QVERIFY(next.restoreAll());
    QVERIFY(next.waitForControls(kHangGuardMs));
    QCOMPARE(monitor.values(),
        DisplayOriginals::MonitorControls(
            {qMakePair(0x10, quint16(80)), qMakePair(0x12, quint16(50))}));
}

// A record of another build keeps, for each of two displays, 246 control codes this build does
// not keep. The start names ten of each display's with their values and how many more, so that
// its message stays a few lines; the log names every one, as left out, not refused.
void TestDisplayOriginals::longListsAreCutInTheStartMessage()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_record).path()));
    QVERIFY(
        QFile::copy(QStringLiteral(FIXTURES "/originals-unknown-controls-2x246.json"), m_record));
    QVERIFY(QFile::setPermissions(m_record, QFile::ReadOwner | QFile::WriteOwner));
    const int logBefore = displayLog().size();
    DisplayOriginals owner(m_record);
    QVERIFY(owner.restoreAll());
    QVERIFY(owner.waitForControls(kHangGuardMs));
    const QStringList lines = owner.takeStartMessage().split(QLatin1Char('\n'));

    QStringList firstTen;
    for (int code = 0; code < 10; ++code)
        firstTen << QStringLiteral("control 0x%1 65535").arg(code, 2, 16, QLatin1Char('0'));
    QStringList expected;
    for (const QString &display : {QStringLiteral("Monitor 00"), QStringLiteral("Monitor 01")})
        expected << QStringLiteral("The monitor settings of %1 %2 (%3) that this version of the "
                                   "program does not keep were not put back: %4 and 236 more; "
                                   "please set them on the monitor.")
                        .arg(display, QString(240, QLatin1Char('N')),
                            display.endsWith(QLatin1Char('0')) ? QStringLiteral("lcd")
                                                               : QStringLiteral("laptop"),
                            firstTen.join(QStringLiteral(", ")));
    QCOMPARE(lines, expected);

    const QStringList logged = displayLog().mid(logBefore).split(QLatin1Char('\n'));
    const QStringList leftOut
        = logged.filter(QStringLiteral("is none the program keeps; left out"));
    QCOMPARE(leftOut.size(), 2 * 246);
    QCOMPARE(leftOut.filter(QStringLiteral("  INFO  ")).size(), leftOut.size());
    QVERIFY2(logged.filter(QStringLiteral("refused")).isEmpty(),
        qPrintable(logged.filter(QStringLiteral("refused")).join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestDisplayOriginals)
#include "tst_displayoriginals.moc"
