/*
 * Tests WorldState, which keeps the simulated world's changing state as one JSON file per section
 * in a state folder. The slots cover reading and updating raw sections, refusing bad section names
 * and a missing folder, the typed accessors (gamma tables, default profiles, backlight,
 * sleep-inhibit holders, launches and opened URLs) with their checks on writing and on reading,
 * and locking between processes. init runs before every slot and replaces the IsolatedEnvironment,
 * so each slot starts with an empty state folder. Separate WorldState objects on one folder stand
 * in for separate processes. Two slots also start the worldstate_counter helper from the
 * application folder.
 */
#include "IsolatedEnvironment.h"
#include "StateFolderFile.h"
#include "WorldState.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

class TestWorldState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sectionsRoundTrip();
    void badSectionNamesAreRefused_data();
    void badSectionNamesAreRefused();
    void noFolderIsRefused();
    void unreadableSectionIsLeftAlone();
    void initialValues();
    void typedValuesRoundTrip();
    void badValuesAreRefused();
    void storedValuesAreCheckedOnReading_data();
    void storedValuesAreCheckedOnReading();
    void badStateFoldersAreRefused_data();
    void badStateFoldersAreRefused();
    void recordsKeepTheirOrder();
    void concurrentWritersLoseNothing();
    void lockOfACrashedWriterIsTakenOver();

private:
    // Held by pointer so that init can build a fresh environment, with a fresh temporary folder,
    // for every slot.
    std::unique_ptr<IsolatedEnvironment> m_environment;
};

void TestWorldState::init()
{
    // The new environment is built before the old one is destroyed, and its constructor sets every
    // variable again to point at the new folder.
    m_environment = std::make_unique<IsolatedEnvironment>();
    QVERIFY(m_environment->isValid());
}

void TestWorldState::sectionsRoundTrip()
{
    WorldState state;
    // A default-constructed WorldState takes its folder from TINTORO_SIM_STATE, which the
    // environment set to stateFolder().
    QCOMPARE(state.folder(), m_environment->stateFolder());

    // Prefilled with a stale key to show that readSection replaces the object rather than merging
    // into it.
    QJsonObject section {{QStringLiteral("stale"), true}};
    QVERIFY(state.readSection(QStringLiteral("room"), section));
    QVERIFY2(section.isEmpty(), "a section never written reads empty");

    // updateSection passes the stored section to the callback, which edits it in place; the edited
    // object is then written back.
    QVERIFY(state.updateSection(
        QStringLiteral("room"), [](QJsonObject &s) { s.insert(QStringLiteral("lux"), 250); }));
    QVERIFY(state.updateSection(QStringLiteral("instrument"),
        [](QJsonObject &s) { s.insert(QStringLiteral("plugged"), true); }));
    // A read-modify-write: the stored 250 is doubled to 500, which shows the callback sees what
    // was written before.
    QVERIFY(state.updateSection(QStringLiteral("room"), [](QJsonObject &s) {
        s.insert(QStringLiteral("lux"), s.value(QStringLiteral("lux")).toInt() * 2);
    }));

    // Another object on the same folder, as another process would have it.
    WorldState other(m_environment->stateFolder());
    // A second object has nothing in memory, so what it reads must come from the files.
    QVERIFY(other.readSection(QStringLiteral("room"), section));
    QCOMPARE(section, QJsonObject({{QStringLiteral("lux"), 500}}));
    QVERIFY(other.readSection(QStringLiteral("instrument"), section));
    QCOMPARE(section, QJsonObject({{QStringLiteral("plugged"), true}}));

    // No lock file stays behind once the writer is done.
    const QStringList files = QDir(state.folder()).entryList(QDir::Files, QDir::Name);
    // The listing is sorted by name. A leftover lock file (named like room.json.lock) would appear
    // in it and fail the comparison.
    QCOMPARE(files, QStringList({QStringLiteral("instrument.json"), QStringLiteral("room.json")}));
}

void TestWorldState::badSectionNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // Rows cover names that are empty, hold a path separator, are absolute or hold a space. Each
    // must be refused before any file is touched.
    QTest::newRow("empty") << QString();
    QTest::newRow("parent folder") << QStringLiteral("../escape");
    QTest::newRow("sub folder") << QStringLiteral("a/b");
    QTest::newRow("absolute") << QStringLiteral("/tmp/x");
    QTest::newRow("space") << QStringLiteral("two words");
}

