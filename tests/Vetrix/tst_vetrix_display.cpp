/*
 * Tests the Vnx display layer against a simulated machine whose displays are described in a JSON
 * world file, with fake EDID blocks built in code. Each test starts from a fresh temporary home
 * that the XDG and simulator variables point into, and an installed SimulatedServices instance
 * that the Vnx calls and TICCProfileManager read from. Tests cover listing displays, reading
 * EDID-derived tags, and reading and writing video-card tables. They also check profile
 * installation: the copy into the user ICC folder, the default-profile record and the loaded
 * 'vcgt' table, plus the rule that a failed install changes none of them.
 */
#include "GammaTable.h"
#include "SimulatedServices.h"
#include "SystemServices.h"
#include "TICCProfileManager.h"
#include "TMultiScreenHandler.h"
#include "TestProfiles.h"
#include "VnxDisplayList.h"
#include "VnxDisplayProfile.h"
#include "VnxProfile.h"
#include "VnxTestHelpers.h"
#include "VnxVideoLut.h"
#include "World.h"

#include <QtTest>

#include <csignal>

#include <sys/resource.h>

namespace {

// Fields of a fake display's EDID; vendor must be three upper-case letters, and width is the
// horizontal pixel count of the first timing.
struct EdidSpec
{
    const char *vendor;
    quint16 product;
    quint32 serial;
    int week;
    int year;
    int width;
};

// Builds a 128-byte EDID block with only the fields the tests read; every other byte stays zero.
QByteArray makeEdid(const EdidSpec &s)
{
    QByteArray e(128, '\0');
    // The fixed eight-byte header the EDID standard requires.
    const char header[8]
        = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    e.replace(0, 8, QByteArray(header, 8));
    // Packs the vendor letters five bits each with 'A' as 1, big-endian. For "DEL":
    // (4<<10)|(5<<5)|12 = 0x10AC.
    const quint16 id = quint16(
        ((s.vendor[0] - 'A' + 1) << 10) | ((s.vendor[1] - 'A' + 1) << 5) | (s.vendor[2] - 'A' + 1));
    e[8] = char(id >> 8);
    e[9] = char(id & 0xFF);
    // Product code and, below, serial number are stored little-endian.
    e[10] = char(s.product & 0xFF);
    e[11] = char(s.product >> 8);
    for (int i = 0; i < 4; ++i)
        e[12 + i] = char((s.serial >> (8 * i)) & 0xFF);
    e[16] = char(s.week);
    // The year is stored as an offset from 1990, so 2021 becomes 31.
    e[17] = char(s.year - 1990);
    e[18] = 1;
    e[19] = 4;
    e[54] = char(0x01); // pixel clock, so the first descriptor is a timing
    e[55] = char(0x1D);
    // The horizontal active width is split: low eight bits here, bits 8–11 in the upper nibble of
    // byte 58. For 3840 (0xF00) that gives 0x00 and 0xF0; for 1920 (0x780), 0x80 and 0x70.
    e[56] = char(s.width & 0xFF);
    e[58] = char((s.width >> 8) << 4);
    // Sums bytes 0–126 so the last byte can bring the total to a multiple of 256; the outer % 256
    // gives 0 rather than 256 when the sum already divides.
    int sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += quint8(e[i]);
    e[127] = char((256 - sum % 256) % 256);
    return e;
}

// One entry of the world file's "displays" array. Geometry and screen are the same for every
// display, and mirrorOf becomes JSON null when not given.
QJsonObject display(const char *key, const char *name, const char *kind, const EdidSpec &edid,
    bool primary, const char *mirrorOf = nullptr)
{
    return QJsonObject {
        {"key", key},
        {"name", name},
        {"kind", kind},
        {"edid", QString::fromLatin1(makeEdid(edid).toHex().toUpper())},
        {"geometry", QJsonArray {0, 0, 1920, 1080}},
        {"screen", 0},
        {"primary", primary},
        {"mirrorOf", mirrorOf ? QJsonValue(mirrorOf) : QJsonValue()},
        {"ddc", false},
        {"backlight", false},
    };
}

// Studio's 3840 width makes it count as 4K below, while Old's 2560 does not.
const EdidSpec kOffice = {"DEL", 0x40F3, 0x01A2F3, 14, 2021, 1920};
const EdidSpec kStudio = {"APP", 0xAE31, 77, 30, 2022, 3840};
const EdidSpec kOld = {"APP", 0x9226, 5, 2, 2012, 2560};

// The display's current video-card table; empty when it cannot be read.
QVector<quint16> currentTable(int displayIndex)
{
    // Preset to -1 so a call that leaves them unset cannot pass as success.
    int count = -1, status = -1;
    const unsigned short *values = VnxGetCurrentLUTs(displayIndex, &count, &status);
    return values && status == kVnxNoErr ? QVector<quint16>(values, values + count)
                                         : QVector<quint16>();
}

QByteArray fileBytes(const QString &path)
{
    // A missing or unreadable file yields an empty array, so callers that need the file to exist
    // check for non-empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Limits the size of files this process writes while it lives (0: no limit).
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored so that crossing the limit makes the write fail instead of terminating
    // the test process. Only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (bytes == 0)
            return;
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Does nothing when the constructor did not apply a limit. Otherwise it restores both the
    // saved limit and the previous handler.
    ~FileSizeLimit()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // Not copyable, so the saved state is restored exactly once.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

} // namespace

class TestVetrixDisplay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void displayList();
    void mirroredDisplaysStillListed();
    void mmodFromEdid();
    void videoCardTables();
    void installChangesDefaultProfileAndLut();
    void failedInstallLeavesEverything_data();
    void failedInstallLeavesEverything();
    void installBesideSameNamedUserProfile();
    void profilePaths();

private:
    bool useWorld(const QJsonArray &displays);
    // Where installed profiles are expected to land, under XDG_DATA_HOME.
    QString iccFolder() const { return m_home->path() + QStringLiteral("/data/icc"); }
    QString writeProfile(const QString &name, const TestProfiles::Contents &contents);

