/*
 * Tests the calibration-matrix table in three layers: how a matrix key maps to an enum value,
 * display name and screen measurement mode; how a matrix list finds a key by its whole name; and
 * how MatrixXMLParser builds a case-insensitive map from display hardware identity to matrix key.
 * Parser tests build on a temporary local table, with an optional bundled one behind it.
 * queryMatrices merges one more file and must leave the map untouched when that file is unsound.
 * downloadMatrices runs one fetch at a time, reports through sgMatricesDownloaded and replaces the
 * local file only with a sound table. The singleton tests work through the user's data folder, and
 * cleanupTestCase deletes the Utilities instance they create.
 */
#include "../Common/HangGuard.h"
#include "../Common/TestHome.h"

#include <CalibrationMatrix.h>
#include <CalibrationMatrixList.h>
#include <DeviceMatrixSelector.h>
#include <DeviceProfileRecord.h>
#include <MatrixXMLParser.h>
#include <QtUnicodeUtil.h>
#include <Utilities.h>
#include <VnxDisplayList.h>
#include <VnxUniString.h>
#include <World.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Only the first two entries reach the map, so parsers built on this file hold two keys. NOTYPE1
// has an InternalKey but no Type, the fourth entry has no Key, and the Other element is not a
// Display.
const char kGoodFile[] = R"(<?xml version="1.0"?>
<DisplayList>
  <Display Name="Studio" Key="ABC1234" Type="12"/>
  <Display Key="DEF0001" Type="3" InternalKey="Vendor Matrix 7"/>
  <Display Key="NOTYPE1" InternalKey="Generic Type 15"/>
  <Display Type="4"/>
  <Other Key="ZZZ9999" Type="5"/>
</DisplayList>
)";

// Returns an empty path when the file cannot be opened or is written short, and callers pass the
// result on unchecked.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// An unreadable or missing file reads as an empty array, so comparisons against expected content
// fail instead of throwing.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file of valid entries larger than any matrix file may be.
QByteArray hugeFile()
{
    // The size is checked before each line is added, so the result passes MAXIMUM_FILE_BYTES by at
    // least one entry plus the closing tag. Keys run HUG0, HUG1 and on, so the file is rejected
    // for its size, not for duplicate keys.
    QByteArray xml("<DisplayList>\n");
    for (int i = 0; xml.size() <= MatrixXMLParser::MAXIMUM_FILE_BYTES; ++i)
        xml += QByteArray("<Display Key=\"HUG") + QByteArray::number(i) + "\" Type=\"9\"/>\n";
    return xml + "</DisplayList>\n";
}

} // namespace

class TestCalibrationMatrices : public QObject
{
    Q_OBJECT

private slots:
    // theProgramsTableComesFromTheUserFolder creates the Utilities instance through getInstance,
    // and nothing else frees it.
    void cleanupTestCase() { delete Utilities::getInstance(); }

