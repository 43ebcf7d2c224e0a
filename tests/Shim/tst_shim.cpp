#include "../Common/HangGuard.h"
#include "FakeSystem.h"
#include "InstallActivation.h"
#include "InstallToolRunner.h"
#include "ProfileFolders.h"
#include "ProfileInstaller.h"
#include "TestProfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A missing file and an empty file read the same, as an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in `folder`, hidden ones included, so a left-over temporary file shows.
QStringList entries(const QString &folder)
{
    // QDir::System adds entries such as FIFOs and sockets, and the name sort lets results be
    // compared with literal sorted lists.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The process id a file holds; 0 when it holds none.
pid_t pidIn(const QString &path)
{
    // trimmed drops the newline; toLongLong gives 0 for an empty or non-numeric text, which
    // isRunning treats as not running.
    return pid_t(readAll(path).trimmed().toLongLong());
}

// Whether the process is there and not yet ended (a zombie has ended).
bool isRunning(pid_t pid)
{
    // Signal 0 only probes whether the process exists; pids of 0 or below are excluded because
    // kill would then address process groups.
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    // A zombie still answers kill, so the state letter is read from /proc/<pid>/stat. It is the
    // field after the last ')', because the command name in parentheses may itself hold ')' or
    // spaces. close + 2 skips the ") ", and a file without any ')' counts as running.
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}

} // namespace

class TestShim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void liesInFolder_data();
    void liesInFolder();
    void systemFoldersFollowDataDirs();

    void installUsesProfileInPlace_data();
    void installUsesProfileInPlace();
    void installCopiesIntoUserFolder_data();
    void installCopiesIntoUserFolder();
    void installCreatesUserFolder();
    void freeNameTooLongLeavesNothing();
    void installRefuses_data();
    void installRefuses();
    void refusedFileKeepsSameNamedProfile_data();
    void refusedFileKeepsSameNamedProfile();

    void runnerPassesNamesVerbatim_data();
    void runnerPassesNamesVerbatim();
    void runnerReadsExitCode_data();
    void runnerReadsExitCode();
    void runnerSaysHowTheToolEnded_data();
    void runnerSaysHowTheToolEnded();
    void runnerGivesUpOnHangingTool();
    void runnerStopsWhatTheToolStarted();
    void runnerStopsForTheProgramsEnd_data();
    void runnerStopsForTheProgramsEnd();
    void runnerWithoutTool_data();
    void runnerWithoutTool();
    void defaultToolLiesBesideProgram();

    void activationChecksDisplayFirst_data();
    void activationChecksDisplayFirst();
    void activationRunsTool();
    void activationCountsWhenTheDefaultReadsBack_data();
    void activationCountsWhenTheDefaultReadsBack();
    void failedToolRemovesOnlyWhatItCreated_data();
    void failedToolRemovesOnlyWhatItCreated();
    void aToolThatMadeTheChangeKeepsItsFile_data();
    void aToolThatMadeTheChangeKeepsItsFile();

private:
    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString fakeTool() const;
    // The stand-in tool makes its profile the display's default in the file `store` reads, as
    // the real tool makes it the display's.
    void toolMakesTheChange(FakeProfileStore &store);
    QStringList recordedArguments() const;

    QTemporaryDir m_home;
    QDir m_root;
    QString m_userFolder;
    QString m_systemFolder;
    int m_testNumber = 0;
};

// HOME and the XDG variables are set before any path lookup, so QStandardPaths and the code under
// test see only folders below m_home.
void TestShim::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_DATA_DIRS", m_home.filePath(QStringLiteral("system-share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral(".config")).toUtf8());
    // Test mode off, so that QStandardPaths follows the XDG variables set above rather than its
    // own test locations.
    QStandardPaths::setTestModeEnabled(false);
    qunsetenv("SHIM_FAKE_TOOL_HANG");
    qunsetenv("SHIM_FAKE_TOOL_EXIT");
}

void TestShim::init()
{
    // A fresh tree per test function.
    const QString root = m_home.filePath(QStringLiteral("t%1").arg(++m_testNumber));
    QVERIFY(QDir().mkpath(root));
    m_root = QDir(root);
    // The user folder is not created here: some tests create it and others expect the installer to
    // create it. The system folder exists so that ProfileInstaller's list names a real folder.
    m_userFolder = path(QStringLiteral("user/icc"));
    m_systemFolder = path(QStringLiteral("system/color/icc"));
    QVERIFY(QDir().mkpath(m_systemFolder));
    // The record file lies in this row's tree, so recordedArguments sees only this row's run, and
    // its absence means the tool never started.
    qputenv("SHIM_FAKE_TOOL_RECORD", path(QStringLiteral("record.json")).toUtf8());
    qunsetenv("SHIM_FAKE_TOOL_HANG");
    qunsetenv("SHIM_FAKE_TOOL_EXIT");
    qunsetenv("SHIM_FAKE_TOOL_DEFAULTS");
    qunsetenv("SHIM_FAKE_TOOL_DEFAULT_PATH");
    qunsetenv("SHIM_FAKE_TOOL_KILLED");
    qunsetenv("SHIM_FAKE_TOOL_SIGNAL");
    qunsetenv("SHIM_FAKE_TOOL_STDERR");
    qunsetenv("SHIM_FAKE_TOOL_FLOOD");
    qunsetenv("SHIM_FAKE_TOOL_CHILD");
    qunsetenv("SHIM_FAKE_TOOL_NOTIFY");
}

QString TestShim::fakeTool() const
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("shim_fake_tool"));
}

