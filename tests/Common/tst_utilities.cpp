/*
 * Tests the Utilities helper through LocalisedUtilities, a subclass that fixes the locale so
 * language-dependent answers can be checked on any machine. The cases cover delta E of Lab
 * readings and of lists of them, cleaning of display names, update and help addresses, fixed
 * edition answers, data and program folders, the sound files, the screen-saver block and
 * event-pump timers, opening addresses, and starting the tray program. WorldState reports what the
 * code launched or opened, and init clears both the settings store and WorldState's processes file
 * before each case. Cases that start real processes wait up to kHangGuardMs and terminate what
 * they started.
 */
#include "BroltSettings.h"
#include "HangGuard.h"
#include "IProcesses.h"
#include "PatchMeasurementData.h"
#include "SettingsStore.h"
#include "SystemServices.h"
#include "TestHome.h"
#include "Utilities.h"
#include "VarnexDevice.h"
#include "WorldState.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
// Components not given are filled with -1.0 through QList::value's default. An empty Lab list is
// what the delta E rows treat as a reading without Lab, for which the XYZ values are compared
// instead.
PatchMeasurementData reading(QList<double> lab, QList<double> xyz)
{
    PatchMeasurementData data;
    for (int i = 0; i < 3; ++i) {
        data.lab[i] = lab.value(i, -1.0);
        data.xyz[i] = xyz.value(i, -1.0);
    }
    return data;
}

// The system locale is fixed for the process; the tests choose one.
class LocalisedUtilities : public Utilities
{
public:
    explicit LocalisedUtilities(const QString &locale)
        : Utilities(new BroltSettings)
        , _locale(locale)
    { }
    // Overrides the system locale lookup, which is fixed for the process, so each case picks the
    // language that the address and language-code answers use.
    QString getLocale() override { return _locale; }

private:
    QString _locale;
};

QList<WorldState::Launch> launches()
{
    QList<WorldState::Launch> list;
    // Reads the program launches WorldState has recorded for this test's state.
    WorldState().launches(list);
    return list;
}
} // namespace

// Lets SoundStatus serve as a column type for the sound rows.
Q_DECLARE_METATYPE(SoundStatus)

class UtilitiesTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        SettingsStore::open()->clear();
        // Removes WorldState's processes file, so the launch counts the tray cases check are not
        // inflated by earlier cases.
        QFile::remove(WorldState().folder() + QStringLiteral("/processes.json"));
    }

    void deltaEOfTwoReadings_data()
    {
        QTest::addColumn<PatchMeasurementData>("first");
        QTest::addColumn<PatchMeasurementData>("second");
        QTest::addColumn<double>("deltaE");

        // Lab distance: sqrt(3² + 4² + 0²) = 5, while the very different XYZ values are ignored.
        QTest::newRow("Lab distance though XYZ differ")
            << reading({50, 10, -10}, {20, 20, 20}) << reading({53, 14, -10}, {80, 90, 10}) << 5.0;
        QTest::newRow("same Lab") << reading({50, 1, 2}, {1, 1, 1})
                                  << reading({50, 1, 2}, {9, 9, 9}) << 0.0;
        // The first reading lacks Lab, so XYZ is used instead: (10,20,30) against (10,22,30) gives
        // 2.
        QTest::newRow("first without Lab")
            << reading({}, {10, 20, 30}) << reading({50, 0, 0}, {10, 22, 30}) << 2.0;
        QTest::newRow("second without Lab")
            << reading({50, 0, 0}, {1, 2, 2}) << reading({}, {1, 2, 4}) << 2.0;
    }

    void deltaEOfTwoReadings()
    {
        QFETCH(PatchMeasurementData, first);
        QFETCH(PatchMeasurementData, second);
        QFETCH(double, deltaE);

        LocalisedUtilities utilities(QStringLiteral("en_US"));
        // Both argument orders must give the same value, including when only one side has Lab.
        QCOMPARE(utilities.calculateDeltaE(first, second), deltaE);
        QCOMPARE(utilities.calculateDeltaE(second, first), deltaE);
    }

    void deltaEOfCollections()
    {
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        QCOMPARE(utilities.calculateDeltaEforCollection({}, {}), 0.0);
        const QList<PatchMeasurementData> first {reading({50, 0, 0}, {}), reading({60, 0, 0}, {})};
        const QList<PatchMeasurementData> second {reading({53, 4, 0}, {}), reading({60, 1, 0}, {})};
        // Pairs give 5 and 1, averaging 3.
        QCOMPARE(utilities.calculateDeltaEforCollection(first, second), 3.0);
        // A shorter second list is not read past its end.
        QCOMPARE(utilities.calculateDeltaEforCollection(first, second.mid(0, 1)), 2.5);
    }

    void namesAreCleaned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("primaryTagRemoved");
        QTest::addColumn<QString>("fileNameSafe");

        QTest::newRow("forbidden characters")
            << QStringLiteral("  a:b/c\\d?  ") << QStringLiteral("a:b/c\\d?")
            << QStringLiteral("abcd");
        QTest::newRow("every forbidden character")
            << QStringLiteral("x/\"*?<>|:;\\y") << QStringLiteral("x/\"*?<>|:;\\y")
            << QStringLiteral("xy");
        QTest::newRow("primary tag in lower case")
            << QStringLiteral("DELL U2412M (primary display)") << QStringLiteral("DELL U2412M")
            << QStringLiteral("DELL U2412M (primary display)");
        QTest::newRow("primary tag twice")
            << QStringLiteral(" (Primary Display)Left (Primary Display) ") << QStringLiteral("Left")
            << QStringLiteral("(Primary Display)Left (Primary Display)");
        QTest::newRow("nothing to clean")
            << QStringLiteral("Écran 2") << QStringLiteral("Écran 2") << QStringLiteral("Écran 2");
    }

    void namesAreCleaned()
    {
        QFETCH(QString, text);
        QFETCH(QString, primaryTagRemoved);
        QFETCH(QString, fileNameSafe);

        LocalisedUtilities utilities(QStringLiteral("en_US"));
        QCOMPARE(utilities.removeInvalidCharacters(text), primaryTagRemoved);
        QCOMPARE(utilities.removeInvalidCharactersAndTrim(text), fileNameSafe);
    }

    // An empty host means ServerHost stays unset and the built-in host is used. The language
    // suffixes are zh-CHS for zh_CN, zh-CHT for zh_TW and en for en_GB.
    void addressesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("host"); // stored "ServerHost"
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<QString>("helpUrl");

        QTest::newRow("simplified Chinese")
            << QStringLiteral("zh_CN") << QStringLiteral("updates.example")
            << QStringLiteral("https://updates.example/software/"
                              "updates?type=photo&version=1.0.3&language=zh-CHS")
            << QStringLiteral(
                   "https://updates.example/software/online_help?type=photo&language=zh-CHS");
        QTest::newRow("traditional Chinese")
            << QStringLiteral("zh_TW") << QStringLiteral("updates.example")
            << QStringLiteral("https://updates.example/software/"
                              "updates?type=photo&version=1.0.3&language=zh-CHT")
            << QStringLiteral(
                   "https://updates.example/software/online_help?type=photo&language=zh-CHT");
        QTest::newRow("British English with the built-in host")
            << QStringLiteral("en_GB") << QString()
            << QStringLiteral("https://www.varnex.example/software/"
                              "updates?type=photo&version=1.0.3&language=en")
            << QStringLiteral(
                   "https://www.varnex.example/software/online_help?type=photo&language=en");
    }

    void addressesFollowTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, host);
        QFETCH(QString, updateUrl);
        QFETCH(QString, helpUrl);

        // The update address carries only the first three parts of this four-part version, while
        // getApplicationVersion returns all four.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.3.57"));
        if (!host.isEmpty())
            SettingsStore::open()->setValue(QStringLiteral("ServerHost"), host);
        LocalisedUtilities utilities(locale);
        QCOMPARE(utilities.getUpdateUrl(), updateUrl);
        QCOMPARE(utilities.getHelpUrl(), helpUrl);
        // The two-letter code is the locale's first two characters, so zh_CN and zh_TW both give
        // "zh".
        QCOMPARE(utilities.getTwoLetterLanguageCode(), locale.left(2));
        QCOMPARE(utilities.getApplicationVersion().toQString(), QStringLiteral("1.0.3.57"));
    }

    void editionAnswers()
    {
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        QCOMPARE(utilities.getAppFlavor(), SolutionTintoroDisplay);
        QCOMPARE(Utilities::appFlavor(), SolutionTintoroDisplay);
        QCOMPARE(utilities.getDeviceSupported(), DeviceKeloD3);
        QCOMPARE(Utilities::deviceSupported(), DeviceKeloD3);
        QCOMPARE(utilities.getApplicationName(), QStringLiteral("Tintoro Display"));
        // The executable keeps its name.
        QCOMPARE(Utilities::applicationName(), QStringLiteral("TintoroDisplay"));
        QCOMPARE(utilities.getAppLevelUrlAbbreviation(), QStringLiteral("photo"));
        QCOMPARE(utilities.getOSVersion(), 4);
        QVERIFY(!utilities.isWin7OrLater());
        QVERIFY(!utilities.isAeroEnable());
    }

    // The data and log folders are built from XDG_DATA_HOME and end in a slash. getAppDataFolder
    // also creates its folder, which the exists check relies on.
    void foldersAndSiblingPaths()
    {
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        QCOMPARE(utilities.getLogFolder(), data + QStringLiteral("/Varnex/TintoroDisplay/Logs/"));
        QCOMPARE(utilities.getAppDataFolder(), data + QStringLiteral("/Varnex/TintoroDisplay/"));
        QVERIFY(QDir(utilities.getAppDataFolder()).exists());

        const QString programs = QCoreApplication::applicationDirPath();
        // The flag picks one of two sibling programs beside the running executable.
        QCOMPARE(utilities.getAppDir(false), programs + QStringLiteral("/TintoroCalibrate"));
        QCOMPARE(utilities.getAppDir(true), programs + QStringLiteral("/TintoroPallette"));
        QCOMPARE(utilities.getLabProfilePath(),
            programs + QStringLiteral("/share/Profiles/Lab-Profile.icm"));
        QCOMPARE(utilities.getLABProfileNameFullPath(), utilities.getLabProfilePath());
        QCOMPARE(utilities.getRgbProfilePath(),
            programs + QStringLiteral("/share/Profiles/sRGB-Profile.icc"));
        QCOMPARE(utilities.getCMYKProfilePath(),
            programs + QStringLiteral("/share/Profiles/CMYK-Profile.icc"));
    }

    void dataFolderThatCannotBeMadeIsEmpty()
    {
        // Kept so the variable can be restored before any comparison: a failing QCOMPARE returns
        // from the function and would leave the changed value for later cases.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QTemporaryDir root;
        QFile blocker(root.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Pointing the data home below a regular file makes the folders impossible to create, so
        // both getters must answer an empty string.
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/share")));
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        const QString appData = utilities.getAppDataFolder();
        const QString logs = utilities.getLogFolder();
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(appData, QString());
        QCOMPARE(logs, QString());
    }

    // Each status maps to its own file under share/sounds next to the executable.
    void soundsAreShortWaveFiles_data()
    {
        QTest::addColumn<SoundStatus>("status");
        QTest::addColumn<QString>("file");

        QTest::newRow("next measurement") << SoundNextMeasurement << QStringLiteral("measure.wav");
        QTest::newRow("failed") << SoundCalibrationFailed << QStringLiteral("calfailed.wav");
        QTest::newRow("started") << SoundCalibrationStarted << QStringLiteral("calstarted.wav");
        QTest::newRow("open lid") << SoundOpenLid << QStringLiteral("opencover.wav");
    }

    void soundsAreShortWaveFiles()
    {
        QFETCH(SoundStatus, status);
        QFETCH(QString, file);

        LocalisedUtilities utilities(QStringLiteral("en_US"));
        const QString path = utilities.getSoundPath(status);
        QCOMPARE(
            path, QCoreApplication::applicationDirPath() + QStringLiteral("/share/sounds/") + file);

        QFile wave(path);
        QVERIFY2(wave.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = wave.readAll();
        // 44 bytes is the size of the canonical WAV header, so a file must be larger than that to
        // hold any sample.
        QVERIFY(bytes.size() > 44);
        QCOMPARE(bytes.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        // Samples are taken as 16-bit, two bytes each. Fewer than 44100 keeps the sound under one
        // second at 44.1 kHz, as the message states.
        const qint64 samples = (bytes.size() - 44) / 2;
        QVERIFY(samples > 0);
        QVERIFY2(samples < 44100, "a sound longer than a second");
        // Gentle: no sample near full scale.
        const auto *pcm = reinterpret_cast<const qint16 *>(bytes.constData() + 44);
        qint16 peak = 0;
        for (qint64 i = 0; i < samples; ++i)
            peak = qMax<qint16>(peak, qAbs(pcm[i]));
        QVERIFY(peak > 1000);
        // 16384 is half of qint16 full scale.
        QVERIFY(peak < 16384);

        utilities.playSound(status); // must not block or fail without an audio device
    }

    // As named here, deactivateScreenSaver starts the block, which reports activity at once and
    // then on a timer, and activateScreenSaver lifts it. Lifting with no block, or twice, changes
    // nothing.
    void screenSaverBlockReportsActivityUntilLifted()
    {
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        int reports = 0;
        utilities.setUserActivityReporter([&reports] { ++reports; });
        // A 1 ms interval makes the repeated reports arrive well inside the timeout.
        utilities.setUserActivityInterval(1);

        utilities.activateScreenSaver(); // without a block: nothing happens
        QCOMPARE(reports, 0);
        utilities.deactivateScreenSaver();
        QCOMPARE(reports, 1); // at once
        // At least three reports show that the timer repeats rather than firing once.
        QTRY_VERIFY_WITH_TIMEOUT(reports >= 3, kHangGuardMs);

        utilities.activateScreenSaver();
        const int lifted = reports;
        // Gives the event loop several chances to run a timer; an unchanged count shows the block
        // is really lifted.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCOMPARE(reports, lifted);
        utilities.activateScreenSaver();
        QCOMPARE(reports, lifted);
    }

    void eventPumpDeliversTheInstrumentsAnswers_data()
    {
        QTest::addColumn<bool>("byTimer");

        QTest::newRow("explicit pass") << false;
        QTest::newRow("event loop") << true;
    }

    // Device answers are delivered only when the framework's run loop gets a pass, either from
    // utilities' timer (interval 1) or from explicit processAllEvents calls (interval 0 stops the
    // timer).
    void eventPumpDeliversTheInstrumentsAnswers()
    {
        QFETCH(bool, byTimer);

        LocalisedUtilities utilities(QStringLiteral("en_US"));
        utilities.setEventPumpInterval(byTimer ? 1 : 0);
        VnxDeviceCenterRef center = VnxDeviceCenterGetDistributedCenter();
        VnxStringRef name = VnxConstStringCreateWithCString("kelod3");
        int answers = 0;
        const VnxDeviceCommandResponseCallback count
            = [](void *context, VnxDeviceCommandResponseRef) { ++*static_cast<int *>(context); };
        // The captureless lambda converts to the callback's function-pointer type; &answers is
        // passed back to it as the context.
        VnxDeviceCenterRegisterCommandResponseObserver(center, &answers, name, count, false);
        VnxDeviceRef device = VnxDeviceCenterGetDeviceByName(center, name);
        QVERIFY(device);
        VnxDeviceCommandRef command
            = VnxDeviceCommandCreate(VnxConstStringCreateWithCString("Enable"));
        VnxDeviceSendCommand(device, command);
        VnxRelease(command);
        QCOMPARE(answers, 0); // answers wait for a pass of the framework's run loop

        if (byTimer) {
            QTRY_COMPARE_WITH_TIMEOUT(answers, 1, kHangGuardMs);
        } else {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCOMPARE(answers, 0); // the timer is stopped
            // The comma expression runs one pump pass on every retry, then tests the count.
            QTRY_VERIFY_WITH_TIMEOUT((utilities.processAllEvents(), answers == 1), kHangGuardMs);
        }
        // A further pass delivers nothing more, so the single command gave exactly one answer.
        utilities.processAllEvents();
        QCOMPARE(answers, 1);
        // Unregistered before answers goes out of scope, so no callback can later write to the
        // dead stack variable.
        VnxDeviceCenterUnregisterCommandResponseObserver(center, &answers, name, count);
    }

    void addressesOpenThroughTheSystem()
    {
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        utilities.launchBrowserWithUrl(QStringLiteral("https://www.varnex.example/hilfe/über"));
        // An empty address opens nothing, so exactly one address is recorded.
        utilities.launchBrowserWithUrl(QString());
        QStringList urls;
        QVERIFY(WorldState().openedUrls(urls));
        QCOMPARE(urls.size(), 1);
        // QUrl::path() returns the decoded form, so the non-ASCII path must come back as it was
        // given.
        QCOMPARE(QUrl(urls.first()).path(), QStringLiteral("/hilfe/über"));
    }

    // ensureTrayRunning starts the tray from the executable's folder with no arguments, only when
    // numInstancesOfProcessRunning finds none. After the running tray is terminated, the next call
    // starts a second one.
    void trayIsStartedOnlyWhenNoneRuns()
    {
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        const QString tray = QStringLiteral("TintoroDisplayTray");
        // A tray an earlier case ended may still be on its way out.
        QTRY_COMPARE_WITH_TIMEOUT(utilities.numInstancesOfProcessRunning(tray), 0, kHangGuardMs);

        // The tray program itself, started for real on this test's world and state.
        utilities.ensureTrayRunning();
        QList<WorldState::Launch> started = launches();
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().program,
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + tray);
        QVERIFY(started.first().arguments.isEmpty());
        const qint64 pid = started.first().pid;
        QVERIFY(pid > 0);
        // The process list may lag behind the start, so the count is retried until the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(utilities.numInstancesOfProcessRunning(tray), 1, kHangGuardMs);

        utilities.ensureTrayRunning();
        QCOMPARE(launches().size(), 1);

        // kill returns 0 when the signal was delivered, so the pid really belonged to a live
        // process.
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(utilities.numInstancesOfProcessRunning(tray), 0, kHangGuardMs);
        utilities.ensureTrayRunning();
        started = launches();
        QCOMPARE(started.size(), 2);
        QVERIFY(started.last().pid > 0);
        ::kill(pid_t(started.last().pid), SIGTERM);
    }

    // An empty folder keeps this test's environment; "/other" points the state variable at a
    // different folder; "-" removes both the state variable and XDG_RUNTIME_DIR. Only the first
    // row's process should be counted.
    void onlyTraysOfThisWorldAreCounted_data()
    {
        QTest::addColumn<QString>("stateFolder");
        QTest::addColumn<int>("counted");
        QTest::newRow("this world's state") << QString() << 1;
        QTest::newRow("another world's state") << QStringLiteral("/other") << 0;
        QTest::newRow("the default state of a session") << QStringLiteral("-") << 0;
    }

    void onlyTraysOfThisWorldAreCounted()
    {
        QFETCH(QString, stateFolder);
        QFETCH(int, counted);
        LocalisedUtilities utilities(QStringLiteral("en_US"));
        const QString tray = QStringLiteral("TintoroDisplayTray");
        // A tray an earlier case ended may still be on its way out.
        QTRY_COMPARE_WITH_TIMEOUT(utilities.numInstancesOfProcessRunning(tray), 0, kHangGuardMs);

        // A process of the tray's name (a copy of sleep), of this test's world or of another.
        QTemporaryDir folder;
        const QString fakeTray = folder.path() + QLatin1Char('/') + tray;
        // A copy of sleep under the tray's name gives a process whose name matches without running
        // the real tray.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), fakeTray));
        QFile::setPermissions(fakeTray, QFile::ReadOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (stateFolder == QLatin1String("-")) {
            environment.remove(QStringLiteral("TINTORO_SIM_STATE"));
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else if (!stateFolder.isEmpty()) {
            environment.insert(QStringLiteral("TINTORO_SIM_STATE"), folder.path() + stateFolder);
        }
        QProcess running;
        running.setProcessEnvironment(environment);
        // Sleeping 60 seconds keeps the process alive through the case; it is killed at the end.
        running.start(fakeTray, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        // A counted process may take a moment to appear, so that row retries. An uncounted one is
        // checked once, since waiting cannot prove its absence.
        if (counted > 0)
            QTRY_COMPARE_WITH_TIMEOUT(
                utilities.numInstancesOfProcessRunning(tray), counted, kHangGuardMs);
        else
            QCOMPARE(utilities.numInstancesOfProcessRunning(tray), 0);

        utilities.ensureTrayRunning();
        const QList<WorldState::Launch> started = launches();
        // A new tray is started only when no counted tray was found.
        QCOMPARE(started.size(), counted > 0 ? 0 : 1);
        for (const WorldState::Launch &launch : started)
            ::kill(pid_t(launch.pid), SIGTERM);

        running.kill();
        QVERIFY(running.waitForFinished());
    }
};

TINTORO_TEST_MAIN(UtilitiesTest)
#include "tst_utilities.moc"