void TestWorldState::badSectionNamesAreRefused()
{
    QFETCH(QString, name);
    WorldState state;
    bool changed = false;
    QJsonObject out;
    // Each refused call must log an "invalid section" warning; the test fails if none comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("invalid section")));
    QVERIFY(!state.updateSection(name, [&](QJsonObject &) { changed = true; }));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("invalid section")));
    QVERIFY(!state.readSection(name, out));
    QVERIFY(!changed);
    // Had "../escape" been accepted, it would have resolved from root/state to root/escape.json.
    QVERIFY(!QFile::exists(m_environment->path() + QStringLiteral("/escape.json")));
}

void TestWorldState::noFolderIsRefused()
{
    // An explicitly empty folder, so the environment variable is not used. Both calls warn and
    // fail without running the callback.
    WorldState state {QString()};
    bool changed = false;
    QJsonObject out;
    QTest::ignoreMessage(QtWarningMsg, "World state: no state folder");
    QVERIFY(!state.updateSection(QStringLiteral("room"), [&](QJsonObject &) { changed = true; }));
    QTest::ignoreMessage(QtWarningMsg, "World state: no state folder");
    QVERIFY(!state.readSection(QStringLiteral("room"), out));
    QVERIFY(!changed);
}

void TestWorldState::unreadableSectionIsLeftAlone()
{
    WorldState state;
    QVERIFY(QDir().mkpath(state.folder()));
    const QString path = state.folder() + QStringLiteral("/gamma.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Cut-off JSON, so the file cannot be parsed.
    file.write("{ \"lcd\": [1, 2");
    file.close();

    QJsonObject out;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a JSON object")));
    QVERIFY(!state.readSection(QStringLiteral("gamma"), out));
    bool changed = false;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a JSON object")));
    // The update is refused before the callback runs, so the broken file is not replaced; the next
    // lines check that its bytes are unchanged.
    QVERIFY(!state.updateSection(QStringLiteral("gamma"), [&](QJsonObject &) { changed = true; }));
    QVERIFY(!changed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{ \"lcd\": [1, 2"));
}

void TestWorldState::initialValues()
{
    const WorldState state;
    QVector<quint16> table;
    // With no stored table, the identity table comes back: 3 channels of 256 entries, where entry
    // i of each channel is i*257. For example 128 gives 32896 and 255 gives 65535.
    QVERIFY(state.gammaTable(QStringLiteral("lcd"), table));
    QCOMPARE(table.size(), 768);
    for (int channel = 0; channel < 3; ++channel) {
        QCOMPARE(table.at(channel * 256), quint16(0));
        QCOMPARE(table.at(channel * 256 + 128), quint16(128 * 257));
        QCOMPARE(table.at(channel * 256 + 255), quint16(65535));
    }
    QString profile = QStringLiteral("stale");
    // Nothing stored still succeeds, and the empty string overwrites "stale".
    QVERIFY(state.defaultProfile(QStringLiteral("lcd"), profile));
    QVERIFY(profile.isEmpty());
    double level = 0;
    // Backlight defaults to full, 1.0.
    QVERIFY(state.backlight(QStringLiteral("laptop"), level));
    QCOMPARE(level, 1.0);
    WorldState::SleepInhibit inhibit;
    inhibit.held = true;
    // The default is not held, which overwrites the true set just above.
    QVERIFY(state.sleepInhibit(inhibit));
    QVERIFY(!inhibit.held);
}

void TestWorldState::typedValuesRoundTrip()
{
    WorldState writer;
    QVector<quint16> ramp(768);
    // Values are (i*97) % 65536; for example i = 767 gives 74399 - 65536 = 8863. Neighbouring
    // entries differ, so a shifted or mixed-up channel would show in the comparison.
    for (int i = 0; i < ramp.size(); ++i)
        ramp[i] = quint16((i * 97) % 65536);
    QVERIFY(writer.setGammaTable(QStringLiteral("laptop"), ramp));
    QVERIFY(writer.setDefaultProfile(QStringLiteral("lcd"), QStringLiteral("/p/lcd.icc")));
    QVERIFY(writer.setBacklight(QStringLiteral("laptop"), 0.25));
    // Fields in order: held, reason, process id.
    WorldState::SleepInhibit inhibit {true, QStringLiteral("Measuring"), 4242};
    QVERIFY(writer.setSleepInhibit(inhibit));

    // A const reader on the same folder; the getters work on a const object.
    const WorldState reader(m_environment->stateFolder());
    QVector<quint16> table;
    QVERIFY(reader.gammaTable(QStringLiteral("laptop"), table));
    QCOMPARE(table, ramp);
    QVERIFY(reader.gammaTable(QStringLiteral("lcd"), table));
    QCOMPARE(table.at(255), quint16(65535)); // the other display keeps its identity table
    QString profile;
    QVERIFY(reader.defaultProfile(QStringLiteral("lcd"), profile));
    QCOMPARE(profile, QStringLiteral("/p/lcd.icc"));
    double level = 0;
    QVERIFY(reader.backlight(QStringLiteral("laptop"), level));
    QCOMPARE(level, 0.25);
    WorldState::SleepInhibit read;
    QVERIFY(reader.sleepInhibit(read));
    QVERIFY(read.held);
    QCOMPARE(read.reason, QStringLiteral("Measuring"));
    QCOMPARE(read.pid, qint64(4242));
    // Each process holds its own; only the holder ends it.
    QVERIFY(writer.setSleepInhibit({true, QStringLiteral("Reminding"), 4243}));
    QVERIFY(writer.setSleepInhibit({true, QStringLiteral("Measuring again"), 4242}));
    QList<WorldState::SleepInhibit> holders;
    QVERIFY(reader.sleepInhibitHolders(holders));
    QCOMPARE(holders.size(), 2);
    QCOMPARE(holders.at(0).pid, qint64(4243));
    QCOMPARE(holders.at(1).reason, QStringLiteral("Measuring again"));
    // Clearing a process that holds nothing still reports success.
    QVERIFY(writer.clearSleepInhibit(4999));
    QVERIFY(writer.clearSleepInhibit(4242));
    QVERIFY(reader.sleepInhibit(read));
    QVERIFY(read.held);
    QCOMPARE(read.pid, qint64(4243));
    // held=false ends that process's hold, just as clearSleepInhibit does.
    QVERIFY(writer.setSleepInhibit({false, QString(), 4243}));
    QVERIFY(reader.sleepInhibit(read));
    QVERIFY(!read.held);

    // An empty path removes the stored default profile, which then reads back empty.
    QVERIFY(writer.setDefaultProfile(QStringLiteral("lcd"), QString()));
    QVERIFY(reader.defaultProfile(QStringLiteral("lcd"), profile));
    QVERIFY(profile.isEmpty());
}

void TestWorldState::badValuesAreRefused()
{
    WorldState state;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("768 entries")));
    // Only 256 entries, not 768, so the table is refused.
    QVERIFY(!state.setGammaTable(QStringLiteral("lcd"), QVector<quint16>(256, 0)));
    // Below 0, above 1 and NaN are each refused with an "outside 0..1" warning.
    for (double level : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside 0..1")));
        QVERIFY(!state.setBacklight(QStringLiteral("laptop"), level));
    }
    double level = 0;
    // The refused calls stored nothing, so the default of 1.0 remains.
    QVERIFY(state.backlight(QStringLiteral("laptop"), level));
    QCOMPARE(level, 1.0);

    // A table cut short by hand is reported, not padded.
    QVERIFY(state.updateSection(QStringLiteral("gamma"), [](QJsonObject &s) {
        s.insert(QStringLiteral("lcd"), QJsonArray {0, 1, 2});
    }));
    QVector<quint16> table;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("3 entries")));
    QVERIFY(!state.gammaTable(QStringLiteral("lcd"), table));
}