void TestShim::toolMakesTheChange(FakeProfileStore &store)
{
    // Switches the store from its in-memory map to the JSON file, and tells the tool to write that
    // file. The tool writes it only when it gets exactly a profile path and a display index.
    store.m_defaultsFile = path(QStringLiteral("defaults.json"));
    qputenv("SHIM_FAKE_TOOL_DEFAULTS", store.m_defaultsFile.toUtf8());
}

QStringList TestShim::recordedArguments() const
{
    QStringList arguments;
    // A missing record or one that is not a JSON array yields an empty list.
    for (const QJsonValue &value :
        QJsonDocument::fromJson(readAll(path(QStringLiteral("record.json")))).array())
        arguments << value.toString();
    return arguments;
}

void TestShim::liesInFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");

    // Rows expect a component-wise test after links and dot-dots are resolved, not a string
    // prefix: icc2 is not inside icc, and the folder itself is not inside itself.
    QTest::newRow("directly inside") << "icc/p.icc"
                                     << "icc" << true;
    QTest::newRow("in a subfolder") << "icc/sub/q.icc"
                                    << "icc" << true;
    QTest::newRow("folder with trailing separator") << "icc/p.icc"
                                                    << "icc/" << true;
    QTest::newRow("sibling sharing the name's start") << "icc2/p.icc"
                                                      << "icc" << false;
    QTest::newRow("dot-dot leading out") << "icc/../icc2/p.icc"
                                         << "icc" << false;
    QTest::newRow("dot-dot leading in") << "other/../icc/p.icc"
                                        << "icc" << true;
    // A link inside icc that points outside counts as outside, while a path through a link to icc
    // counts as inside.
    QTest::newRow("link in folder to file outside") << "icc/outside-link.icc"
                                                    << "icc" << false;
    QTest::newRow("file through linked folder") << "link-to-icc/p.icc"
                                                << "icc" << true;
    QTest::newRow("folder given as a link") << "icc/p.icc"
                                            << "link-to-icc" << true;
    QTest::newRow("the folder itself") << "icc"
                                       << "icc" << false;
    QTest::newRow("missing file") << "icc/missing.icc"
                                  << "icc" << false;
    QTest::newRow("missing folder") << "icc/p.icc"
                                    << "nowhere" << false;
    QTest::newRow("folder is a file") << "icc/p.icc"
                                      << "icc/p.icc" << false;
    QTest::newRow("empty folder") << "icc/p.icc"
                                  << "" << false;
}

void TestShim::liesInFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QFETCH(bool, inside);

    QVERIFY(QDir().mkpath(path(QStringLiteral("icc/sub"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("icc2"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("other"))));
    for (const QString &name : {QStringLiteral("icc/p.icc"), QStringLiteral("icc/sub/q.icc"),
             QStringLiteral("icc2/p.icc"), QStringLiteral("other/p.icc")})
        QVERIFY(TestProfiles::writeText(path(name), "x"));
    // QFile::link(target, linkName) makes a symbolic link.
    QVERIFY(QFile::link(
        path(QStringLiteral("other/p.icc")), path(QStringLiteral("icc/outside-link.icc"))));
    QVERIFY(QFile::link(path(QStringLiteral("icc")), path(QStringLiteral("link-to-icc"))));

    // An empty folder column is passed as a null QString; path("") would name the tree's root
    // instead.
    QCOMPARE(ProfileFolders::liesInFolder(path(file), folder.isEmpty() ? QString() : path(folder)),
        inside);
}

void TestShim::systemFoldersFollowDataDirs()
{
    // Two data dirs in order; each is expected to gain color/icc, with the order kept.
    const QStringList dataDirs = {path(QStringLiteral("a")), path(QStringLiteral("b"))};
    const QByteArray previous = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", dataDirs.join(QLatin1Char(':')).toUtf8());
    const QStringList folders = ProfileFolders::systemProfileFolders();
    // Restored before the comparison, so that a failing QCOMPARE, which returns at once, does not
    // leave the variable changed for later tests.
    qputenv("XDG_DATA_DIRS", previous);

    QCOMPARE(folders,
        QStringList({path(QStringLiteral("a/color/icc")), path(QStringLiteral("b/color/icc"))}));
}

void TestShim::installUsesProfileInPlace_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("user folder") << "user/icc";
    QTest::newRow("user subfolder") << "user/icc/vendor";
    QTest::newRow("system folder") << "system/color/icc";
}