    std::unique_ptr<QTemporaryDir> m_home;
};

// Runs before every test. It points HOME, the XDG folders and the simulator state into a new
// temporary directory so no test sees another's profiles, tables or defaults. It then installs the
// default world: a primary "office" display and a non-primary Apple "studio".
void TestVetrixDisplay::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    const QByteArray home = m_home->path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    qputenv("TINTORO_SIM_STATE", home + "/state");
    QDir().mkpath(m_home->path() + QStringLiteral("/runtime"));
    QVERIFY(useWorld({display("office", "Office 24", "LCD", kOffice, true),
        display("studio", "Studio", "apple", kStudio, false)}));
}

void TestVetrixDisplay::cleanup()
{
    // Services are dropped before the directory is deleted, since the simulator keeps its state
    // file inside it.
    SystemServices::install(nullptr);
    m_home.reset();
}

// Writes the displays to world.json, exports its path for the simulator, parses it back and
// installs fresh SimulatedServices over it. Any earlier state is replaced. Returns false if the
// file cannot be written or parsed, so callers wrap it in QVERIFY.
bool TestVetrixDisplay::useWorld(const QJsonArray &displays)
{
    const QString path = m_home->filePath(QStringLiteral("world.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject {{"displays", displays}, {"usb", QJsonArray()}}).toJson());
    file.close();
    qputenv("TINTORO_SIM_WORLD", path.toUtf8());
    World world;
    QString error;
    if (!World::load(path, world, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    SystemServices::install(
        std::make_unique<SimulatedServices>(world, m_home->filePath(QStringLiteral("state"))));
    return true;
}

// Returns an empty string when the profile cannot be written, which makes later byte comparisons
// fail.
QString TestVetrixDisplay::writeProfile(const QString &name, const TestProfiles::Contents &contents)
{
    const QString path = m_home->filePath(name);
    return TestProfiles::writeDisplayProfile(path, contents) ? path : QString();
}

// Display ids follow list order. The hardware id is the vendor letters followed by the product
// code in upper-case hex.
void TestVetrixDisplay::displayList()
{
    int count = -1, status = -1;
    VnxDisplayInfo **list = VnxGetDisplayList(&count, &status, kVnxDisplayListOnline);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(count, 2);
    struct Expected
    {
        const char *name;
        const char *hardwareId;
        bool apple;
        bool apple4k;
        bool main;
    };
    const Expected expected[2]
        = {{"Office 24", "DEL40F3", false, false, true}, {"Studio", "APPAE31", true, true, false}};
    for (int i = 0; i < count; ++i) {
        QCOMPARE(VnxDisplayInfoGetDisplayId(list[i], &status), i);
        QCOMPARE(textOf(VnxDisplayInfoGetDisplayName(list[i], &status)),
            QString::fromLatin1(expected[i].name));
        QCOMPARE(textOf(VnxDisplayInfoGetDisplayHardwareId(list[i], &status)),
            QString::fromLatin1(expected[i].hardwareId));
        QCOMPARE(VnxDisplayInfoGetIsAppleDisplay(list[i], &status), expected[i].apple);
        QCOMPARE(VnxDisplayInfoGetIsiMac4kOrAbove(list[i], &status), expected[i].apple4k);
        QCOMPARE(TMultiScreenHandler::IsMainScreen(i), expected[i].main);
    }
    // An index past the last display is not a main screen.
    QVERIFY(!TMultiScreenHandler::IsMainScreen(2));
    QCOMPARE(TMultiScreenHandler::ScreenCount(), 2);
    VnxDisplayInfoListRelease(list, count);

    // An unknown list-option value is refused with a null list and a parameter error, as is a null
    // display info.
    QVERIFY(!VnxGetDisplayList(&count, &status, 7));
    QCOMPARE(status, int(kVnxErrParam));
    VnxDisplayInfoGetDisplayId(nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
}

// A display mirroring another is still returned; the mirroring is reported only through the
// status.
void TestVetrixDisplay::mirroredDisplaysStillListed()
{
    QVERIFY(useWorld({display("office", "Office 24", "LCD", kOffice, true),
        display("old", "Old Cinema", "apple", kOld, false, "office")}));
    int count = -1, status = -1;
    VnxDisplayInfo **list = VnxGetDisplayList(&count, &status, kVnxDisplayListOnline);
    QCOMPARE(status, int(kVnxErrMirroredDisplays));
    QCOMPARE(count, 2);
    QVERIFY(VnxDisplayInfoGetIsAppleDisplay(list[1], &status));
    QVERIFY(!VnxDisplayInfoGetIsiMac4kOrAbove(list[1], &status)); // 2560 wide
    VnxDisplayInfoListRelease(list, count);
}

// m holds the packed vendor id, p the product, s the serial, and d packs year and week as (year <<
// 8) | week, here (2021 << 8) | 14.
void TestVetrixDisplay::mmodFromEdid()
{
    unsigned int m = 1, p = 1, s = 1, d = 1;
    int status = -1;
    VnxGet_mmod_TagInfo(0, &m, &p, &s, &d, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(m, (4u << 10) | (5u << 5) | 12u); // "DEL"
    QCOMPARE(p, 0x40F3u);
    QCOMPARE(s, 0x01A2F3u);
    QCOMPARE(d, (2021u << 8) | 14u);
    // For a display index with no display, the outputs are left as they were (still 9).
    m = p = s = d = 9;
    VnxGet_mmod_TagInfo(2, &m, &p, &s, &d, &status);
    QCOMPARE(status, int(kVnxErrNotFound));
    QCOMPARE(m, 9u);
}

// The sample table holds three channels of 256 entries (768 values), as the Dvo count check
// further down confirms.
void TestVetrixDisplay::videoCardTables()
{
    const QVector<quint16> sample = TestProfiles::sampleTable();
    int status = -1, count = -1;
    VnxSetLUTs(1, sample.constData(), sample.size(), &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(currentTable(1), sample);
    // Setting display 1 leaves display 0 at the identity table.
    QCOMPARE(currentTable(0), GammaTables::identity());

    // A short table is refused and the display keeps its own.
    VnxSetLUTs(1, sample.constData(), 767, &status);
    QCOMPARE(status, int(kVnxErrLutSize));
    QCOMPARE(currentTable(1), sample);
    VnxSetLUTs(5, sample.constData(), 768, &status);
    QCOMPARE(status, int(kVnxErrNotFound));
    // A negative index returns null and reports zero entries.
    QVERIFY(!VnxGetCurrentLUTs(-1, &count, &status));
    QCOMPARE(count, 0);

    // The Dvo object captures display 1's table; asking it to read display 9 fails with a non-zero
    // result, and creating one for display 9 returns null.
    DvoGammaTable *dvo = DvoNewGammaTable(1);
    QVERIFY(dvo);
    QCOMPARE(DvoGetGammaTable(dvo, 1), 0);
    QCOMPARE(DvoGetGammaCount(dvo), 256);
    QVector<quint16> copy(3 * DvoGetGammaCount(dvo));
    QCOMPARE(DvoGetLuts(dvo, copy.data()), 0);
    QCOMPARE(copy, sample);
    QVERIFY(DvoGetGammaTable(dvo, 9) != 0);
    DvoDisposeGammaTable(dvo);
    QVERIFY(!DvoNewGammaTable(9));
    DvoDisposeGammaTable(nullptr);
}

// Installing copies the profile under its own file name into the ICC folder. It records it as
// display 1's default and loads its 'vcgt' into that display's table.
void TestVetrixDisplay::installChangesDefaultProfileAndLut()
{
    TestProfiles::Contents contents;
    contents.vcgt = TestProfiles::sampleTable();
    const QString source = writeProfile(QStringLiteral("Studio calibrated.icc"), contents);
    int status = -1;
    {
        // Str holds the converted path only inside this block; the call must finish before it is
        // destroyed.
        Str path(source);
        VnxInstallActivateDisplayProfile(path.s, 1, &status);
    }
    QCOMPARE(status, int(kVnxNoErr));
    const QString installed = iccFolder() + QStringLiteral("/Studio calibrated.icc");
    QCOMPARE(fileBytes(installed), fileBytes(source));
    QCOMPARE(TICCProfileManager().DefaultProfilePath(1), installed);
    QCOMPARE(TICCProfileManager().UserProfileFolder(), iccFolder());
    QCOMPARE(currentTable(1), contents.vcgt);
    // The other display is untouched.
    QVERIFY(TICCProfileManager().DefaultProfilePath(0).isEmpty());
    QCOMPARE(currentTable(0), GammaTables::identity());

    // A profile without 'vcgt' loads a linear table; one already in the folder is used there.
    TestProfiles::Contents plain;
    const QString inFolder = iccFolder() + QStringLiteral("/Plain.icc");
    QVERIFY(TestProfiles::writeDisplayProfile(inFolder, plain));
    {
        Str path(inFolder);
        VnxInstallActivateDisplayProfile(path.s, 1, &status);
    }
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(TICCProfileManager().DefaultProfilePath(1), inFolder);
    QCOMPARE(currentTable(1), GammaTables::identity());
    // Nothing but the profiles is left in the folder.
    QCOMPARE(QDir(iccFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {"Plain.icc", "Studio calibrated.icc"}));
}

// Each row gives the kind of second profile to build, the target display, and the status the
// failed install must report.
void TestVetrixDisplay::failedInstallLeavesEverything_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("status");
    QTest::newRow("not a profile") << "junk" << 0 << int(kVnxErrProfile);
    QTest::newRow("unusable vcgt") << "bad vcgt" << 0 << int(kVnxErrLutSize);
    QTest::newRow("missing file") << "missing" << 0 << int(kVnxErrFile);
    QTest::newRow("display not listed") << "good" << 4 << int(kVnxErrNotFound);
    // A 64 KiB profile copied under a 16 KiB file-size limit.
    QTest::newRow("copy fails midway") << "large" << 0 << int(kVnxErrWrite);
}

// Installs a good Display.icc on display 0, then installs a different file with the same name that
// fails for the row's reason. Afterwards the installed bytes, the default path, display 0's table
// and the folder listing must all be as they were before.
void TestVetrixDisplay::failedInstallLeavesEverything()
{
    QFETCH(QString, kind);
    QFETCH(int, display);
    QFETCH(int, status);
    // A profile of that name is installed and active already.
    TestProfiles::Contents first;
    first.vcgt = TestProfiles::sampleTable();
    const QString original = writeProfile(QStringLiteral("first/Display.icc"), first);
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("first"))));
    QVERIFY(TestProfiles::writeDisplayProfile(
        m_home->filePath(QStringLiteral("first/Display.icc")), first));
    int result = -1;
    {
        Str path(m_home->filePath(QStringLiteral("first/Display.icc")));
        VnxInstallActivateDisplayProfile(path.s, 0, &result);
    }
    QCOMPARE(result, int(kVnxNoErr));
    Q_UNUSED(original);
    const QString installed = iccFolder() + QStringLiteral("/Display.icc");
    const QByteArray before = fileBytes(installed);
    QVERIFY(!before.isEmpty());

    // The second one, of the same file name, fails.
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("second"))));
    const QString second = m_home->filePath(QStringLiteral("second/Display.icc"));
    TestProfiles::Contents contents;
    if (kind == QLatin1String("junk")) {
        QFile f(second);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2000, 'j'));
    } else if (kind == QLatin1String("bad vcgt")) {
        // A 'vcgt' tag whose contents the install must refuse with a table-size error.
        contents.rawVcgt = QByteArray("vcgt\0\0\0\0\0\0\0\0\0\x03\x04\0\0\x02", 18)
            + QByteArray(3 * 1024 * 2, '\x11');
        QVERIFY(TestProfiles::writeDisplayProfile(second, contents));
    } else if (kind == QLatin1String("good")) {
        // A valid profile; this row fails only because display 4 does not exist.
        QVERIFY(TestProfiles::writeDisplayProfile(second, contents));
    } else if (kind == QLatin1String("large")) {
        contents.cxf = QByteArray(64 * 1024, ' ');
        QVERIFY(TestProfiles::writeDisplayProfile(second, contents));
    }
    {
        Str path(second);
        // A file-size limit makes the copy fail part way through, as a full disk would.
        const FileSizeLimit limit(kind == QLatin1String("large") ? 16 * 1024 : 0);
        VnxInstallActivateDisplayProfile(path.s, display, &result);
    }
    QCOMPARE(result, status);
    QCOMPARE(fileBytes(installed), before);
    QCOMPARE(TICCProfileManager().DefaultProfilePath(0), installed);
    QCOMPARE(currentTable(0), first.vcgt);
    QCOMPARE(QDir(iccFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {"Display.icc"});
}