void TestWorldState::storedValuesAreCheckedOnReading_data()
{
    QTest::addColumn<QJsonValue>("backlight"); // of "laptop"; undefined: not stored
    QTest::addColumn<QJsonValue>("pid"); // of the one holder; undefined: no holder
    QTest::addColumn<double>("level"); // -1: refused
    QTest::addColumn<qint64>("holder"); // 0: none read

    // An undefined value marks "not stored" in the columns below.
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("backlight off") << QJsonValue(0.0) << none << 0.0 << qint64(0);
    QTest::newRow("backlight full") << QJsonValue(1.0) << none << 1.0 << qint64(0);
    QTest::newRow("backlight below 0") << QJsonValue(-3) << none << -1.0 << qint64(0);
    QTest::newRow("backlight above 1") << QJsonValue(1.5) << none << -1.0 << qint64(0);
    QTest::newRow("backlight as text")
        << QJsonValue(QStringLiteral("0.5")) << none << -1.0 << qint64(0);
    QTest::newRow("process id") << none << QJsonValue(4242) << 1.0 << qint64(4242);
    // 2147483647 is the largest signed 32-bit value and is accepted; 2147483648, one past it, is
    // refused.
    QTest::newRow("largest process id")
        << none << QJsonValue(2147483647.0) << 1.0 << qint64(2147483647);
    QTest::newRow("process id past the range")
        << none << QJsonValue(2147483648.0) << 1.0 << qint64(0);
    // 1e300 lies far beyond any 64-bit integer, so it cannot be converted to a process id.
    QTest::newRow("process id past 64 bits") << none << QJsonValue(1e300) << 1.0 << qint64(0);
    QTest::newRow("negative process id") << none << QJsonValue(-3) << 1.0 << qint64(0);
    QTest::newRow("fractional process id") << none << QJsonValue(1.5) << 1.0 << qint64(0);
    QTest::newRow("process id as text")
        << none << QJsonValue(QStringLiteral("4242")) << 1.0 << qint64(0);
}