// A profile already under the user folder (or a subfolder of it) or under a system folder is
// expected to be used where it is, reported by its canonical path, with nothing added to the user
// folder.
void TestShim::installUsesProfileInPlace()
{
    QFETCH(QString, folder);
    QVERIFY(QDir().mkpath(path(folder)));
    const QString profile = path(folder + QStringLiteral("/p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile));
    // For the system row the user folder does not exist, so userBefore is empty and must stay
    // empty.
    const QStringList userBefore = entries(m_userFolder);

    FakeProfileStore store(m_userFolder);
    QString installed;
    // created starts true so that the test sees the installer set it to false.
    bool created = true;
    QVERIFY(ProfileInstaller(store, {m_systemFolder})
                .installProfileAtPath(profile, installed, &created));
    QCOMPARE(installed, QFileInfo(profile).canonicalFilePath());
    QVERIFY(!created);
    QCOMPARE(entries(m_userFolder), userBefore);
}

void TestShim::installCopiesIntoUserFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("elsewhere") << "elsewhere";
    // Begins like the system folder, but is not a profile folder.
    QTest::newRow("beside the system folder") << "system/color/icc-old";
}

void TestShim::installCopiesIntoUserFolder()
{
    QFETCH(QString, folder);
    QVERIFY(QDir().mkpath(path(folder)));
    const QString profile = path(folder + QStringLiteral("/p.icc"));
    // The folder name as description makes each row's bytes differ from the user's "OLD" profile.
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile, folder.toUtf8().constData()));
    const QByteArray bytes = readAll(profile);
    QVERIFY(QDir().mkpath(m_userFolder));
    const QString usersOwn = QDir(m_userFolder).filePath(QStringLiteral("p.icc"));
    // A different profile already holds the name p.icc, so the copy must take the next free name
    // rather than overwrite it.
    QVERIFY(TestProfiles::writeRgbDisplayProfile(usersOwn, "OLD"));
    const QByteArray old = readAll(usersOwn);

    FakeProfileStore store(m_userFolder);
    const ProfileInstaller installer(store, {m_systemFolder});
    QString installed;
    // created starts false so that the test sees the installer set it to true.
    bool created = false;
    QVERIFY(installer.installProfileAtPath(profile, installed, &created));
    // The user's file keeps its name and bytes; the new profile takes the next free name.
    QCOMPARE(installed, QDir(m_userFolder).filePath(QStringLiteral("p 2.icc")));
    QVERIFY(created);
    QCOMPARE(readAll(installed), bytes);
    QCOMPARE(readAll(usersOwn), old);
    QCOMPARE(readAll(profile), bytes);

    // The same profile again finds its copy: no third file.
    QString again;
    // The second install is expected to recognise its earlier copy and return its path with
    // created false.
    QVERIFY(installer.installProfileAtPath(profile, again, &created));
    QCOMPARE(again, installed);
    QVERIFY(!created);
    // A space (0x20) sorts before '.', so "p 2.icc" comes first.
    QCOMPARE(entries(m_userFolder), QStringList({"p 2.icc", "p.icc"}));
}

void TestShim::installCreatesUserFolder()
{
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile));
    const QString deepFolder = path(QStringLiteral("not/yet/there/icc"));

    FakeProfileStore store(deepFolder);
    QString installed;
    QVERIFY(ProfileInstaller(store, {m_systemFolder}).installProfileAtPath(profile, installed));
    QCOMPARE(installed, QDir(deepFolder).filePath(QStringLiteral("p.icc")));
    QCOMPARE(readAll(installed), readAll(profile));
}

void TestShim::freeNameTooLongLeavesNothing()
{
    // A folder whose path leaves room for "p.icc" in an installed path, but not for "p 2.icc".
    QString folder = path(QStringLiteral("long"));
    // sizeof counts the NUL, so "/p.icc" takes 6 bytes; folder + "/p.icc" is then one byte under
    // the limit, and " 2" would push it one byte over.
    const int wanted = ProfileInstaller::kMaxInstalledPathBytes - 1 - int(sizeof("/p.icc") - 1);
    // Components of at most 200 characters, each after its "/".
    const int parts = (wanted - folder.size() + 200) / 201;
    int characters = wanted - folder.size() - parts;
    for (int part = parts; part > 0; --part) {
        // Dividing what is left by the parts still to come spreads the length evenly and keeps
        // every component at most 200.
        const int length = characters / part;
        folder += QLatin1Char('/') + QString(length, QLatin1Char('d'));
        characters -= length;
    }
    // Only ASCII is used, so the UTF-8 byte count equals the character count and must hit the
    // target exactly.
    QCOMPARE(folder.toUtf8().size(), wanted);
    QVERIFY(QDir().mkpath(folder));
    const QString usersOwn = QDir(folder).filePath(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(usersOwn, "the user's own"));
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile, "new"));

    FakeProfileStore store(folder);
    QString installed = QStringLiteral("untouched");
    // With p.icc taken and "p 2.icc" too long, the install must fail rather than shorten the name
    // or overwrite; installed stays untouched and no partial copy is left.
    QVERIFY(!ProfileInstaller(store, {m_systemFolder}).installProfileAtPath(profile, installed));
    QCOMPARE(installed, QStringLiteral("untouched"));
    QCOMPARE(entries(folder), QStringList {QStringLiteral("p.icc")});
}

void TestShim::installRefuses_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("userFolder");

    QTest::newRow("empty path") << ""
                                << "user/icc";
    QTest::newRow("missing file") << "missing.icc"
                                  << "user/icc";
    QTest::newRow("a folder") << "afolder"
                              << "user/icc";
    // An empty user folder column makes the store return a null folder.
    QTest::newRow("no user folder") << "p.icc"
                                    << "";
    // blocker is a regular file, so no folder can be made beneath it.
    QTest::newRow("user folder cannot be made") << "p.icc"
                                                << "blocker/icc";
    // Components short enough for the file system, the whole longer than an installed path may be.
    QTest::newRow("installed path too long")
        << "p.icc" << (QString(200, QLatin1Char('d')) + QLatin1Char('/')).repeated(5);
}

void TestShim::installRefuses()
{
    QFETCH(QString, profile);
    QFETCH(QString, userFolder);
    QVERIFY(TestProfiles::writeRgbDisplayProfile(path(QStringLiteral("p.icc"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("afolder"))));
    QVERIFY(TestProfiles::writeText(path(QStringLiteral("blocker")), "a file, not a folder"));

    FakeProfileStore store(userFolder.isEmpty() ? QString() : path(userFolder));
    QString installed = QStringLiteral("untouched");
    QVERIFY(!ProfileInstaller(store, {m_systemFolder})
                 .installProfileAtPath(profile.isEmpty() ? QString() : path(profile), installed));
    QCOMPARE(installed, QStringLiteral("untouched"));
    // None of the rows may put anything into the user folder.
    QVERIFY(entries(m_userFolder).isEmpty());
}

void TestShim::refusedFileKeepsSameNamedProfile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("CMYK printer profile") << "cmyk";
    QTest::newRow("Lab profile") << "lab";
    QTest::newRow("RGB input profile") << "input";
}

