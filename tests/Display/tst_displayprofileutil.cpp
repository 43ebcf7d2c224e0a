/*
 * Checks DisplayProfileUtil's profile installation, activation and LUT calls against
 * DisplayTestWorld's two simulated displays. initTestCase writes the fixture profiles once into
 * the world's folder. Before each test, init gives every display its own start profile and LUT,
 * and after each test cleanup drops any install tool a test chose. Each test calls one
 * DisplayProfileUtil function, then reads back the world's default profile, LUT or grey luminance.
 * verifyUntouched confirms the display a test did not target still has its start state.
 */
#include "AppModel.h"
#include "DisplayProfileUtil.h"
#include "DisplaySimulation.h"
#include "DisplayTestWorld.h"
#include "EngineProfile.h"
#include "FileUtility.h"
#include "ProfilesDirectory.h"
#include "TestProfiles.h"
#include "VetrixInterpose.h"

#include "GammaTable.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing log counts zero lines and a
// missing file compares as empty instead of failing the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 'vcgt' of 3 x 255 entries, which the library refuses.
QByteArray shortRawVcgt()
{
    // The loop below appends 765 values, each counting up from 0 and written high byte first, so
    // the table has whole 16-bit entries but one entry too few per channel.
    QByteArray tag("vcgt\0\0\0\0", 8);
    const char header[] = {0, 0, 0, 0, 0, 3, 0, char(255), 0, 2};
    tag.append(header, sizeof header);
    for (int i = 0; i < 3 * 255; ++i) {
        tag.append(char(i >> 8 & 0xff));
        tag.append(char(i & 0xff));
    }
    return tag;
}

// The error lines of the edition's log from this file that say `text`.
int loggedErrors(const QString &text)
{
    // Counting matching lines before and after a call, rather than expecting an empty log, lets
    // earlier test runs and data rows leave their own errors in the same log.
    const QString log
        = FileUtility::getInstance()->getLoggerPath() + AppModel::getDisplayLoggerName();
    // The text is escaped and anchored at the line's end, so dots and slashes in profile paths
    // match literally and a longer message with the same start does not count; any source line
    // number is accepted.
    const QRegularExpression line(QStringLiteral("ERROR  DisplayProfileUtil\\.cpp:\\d+ : ")
        + QRegularExpression::escape(text) + QLatin1Char('$'));
    int count = 0;
    for (const QByteArray &bytes : readAll(log).split('\n')) {
        if (line.match(QString::fromUtf8(bytes)).hasMatch())
            ++count;
    }
    return count;
}

} // namespace

// Profile activation and video LUTs on the simulated world's two displays.
class TestDisplayProfileUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installOnOneDisplayLoadsItsLut();
    void engineProfileCalibratesTheDisplay();
    void installWithoutVcgtLoadsLinearLut();
    void failedInstallChangesNothing_data();
    void failedInstallChangesNothing();
    void toolFailureIsToldAndLogged_data();
    void toolFailureIsToldAndLogged();
    void linearProfileResetsLut();

    void setLutsNeedsAWholeTable_data();
    void setLutsNeedsAWholeTable();
    void currentLutsFollowTheDisplay();
    void extractLuts_data();
    void extractLuts();
    void applyLutsFromProfile_data();
    void applyLutsFromProfile();

private:
    // Fixture profiles live in the world's own folder, apart from iccFolder(), where installs copy
    // them.
    QString profile(const QString &name) const { return m_world.filePath(name); }
    // Both displays as init() left them.
    void verifyUntouched(int display) const;

    DisplayTestWorld m_world;
    // Per-channel scales of 0.5, 0.6 and 0.7, distinct from both start tables and from the
    // identity table.
    QVector<quint16> m_darkLut;
    // Indexed by display, refilled by init() before every test.
    QVector<quint16> m_startLut[2];
    QString m_startProfile[2];
};

