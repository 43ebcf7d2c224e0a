/*
 * Checks how profile file names and paths are formed: the profile folder under XDG_DATA_HOME, the
 * default name made of the display name, a preset part and a minute timestamp, the shortening of
 * long display names to fit a file system, and typed names turned into plain file names that stay
 * inside the folder. Long-name data comes from JSON world files in the FIXTURES folder. Each row
 * builds a fresh DisplayBranchData from the BroltSettings singleton, and every preset choice is
 * preceded by getDisplayPresetList.
 */
#include "BroltSettings.h"
#include "DisplayBranchData.h"
#include "EngineTestSupport.h"
#include "ProfileFileUtility.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// The name of the first display of a world file among the fixtures.
QString firstDisplayName(const QString &world)
{
    // An unreadable file gives an empty name; a missing key or an empty displays array also ends
    // in an empty string, because each QJson step returns an empty value instead of failing.
    QFile file(QStringLiteral(FIXTURES "/") + world);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("displays"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("name"))
        .toString();
}
} // namespace

class ProfileFileUtilityTest : public QObject
{
    Q_OBJECT

private slots:
    // The folder is expected to be XDG_DATA_HOME plus /icc/, trailing slash included, and to exist
    // already; doesProfileExist must turn from false to true once an empty file of that name is
    // created.
    void folderIsTheUsersIccFolder()
    {
        const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc/");
        QCOMPARE(ProfileFileUtility::getProfileBasePath(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(ProfileFileUtility::profileFilePath(QStringLiteral("x.icc")),
            expected + QStringLiteral("x.icc"));
        QVERIFY(!ProfileFileUtility::doesProfileExist(QStringLiteral("x.icc")));
        QFile file(expected + QStringLiteral("x.icc"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(ProfileFileUtility::doesProfileExist(QStringLiteral("x.icc")));
        QCOMPARE(ProfileFileUtility::getProfileFileExtension(), QStringLiteral(".icc"));
    }

    // Easy takes D65 on an LCD and Native on a projector, Advanced takes the chosen white point's
    // name (the XYZ white point is named D65), and the broadcast presets use their own short
    // names; with no preset the middle part is empty.
    void defaultName_data()
    {
        QTest::addColumn<int>("monitorType");
        QTest::addColumn<QString>("key"); // empty: no preset chosen
        QTest::addColumn<int>("whitePoint"); // -1: as the preset comes
        QTest::addColumn<QString>("middle");
        QTest::newRow("Easy") << int(LCD) << "DEFAULT" << -1 << "Easy_D65";
        QTest::newRow("Easy projector") << int(PROJECTOR) << "DEFAULT" << -1 << "Easy_Native";
        QTest::newRow("Advanced D50") << int(LCD) << "ADVANCED" << int(WhitePointD50) << "D50";
        QTest::newRow("Advanced D55") << int(LCD) << "ADVANCED" << int(WhitePointD55) << "D55";
        QTest::newRow("Advanced D75") << int(LCD) << "ADVANCED" << int(WhitePointD75) << "D75";
        QTest::newRow("Advanced native")
            << int(LCD) << "ADVANCED" << int(WhitePointNative) << "Native";
        QTest::newRow("Advanced XYZ") << int(LCD) << "ADVANCED" << int(WhitePointXYZ) << "D65";
        QTest::newRow("Rec709") << int(LCD) << "REC709" << -1 << "Rec709";
        QTest::newRow("NTSC") << int(LCD) << "NTSC" << -1 << "NTSC";
        QTest::newRow("PAL") << int(LCD) << "PAL_SECAM" << -1 << "PAL";
        QTest::newRow("no preset") << int(LCD) << "" << -1 << "";
    }

    void defaultName()
    {
        QFETCH(int, monitorType);
        QFETCH(QString, key);
        QFETCH(int, whitePoint);
        QFETCH(QString, middle);
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        branch.monitorType = MonitorType(monitorType);
        branch.deviceName = QStringLiteral("Color LCD");
        // The preset list is filled first, so that the key can be found in it.
        if (!key.isEmpty()) {
            branch.getDisplayPresetList();
            branch.setDisplayPreset(key);
        }
        if (whitePoint >= 0)
            branch.setWhitePoint(WhitePoint(whitePoint));

        // The stamp is to the minute, so readings taken before and after the call bracket it; if
        // the minute rolls over in between, either stamp is accepted.
        const QString before = QDateTime::currentDateTime().toString("yyyyMMddhhmm");
        const QString name = ProfileFileUtility::profileFileName(branch);
        const QString again = ProfileFileUtility::profileFileName(branch);
        const QString after = QDateTime::currentDateTime().toString("yyyyMMddhhmm");
        // With no preset, middle is empty and the expected name has two underscores in a row, as
        // in Color LCD__<time>.icc.
        const QString prefix = QStringLiteral("Color LCD_") + middle + QLatin1Char('_');
        QVERIFY2(name == prefix + before + QStringLiteral(".icc")
                || name == prefix + after + QStringLiteral(".icc"),
            qPrintable(name));
        // Two calls within the same minute must give the same name, so the name depends only on
        // the branch and the clock.
        if (before == after)
            QCOMPARE(again, name);
    }

    // A display's long name is shortened in the proposed name, never the rest of it, so that
    // the name fits a file system's 255 bytes with room for what a save adds (" (original)",
    // 11 bytes): 218 bytes are left for the display beside "_Easy_D65_<time>.icc".
    void longDisplayNamesFitTheFileSystem_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("kept"); // UTF-16 units of the device name kept
        // The fixture's first display must be 200 UTF-16 units long, otherwise the kept count
        // means nothing; 218 − 7 = 211 bytes leave room for 70 characters of three bytes each.
        const QString cjk = firstDisplayName(QStringLiteral("display-name-200-cjk.json"));
        QCOMPARE(cjk.size(), 200);
        // "Écran " (7 bytes) and 70 of the characters of three bytes each.
        QTest::newRow("200 characters, CJK") << cjk << 6 + 70;
        // 218 = 255 − 11 − 26, the 26 being "_Easy_D65_" (10 bytes), the twelve-digit minute stamp
        // and ".icc" (4 bytes).
        QTest::newRow("300 letters") << QString(300, QLatin1Char('a')) << 218;
        QTest::newRow("just fits") << QString(218, QLatin1Char('a')) << 218;
        QTest::newRow("a byte over") << QString(219, QLatin1Char('a')) << 218;
        // e and a combining acute accent: 3 bytes each, never parted.
        QTest::newRow("accents as combining marks")
            << QString::fromUtf8("e\xCC\x81").repeated(150) << 2 * 72;
        // 216 letters plus the e make 217 bytes, but its accent would bring the total to 219, so
        // the cut falls before the e rather than between the e and its accent: 216 kept.
        QTest::newRow("an accent at the edge")
            << QString(216, QLatin1Char('a')) + QString::fromUtf8("e\xCC\x81tc") << 216;
        // 4 bytes in UTF-8, two UTF-16 units each.
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        // 218 / 4 = 54.5, so 54 whole characters fit: 216 bytes and 108 UTF-16 units.
        QTest::newRow("beyond the BMP") << face.repeated(100) << 2 * 54;
        // 216 letters leave only 2 bytes, too few for a 4-byte character, so the pair is dropped
        // whole rather than split: 216 kept.
        QTest::newRow("a surrogate pair at the edge")
            << QString(216, QLatin1Char('a')) + face + QStringLiteral("b") << 216;
        QTest::newRow("short") << QStringLiteral("Color LCD") << 9;
    }

    // The display part must be exactly the first kept UTF-16 units of the device name, with the
    // rest of the name unchanged.
    void longDisplayNamesFitTheFileSystem()
    {
        QFETCH(QString, device);
        QFETCH(int, kept);
        DisplayBranchData branch(BroltSettings::getInstance(), nullptr);
        branch.monitorType = LCD;
        branch.deviceName = device;
        branch.getDisplayPresetList();
        branch.setDisplayPreset(QStringLiteral("DEFAULT"));

        const QString before = QDateTime::currentDateTime().toString("yyyyMMddhhmm");
        const QString name = ProfileFileUtility::profileFileName(branch);
        const QString after = QDateTime::currentDateTime().toString("yyyyMMddhhmm");
        const QString display = device.left(kept);
        QVERIFY2(name == display + QStringLiteral("_Easy_D65_") + before + QStringLiteral(".icc")
                || name == display + QStringLiteral("_Easy_D65_") + after + QStringLiteral(".icc"),
            qPrintable(name));
        // 244 bytes, so that a later " (original)" suffix still fits within 255.
        QVERIFY(name.toUtf8().size() <= 255 - 11);
        // A UTF-8 round trip gives back a different string if a surrogate pair was split, which
        // the round-trip comparison catches.
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
    }

    // An .icc or .icm extension is kept and lower-cased, and anything else gets .icc appended; the
    // characters in the last row and line breaks are dropped and outer blanks trimmed, while dots,
    // quotes, $ and parentheses stay.
    void typedNamesBecomePlainFileNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("upper-case extension") << "Office.ICC"
                                              << "Office.icc";
        QTest::newRow("icm kept") << "Office.icm"
                                  << "Office.icm";
        QTest::newRow("ICM lowered") << "Office.ICM"
                                     << "Office.icm";
        QTest::newRow("other extension") << "proof.txt"
                                         << "proof.txt.icc";
        QTest::newRow("forbidden characters") << "my:display/1"
                                              << "mydisplay1.icc";
        QTest::newRow("blanks around") << "  Studio  "
                                       << "Studio.icc";
        QTest::newRow("short") << "ab"
                               << "ab.icc";
        QTest::newRow("extension only") << ".icc"
                                        << ".icc";
        QTest::newRow("empty") << ""
                               << ".icc";
        QTest::newRow("only spaces") << "    "
                                     << ".icc";
        QTest::newRow("parent folder") << "../x"
                                       << "..x.icc";
        QTest::newRow("parent folders, backslashes") << "..\\..\\x.icc"
                                                     << "....x.icc";
        QTest::newRow("dot dot") << ".."
                                 << "...icc";
        QTest::newRow("shell text") << "a'$(id)'"
                                    << "a'$(id)'.icc";
        QTest::newRow("line break") << "a\nb;c"
                                    << "abc.icc";
        QTest::newRow("all forbidden") << "\\/\"*?<>|:;"
                                       << ".icc";
    }

    // Beyond the cleaned text, the path must sit directly in the profile folder under the same
    // file name, so no row may reach a subfolder or leave the folder; "..x.icc" is an ordinary
    // name once the slashes are gone.
    void typedNamesBecomePlainFileNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        const QString name = ProfileFileUtility::removeInvalidCharactersAndChkExtension(typed);
        QCOMPARE(name, cleaned);
        // Whatever was typed, the profile lands directly in the folder under that name.
        const QString path = ProfileFileUtility::profileFilePath(name);
        QCOMPARE(QFileInfo(path).fileName(), name);
        QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'),
            ProfileFileUtility::getProfileBasePath());
    }

    // Even an uncleaned name with ../ segments must resolve to its last segment directly inside
    // the folder.
    void pathsNeverLeaveTheFolder()
    {
        const QString folder = ProfileFileUtility::getProfileBasePath();
        QCOMPARE(ProfileFileUtility::profileFilePath(QStringLiteral("../../x.icc")),
            folder + QStringLiteral("x.icc"));
    }
};

TINTORO_ENGINE_TEST_MAIN(ProfileFileUtilityTest)
#include "tst_profilefileutility.moc"