void TestShim::refusedFileKeepsSameNamedProfile()
{
    QFETCH(QString, kind);
    // Outside every profile folder, so an accepted file would be copied to the user folder as
    // p.icc, the name the user's own profile already holds.
    const QString profile = path(QStringLiteral("elsewhere/p.icc"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("elsewhere"))));
    if (kind == QLatin1String("text"))
        QVERIFY(TestProfiles::writeText(profile, "not a profile"));
    else if (kind == QLatin1String("empty"))
        QVERIFY(TestProfiles::writeText(profile, QByteArray()));
    else if (kind == QLatin1String("cmyk"))
        QVERIFY(TestProfiles::writeCmykPrinterProfile(profile));
    else if (kind == QLatin1String("lab"))
        QVERIFY(TestProfiles::writeLabProfile(profile));
    else
        QVERIFY(TestProfiles::writeRgbInputProfile(profile));
    QVERIFY(QDir().mkpath(m_userFolder));
    const QString usersOwn = QDir(m_userFolder).filePath(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(usersOwn, "the user's own"));
    const QByteArray before = readAll(usersOwn);

    FakeProfileStore store(m_userFolder);
    QString installed = QStringLiteral("untouched");
    QVERIFY(!ProfileInstaller(store, {m_systemFolder}).installProfileAtPath(profile, installed));
    QCOMPARE(installed, QStringLiteral("untouched"));
    QCOMPARE(readAll(usersOwn), before);
    QCOMPARE(entries(m_userFolder), QStringList {QStringLiteral("p.icc")});
}

void TestShim::runnerPassesNamesVerbatim_data()
{
    QTest::addColumn<QString>("name");
    // Each name holds shell syntax that would create "canary" if the runner passed the command
    // through a shell.
    QTest::newRow("command substitution") << "a'$(touch canary)'.icc";
    QTest::newRow("backquotes") << "b`touch canary`.icc";
    QTest::newRow("spaces and separators") << "my profile; touch canary #.icc";
    QTest::newRow("double quotes") << "c\"$(touch canary)\".icc";
    QTest::newRow("non-ASCII") << QStringLiteral("Écran \u00e9t\u00e9.icc");
}

void TestShim::runnerPassesNamesVerbatim()
{
    QFETCH(QString, name);
    const QString profile = path(name);
    const QString previous = QDir::currentPath();
    // The working directory is this tree, so any shell-run `touch canary` would land where the
    // check looks; it is restored before the results are checked.
    QVERIFY(QDir::setCurrent(m_root.path()));
    // p.icc is never written: the runner is expected only to pass the path, not to check it.
    const bool ran = InstallToolRunner(fakeTool()).run(profile, 1);
    QDir::setCurrent(previous);

    QVERIFY(ran);
    // Exactly two arguments: the path as given and the index in decimal.
    QCOMPARE(recordedArguments(), QStringList({profile, QStringLiteral("1")}));
    QVERIFY(!QFile::exists(path(QStringLiteral("canary"))));
}

void TestShim::runnerReadsExitCode_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("failure");
    QTest::newRow("0") << 0 << true << QString();
    QTest::newRow("1") << 1 << false << "The install tool shim_fake_tool exited with status 1.";
    QTest::newRow("76") << 76 << false << "The install tool shim_fake_tool exited with status 76.";
}

void TestShim::runnerReadsExitCode()
{
    QFETCH(int, exitCode);
    QFETCH(bool, success);
    QFETCH(QString, failure);
    qputenv("SHIM_FAKE_TOOL_EXIT", QByteArray::number(exitCode));
    // Pre-filled, so that the test sees run clear the message on success and replace it on
    // failure.
    QString said = QStringLiteral("from an earlier run");
    QCOMPARE(InstallToolRunner(fakeTool()).run(path(QStringLiteral("p.icc")), 0, &said), success);
    QCOMPARE(said, failure);
}

void TestShim::runnerSaysHowTheToolEnded_data()
{
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<QString>("failure"); // after "The install tool shim_fake_tool "

    // Rows expect the runner to name the signal and, when the tool wrote to its error output, to
    // quote the last non-empty line, even one without an ending newline.
    QTest::newRow("killed") << QByteArrayList {"SHIM_FAKE_TOOL_KILLED=1"}
                            << "was killed by signal 9 (SIGKILL).";
    QTest::newRow("terminated") << QByteArrayList {"SHIM_FAKE_TOOL_SIGNAL=15"}
                                << "was killed by signal 15 (SIGTERM).";
    QTest::newRow("fails and says why") << QByteArrayList {"SHIM_FAKE_TOOL_EXIT=3",
        "SHIM_FAKE_TOOL_STDERR=looking for the display\nno colour service\n\n"}
                                        << "exited with status 3. It last wrote: no colour service";
    QTest::newRow("killed after a last line without its end")
        << QByteArrayList {"SHIM_FAKE_TOOL_KILLED=1", "SHIM_FAKE_TOOL_STDERR=setting the default"}
        << "was killed by signal 9 (SIGKILL). It last wrote: setting the default";
    // Far more than is kept, and more than a pipe holds: only the end is needed.
    QTest::newRow("a flood, then its reason")
        << QByteArrayList {"SHIM_FAKE_TOOL_EXIT=1", "SHIM_FAKE_TOOL_FLOOD=1000000",
               "SHIM_FAKE_TOOL_STDERR=out of memory\n"}
        << "exited with status 1. It last wrote: out of memory";
    // The expected text shows control and direction characters turned into blanks, runs of blanks
    // shrunk to one, and the ends trimmed.
    QTest::newRow("control and direction characters") << QByteArrayList {"SHIM_FAKE_TOOL_EXIT=1",
        "SHIM_FAKE_TOOL_STDERR=\x1b[31mred\x1b[0m \xe2\x80\xae"
        "gnp.exe\tend\r\n"} << "exited with status 1. It last wrote: [31mred [0m gnp.exe end";
    // Blanked by code point: tag characters lie outside the 16-bit range.
    QTest::newRow("tag characters") << QByteArrayList {"SHIM_FAKE_TOOL_EXIT=1",
        "SHIM_FAKE_TOOL_STDERR=flag\xf3\xa0\x80\x81\xf3\xa0\x81\xa7\xf3\xa0\x81\xbf"
        "end\n"} << "exited with status 1. It last wrote: flag end";
    QTest::newRow("words after a NUL")
        << QByteArrayList {"SHIM_FAKE_TOOL_EXIT=1", "SHIM_FAKE_TOOL_STDERR=cannot%00set it\n"}
        << "exited with status 1. It last wrote: cannot set it";
    // The line is expected cut to 300 characters followed by an ellipsis character.
    QTest::newRow("a line too long for a box")
        << QByteArrayList {"SHIM_FAKE_TOOL_EXIT=1",
               "SHIM_FAKE_TOOL_STDERR=" + QByteArray(1000, 'x')}
        << "exited with status 1. It last wrote: " + QString(300, QLatin1Char('x')) + QChar(0x2026);
    // A tool that exits with 0 yields no message, whatever it wrote.
    QTest::newRow("success with something written")
        << QByteArrayList {"SHIM_FAKE_TOOL_STDERR=a warning\n"} << QString();
}

