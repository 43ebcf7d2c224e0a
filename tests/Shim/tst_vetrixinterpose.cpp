/*
 * Exercises the interpose library, loaded at run time through QLibrary, and its command-line
 * install tool against the simulated platform's two displays. initTestCase points HOME and the XDG
 * folders into a temporary directory, copies in the default world, loads the library and writes
 * the profile files. init then gives both displays a fresh default, so each case can tell exactly
 * which display changed. Most cases call an exported install function through the install helper,
 * then compare the profile store's defaults and the files in the user's icc folder; others run the
 * tool or helper programs as child processes. cleanup returns the library to its real tool and
 * clears the SHIM_FAKE_TOOL_ variables, so one case's tool settings do not reach the next.
 */
#include "FileSizeLimit.h"
#include "FileSystemFaults.h"
#include "IDisplayList.h"
#include "IProfileStore.h"
#include "SystemServices.h"
#include "TestProfiles.h"
#include "VetrixInterpose.h"
#include "VnxUniString.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

using InstallFunction = void (*)(VnxUniString *, int, int *);
using UseToolFunction = void (*)(const char *, int);
using LastFailureFunction = const char *(*)();

// Gives an empty array when the file cannot be opened, so a missing installed copy compares equal
// only to an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tool, the helper programs and the default world are all looked up in the test executable's
// own folder.
QString binPath(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Runs `program` with `arguments` and gives its exit code, or -1 when it did not end normally.
// `environment` changes the inherited environment: "NAME=value" sets, "NAME" removes.
int runProgram(
    const QString &program, const QStringList &arguments, const QStringList &environment = {})
{
    QProcess process;
    // Starts from the current process environment, which includes everything initTestCase set with
    // qputenv, so children see the same temporary home and simulated world.
    QProcessEnvironment changed = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment) {
        // Splits at the first '=' only, so a value may itself hold '=': "A=b=c" sets A to "b=c".
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            changed.remove(entry);
        else
            changed.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(changed);
    // The child's output goes straight to the test log; nothing is read back.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // Waits with no timeout; a crash or kill becomes -1, which no caller expects as an exit code.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Installs through the export with a library string made from `path`; null `path` passes a
// null handle.
int install(InstallFunction function, const QString *path, int displayIndex)
{
    // The UTF-8 bytes are a temporary that lives only until the create call returns.
    VnxUniString *string = path ? VnxUniStringCreate(path->toUtf8().constData()) : nullptr;
    // Preset so that a call which never writes the error hands back -1.
    int error = -1;
    function(string, displayIndex, &error);
    // Released straight after the call, so the handle lives only for the export call.
    VnxUniStringRelease(string);
    return error;
}

} // namespace

// The shim library and the install tool together, on the simulated world's two displays.
class TestVetrixInterpose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportsOnlyItsEntryPoints();

    void toolExitCodes_data();
    void toolExitCodes();
    void toolWithoutWindowSystem_data();
    void toolWithoutWindowSystem();

    void installsOnChosenDisplay_data();
    void installsOnChosenDisplay();
    void shellCharactersAreOnlyAName_data();
    void shellCharactersAreOnlyAName();
    void failuresReport76_data();
    void failuresReport76();
    void refusedFileKeepsSameNamedProfile_data();
    void refusedFileKeepsSameNamedProfile();
    void sameNamedUserProfileStays_data();
    void sameNamedUserProfileStays();
    void failedCopyKeepsInstalledProfile();
    void worksWithNullErrorPointer();
    void worksWithoutApplicationObject_data();
    void worksWithoutApplicationObject();
    void installsWhereTheFileSystemRefuses_data();
    void installsWhereTheFileSystemRefuses();
    void lastFailureSaysHowTheToolEnded_data();
    void lastFailureSaysHowTheToolEnded();
    void lastFailureIsPerThread();

private:
    // The two exports, by name.
    static void addEntryPointRows();
    // Every path the tests use lies under the temporary home.
    QString path(const QString &name) const { return m_home.filePath(name); }
    // Lies under XDG_DATA_HOME as set in initTestCase; installed copies and the before-N defaults
    // are kept here.
    QString userFolder() const { return path(QStringLiteral(".local/share/icc")); }
    QString defaultProfile(int display) const
    {
        // Read from the same SystemServices the library and tool act on, so a change they make
        // shows up here.
        return SystemServices::instance().profileStore().defaultProfile(display);
    }
    InstallFunction exported(const char *name)
    {
        // Gives null when the name is not exported, which initTestCase checks for both install
        // names.
        return reinterpret_cast<InstallFunction>(m_library.resolve(name));
    }
    // The stand-in tool of the shim's tests, ending as its SHIM_FAKE_TOOL_ variables say.
    void useFakeTool(int timeLimitMs = 0);
    // Installs display.icc on display 1 through the stand-in tool, which ends with `exitCode`;
    // the error code.
    int installWithToolExiting(const QByteArray &exitCode);
    QString lastFailure()
    {
        // Resolved on each call; the returned text is copied into a QString at once.
        return QString::fromUtf8(reinterpret_cast<LastFailureFunction>(
            m_library.resolve("VetrixInterposeLastFailure"))());
    }

    // All state of the run lives under this folder, which is removed when the test object is
    // destroyed.
    QTemporaryDir m_home;
    QLibrary m_library;
    // The default each display had before the case, set by init; finding it unchanged shows a
    // display was left alone.
    QString m_previousDefault[2];
};