void TestDisplayProfileUtil::initTestCase()
{
    QVERIFY(m_world.isValid());
    QCOMPARE(m_world.displayCount(), 2);

    m_darkLut = DisplayTestWorld::scaledLut(0.5, 0.6, 0.7);
    TestProfiles::Contents withLut;
    withLut.vcgt = m_darkLut;
    QVERIFY(TestProfiles::writeDisplayProfile(profile(QStringLiteral("dark.icc")), withLut));
    QVERIFY(TestProfiles::writeDisplayProfile(
        profile(QStringLiteral("nolut.icc")), TestProfiles::Contents()));
    TestProfiles::Contents shortLut;
    shortLut.rawVcgt = shortRawVcgt();
    QVERIFY(TestProfiles::writeDisplayProfile(profile(QStringLiteral("short.icc")), shortLut));

    TestProfiles::Contents kelo = withLut;
    kelo.meta = {{QStringLiteral("CreatorApp"), QStringLiteral("KeloProfiler")}};
    QVERIFY(TestProfiles::writeDisplayProfile(profile(QStringLiteral("kelo.icc")), kelo));
    TestProfiles::Contents keloNoLut;
    keloNoLut.meta = kelo.meta;
    QVERIFY(
        TestProfiles::writeDisplayProfile(profile(QStringLiteral("kelo-nolut.icc")), keloNoLut));
    TestProfiles::Contents own = withLut;
    own.meta = {{QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")}};
    QVERIFY(TestProfiles::writeDisplayProfile(profile(QStringLiteral("own.icc")), own));

    QFile text(profile(QStringLiteral("text.icc")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    QVERIFY(text.write("not a profile") > 0);
    text.close();
    QVERIFY(QDir().mkpath(profile(QStringLiteral("folder.icc"))));
    QVERIFY(QFile::copy(
        profile(QStringLiteral("dark.icc")), profile(QStringLiteral("%2 dark %3.icc"))));
}

void TestDisplayProfileUtil::init()
{
    // Two displays whose profiles and LUTs differ from each other and from what is installed.
    for (int display = 0; display < 2; ++display) {
        // Start profiles are written straight into iccFolder(), so they look already installed.
        m_startProfile[display]
            = QDir(m_world.iccFolder()).filePath(QStringLiteral("start-%1.icc").arg(display));
        TestProfiles::Contents start;
        // Display 0 gets a first-channel scale of 0.9 and display 1 gets 0.8, so the two start
        // tables differ from each other as well as from the dark table.
        start.vcgt = DisplayTestWorld::scaledLut(0.9 - 0.1 * display, 0.9, 0.9);
        m_startLut[display] = start.vcgt;
        QVERIFY(TestProfiles::writeDisplayProfile(m_startProfile[display], start));
        QVERIFY(m_world.setState(display, m_startProfile[display], m_startLut[display]));
    }
}

void TestDisplayProfileUtil::cleanup()
{
    // Runs after every test so that an install tool chosen by toolFailureIsToldAndLogged does not
    // carry over into the tests after it.
    VetrixInterposeUseInstallTool(nullptr, 0);
}

void TestDisplayProfileUtil::verifyUntouched(int display) const
{
    QCOMPARE(m_world.defaultProfile(display), m_startProfile[display]);
    QCOMPARE(m_world.lut(display), m_startLut[display]);
}

void TestDisplayProfileUtil::installOnOneDisplayLoadsItsLut()
{
    const double greyBefore[2] = {m_world.greyLuminance(0), m_world.greyLuminance(1)};
    QVERIFY(greyBefore[0] > 0 && greyBefore[1] > 0);
    QVector<unsigned short> expected;
    QVERIFY(DisplayProfileUtil::extractVideoLuts(profile(QStringLiteral("dark.icc")), expected));

    // Seeded with text so the check below proves that success clears the caller's error string.
    QString errorText = QStringLiteral("left from before");
    QVERIFY(DisplayProfileUtil::installAndActivateProfile(
        profile(QStringLiteral("dark.icc")), 1, errorText));
    QCOMPARE(errorText, QString());

    // The install copies the file under its own name into iccFolder(); comparing bytes proves the
    // copy is unchanged.
    const QString installed = QDir(m_world.iccFolder()).filePath(QStringLiteral("dark.icc"));
    QCOMPARE(readAll(installed), readAll(profile(QStringLiteral("dark.icc"))));
    QCOMPARE(m_world.defaultProfile(1), installed);
    QCOMPARE(m_world.lut(1), expected);
    // The grey's channels now leave the video card at 50-70 % of their value.
    const double grey = m_world.greyLuminance(1);
    // 0.75 sits between the dark table's 0.5-0.7 scales and display 1's start scales of 0.8-0.9,
    // so only the new LUT can bring the grey below it.
    QVERIFY2(grey < 0.75 * greyBefore[1], qPrintable(QString::number(grey)));
    QVERIFY(grey > 0.0);

    verifyUntouched(0);
    // An exact equality: any LUT change on display 0 would shift its grey.
    QCOMPARE(m_world.greyLuminance(0), greyBefore[0]);
}

void TestDisplayProfileUtil::engineProfileCalibratesTheDisplay()
{
    // Measured as a calibration measures: through a linear LUT.
    QVERIFY(m_world.setState(1, m_startProfile[1], GammaTables::identity()));
    DisplaySimulation measured;
    QVERIFY(m_world.simulation(1, measured));
    const QString built = profile(QStringLiteral("engine.icc"));
    QVERIFY(EngineProfile::build(measured, built));
    // The start LUT is put back so that installing has to replace it.
    QVERIFY(m_world.setState(1, m_startProfile[1], m_startLut[1]));
    const double greyBefore = m_world.greyLuminance(1);
    const double greyOnZero = m_world.greyLuminance(0);

    QString errorText;
    QVERIFY2(
        DisplayProfileUtil::installAndActivateProfile(built, 1, errorText), qPrintable(errorText));
    QCOMPARE(m_world.defaultProfile(1),
        QDir(m_world.iccFolder()).filePath(QStringLiteral("engine.icc")));

    // Display 1 now shows the calibration's white and a different grey.
    DisplaySimulation calibrated;
    QVERIFY(m_world.simulation(1, calibrated));
    // Chromaticity is X/sum and Y/sum of full white, checked to within 0.003 of the engine's D65
    // target; luminance must be within 3 % of its target.
    const ColorMath::Xyz white = calibrated.radiance(255, 255, 255).tristimulus();
    const double sum = white.X + white.Y + white.Z;
    QVERIFY2(qAbs(white.X / sum - EngineProfile::kD65x) < 0.003,
        qPrintable(QString::number(white.X / sum)));
    QVERIFY2(qAbs(white.Y / sum - EngineProfile::kD65y) < 0.003,
        qPrintable(QString::number(white.Y / sum)));
    QVERIFY2(qAbs(white.Y / EngineProfile::kTargetLuminance - 1.0) < 0.03,
        qPrintable(QString::number(white.Y)));
    QVERIFY(qAbs(m_world.greyLuminance(1) - greyBefore) > 0.02 * greyBefore);

    verifyUntouched(0);
    QCOMPARE(m_world.greyLuminance(0), greyOnZero);
}

void TestDisplayProfileUtil::installWithoutVcgtLoadsLinearLut()
{
    QString errorText;
    QVERIFY(DisplayProfileUtil::installAndActivateProfile(
        profile(QStringLiteral("nolut.icc")), 0, errorText));
    QCOMPARE(
        m_world.defaultProfile(0), QDir(m_world.iccFolder()).filePath(QStringLiteral("nolut.icc")));
    // A profile without 'vcgt' still changes the LUT: it becomes the identity table, not the
    // previous one.
    QCOMPARE(m_world.lut(0), GammaTables::identity());
    verifyUntouched(1);
}

void TestDisplayProfileUtil::failedInstallChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("display");
    QTest::addColumn<QString>("textPart");

    const auto path = [this](const char *name) { return profile(QString::fromLatin1(name)); };
    // An empty path fails before any file check and gets its own message.
    QTest::newRow("empty path") << QString() << 1 << "No profile file was named.";
    QTest::newRow("missing file") << path("none.icc") << 1 << "File does not exist.";
    // A directory with a profile's name is treated like a missing file.
    QTest::newRow("a folder") << path("folder.icc") << 1 << "File does not exist.";
    QTest::newRow("not a profile") << path("text.icc") << 1 << "video LUT cannot be used";
    // The profile parses, but its 765-entry 'vcgt' is refused before anything is installed.
    QTest::newRow("vcgt of 765 values") << path("short.icc") << 1 << "video LUT cannot be used";
    // The world has displays 0 and 1 only, so 2 and -1 both fail on the index.
    QTest::newRow("index past the last") << path("dark.icc") << 2 << "Error Code: 76";
    QTest::newRow("negative index") << path("dark.icc") << -1 << "Error Code: 76";
    // The file name holds "%2" and "%3"; the check that the error names the path then shows that
    // building the message leaves those characters as they are.
    QTest::newRow("place holders in the name") << path("%2 dark %3.icc") << 2 << "Error Code: 76";
}

void TestDisplayProfileUtil::failedInstallChangesNothing()
{
    QFETCH(QString, path);
    QFETCH(int, display);
    QFETCH(QString, textPart);
    // Where a copy would land; it is removed first so the final check sees only what this call
    // left. For an empty path this is iccFolder() itself, which is why that check skips the empty
    // path.
    const QString installed = QDir(m_world.iccFolder()).filePath(QFileInfo(path).fileName());
    QFile::remove(installed);

    QString errorText;
    QVERIFY(!DisplayProfileUtil::installAndActivateProfile(path, display, errorText));
    QVERIFY2(errorText.contains(textPart), qPrintable(errorText));
    // Every message except the empty-path one must quote the path as given.
    if (!path.isEmpty())
        QVERIFY2(errorText.contains(path), qPrintable(errorText));
    verifyUntouched(0);
    verifyUntouched(1);
    QVERIFY(path.isEmpty() || !QFileInfo::exists(installed));
}

void TestDisplayProfileUtil::toolFailureIsToldAndLogged_data()
{
    QTest::addColumn<QByteArray>("script"); // the install tool's stand-in
    QTest::addColumn<int>("timeLimitMs");
    QTest::addColumn<QString>("how"); // after "The install tool tool.sh "
    QTest::newRow("killed") << QByteArray("kill -9 $$") << 0 << "was killed by signal 9 (SIGKILL).";
    QTest::newRow("fails and says why")
        << QByteArray("echo 'reading the display list' >&2\necho 'no such display' >&2\nexit 2")
        << 0 << "exited with status 2. It last wrote: no such display";
    // A 300 ms limit is reported as "0.3 s"; the script sleeps far longer, so only the limit can
    // end it.
    QTest::newRow("hangs") << QByteArray("exec sleep 600") << 300
                           << "was stopped after its time limit of 0.3 s.";
    // Words longer than a box is wide: the log has them as written, so a path copied from it
    // names the file.
    QTest::newRow("fails naming a long path")
        << QByteArray("echo 'cannot write /var/lib/colour-service/displays/0/default.icc' >&2\n"
                      "exit 4")
        << 0
        << "exited with status 4. It last wrote: cannot write "
           "/var/lib/colour-service/displays/0/default.icc";
}

// The text a caller shows and the log both say how the install tool ended, after the code.
void TestDisplayProfileUtil::toolFailureIsToldAndLogged()
{
    QFETCH(QByteArray, script);
    QFETCH(int, timeLimitMs);
    QFETCH(QString, how);
    const QString tool = m_world.filePath(QStringLiteral("tool.sh"));
    QFile file(tool);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written as a shell script; a non-zero write count confirms the file was written.
    QVERIFY(file.write("#!/bin/sh\n" + script + '\n') > 0);
    file.close();
    // The owner-execute bit is needed for the script to run as the install tool.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    VetrixInterposeUseInstallTool(QFile::encodeName(tool).constData(), timeLimitMs);
    const QString dark = profile(QStringLiteral("dark.icc"));
    // The tool's outcome follows the generic failure text, and the tool is named by file name
    // only, not by its full path.
    const QString expected = QStringLiteral("Failed to install profile: %1 on display index: 1. "
                                            "Error Code: 76. The install tool tool.sh ")
                                 .arg(dark)
        + how;
    const QString installed = QDir(m_world.iccFolder()).filePath(QStringLiteral("dark.icc"));
    QFile::remove(installed);
    // Counted before the call, so exactly one new matching line must appear.
    const int logged = loggedErrors(expected);

    QString errorText;
    QVERIFY(!DisplayProfileUtil::installAndActivateProfile(dark, 1, errorText));
    QCOMPARE(errorText, expected);
    QCOMPARE(loggedErrors(expected), logged + 1);
    verifyUntouched(0);
    verifyUntouched(1);
    // A failed tool must leave no copy in iccFolder().
    QVERIFY(!QFileInfo::exists(installed));
}

void TestDisplayProfileUtil::linearProfileResetsLut()
{
    const QString linear = ProfilesDirectory::getInstance()->linearDisplayProfilePath;
    QVERIFY(QFileInfo(linear).isFile());
    // Guards against a start LUT that already equals identity, which would let the reset pass
    // without doing anything.
    QVERIFY(m_world.lut(1) != GammaTables::identity());

    QVERIFY(DisplayProfileUtil::setLinearLUTs(1));
    QCOMPARE(m_world.lut(1), GammaTables::identity());
    QCOMPARE(m_world.defaultProfile(1),
        QDir(m_world.iccFolder()).filePath(QStringLiteral("Varnex_LinearProfile.icc")));
    verifyUntouched(0);
    // Display 0 shows its grey through a 90 % LUT; with the same panel model only its LUT could
    // make the difference, so compare each display with itself through an identity table.
    const double linearGrey = m_world.greyLuminance(1);
    // Putting display 1's start table back and seeing a darker grey shows that the reset raised
    // the grey, with the panel model unchanged.
    QVERIFY(m_world.setState(1, m_startProfile[1], m_startLut[1]));
    QVERIFY(m_world.greyLuminance(1) < linearGrey);

    // Out of range: the world has no display 2.
    QVERIFY(!DisplayProfileUtil::setLinearLUTs(2));
}

void TestDisplayProfileUtil::setLutsNeedsAWholeTable_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("applied");
    QTest::newRow("767 entries") << 767 << false;
    // 768 is 3 x 256, one whole 16-bit entry per level for each channel; one more or one fewer is
    // refused.
    QTest::newRow("768 entries") << 768 << true;
    QTest::newRow("769 entries") << 769 << false;
    QTest::newRow("empty") << 0 << false;
}

void TestDisplayProfileUtil::setLutsNeedsAWholeTable()
{
    QFETCH(int, size);
    QFETCH(bool, applied);
    QVector<unsigned short> table = m_darkLut;
    // Resizing truncates the table or pads it with zeros, so 769 keeps the dark table and adds one
    // zero entry.
    table.resize(size);

    QCOMPARE(DisplayProfileUtil::setLUTs(1, table), applied);
    // A refused table must leave the start LUT in place.
    QCOMPARE(m_world.lut(1), applied ? m_darkLut : m_startLut[1]);
    verifyUntouched(0);
}

void TestDisplayProfileUtil::currentLutsFollowTheDisplay()
{
    QCOMPARE(DisplayProfileUtil::getCurrentLUTs(0), m_startLut[0]);
    QCOMPARE(DisplayProfileUtil::getCurrentLUTs(1), m_startLut[1]);
    QVERIFY(DisplayProfileUtil::setLUTs(1, m_darkLut));
    QCOMPARE(DisplayProfileUtil::getCurrentLUTs(1), m_darkLut);
    // Out-of-range display index gives an empty table rather than a failure value.
    QCOMPARE(DisplayProfileUtil::getCurrentLUTs(2), QVector<unsigned short>());
}

void TestDisplayProfileUtil::extractLuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("extracted");
    QTest::newRow("with vcgt") << "dark.icc" << true;
    QTest::newRow("without vcgt") << "nolut.icc" << false;
    QTest::newRow("vcgt of 765 values") << "short.icc" << false;
    QTest::newRow("not a profile") << "text.icc" << false;
    QTest::newRow("missing file") << "none.icc" << false;
}

void TestDisplayProfileUtil::extractLuts()
{
    QFETCH(QString, name);
    QFETCH(bool, extracted);
    // Five sevens, a shape no real table has, so any write to the output on failure shows up.
    const QVector<unsigned short> before(5, 7);

    QVector<unsigned short> video = before;
    QCOMPARE(DisplayProfileUtil::extractVideoLuts(profile(name), video), extracted);
    QVector<unsigned short> display = before;
    QCOMPARE(DisplayProfileUtil::extractDisplayLuts(profile(name), display), extracted);
    if (extracted) {
        QCOMPARE(video.size(), 768);
        // The 'vcgt' keeps 16 bits per entry.
        QCOMPARE(video, m_darkLut);
        // Both extraction calls read the same 'vcgt' and must agree entry for entry.
        QCOMPARE(display, video);
    } else {
        QCOMPARE(video, before);
        QCOMPARE(display, before);
    }
}

void TestDisplayProfileUtil::applyLutsFromProfile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("lutApplied");
    // Only a profile whose CreatorApp is KeloProfiler has its LUT applied; other valid profiles
    // return true and leave the LUT alone.
    QTest::newRow("the maker's profiler") << "kelo.icc" << true << true;
    QTest::newRow("made by this system") << "own.icc" << true << false;
    QTest::newRow("no dictionary") << "dark.icc" << true << false;
    // A KeloProfiler profile without 'vcgt' fails instead of being skipped.
    QTest::newRow("the maker's profiler, no vcgt") << "kelo-nolut.icc" << false << false;
    QTest::newRow("not a profile") << "text.icc" << false << false;
    QTest::newRow("missing file") << "none.icc" << false << false;
}

void TestDisplayProfileUtil::applyLutsFromProfile()
{
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(bool, lutApplied);

    QCOMPARE(DisplayProfileUtil::applyLutsFromProfile(profile(name), 1), result);
    // On false, and on true without applying, display 1 keeps its start table.
    QCOMPARE(m_world.lut(1), lutApplied ? m_darkLut : m_startLut[1]);
    // Only the LUT: the display keeps its default profile.
    QCOMPARE(m_world.defaultProfile(1), m_startProfile[1]);
    verifyUntouched(0);
}

QTEST_MAIN(TestDisplayProfileUtil)
#include "tst_displayprofileutil.moc"