void TestShim::runnerSaysHowTheToolEnded()
{
    QFETCH(QByteArrayList, environment);
    QFETCH(QString, failure);
    for (const QByteArray &setting : environment) {
        const int equals = setting.indexOf('=');
        // Splits at the first '=', so a value may itself hold '='; init clears every one of these
        // variables for the next row.
        qputenv(setting.left(equals).constData(), setting.mid(equals + 1));
    }

    QString said = QStringLiteral("from an earlier run");
    const bool ran = InstallToolRunner(fakeTool()).run(path(QStringLiteral("p.icc")), 0, &said);
    QCOMPARE(ran, failure.isEmpty());
    // As the tool wrote it, a long word too: breaking it for a box is the box's business.
    QCOMPARE(said,
        failure.isEmpty() ? QString()
                          : QStringLiteral("The install tool shim_fake_tool ") + failure);
}

void TestShim::runnerGivesUpOnHangingTool()
{
    qputenv("SHIM_FAKE_TOOL_HANG", "1");
    QString failure;
    // A limit of 200 ms is expected to appear in the message as "0.2 s".
    QVERIFY(!InstallToolRunner(fakeTool(), 200).run(path(QStringLiteral("p.icc")), 0, &failure));
    QCOMPARE(failure,
        QStringLiteral(
            "The install tool shim_fake_tool was stopped after its time limit of 0.2 s."));
}

// A tool stopped at its limit takes the processes it started with it.
void TestShim::runnerStopsWhatTheToolStarted()
{
    const QString pidFile = path(QStringLiteral("child.pid"));
    qputenv("SHIM_FAKE_TOOL_CHILD", QFile::encodeName(pidFile));
    // A tool that ends by itself leaves its child to itself; it shows how long a start of the
    // tool and its child takes here, however busy the machine is.
    QElapsedTimer plain;
    // This timing of a plain run with its child scales the limit below, so that a slow machine
    // still sees the child start before the tool is stopped.
    plain.start();
    QVERIFY(InstallToolRunner(fakeTool()).run(path(QStringLiteral("p.icc")), 0));
    const qint64 startMs = plain.elapsed();
    // A tool that ends by itself does not take its child along, so the child is still running; it
    // is killed here and the pid file removed, so that the next read sees only the new child.
    const pid_t left = pidIn(pidFile);
    QVERIFY(isRunning(left));
    ::kill(left, SIGKILL);
    QVERIFY(QFile::remove(pidFile));

    qputenv("SHIM_FAKE_TOOL_HANG", "1");
    QString failure;
    // Three times the measured start plus 500 ms; for example, a 100 ms start gives an 800 ms
    // limit.
    QVERIFY(!InstallToolRunner(fakeTool(), int(3 * startMs + 500))
                 .run(path(QStringLiteral("p.icc")), 0, &failure));
    QVERIFY2(
        failure.contains(QStringLiteral("was stopped after its time limit")), qPrintable(failure));
    const pid_t child = pidIn(pidFile);
    // The tool waits until its child has written the pid file, so a tool that got past that point
    // has a pid here.
    QVERIFY2(child > 0, "the tool's child had not started by the limit");
    // Kills the child if a check fails, so that no process outlives the test.
    const auto leftOver = qScopeGuard([child] {
        if (isRunning(child))
            ::kill(child, SIGKILL);
    });
    // Polls until the child has ended or the guard time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(child), kHangGuardMs);
}

void TestShim::runnerStopsForTheProgramsEnd_data()
{
    QTest::addColumn<QString>("signal"); // when the program's end-signal pipe gets a signal
    QTest::addColumn<QString>("failure"); // after "The install tool shim_fake_tool "; empty: none
    QTest::newRow("a signal while the tool hangs") << "while it runs"
                                                   << "was stopped: the program is ending.";
    QTest::newRow("a signal before the tool starts") << "before it starts"
                                                     << "was not started: the program is ending.";
    QTest::newRow("no signal") << "none" << QString();
    QTest::newRow("no signal, the pipe's writer gone") << "writer gone" << QString();
}