void TestVetrixInterpose::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The environment is set before anything uses it: SystemServices is first touched further
    // down, and child programs inherit it.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", path(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_DATA_DIRS", path(QStringLiteral("system-share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("runtime")).toUtf8());
    qputenv("TINTORO_PLATFORM", "sim");
    qputenv("TINTORO_SIM_STATE", path(QStringLiteral("state")).toUtf8());
    qputenv("TINTORO_SIM_WORLD", path(QStringLiteral("world.json")).toUtf8());
    // The copy fails if the target already exists; the temporary home is new, so it happens once.
    QVERIFY(QFile::copy(binPath(QStringLiteral("share/World/default-world.json")),
        path(QStringLiteral("world.json"))));
    // Display indices 0 and 1 are used throughout, so 2 is always past the last.
    QCOMPARE(SystemServices::instance().displayList().displays().size(), 2);

    m_library.setFileName(QStringLiteral(VETRIX_INTERPOSE_FILE));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    QVERIFY(exported("VetrixInterposeInstallActivateDisplayProfile"));
    QVERIFY(exported("VnxInstallActivateDisplayProfile"));

    // Each file has a kind the tool must accept or refuse: only display.icc is a usable display
    // profile.
    QVERIFY(TestProfiles::writeRgbDisplayProfile(path(QStringLiteral("display.icc"))));
    QVERIFY(TestProfiles::writeCmykPrinterProfile(path(QStringLiteral("printer.icc"))));
    QVERIFY(TestProfiles::writeRgbInputProfile(path(QStringLiteral("input.icc"))));
    QVERIFY(TestProfiles::writeText(path(QStringLiteral("text.icc")), "not a profile"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("kinds/text"))));
    // All three kinds share the name p.icc, so refusedFileKeepsSameNamedProfile can collide each
    // one with a user file of the same name.
    QVERIFY(TestProfiles::writeText(path(QStringLiteral("kinds/text/p.icc")), "not a profile"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("kinds/cmyk"))));
    QVERIFY(TestProfiles::writeCmykPrinterProfile(path(QStringLiteral("kinds/cmyk/p.icc"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("kinds/lab"))));
    QVERIFY(TestProfiles::writeLabProfile(path(QStringLiteral("kinds/lab/p.icc"))));
}