void TestWorldState::storedValuesAreCheckedOnReading()
{
    QFETCH(QJsonValue, backlight);
    QFETCH(QJsonValue, pid);
    QFETCH(double, level);
    QFETCH(qint64, holder);

    // Written as another program or an editor would, past the typed setters.
    WorldState state;
    // The backlight is stored only when a row gives one, so pid rows read the default 1.0.
    if (!backlight.isUndefined())
        QVERIFY(state.updateSection(QStringLiteral("backlight"),
            [&](QJsonObject &s) { s.insert(QStringLiteral("laptop"), backlight); }));
    if (!pid.isUndefined())
        QVERIFY(state.updateSection(QStringLiteral("inhibit"), [&](QJsonObject &s) {
            s.insert(QStringLiteral("holders"),
                QJsonArray {QJsonObject {{QStringLiteral("pid"), pid},
                    {QStringLiteral("reason"), QStringLiteral("x")}}});
        }));

    double read = -1.0;
    // Only rows expecting refusal must see the "not a number in" warning.
    if (level < 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a number in")));
    // The call succeeds exactly when the row expects a level.
    QCOMPARE(state.backlight(QStringLiteral("laptop"), read), level >= 0);
    if (level >= 0)
        QCOMPARE(read, level);

    // A stored but invalid process id is dropped with a warning. sleepInhibit still succeeds and
    // reports nothing held, with pid 0.
    if (!pid.isUndefined() && holder == 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("valid process")));
    WorldState::SleepInhibit inhibit;
    QVERIFY(state.sleepInhibit(inhibit));
    QCOMPARE(inhibit.held, holder != 0);
    QCOMPARE(inhibit.pid, holder);
}

void TestWorldState::badStateFoldersAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("backlight below 0") << QStringLiteral("state-backlight-negative.bin");
    QTest::newRow("backlight above 1") << QStringLiteral("state-backlight-over-one.bin");
    QTest::newRow("process id 1e300") << QStringLiteral("state-inhibit-pid-1e300.bin");
}

void TestWorldState::badStateFoldersAreRefused()
{
    QFETCH(QString, file);
    // Unpacks the fixture into the sections of the state folder before WorldState reads it.
    QVERIFY(
        unpackStateFolder(QStringLiteral(WORLD_FIXTURES "/") + file, m_environment->stateFolder()));
    WorldState state;

    // Whatever the folder holds, no level outside 0..1 and no holder without a process comes
    // out of it.
    double level = 0.5;
    // Either the read is refused and the level left at 0.5, or the level it gives lies within
    // 0..1.
    if (state.backlight(QStringLiteral("laptop"), level))
        QVERIFY2(level >= 0.0 && level <= 1.0, qPrintable(QString::number(level)));
    else
        QCOMPARE(level, 0.5);
    QList<WorldState::SleepInhibit> holders;
    // Listing succeeds, but the holder with an unreadable process id is left out.
    QVERIFY(state.sleepInhibitHolders(holders));
    QVERIFY(holders.isEmpty());

    // The state stays usable: a new holder is kept, the unreadable one dropped.
    QVERIFY(state.setSleepInhibit({true, QStringLiteral("Measuring"), 4242}));
    QJsonObject section;
    QVERIFY(state.readSection(QStringLiteral("inhibit"), section));
    QCOMPARE(section.value(QStringLiteral("holders")).toArray().size(), 1);
    QVERIFY(state.sleepInhibitHolders(holders));
    QCOMPARE(holders.size(), 1);
    QCOMPARE(holders.at(0).pid, qint64(4242));
    QVERIFY(state.setBacklight(QStringLiteral("laptop"), 0.5));
    QVERIFY(state.backlight(QStringLiteral("laptop"), level));
    QCOMPARE(level, 0.5);
}