// An Office.icc already in the folder, written by another creator and with different bytes, must
// not be overwritten. The install goes to "Office 2.icc" instead.
void TestVetrixDisplay::installBesideSameNamedUserProfile()
{
    // The user's own Office.icc, not the program's, and active on the other display.
    TestProfiles::Contents users;
    users.meta = {{QStringLiteral("CreatorApp"), QStringLiteral("someone else")}};
    QVERIFY(QDir().mkpath(iccFolder()));
    const QString usersOwn = iccFolder() + QStringLiteral("/Office.icc");
    QVERIFY(TestProfiles::writeDisplayProfile(usersOwn, users));
    QVERIFY(SystemServices::instance().profileStore().setDefaultProfile(1, usersOwn));
    const QByteArray before = fileBytes(usersOwn);

    TestProfiles::Contents rebuilt;
    rebuilt.vcgt = TestProfiles::sampleTable();
    QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("elsewhere"))));
    const QString source = writeProfile(QStringLiteral("elsewhere/Office.icc"), rebuilt);
    QVERIFY(fileBytes(source) != before);
    const QString installed = iccFolder() + QStringLiteral("/Office 2.icc");

    // Twice: the same bytes again are found where they were put, not copied a third time.
    for (int round = 0; round < 2; ++round) {
        int status = -1;
        {
            Str path(source);
            VnxInstallActivateDisplayProfile(path.s, 0, &status);
        }
        QCOMPARE(status, int(kVnxNoErr));
        QCOMPARE(fileBytes(usersOwn), before);
        QCOMPARE(fileBytes(installed), fileBytes(source));
        QCOMPARE(TICCProfileManager().DefaultProfilePath(0), installed);
        QCOMPARE(currentTable(0), rebuilt.vcgt);
        // Display 1 keeps the user's profile as its default throughout.
        QCOMPARE(TICCProfileManager().DefaultProfilePath(1), usersOwn);
    }
    QCOMPARE(QDir(iccFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {"Office 2.icc", "Office.icc"}));
}