void TestVetrixInterpose::init()
{
    // Each case starts from two displays with known, distinct defaults.
    IProfileStore &store = SystemServices::instance().profileStore();
    // mkpath also succeeds when the folder already exists, as it does from the second case on.
    QVERIFY(QDir().mkpath(userFolder()));
    for (int display = 0; display < 2; ++display) {
        // before-0.icc and before-1.icc are rewritten for every case, so a case that changed them
        // cannot affect the next.
        m_previousDefault[display]
            = QDir(userFolder()).filePath(QStringLiteral("before-%1.icc").arg(display));
        QVERIFY(TestProfiles::writeRgbDisplayProfile(m_previousDefault[display]));
        QVERIFY(store.setDefaultProfile(display, m_previousDefault[display]));
    }
}

void TestVetrixInterpose::cleanup()
{
    // Null with a zero limit goes back to the real tool, as lastFailureSaysHowTheToolEnded also
    // relies on.
    reinterpret_cast<UseToolFunction>(m_library.resolve("VetrixInterposeUseInstallTool"))(
        nullptr, 0);
    for (const char *name : {"SHIM_FAKE_TOOL_EXIT", "SHIM_FAKE_TOOL_KILLED", "SHIM_FAKE_TOOL_HANG",
             "SHIM_FAKE_TOOL_STDERR"})
        qunsetenv(name);
}

void TestVetrixInterpose::useFakeTool(int timeLimitMs)
{
    // The path is passed in the local 8-bit file name encoding; a limit of 200 shows up in failure
    // text as "0.2 s".
    reinterpret_cast<UseToolFunction>(m_library.resolve("VetrixInterposeUseInstallTool"))(
        QFile::encodeName(binPath(QStringLiteral("shim_fake_tool"))).constData(), timeLimitMs);
}

int TestVetrixInterpose::installWithToolExiting(const QByteArray &exitCode)
{
    const QString source = path(QStringLiteral("display.icc"));
    useFakeTool();
    // Set after choosing the tool and inherited by the child the library starts; unset afterwards
    // so later calls in the same case do not see it.
    qputenv("SHIM_FAKE_TOOL_EXIT", exitCode);
    const int error = install(exported("VetrixInterposeInstallActivateDisplayProfile"), &source, 1);
    qunsetenv("SHIM_FAKE_TOOL_EXIT");
    return error;
}

void TestVetrixInterpose::exportsOnlyItsEntryPoints()
{
    QProcess nm;
    // -D with --defined-only lists just the dynamic symbols the library itself defines; the POSIX
    // format puts the name first on each line.
    nm.start(QStringLiteral("nm"),
        {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("--format=posix"),
            QStringLiteral(VETRIX_INTERPOSE_FILE)});
    QVERIFY(nm.waitForFinished(-1));
    QCOMPARE(nm.exitCode(), 0);
    QSet<QString> names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            names.insert(QString::fromLatin1(line.split(' ').first()));
    }
    // Compared as a set, so order does not matter, but any extra or absent export fails the case.
    QCOMPARE(names,
        QSet<QString>({QStringLiteral("VetrixInterposeInstallActivateDisplayProfile"),
            QStringLiteral("VetrixInterposeUseInstallTool"),
            QStringLiteral("VetrixInterposeStopInstallToolOn"),
            QStringLiteral("VetrixInterposeLastFailure"),
            QStringLiteral("VnxInstallActivateDisplayProfile"),
            QStringLiteral("original_VnxInstallActivateDisplayProfile")}));
}