void TestWorldState::recordsKeepTheirOrder()
{
    WorldState state;
    // Program and arguments are stored apart and come back as given. Arguments with spaces or
    // shell characters are neither joined nor split.
    QVERIFY(state.recordLaunch(QStringLiteral("/bin/TintoroDisplayTray"), {}));
    QVERIFY(state.recordLaunch(
        QStringLiteral("/bin/tool"), {QStringLiteral("a b"), QStringLiteral("; rm -rf /")}));
    QVERIFY(state.recordOpenedUrl(QStringLiteral("https://example.org/help")));
    QVERIFY(state.recordOpenedUrl(QStringLiteral("file:///tmp/x.html")));

    QList<WorldState::Launch> launches;
    QVERIFY(state.launches(launches));
    QCOMPARE(launches.size(), 2);
    QCOMPARE(launches.at(0).program, QStringLiteral("/bin/TintoroDisplayTray"));
    QVERIFY(launches.at(0).arguments.isEmpty());
    QCOMPARE(launches.at(1).arguments,
        QStringList({QStringLiteral("a b"), QStringLiteral("; rm -rf /")}));
    QStringList urls;
    QVERIFY(state.openedUrls(urls));
    QCOMPARE(urls,
        QStringList(
            {QStringLiteral("https://example.org/help"), QStringLiteral("file:///tmp/x.html")}));
}

void TestWorldState::concurrentWritersLoseNothing()
{
    // The helper program sits beside the test executable.
    const QString counter
        = QCoreApplication::applicationDirPath() + QStringLiteral("/worldstate_counter");
    // Four writers each add 1 fifty times, so 200 is expected; any update lost to racing writers
    // would leave less.
    constexpr int writers = 4;
    constexpr int times = 50;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < writers; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        // Arguments are the state folder, the section to count in, and how many times to add.
        processes.back()->start(counter,
            {m_environment->stateFolder(), QStringLiteral("race"), QString::number(times)});
    }
    for (auto &process : processes) {
        // Each writer gets up to 120 seconds.
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    QJsonObject section;
    QVERIFY(WorldState().readSection(QStringLiteral("race"), section));
    QCOMPARE(section.value(QStringLiteral("count")).toInt(), writers * times);
}

void TestWorldState::lockOfACrashedWriterIsTakenOver()
{
    // The lock file a writer leaves when it dies: its process id, which is no longer running.
    QProcess gone;
    // Started with no arguments; only its process id is used. Once it has finished, that id no
    // longer names it.
    gone.start(QCoreApplication::applicationDirPath() + QStringLiteral("/worldstate_counter"), {});
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    WorldState state;
    QVERIFY(QDir().mkpath(state.folder()));
    QFile lock(state.folder() + QStringLiteral("/room.json.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The lock file holds a process id, a program name and a host name on separate lines. The host
    // name is this machine's, so the id refers to one of its processes.
    lock.write(QByteArray::number(deadPid) + "\nworldstate_counter\n"
        + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    // The update succeeds despite the lock file, so the dead writer's lock was taken over rather
    // than blocking.
    QVERIFY(state.updateSection(
        QStringLiteral("room"), [](QJsonObject &s) { s.insert(QStringLiteral("lux"), 80); }));
    QJsonObject section;
    QVERIFY(state.readSection(QStringLiteral("room"), section));
    QCOMPARE(section.value(QStringLiteral("lux")).toInt(), 80);
}

QTEST_GUILESS_MAIN(TestWorldState)
#include "tst_worldstate.moc"