// With nothing installed, the by-index path and profile lookups fail with not-found. The
// monitor-index lookup falls back to the generic sRGB profile and reports that with its own
// status, but only for a display that exists.
void TestVetrixDisplay::profilePaths()
{
    int status = -1;
    QVERIFY(!VnxDisplayProfileGetPathByIndex(0, &status));
    QCOMPARE(status, int(kVnxErrNotFound));
    VnxUniString *generic = VnxDisplayProfileGetPathWithMonitorIndex(0, &status);
    QCOMPARE(status, int(kVnxErrGenericProfile));
    QVERIFY(textOf(generic).endsWith(QStringLiteral("/share/Profiles/sRGB-Profile.icc")));
    VnxUniStringRelease(generic);
    QVERIFY(!VnxDisplayProfileGetPathWithMonitorIndex(3, &status));
    QCOMPARE(status, int(kVnxErrNotFound));
    QVERIFY(!VnxDisplayProfileGetFromIndex(0, &status));
    QCOMPARE(status, int(kVnxErrNotFound));

    TestProfiles::Contents contents;
    contents.meta = {{QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")}};
    const QString source = writeProfile(QStringLiteral("Office.icc"), contents);
    {
        Str path(source);
        VnxInstallActivateDisplayProfile(path.s, 0, &status);
    }
    QCOMPARE(status, int(kVnxNoErr));
    const QString installed = iccFolder() + QStringLiteral("/Office.icc");
    // Both getters share one signature, so each is checked to return the installed path once a
    // profile is active.
    for (auto get : {VnxDisplayProfileGetPathByIndex, VnxDisplayProfileGetPathWithMonitorIndex}) {
        VnxUniString *path = get(0, &status);
        QCOMPARE(status, int(kVnxNoErr));
        QCOMPARE(textOf(path), installed);
        VnxUniStringRelease(path);
    }
    // The profile object's location matches the same installed path.
    VnxProfile *profile = VnxDisplayProfileGetFromIndex(0, &status);
    QCOMPARE(status, int(kVnxNoErr));
    VnxUniString *location = VnxProfileGetLocation(profile, &status);
    QCOMPARE(textOf(location), installed);
    VnxUniStringRelease(location);
    VnxProfileRelease(profile);
}

QTEST_MAIN(TestVetrixDisplay)
#include "tst_vetrix_display.moc"