void TestVetrixInterpose::toolExitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("changedDisplay");

    const QString display = path(QStringLiteral("display.icc"));
    // changedDisplay is the one display whose default should become display.icc; -1 means both
    // must stay as init left them.
    QTest::newRow("good profile, display 1") << QStringList {display, "1"} << 0 << 1;
    QTest::newRow("good profile, display 0") << QStringList {display, "0"} << 0 << 0;
    QTest::newRow("no arguments") << QStringList {} << 1 << -1;
    QTest::newRow("path only") << QStringList {display} << 1 << -1;
    // Exactly two arguments, a path and an index, are accepted; any other count ends with 1.
    QTest::newRow("extra argument") << QStringList {display, "1", "1"} << 1 << -1;
    QTest::newRow("non-numeric index") << QStringList {display, "abc"} << 1 << -1;
    QTest::newRow("negative index") << QStringList {display, "-1"} << 1 << -1;
    QTest::newRow("index past the last") << QStringList {display, "2"} << 1 << -1;
    QTest::newRow("missing file") << QStringList {path(QStringLiteral("none.icc")), "1"} << 1 << -1;
    QTest::newRow("not a profile")
        << QStringList {path(QStringLiteral("text.icc")), "1"} << 1 << -1;
    // Printer and input profiles are valid ICC files but are still refused for a display.
    QTest::newRow("printer profile")
        << QStringList {path(QStringLiteral("printer.icc")), "1"} << 1 << -1;
    QTest::newRow("input profile")
        << QStringList {path(QStringLiteral("input.icc")), "1"} << 1 << -1;
}

void TestVetrixInterpose::toolExitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(int, changedDisplay);

    QCOMPARE(runProgram(binPath(QStringLiteral("vetrix_profile_install")), arguments), exitCode);
    for (int display = 0; display < 2; ++display) {
        QCOMPARE(defaultProfile(display),
            display == changedDisplay ? path(QStringLiteral("display.icc"))
                                      : m_previousDefault[display]);
    }
}

void TestVetrixInterpose::toolWithoutWindowSystem_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    const QString display = path(QStringLiteral("display.icc"));
    QTest::newRow("real displays, no arguments") << "linux" << QStringList {} << 1;
    QTest::newRow("real displays, not a profile")
        << "linux" << QStringList {path(QStringLiteral("text.icc")), "0"} << 1;
    QTest::newRow("real displays, none to be found") << "linux" << QStringList {display, "0"} << 1;
    QTest::newRow("simulated displays, no arguments") << "sim" << QStringList {} << 1;
    // The simulated world needs no window system at all.
    QTest::newRow("simulated displays") << "sim" << QStringList {display, "1"} << 0;
}

void TestVetrixInterpose::toolWithoutWindowSystem()
{
    QFETCH(QString, platform);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);

    // Forces the xcb platform while removing DISPLAY and WAYLAND_DISPLAY, so no window system can
    // be reached; only TINTORO_PLATFORM differs between rows.
    const QStringList environment
        = {QStringLiteral("TINTORO_PLATFORM=") + platform, QStringLiteral("QT_QPA_PLATFORM=xcb"),
            QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY")};
    QCOMPARE(runProgram(binPath(QStringLiteral("vetrix_profile_install")), arguments, environment),
        exitCode);
    QCOMPARE(defaultProfile(0), m_previousDefault[0]);
    // Only the simulated row exits 0, and it has a path in arguments.at(0); the failing rows, one
    // with no arguments, never reach at(0).
    QCOMPARE(defaultProfile(1), exitCode == 0 ? arguments.at(0) : m_previousDefault[1]);
}

void TestVetrixInterpose::addEntryPointRows()
{
    QTest::addColumn<QByteArray>("entryPoint");
    // Rows for both export names, so a case using them runs once per entry point.
    QTest::newRow("shim's own name") << QByteArray("VetrixInterposeInstallActivateDisplayProfile");
    QTest::newRow("colour library's name") << QByteArray("VnxInstallActivateDisplayProfile");
}

void TestVetrixInterpose::installsOnChosenDisplay_data()
{
    addEntryPointRows();
}

void TestVetrixInterpose::installsOnChosenDisplay()
{
    QFETCH(QByteArray, entryPoint);
    const QString source = path(QStringLiteral("display.icc"));
    const QString installed = QDir(userFolder()).filePath(QStringLiteral("display.icc"));
    // Removes the copy from the previous row, so the comparison can only pass on this call's copy.
    QFile::remove(installed);

    // The source is copied into the user folder under its own file name, and that copy, not the
    // source, becomes display 1's default.
    QCOMPARE(install(exported(entryPoint.constData()), &source, 1), int(VetrixInterposeNoError));
    QCOMPARE(readAll(installed), readAll(source));
    QCOMPARE(defaultProfile(1), installed);
    QCOMPARE(defaultProfile(0), m_previousDefault[0]);
}