// The program names the pipe its end signals are written into. A signal that comes while the tool
// runs, or that waits untaken when a tool is to start, ends the call at once, the tool and what it
// started with it, whatever the tool's own time limit; without one the tool runs as ever.
void TestShim::runnerStopsForTheProgramsEnd()
{
    QFETCH(QString, signal);
    QFETCH(QString, failure);
    // A FIFO, so that the tool itself can send the signal once it runs.
    const QByteArray pipeName = QFile::encodeName(path(QStringLiteral("end-signals")));
    // The read end is opened first and non-blocking, because opening a FIFO's write end
    // non-blocking fails with no reader present.
    QCOMPARE(::mkfifo(pipeName.constData(), 0600), 0);
    // O_CLOEXEC keeps these descriptors out of the tool and its child; the tool reaches the FIFO
    // by name through SHIM_FAKE_TOOL_NOTIFY instead.
    const int readEnd = ::open(pipeName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(readEnd >= 0);
    // The program's own end of the pipe, open for as long as it runs.
    int writeEnd = ::open(pipeName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const auto closePipe = qScopeGuard([readEnd, &writeEnd] {
        ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
    });
    QVERIFY(writeEnd >= 0);
    // A byte already waiting before the run must stop the tool from starting at all; the absence
    // of record.json proves it.
    if (signal == QLatin1String("before it starts"))
        QCOMPARE(::write(writeEnd, "x", 1), ssize_t(1));
    // With no writer left, reads see end of file, which must not count as a signal.
    if (signal == QLatin1String("writer gone")) {
        ::close(writeEnd);
        writeEnd = -1;
    }
    const QString pidFile = path(QStringLiteral("child.pid"));
    // The tool starts its child, then writes one byte into the FIFO, then hangs, so the signal
    // arrives only while the tool runs.
    if (signal == QLatin1String("while it runs")) {
        qputenv("SHIM_FAKE_TOOL_CHILD", QFile::encodeName(pidFile));
        qputenv("SHIM_FAKE_TOOL_NOTIFY", pipeName);
        qputenv("SHIM_FAKE_TOOL_HANG", "1");
    }

    QString said = QStringLiteral("from an earlier run");
    // The limit only guards against a hang.
    const bool ran = InstallToolRunner(fakeTool(), kHangGuardMs, readEnd)
                         .run(path(QStringLiteral("p.icc")), 0, &said);
    QCOMPARE(ran, failure.isEmpty());
    QCOMPARE(said,
        failure.isEmpty() ? QString()
                          : QStringLiteral("The install tool shim_fake_tool ") + failure);
    // The tool writes down its arguments first of all.
    QCOMPARE(QFile::exists(path(QStringLiteral("record.json"))),
        signal != QLatin1String("before it starts"));
    if (signal == QLatin1String("while it runs")) {
        const pid_t child = pidIn(pidFile);
        QVERIFY(child > 0);
        const auto leftOver = qScopeGuard([child] {
            if (isRunning(child))
                ::kill(child, SIGKILL);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(child), kHangGuardMs);
    }
}

void TestShim::runnerWithoutTool_data()
{
    QTest::addColumn<QString>("tool"); // in the test's folder; empty: none
    QTest::addColumn<QString>("failure"); // "%1": the tool's path
    // Rows expect a distinct message for a missing tool, a tool without execute permission, a
    // script whose interpreter is missing (execvp's error text), and an empty tool path.
    QTest::newRow("missing") << "no-such-tool"
                             << "The install tool %1 was not found.";
    QTest::newRow("not executable") << "not-executable"
                                    << "The install tool %1 is not executable.";
    QTest::newRow("its interpreter missing")
        << "no-interpreter"
        << "The install tool %1 could not be started (execvp: No such file or directory).";
    QTest::newRow("program folder unknown")
        << QString() << "The install tool was not found: the program's own folder is not known.";
}

void TestShim::runnerWithoutTool()
{
    QFETCH(QString, tool);
    QFETCH(QString, failure);
    // Written without execute permission, so the runner finds it not executable.
    QVERIFY(TestProfiles::writeText(path(QStringLiteral("not-executable")), "#!/bin/true\n"));
    const QString noInterpreter = path(QStringLiteral("no-interpreter"));
    QVERIFY(TestProfiles::writeText(noInterpreter, "#!/no/such/shell\n"));
    // Executable, so the failure comes only when exec looks for the missing interpreter.
    QVERIFY(QFile::setPermissions(noInterpreter, QFile::ReadOwner | QFile::ExeOwner));
    const QString toolPath = tool.isEmpty() ? QString() : path(tool);

    QString said;
    QVERIFY(!InstallToolRunner(toolPath).run(path(QStringLiteral("p.icc")), 0, &said));
    // %1 takes the tool's full path.
    QCOMPARE(said, tool.isEmpty() ? failure : failure.arg(toolPath));
}

void TestShim::defaultToolLiesBesideProgram()
{
    // The default tool is expected beside the running program.
    QCOMPARE(InstallToolRunner::defaultToolPath(),
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("vetrix_profile_install")));
}

void TestShim::activationChecksDisplayFirst_data()
{
    QTest::addColumn<int>("displayIndex");
    QTest::addColumn<bool>("success");
    // FakeDisplayList(2) has ids 0 and 1, so 2 and -1 must be rejected.
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 1 << true;
    QTest::newRow("one past the last") << 2 << false;
    QTest::newRow("negative") << -1 << false;
}

void TestShim::activationChecksDisplayFirst()
{
    QFETCH(int, displayIndex);
    QFETCH(bool, success);
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile));

    FakeDisplayList displays(2);
    FakeProfileStore store(m_userFolder);
    // The tool writes the defaults file, so that successful runs read back as the installed file.
    toolMakesTheChange(store);
    const ProfileInstaller installer(store, {m_systemFolder});
    const InstallToolRunner runner(fakeTool());
    QCOMPARE(
        InstallActivation(displays, store, installer, runner).run(profile, displayIndex), success);
    // A wrong index touches no file and starts no tool.
    QCOMPARE(QFile::exists(QDir(m_userFolder).filePath(QStringLiteral("p.icc"))), success);
    QCOMPARE(QFile::exists(path(QStringLiteral("record.json"))), success);
}