    // A key yields its value, name and mode only in the exact form "Generic Type N" with N from 1
    // to 22. Every row with value 0 keeps the instrument's own name and gets the LCD mode.
    void genericKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name"); // shown for the key; empty: the instrument's own
        QTest::addColumn<QString>("screenMode");
        QTest::newRow("custom") << "Generic Type 1" << 1 << "Custom"
                                << "LCD";
        QTest::newRow("CRT") << "Generic Type 2" << 2 << "CRT"
                             << "CRT";
        QTest::newRow("white LED") << "Generic Type 9" << 9 << "White LED"
                                   << "LCD";
        QTest::newRow("plasma") << "Generic Type 17" << 17 << "Plasma"
                                << "Burst";
        QTest::newRow("RGBW wheel") << "Generic Type 20" << 20 << "Projector (RGBW Filter Wheel"
                                    << "LCD";
        QTest::newRow("projector") << "Generic Type 22" << 22 << "Projector"
                                   << "LCD";
        // 23 lies past the last known type, so it maps to 0 just as the malformed spellings below
        // do.
        QTest::newRow("past the table") << "Generic Type 23" << 0 << ""
                                        << "LCD";
        QTest::newRow("lower case") << "generic type 9" << 0 << ""
                                    << "LCD";
        QTest::newRow("leading zero") << "Generic Type 09" << 0 << ""
                                      << "LCD";
        QTest::newRow("trailing blank") << "Generic Type 9 " << 0 << ""
                                        << "LCD";
        QTest::newRow("vendor key") << "Vendor Matrix 7" << 0 << ""
                                    << "LCD";
    }

    void genericKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QString, name);
        QFETCH(QString, screenMode);
        QCOMPARE(int(CalibrationMatrix::toEnumValue(key)), value);
        // The constructor's fourth argument is the name kept when the key maps to no known value;
        // a known key replaces it with the name from the table.
        CalibrationMatrix matrix(QStringLiteral("5"), QStringLiteral("Generic"),
            QStringLiteral("Factory"), QStringLiteral("Instrument's name"), QString());
        matrix.setInternalKeyName(key);
        QCOMPARE(matrix.internalKey, key);
        QCOMPARE(int(matrix.matrixType), value);
        QCOMPARE(matrix.displayName, name.isEmpty() ? QStringLiteral("Instrument's name") : name);
        // Value 0 yields "LCD", which is why every unknown key row expects that mode.
        QCOMPARE(
            CalibrationMatrix::deviceMeasurementMode(CalibrationMatrixEnum(value)), screenMode);
    }

    // Matching ignores case but takes the whole name. "generic type 1" must find index 1 and not
    // "Generic Type 12" at index 0, which begins with it, and "Generic" alone matches nothing.
    void findByWholeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("not a prefix of a longer key") << "generic type 1" << 1;
        QTest::newRow("case ignored") << "GENERIC TYPE 12" << 0;
        QTest::newRow("vendor key") << "vendor matrix 7" << 2;
        QTest::newRow("absent") << "Generic Type 3" << -1;
        QTest::newRow("part of a key") << "Generic" << -1;
    }

    void findByWholeName()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        CalibrationMatrixList list;
        // The insertion order fixes the indices the rows expect: 0, 1 and 2.
        for (const char *key : {"Generic Type 12", "Generic Type 1", "Vendor Matrix 7"}) {
            CalibrationMatrix matrix;
            matrix.setInternalKeyName(QString::fromLatin1(key));
            list.addMatrix(matrix);
        }
        QCOMPARE(list.findIndexFromName(name), index);
    }

    // Identities are looked up ignoring case, so "abc1234" finds ABC1234. Any identity without a
    // usable entry falls back to "Generic Type 9".
    void lookupByHardwareIdentity_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("matrix");
        QTest::newRow("type gives the generic matrix") << "abc1234"
                                                       << "Generic Type 12";
        QTest::newRow("internal key wins over type") << "DEF0001"
                                                     << "Vendor Matrix 7";
        QTest::newRow("entry without type ignored") << "NOTYPE1"
                                                    << "Generic Type 9";
        QTest::newRow("other elements ignored") << "ZZZ9999"
                                                << "Generic Type 9";
        QTest::newRow("unknown display") << "XYZ0000"
                                         << "Generic Type 9";
    }

    void lookupByHardwareIdentity()
    {
        QFETCH(QString, identity);
        QFETCH(QString, matrix);
        QTemporaryDir dir;
        const QString local = writeFile(dir, QStringLiteral("displayTechTypes.xml"), kGoodFile);
        // There is no bundled file behind the local table here.
        MatrixXMLParser parser(local, QString(), nullptr);
        QCOMPARE(parser.getMatrixCalForDisplayEdid(identity), matrix);

        // The display's record overrides the table; an empty one falls through to it.
        DeviceMatrixSelector selector(nullptr, &parser);
        // A default record has an empty calibrationMatrix, so the selector asks the parser
        // instead.
        DeviceProfileRecord record;
        QCOMPARE(selector.getSelectMatrix(record, identity), matrix);
        record.calibrationMatrix = QStringLiteral("Generic Type 15");
        QCOMPARE(selector.getSelectMatrix(record, identity), QStringLiteral("Generic Type 15"));
    }

    // One entry that names no matrix costs only itself: the rest of the file loads.
    void entriesWithoutAMatrixArePassedOver_data()
    {
        // The odd entry sits between two good ones. Those must still load, and ODD0001 falls back
        // to "Generic Type 9" unless an InternalKey names its matrix.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("matrix"); // of the display ODD0001
        QTest::newRow("unknown technology")
            << QByteArray("<Display Key=\"ODD0001\" Type=\"99\"/>") << "Generic Type 9";
        QTest::newRow("technology 0")
            << QByteArray("<Display Key=\"ODD0001\" Type=\"0\"/>") << "Generic Type 9";
        QTest::newRow("type not a number")
            << QByteArray("<Display Key=\"ODD0001\" Type=\"nine\"/>") << "Generic Type 9";
        QTest::newRow("unknown technology with an internal key")
            << QByteArray("<Display Key=\"ODD0001\" Type=\"99\" InternalKey=\"Vendor Matrix 7\"/>")
            << "Vendor Matrix 7";
        QTest::newRow("type not a number with an internal key")
            << QByteArray("<Display Key=\"ODD0001\" Type=\"x\" InternalKey=\"Generic Type 15\"/>")
            << "Generic Type 15";
    }

    void entriesWithoutAMatrixArePassedOver()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, matrix);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("displayTechTypes.xml"),
            "<DisplayList><Display Key=\"NEW0001\" Type=\"4\"/>" + entry
                + "<Display Key=\"NEW0002\" Type=\"17\"/></DisplayList>");
        MatrixXMLParser parser(path, QString(), nullptr);
        QCOMPARE(parser.getMatrixCalForDisplayEdid(QStringLiteral("NEW0001")),
            QStringLiteral("Generic Type 4"));
        QCOMPARE(parser.getMatrixCalForDisplayEdid(QStringLiteral("NEW0002")),
            QStringLiteral("Generic Type 17"));
        QCOMPARE(parser.getMatrixCalForDisplayEdid(QStringLiteral("ODD0001")), matrix);
        // The map holds 2 keys when ODD0001 was dropped and 3 when its InternalKey kept it.
        QCOMPARE(parser.keyMap().size(), matrix == QLatin1String("Generic Type 9") ? 2 : 3);
    }

    // Keys are one key whatever their case, stored and looked up alike; the later entry wins.
    void keysDifferingInCaseAreOneKey_data()
    {
        // The first row's content comes from a fixture file under KELOD3_FIXTURES; the second row
        // is the same pair of entries in the opposite order.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("matrix");
        QFile fixture(QStringLiteral(KELOD3_FIXTURES "/matrix-keys-differ-by-case.xml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QTest::newRow("lower case, then upper") << fixture.readAll() << "Generic Type 9";
        QTest::newRow("upper case, then lower")
            << QByteArray("<DisplayList><Display Key=\"LMX2418\" Type=\"9\"/>"
                          "<Display Key=\"lmx2418\" Type=\"5\"/></DisplayList>")
            << "Generic Type 5";
    }

    void keysDifferingInCaseAreOneKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, matrix);
        QTemporaryDir dir;
        MatrixXMLParser parser(
            writeFile(dir, QStringLiteral("displayTechTypes.xml"), content), QString(), nullptr);
        // Two entries collapse into one key, and any casing of the identity finds it.
        QCOMPARE(parser.keyMap().size(), 1);
        for (const char *identity : {"lmx2418", "LMX2418", "Lmx2418"})
            QCOMPARE(parser.getMatrixCalForDisplayEdid(QLatin1String(identity)), matrix);

        // A later file's entry replaces the earlier one whatever the case of its key.
        QString error;
        // queryMatrices adds to the map built so far. The key "lMx2418" replaces the existing one,
        // and the size stays at 1.
        QVERIFY(parser.queryMatrices(writeFile(dir, QStringLiteral("later.xml"),
                                         "<DisplayList><Display Key=\"lMx2418\" Type=\"12\"/>"
                                         "</DisplayList>"),
            error));
        QCOMPARE(parser.keyMap().size(), 1);
        QCOMPARE(parser.getMatrixCalForDisplayEdid(QStringLiteral("LMX2418")),
            QStringLiteral("Generic Type 12"));
    }

    // Each row must be rejected as a whole: cut off mid-tag, not XML, an empty Key, a DTD with
    // nested entity definitions used inside a Key, and a file past the size limit.
    void unsoundFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("broken off")
            << QByteArray("<DisplayList><Display Key=\"NEW0001\" Type=\"4\"/><Display Key=");
        QTest::newRow("not XML") << QByteArray("Key=NEW0001 Type=4\n");
        QTest::newRow("empty key")
            << QByteArray("<DisplayList><Display Key=\"\" Type=\"4\"/></DisplayList>");
        QTest::newRow("entity expansion")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE DisplayList [<!ENTITY a "
                          "\"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                          "<DisplayList><Display Key=\"&b;\" Type=\"4\"/></DisplayList>");
        QTest::newRow("huge") << hugeFile();
    }

    void unsoundFilesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString local = writeFile(dir, QStringLiteral("displayTechTypes.xml"), kGoodFile);
        MatrixXMLParser parser(local, QString(), nullptr);
        // A snapshot of the two-key map, to prove that neither failure below changes it.
        const QMap<QString, QString> before = parser.keyMap();
        QCOMPARE(before.size(), 2);

        const QString bad = writeFile(dir, QStringLiteral("bad.xml"), content);
        QString error;
        QVERIFY(!parser.queryMatrices(bad, error));
        // Parse failures carry this prefix, while a missing file gets the different message
        // checked below.
        QVERIFY2(error.startsWith(QStringLiteral("Error parsing xml: ")), qPrintable(error));
        QCOMPARE(parser.keyMap(), before);

        QVERIFY(!parser.queryMatrices(dir.filePath(QStringLiteral("missing.xml")), error));
        QCOMPARE(
            error, QStringLiteral("Failed to parse xml file %1").arg(dir.filePath("missing.xml")));
        QCOMPARE(parser.keyMap(), before);
    }

    // The local path is never written, so the parser must fall back to the table shipped beside
    // the test binary.
    void bundledTableKnowsTheWorldsDisplays()
    {
        // Without a local file the shipped table serves, and it gives each display of the
        // simulated world the matrix of its panel's technology.
        const QString bundled = QCoreApplication::applicationDirPath()
            + QStringLiteral("/share/Matrices/displayTechTypes.xml");
        QTemporaryDir dir;
        MatrixXMLParser parser(
            dir.filePath(QStringLiteral("displayTechTypes.xml")), bundled, nullptr);
        QVERIFY(!parser.keyMap().isEmpty());

        World world;
        // VnxGetDisplayList is expected to list the world's displays in the same order as
        // world.displays(), since they are paired by index i.
        QVERIFY(World::load(World::worldFilePath(), world, nullptr));
        int count = 0, status = 0;
        VnxDisplayInfo **list = VnxGetDisplayList(&count, &status, kVnxDisplayListAll);
        QCOMPARE(count, world.displays().size());
        for (int i = 0; i < count; ++i) {
            const QString identity = QtUnicodeUtil::fromUnicodeStringRef(
                VnxDisplayInfoGetDisplayHardwareId(list[i], &status));
            // A panel technology of, say, 12 must yield "Generic Type 12" for that display's
            // hardware id.
            const int technology
                = world.displays().at(i).panel.value(QStringLiteral("technology")).toInt();
            QCOMPARE(parser.getMatrixCalForDisplayEdid(identity),
                QStringLiteral("Generic Type %1").arg(technology));
        }
        VnxDisplayInfoListRelease(list, count);
    }

    void theProgramsTableComesFromTheUserFolder()
    {
        // A table in the user's data folder takes the place of the shipped one.
        const QString folder = Utilities::getInstance()->getAppDataFolder();
        QVERIFY(!folder.isEmpty());
        QTemporaryDir dir;
        // QFile::copy does not overwrite, so this check also fails if a table is already in the
        // user's folder.
        QVERIFY(QFile::copy(writeFile(dir, QStringLiteral("t.xml"), kGoodFile),
            QDir(folder).filePath(QStringLiteral("displayTechTypes.xml"))));
        // Repeated calls return one instance; it is deleted at the end, so later callers would get
        // a new one.
        MatrixXMLParser *parser = MatrixXMLParser::getInstance();
        QCOMPARE(parser, MatrixXMLParser::getInstance());
        QCOMPARE(parser->getMatrixCalForDisplayEdid(QStringLiteral("ABC1234")),
            QStringLiteral("Generic Type 12"));
        // LMX2418 is not in kGoodFile, so it gets the default matrix.
        QCOMPARE(parser->getMatrixCalForDisplayEdid(QStringLiteral("LMX2418")),
            QStringLiteral("Generic Type 9"));
        // Built with no arguments, the selector still resolves through the table just placed,
        // since the identity in any case gives Generic Type 12.
        DeviceMatrixSelector selector;
        QCOMPARE(selector.getSelectMatrix(DeviceProfileRecord(), QStringLiteral("abc1234")),
            QStringLiteral("Generic Type 12"));
        delete parser;
    }

    // replaced tells whether the download may take the place of the local table. A truncated table
    // and one over the size limit must not.
    void download_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("sound table") << QByteArray("<DisplayList><Display Key=\"NEW0001\" "
                                                   "Type=\"16\"/></DisplayList>")
                                     << true;
        QTest::newRow("broken table")
            << QByteArray("<DisplayList><Display Key=\"NEW0001\" Type=\"16\"/>") << false;
        QTest::newRow("huge table") << hugeFile() << false;
    }

    void download()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString local = writeFile(dir, QStringLiteral("displayTechTypes.xml"), kGoodFile);
        MatrixXMLParser parser(local, QString(), nullptr);
        const QString remote = writeFile(dir, QStringLiteral("served.xml"), content);
        QSignalSpy done(&parser, &MatrixXMLParser::sgMatricesDownloaded);
        // True means the fetch has started. The second call is refused while the first is still
        // running.
        QVERIFY(parser.downloadMatrices(QUrl::fromLocalFile(remote)));
        QVERIFY(!parser.downloadMatrices(QUrl::fromLocalFile(remote))); // one at a time
        QVERIFY(done.wait(kHangGuardMs));
        QCOMPARE(done.first().at(0).toBool(), replaced);
        // Only a sound table overwrites the local file; otherwise kGoodFile stays byte for byte.
        QCOMPARE(fileContent(local), replaced ? content : QByteArray(kGoodFile));
        QCOMPARE(parser.getMatrixCalForDisplayEdid(QStringLiteral("new0001")),
            replaced ? QStringLiteral("Generic Type 16") : QStringLiteral("Generic Type 9"));
        // After a replacement ABC1234 falls back to the default. The download replaces the map,
        // unlike queryMatrices, which merges into it.
        QCOMPARE(parser.getMatrixCalForDisplayEdid(QStringLiteral("ABC1234")),
            replaced ? QStringLiteral("Generic Type 9") : QStringLiteral("Generic Type 12"));
        // Nothing is left beside the table.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // The program's copy of the table is its own file: a link put in its place is not written
    // through.
    void downloadNeverWritesThroughALink()
    {
        // The local path is a symbolic link to another file holding the good table.
        QTemporaryDir dir;
        const QString elsewhere = writeFile(dir, QStringLiteral("elsewhere.xml"), kGoodFile);
        const QString local = dir.filePath(QStringLiteral("displayTechTypes.xml"));
        QVERIFY(QFile::link(elsewhere, local));
        MatrixXMLParser parser(local, QString(), nullptr);
        const QString remote = writeFile(dir, QStringLiteral("served.xml"),
            "<DisplayList><Display Key=\"NEW0001\" Type=\"16\"/></DisplayList>");
        QSignalSpy done(&parser, &MatrixXMLParser::sgMatricesDownloaded);
        QVERIFY(parser.downloadMatrices(QUrl::fromLocalFile(remote)));
        QVERIFY(done.wait(kHangGuardMs));
        // The download reports failure, and the link and its target are both left as they were.
        QCOMPARE(done.first().at(0).toBool(), false);
        QCOMPARE(fileContent(elsewhere), QByteArray(kGoodFile));
        QCOMPARE(QFileInfo(local).symLinkTarget(), elsewhere);
        // Hidden and System widen the listing so any hidden leftover would also be counted. The
        // three entries expected are elsewhere.xml, the link and served.xml.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }

    // ftp and an empty URL are refused at once. A file URL is accepted even when the file does not
    // exist, and then reports failure and creates no local table.
    void downloadsOnlyFromWebOrFiles()
    {
        QTemporaryDir dir;
        MatrixXMLParser parser(
            dir.filePath(QStringLiteral("displayTechTypes.xml")), QString(), nullptr);
        QVERIFY(!parser.downloadMatrices(QUrl(QStringLiteral("ftp://example.org/t.xml"))));
        QVERIFY(!parser.downloadMatrices(QUrl()));
        QSignalSpy done(&parser, &MatrixXMLParser::sgMatricesDownloaded);
        QVERIFY(parser.downloadMatrices(QUrl::fromLocalFile(dir.filePath(QStringLiteral("none")))));
        QVERIFY(done.wait(kHangGuardMs));
        QCOMPARE(done.first().at(0).toBool(), false);
        QVERIFY(!QFile::exists(parser.localPath()));
    }
};

TINTORO_TEST_MAIN(TestCalibrationMatrices)
#include "tst_calibrationmatrices.moc"