void TestVetrixInterpose::shellCharactersAreOnlyAName_data()
{
    QTest::addColumn<QString>("name");
    // Names with quotes, command substitution, backquotes, semicolons and spaces, each of which
    // would run touch if passed through a shell.
    QTest::newRow("command substitution") << "a'$(touch canary)'.icc";
    QTest::newRow("backquotes") << "b`touch canary`.icc";
    QTest::newRow("spaces and separators") << "my profile; touch canary #.icc";
}

void TestVetrixInterpose::shellCharactersAreOnlyAName()
{
    QFETCH(QString, name);
    const QString source = path(QStringLiteral("names/") + name);
    QVERIFY(QDir().mkpath(path(QStringLiteral("names"))));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(source));
    const QString previous = QDir::currentPath();
    // With the working folder set to names, a command that ran would create names/canary; the home
    // folder is checked too.
    QVERIFY(QDir::setCurrent(path(QStringLiteral("names"))));

    const int error = install(exported("VetrixInterposeInstallActivateDisplayProfile"), &source, 1);
    // Restored before the checks so a failing comparison does not leave the working folder
    // changed.
    QDir::setCurrent(previous);

    QCOMPARE(error, int(VetrixInterposeNoError));
    // The installed copy keeps the name character for character.
    QCOMPARE(defaultProfile(1), QDir(userFolder()).filePath(name));
    QVERIFY(!QFile::exists(path(QStringLiteral("names/canary"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("canary"))));
}

void TestVetrixInterpose::failuresReport76_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("nullHandle");
    QTest::addColumn<int>("displayIndex");

    // The null-handle row passes no string at all; the empty-path row passes a handle made from an
    // empty string.
    QTest::newRow("null handle") << "" << true << 1;
    QTest::newRow("empty path") << "" << false << 1;
    QTest::newRow("missing file") << "none.icc" << false << 1;
    // "names" is a folder, made by the case itself, not a file.
    QTest::newRow("a folder") << "names" << false << 1;
    QTest::newRow("index past the last") << "display.icc" << false << 2;
    QTest::newRow("negative index") << "display.icc" << false << -1;
    // These pass the shim's own checks and are refused by the tool, so the error also covers the
    // tool's refusal.
    QTest::newRow("tool refuses a printer profile") << "printer.icc" << false << 1;
    QTest::newRow("tool refuses a text file") << "text.icc" << false << 1;
}

void TestVetrixInterpose::failuresReport76()
{
    QFETCH(QString, name);
    QFETCH(bool, nullHandle);
    QFETCH(int, displayIndex);
    QVERIFY(QDir().mkpath(path(QStringLiteral("names"))));
    // An empty name gives a null QString, which install turns into a handle for an empty string.
    const QString source = name.isEmpty() ? QString() : path(name);

    const int error = install(exported("VetrixInterposeInstallActivateDisplayProfile"),
        nullHandle ? nullptr : &source, displayIndex);
    // Every row fails with the install error, and neither display's default moves.
    QCOMPARE(error, int(VetrixInterposeInstallError));
    QCOMPARE(defaultProfile(0), m_previousDefault[0]);
    QCOMPARE(defaultProfile(1), m_previousDefault[1]);
}

void TestVetrixInterpose::refusedFileKeepsSameNamedProfile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("CMYK profile without 'vcgt'") << "cmyk";
    QTest::newRow("Lab profile without 'vcgt'") << "lab";
}