void TestShim::activationRunsTool()
{
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile));
    FakeDisplayList displays(2);
    FakeProfileStore store(m_userFolder);
    toolMakesTheChange(store);
    const ProfileInstaller installer(store, {m_systemFolder});
    const InstallToolRunner runner(fakeTool());

    QVERIFY(InstallActivation(displays, store, installer, runner).run(profile, 1));
    // The tool is given the installed copy in the user folder, not the original path.
    QCOMPARE(recordedArguments(),
        QStringList({QDir(m_userFolder).filePath(QStringLiteral("p.icc")), QStringLiteral("1")}));

    // A failed tool is told how it ended; a failure before the tool starts has no such account,
    // and none is left from the call before.
    qputenv("SHIM_FAKE_TOOL_EXIT", "1");
    QString toolFailure;
    QVERIFY(!InstallActivation(displays, store, installer, runner).run(profile, 1, &toolFailure));
    QCOMPARE(toolFailure, QStringLiteral("The install tool shim_fake_tool exited with status 1."));
    // A null profile fails before the tool starts, and the earlier message must be cleared.
    QVERIFY(!InstallActivation(displays, store, installer, runner).run(QString(), 1, &toolFailure));
    QCOMPARE(toolFailure, QString());
}

void TestShim::activationCountsWhenTheDefaultReadsBack_data()
{
    QTest::addColumn<QString>("defaultAfter"); // "installed", "link", "other" or ""
    QTest::addColumn<QString>("there"); // in the user's folder before: "" or "same"
    QTest::addColumn<bool>("success");
    QTest::newRow("the change made") << "installed"
                                     << "" << true;
    QTest::newRow("the change made, named through a link") << "link"
                                                           << "" << true;
    QTest::newRow("exits 0, the old default stays") << "other"
                                                    << "" << false;
    QTest::newRow("exits 0, no default") << ""
                                         << "" << false;
    QTest::newRow("exits 0, the same profile already there") << "other"
                                                             << "same" << false;
}

// A tool that exits with 0 is believed only when the display's default reads back as the
// installed file; otherwise the call fails and says so, and a copy it made goes again.
void TestShim::activationCountsWhenTheDefaultReadsBack()
{
    QFETCH(QString, defaultAfter);
    QFETCH(QString, there);
    QFETCH(bool, success);
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile, "new"));
    const QString installed = QDir(m_userFolder).filePath(QStringLiteral("p.icc"));
    QVERIFY(QDir().mkpath(m_userFolder));
    // An identical profile already at the installed name is expected to be reused, so the
    // activation did not create it.
    if (there == QLatin1String("same"))
        QVERIFY(TestProfiles::writeRgbDisplayProfile(installed, "new"));
    const QString other = path(QStringLiteral("other.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(other, "the user's own"));
    const QString link = path(QStringLiteral("link.icc"));
    // The link points at the installed path before the copy exists; it resolves once the copy is
    // made.
    QVERIFY(QFile::link(installed, link));

    FakeDisplayList displays(2);
    FakeProfileStore store(m_userFolder);
    // Every row reads defaults from this file; in the "" row nothing writes it, so defaultProfile
    // returns empty.
    store.m_defaultsFile = path(QStringLiteral("defaults.json"));
    if (defaultAfter == QLatin1String("installed") || defaultAfter == QLatin1String("link"))
        toolMakesTheChange(store);
    if (defaultAfter == QLatin1String("link"))
        qputenv("SHIM_FAKE_TOOL_DEFAULT_PATH", link.toUtf8());
    // Without SHIM_FAKE_TOOL_DEFAULTS the tool leaves this file as written here.
    if (defaultAfter == QLatin1String("other")) {
        // The display's default before the call, which the tool leaves as it is.
        QFile defaults(store.m_defaultsFile);
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        QVERIFY(
            defaults.write(QJsonDocument(QJsonObject {{QStringLiteral("1"), other}}).toJson()) > 0);
    }
    const ProfileInstaller installer(store, {m_systemFolder});
    const InstallToolRunner runner(fakeTool());
    QString toolFailure = QStringLiteral("left from before");
    QCOMPARE(InstallActivation(displays, store, installer, runner).run(profile, 1, &toolFailure),
        success);
    // The tool always ran on the installed path.
    QCOMPARE(recordedArguments(), QStringList({installed, QStringLiteral("1")}));
    if (success) {
        QCOMPARE(toolFailure, QString());
        QCOMPARE(readAll(installed), readAll(profile));
        return;
    }
    // The message names the display's current default, or "none" when there is none.
    QCOMPARE(toolFailure,
        QStringLiteral("The install tool shim_fake_tool reported success, but the new profile did "
                       "not become the default profile of display index 1; its default is %1.")
            .arg(defaultAfter.isEmpty() ? QStringLiteral("none") : other));
    QCOMPARE(store.defaultProfile(1), defaultAfter.isEmpty() ? QString() : other);
    // The copy it made is gone; a file that was there stays.
    QCOMPARE(QFile::exists(installed), !there.isEmpty());
}

void TestShim::failedToolRemovesOnlyWhatItCreated_data()
{
    QTest::addColumn<QString>("there");
    QTest::addColumn<QString>("installedName");
    // installedName is where the profile is expected to go: a name taken by different bytes pushes
    // it to "p 2.icc".
    QTest::newRow("nothing of that name") << ""
                                          << "p.icc";
    QTest::newRow("the user's own file of that name") << "other"
                                                      << "p 2.icc";
    QTest::newRow("the same profile already there") << "same"
                                                    << "p.icc";
}

void TestShim::failedToolRemovesOnlyWhatItCreated()
{
    QFETCH(QString, there);
    QFETCH(QString, installedName);
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile, "new"));
    QVERIFY(QDir().mkpath(m_userFolder));
    const QString sameName = QDir(m_userFolder).filePath(QStringLiteral("p.icc"));
    if (there == QLatin1String("other"))
        QVERIFY(TestProfiles::writeRgbDisplayProfile(sameName, "the user's own"));
    else if (there == QLatin1String("same"))
        QVERIFY(TestProfiles::writeRgbDisplayProfile(sameName, "new"));
    const QByteArray before = readAll(sameName);
    const QStringList entriesBefore = entries(m_userFolder);
    const QString target = QDir(m_userFolder).filePath(installedName);
    // No defaults file is set, so the store keeps defaults in memory and the failing tool changes
    // nothing.
    qputenv("SHIM_FAKE_TOOL_EXIT", "1");

    FakeDisplayList displays(2);
    FakeProfileStore store(m_userFolder);
    const ProfileInstaller installer(store, {m_systemFolder});
    const InstallToolRunner runner(fakeTool());
    QVERIFY(!InstallActivation(displays, store, installer, runner).run(profile, 1));
    // The tool did run on the installed file, and afterwards the folder is as it was: a file
    // that was there, even one with the same bytes, stays.
    QCOMPARE(recordedArguments(), QStringList({target, QStringLiteral("1")}));
    QCOMPARE(entries(m_userFolder), entriesBefore);
    QCOMPARE(readAll(sameName), before);

    // A tool that succeeds keeps the installed file and leaves nothing else behind.
    qunsetenv("SHIM_FAKE_TOOL_EXIT");
    // The successful run needs the read-back, so the tool now writes the defaults file.
    toolMakesTheChange(store);
    QVERIFY(InstallActivation(displays, store, installer, runner).run(profile, 1));
    QCOMPARE(recordedArguments(), QStringList({target, QStringLiteral("1")}));
    QCOMPARE(readAll(target), readAll(profile));
    // When nothing was there before, the new copy sits at sameName and reads as the profile.
    QCOMPARE(readAll(sameName), there.isEmpty() ? readAll(profile) : before);
    QStringList expected = entriesBefore;
    if (!expected.contains(installedName))
        expected.append(installedName);
    expected.sort();
    QCOMPARE(entries(m_userFolder), expected);
}