void TestVetrixInterpose::refusedFileKeepsSameNamedProfile()
{
    QFETCH(QString, kind);
    const QString usersOwn = QDir(userFolder()).filePath(QStringLiteral("p.icc"));
    // The user's own p.icc has content distinct from every source, so any overwrite shows in the
    // byte comparison.
    QVERIFY(TestProfiles::writeRgbDisplayProfile(usersOwn, "the user's own"));
    const QByteArray before = readAll(usersOwn);
    const QString source = path(QStringLiteral("kinds/%1/p.icc").arg(kind));

    QCOMPARE(install(exported("VetrixInterposeInstallActivateDisplayProfile"), &source, 1),
        int(VetrixInterposeInstallError));
    // A refused source never replaces a user file of the same name.
    QCOMPARE(readAll(usersOwn), before);
    QCOMPARE(defaultProfile(1), m_previousDefault[1]);
}

void TestVetrixInterpose::sameNamedUserProfileStays_data()
{
    addEntryPointRows();
}

void TestVetrixInterpose::sameNamedUserProfileStays()
{
    QFETCH(QByteArray, entryPoint);
    const QString usersOwn = QDir(userFolder()).filePath(QStringLiteral("Office.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(usersOwn, "the user's own"));
    const QByteArray before = readAll(usersOwn);
    QVERIFY(QDir().mkpath(path(QStringLiteral("other"))));
    const QString source = path(QStringLiteral("other/Office.icc"));
    // Same name as the user's file but different content, so the shim must pick a free name, here
    // "Office 2.icc".
    QVERIFY(TestProfiles::writeRgbDisplayProfile(source, "calibrated"));
    const QString installed = QDir(userFolder()).filePath(QStringLiteral("Office 2.icc"));

    // Twice: the second time finds its own copy.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(
            install(exported(entryPoint.constData()), &source, 1), int(VetrixInterposeNoError));
        QCOMPARE(readAll(usersOwn), before);
        QCOMPARE(readAll(installed), readAll(source));
        QCOMPARE(defaultProfile(1), installed);
    }
    // QDir sorts by name; Hidden makes a leftover dot-file show up as an extra entry.
    QCOMPARE(QDir(userFolder()).entryList({QStringLiteral("Office*")}, QDir::Files | QDir::Hidden),
        QStringList({"Office 2.icc", "Office.icc"}));
    // Removed because this case runs once per entry point and the next row must start without
    // them.
    QVERIFY(QFile::remove(installed));
    QVERIFY(QFile::remove(usersOwn));
}

void TestVetrixInterpose::failedCopyKeepsInstalledProfile()
{
    // A large profile of the same name as the one installed before it.
    const QString installed = QDir(userFolder()).filePath(QStringLiteral("big.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(installed));
    const QByteArray before = readAll(installed);
    QVERIFY(QDir().mkpath(path(QStringLiteral("large"))));
    const QString source = path(QStringLiteral("large/big.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(source));
    {
        QFile grow(source);
        QVERIFY(grow.open(QIODevice::Append));
        // Adds 512 KiB to the source, far past the 64 KiB limit set below, so copying it must fail
        // partway.
        QVERIFY(grow.write(QByteArray(512 * 1024, 'x')) > 0);
    }

    int error = -1;
    {
        // The limit lasts only for this block and is lifted before the checks.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isActive());
        error = install(exported("VetrixInterposeInstallActivateDisplayProfile"), &source, 1);
    }
    // The failed copy leaves the earlier big.icc byte for byte and display 1's default unchanged.
    QCOMPARE(error, int(VetrixInterposeInstallError));
    QCOMPARE(readAll(installed), before);
    QCOMPARE(defaultProfile(1), m_previousDefault[1]);
    // Nothing half-written is left under a free name either.
    QCOMPARE(QDir(userFolder()).entryList({QStringLiteral("*big*")}, QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("big.icc")});
}

void TestVetrixInterpose::worksWithNullErrorPointer()
{
    const QString source = path(QStringLiteral("display.icc"));
    VnxUniString *string = VnxUniStringCreate(source.toUtf8().constData());
    // With no error pointer the outcome can only be seen in the default that results.
    exported("VetrixInterposeInstallActivateDisplayProfile")(string, 1, nullptr);
    VnxUniStringRelease(string);
    QCOMPARE(defaultProfile(1), QDir(userFolder()).filePath(QStringLiteral("display.icc")));
}

void TestVetrixInterpose::worksWithoutApplicationObject_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("world named in the environment") << QStringList {};
    // The default world lies beside the program, found without an application object.
    QTest::newRow("default world") << QStringList {QStringLiteral("TINTORO_SIM_WORLD")};
}

void TestVetrixInterpose::worksWithoutApplicationObject()
{
    QFETCH(QStringList, environment);
    // The helper's exit code is compared with VetrixInterposeNoError, so it exits with the install
    // call's error code.
    QCOMPARE(runProgram(binPath(QStringLiteral("shim_noapp_caller")),
                 {path(QStringLiteral("display.icc")), QStringLiteral("0")}, environment),
        int(VetrixInterposeNoError));
    QCOMPARE(defaultProfile(0), QDir(userFolder()).filePath(QStringLiteral("display.icc")));
    QCOMPARE(defaultProfile(1), m_previousDefault[1]);
}

void TestVetrixInterpose::installsWhereTheFileSystemRefuses_data()
{
    QTest::addColumn<bool>("linksToo");
    QTest::newRow("no-replace renames refused") << false;
    QTest::newRow("hard links refused too") << true;
}

// A profile from another folder on NFS or a FUSE file system: the shim places it all the same,
// and the tool makes it the default.
void TestVetrixInterpose::installsWhereTheFileSystemRefuses()
{
    QFETCH(bool, linksToo);
    QVERIFY(QDir().mkpath(path(QStringLiteral("network"))));
    const QString source = path(QStringLiteral("network/Office.icc"));
    QVERIFY(TestProfiles::writeRgbDisplayProfile(source, linksToo ? "links" : "no links"));
    const QString installed = QDir(userFolder()).filePath(QStringLiteral("Office.icc"));
    QFile::remove(installed);
    // Renames that must not replace are refused in every row; hard links are refused only in the
    // second row.
    FileSystemFaults::refuseNoReplaceRename(true);
    FileSystemFaults::refuseHardLinks(linksToo);

    const int error = install(exported("VetrixInterposeInstallActivateDisplayProfile"), &source, 1);
    // Read before reset, which clears the count: 1 when only renames are refused, 2 when links are
    // refused too.
    const int refused = FileSystemFaults::refusedCalls();
    FileSystemFaults::reset();
    QCOMPARE(error, int(VetrixInterposeNoError));
    QCOMPARE(refused, linksToo ? 2 : 1);
    QCOMPARE(readAll(installed), readAll(source));
    QCOMPARE(defaultProfile(1), installed);
    QCOMPARE(defaultProfile(0), m_previousDefault[0]);
    // The ".*" pattern with Hidden catches any temporary dot-file the fallback path might leave
    // behind.
    QCOMPARE(QDir(userFolder())
                 .entryList({QStringLiteral("*Office*"), QStringLiteral(".*")},
                     QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("Office.icc")});
}

void TestVetrixInterpose::lastFailureSaysHowTheToolEnded_data()
{
    // The stand-in tool's SHIM_FAKE_TOOL_ variable; empty: the real tool.
    QTest::addColumn<QByteArray>("exit");
    QTest::addColumn<QByteArray>("stderr");
    QTest::addColumn<int>("displayIndex");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("failure");
    // Each failure text starts with the tool's file name, shim_fake_tool.
    const QString tool = QStringLiteral("The install tool shim_fake_tool ");
    const int failed = VetrixInterposeInstallError;
    QTest::newRow("installed") << QByteArray() << QByteArray() << 1 << int(VetrixInterposeNoError)
                               << QString();
    // The tool exits 0 yet display 1 keeps before-1.icc, so the library checks the default itself
    // and reports the mismatch.
    QTest::newRow("says done, the default stays")
        << QByteArray("EXIT=0") << QByteArray() << 1 << failed
        << tool
            + QStringLiteral("reported success, but the new profile did not become the default "
                             "profile of display index 1; its default is %1.")
                  .arg(QDir(userFolder()).filePath(QStringLiteral("before-1.icc")));
    QTest::newRow("killed") << QByteArray("KILLED=1") << QByteArray() << 1 << failed
                            << tool + "was killed by signal 9 (SIGKILL).";
    QTest::newRow("fails and says why")
        << QByteArray("EXIT=2") << QByteArray("no colour service\n") << 1 << failed
        << tool + "exited with status 2. It last wrote: no colour service";
    // Only here is the 200 ms limit set, which the text gives as 0.2 s.
    QTest::newRow("hangs") << QByteArray("HANG=1") << QByteArray() << 1 << failed
                           << tool + "was stopped after its time limit of 0.2 s.";
    // Refused before any tool runs: nothing of the earlier call's tool.
    QTest::newRow("index past the last")
        << QByteArray("EXIT=0") << QByteArray() << 2 << failed << QString();
}

// After a call that failed because of its tool, another call says how its own tool ended.
void TestVetrixInterpose::lastFailureSaysHowTheToolEnded()
{
    QFETCH(QByteArray, exit);
    QFETCH(QByteArray, stderr);
    QFETCH(int, displayIndex);
    QFETCH(int, error);
    QFETCH(QString, failure);
    // A first failure with status 5 leaves a message, so each row then shows whether its own call
    // replaced or cleared it.
    QCOMPARE(installWithToolExiting("5"), int(VetrixInterposeInstallError));
    QCOMPARE(
        lastFailure(), QStringLiteral("The install tool shim_fake_tool exited with status 5."));

    // An empty exit value means the real tool, so the installed row runs it.
    if (exit.isEmpty()) {
        reinterpret_cast<UseToolFunction>(m_library.resolve("VetrixInterposeUseInstallTool"))(
            nullptr, 0);
    } else {
        // Only the tool that never ends waits for a limit, a short one.
        if (exit.startsWith("HANG"))
            useFakeTool(200);
        // "EXIT=2" becomes SHIM_FAKE_TOOL_EXIT with value 2; "KILLED=1" becomes
        // SHIM_FAKE_TOOL_KILLED with value 1.
        const int equals = exit.indexOf('=');
        qputenv(
            QByteArray("SHIM_FAKE_TOOL_" + exit.left(equals)).constData(), exit.mid(equals + 1));
    }
    // Set even when empty; cleanup unsets it afterwards.
    qputenv("SHIM_FAKE_TOOL_STDERR", stderr);
    const QString source = path(QStringLiteral("display.icc"));
    QCOMPARE(
        install(exported("VetrixInterposeInstallActivateDisplayProfile"), &source, displayIndex),
        error);
    QCOMPARE(lastFailure(), failure);
    QCOMPARE(defaultProfile(0), m_previousDefault[0]);
}

// Each thread is told of its own call.
void TestVetrixInterpose::lastFailureIsPerThread()
{
    // The main thread's last failure is left as status 3.
    QCOMPARE(installWithToolExiting("3"), int(VetrixInterposeInstallError));

    QString otherThreads;
    // Captures by reference; the join below comes before otherThreads is read.
    std::thread other([&] {
        // Reads empty in the new thread, since the main thread's message is not visible there.
        otherThreads = lastFailure();
        installWithToolExiting("4");
        otherThreads += QLatin1Char('|') + lastFailure();
    });
    other.join();
    QCOMPARE(
        otherThreads, QStringLiteral("|The install tool shim_fake_tool exited with status 4."));
    // The other thread's status 4 does not replace the main thread's status 3.
    QCOMPARE(
        lastFailure(), QStringLiteral("The install tool shim_fake_tool exited with status 3."));
}

// Creates the application object and runs the slots in declaration order, with init and cleanup
// around each one.
QTEST_MAIN(TestVetrixInterpose)
#include "tst_vetrixinterpose.moc"