void TestShim::aToolThatMadeTheChangeKeepsItsFile_data()
{
    QTest::addColumn<QString>("defaultAfter"); // "installed", "link", "other" or ""
    QTest::addColumn<bool>("killed");
    QTest::addColumn<bool>("kept");
    // Killed at its time limit, or failed, once the display's default names the new file.
    QTest::newRow("killed after the change") << "installed" << true << true;
    QTest::newRow("failed after the change") << "installed" << false << true;
    QTest::newRow("killed after the change, named through a link") << "link" << true << true;
    QTest::newRow("killed before any change") << "" << true << false;
    QTest::newRow("killed, the default another file") << "other" << true << false;
}

void TestShim::aToolThatMadeTheChangeKeepsItsFile()
{
    QFETCH(QString, defaultAfter);
    QFETCH(bool, killed);
    QFETCH(bool, kept);
    const QString profile = path(QStringLiteral("p.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(profile));
    const QString installed = QDir(m_userFolder).filePath(QStringLiteral("p.icc"));
    const QString other = path(QStringLiteral("other.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(other, "other"));
    const QString link = path(QStringLiteral("link.icc"));
    // The link stays dangling until the copy exists.
    QVERIFY(QFile::link(installed, link));
    const QString defaults = path(QStringLiteral("defaults.json"));
    // In the "" row the tool gets no defaults file, so the display's default stays empty.
    if (!defaultAfter.isEmpty()) {
        qputenv("SHIM_FAKE_TOOL_DEFAULTS", defaults.toUtf8());
        if (defaultAfter == QLatin1String("link"))
            qputenv("SHIM_FAKE_TOOL_DEFAULT_PATH", link.toUtf8());
        else if (defaultAfter == QLatin1String("other"))
            qputenv("SHIM_FAKE_TOOL_DEFAULT_PATH", other.toUtf8());
    }
    // KILLED makes the tool raise SIGKILL after it has written the defaults; EXIT makes it exit
    // with status 1.
    qputenv(killed ? "SHIM_FAKE_TOOL_KILLED" : "SHIM_FAKE_TOOL_EXIT", "1");

    FakeDisplayList displays(2);
    FakeProfileStore store(m_userFolder);
    store.m_defaultsFile = defaults;
    const ProfileInstaller installer(store, {m_systemFolder});
    const InstallToolRunner runner(fakeTool());
    QVERIFY(!InstallActivation(displays, store, installer, runner).run(profile, 1));
    // The display's default never names a missing file, and no copy stays without use.
    QCOMPARE(QFile::exists(installed), kept);
    if (kept)
        QCOMPARE(readAll(installed), readAll(profile));
    // Every row with a default names an existing file, either the kept copy or other.icc; the ""
    // row has an empty default, which names no file.
    QCOMPARE(QFileInfo::exists(store.defaultProfile(1)), !defaultAfter.isEmpty());
    // The user folder holds the copy alone, or nothing at all.
    QCOMPARE(entries(m_userFolder), kept ? QStringList {QStringLiteral("p.icc")} : QStringList());
}

QTEST_GUILESS_MAIN(TestShim)
#include "tst_shim.moc"
