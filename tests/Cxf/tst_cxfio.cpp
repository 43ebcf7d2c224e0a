/*
 * Tests of CxfIO. Colors are added to named groups through the helpers below, which create and
 * release the VnxColor objects, and are read back as red channels. Records are written to a
 * temporary folder and read again from the file or from their text. LogTail captures the log so
 * the tests can check the message each failure path leaves. EmptyTextRecord overrides getCxfStream
 * with an empty string, so write has nothing to save. Each slot builds its own records, and only
 * the temporary folder and the display logger are shared.
 */
#include "CxfIO.h"
#include "EngineTestSupport.h"
#include "Logger.h"
#include "VnxColor.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfileParams.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

// Builds one RGB color per entry in reds, with green and blue fixed at 10 and 20, and passes them
// to addColors as one batch. Reds {1, 2, 3} give (1,10,20), (2,10,20) and (3,10,20). Each color is
// released after the call, whatever it returned.
bool addRgb(CxfIO &record, const QString &group, const QList<int> &reds)
{
    QVector<VnxColor *> colors;
    for (int red : reds) {
        const double rgb[3] = {double(red), 10.0, 20.0};
        colors << VnxColorCreate(rgb, 3, kVnxColorSpaceRGB, nullptr, nullptr);
    }
    const bool added = record.addColors(colors.data(), colors.size(), group, nullptr);
    for (VnxColor *color : colors)
        VnxColorRelease(color);
    return added;
}

// Builds one XYZ color from Y, with X at 0.95 Y and Z at 1.09 Y; Y 50 gives (47.5, 50, 54.5).
bool addXyz(CxfIO &record, const QString &group, double Y)
{
    const double xyz[3] = {Y * 0.95, Y, Y * 1.09};
    VnxColor *color = VnxColorCreate(xyz, 3, kVnxColorSpaceXYZ, nullptr, nullptr);
    const bool added = record.addColors(&color, 1, group, nullptr);
    VnxColorRelease(color);
    return added;
}

// Fetches the group's colors as RGB and returns each red coordinate truncated to int, or an empty
// list when getColorObjects fails. Passing false makes a missing group a failure, as
// groupsAreFoundByColourSpace shows.
QList<int> redsOf(CxfIO &record, const QString &group)
{
    VnxColor **colors = nullptr;
    unsigned long count = 0;
    QList<int> reds;
    if (!record.getColorObjects(group, kVnxColorSpaceRGB, &colors, &count, false))
        return reds;
    for (unsigned long i = 0; i < count; ++i) {
        double rgb[3];
        VnxColorGetCoordinates(colors[i], rgb, nullptr);
        reds << int(rgb[0]);
    }
    // The chart from getColorObjects is released here with its count, after the coordinates have
    // been copied out.
    VnxReleaseChart(colors, int(count));
    return reds;
}

// A record whose document text is always empty, used to check that write stops before touching the
// disk.
class EmptyTextRecord : public CxfIO
{
public:
    EmptyTextRecord()
        : CxfIO(displayLog())
    { }
    QString getCxfStream() override { return QString(); }
};
} // namespace

class CxfIOTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void freshRecordHasNothingToRead()
    {
        CxfIO record(displayLog());
        // A new record has no text to read, yet listing its object types succeeds and gives none.
        QVERIFY(!record.read());
        QStringList groups;
        QVERIFY(record.getObjectTypes(groups));
        QVERIFY(groups.isEmpty());
    }

    // The patch series adds one group pair per round: the rounds follow each other in order.
    void repeatedRoundsAppend()
    {
        CxfIO record(displayLog());
        QVERIFY(addRgb(record, QStringLiteral("Targets"), {1, 2, 3}));
        QVERIFY(addRgb(record, QStringLiteral("Targets"), {4, 5}));
        // A second add to the same group appends after the first rather than replacing it: {1,2,3}
        // then {4,5} read back as 1 to 5.
        QCOMPARE(redsOf(record, QStringLiteral("Targets")), (QList<int> {1, 2, 3, 4, 5}));
    }

    void textIsUtf8BothWays()
    {
        // The group name mixes accented Latin letters with a CJK character, so both the file and
        // the text round trips must keep non-ASCII text intact.
        const QString group = QStringLiteral("Mesures \u00e9t\u00e9 \u8272");
        CxfIO record(displayLog());
        QVERIFY(addRgb(record, group, {7}));
        QVERIFY(record.getCxfStream().contains(group));

        const QString path = m_dir.filePath(QStringLiteral("record.cxf"));
        QVERIFY(record.write(path));
        CxfIO fromFile(displayLog());
        QVERIFY(fromFile.readFile(path));
        QStringList groups;
        QVERIFY(fromFile.getObjectTypes(groups));
        QCOMPARE(groups, QStringList {group});
        QVERIFY(fromFile.streamText().contains(group));

        CxfIO fromText(displayLog());
        QVERIFY(fromText.readStream(record.getCxfStream()));
        QCOMPARE(redsOf(fromText, group), QList<int> {7});
        // After readStream, streamText is the exact text that was read.
        QCOMPARE(fromText.streamText(), record.getCxfStream());
    }

    void unparsableTextIsRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.cxf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes end in a UTF-8 encoded é, so the check below shows the unparsable text is
        // still kept, decoded as UTF-8, after the parse fails.
        file.write("<not cxf \xc3\xa9");
        file.close();

        CxfIO record(displayLog());
        LogTail log;
        QVERIFY(!record.readFile(path));
        QCOMPARE(record.streamText(), QStringLiteral("<not cxf \u00e9"));
        // A file parse failure logs the path and error 9, while a text parse failure logs a
        // shorter message, checked further down.
        QVERIFY(log.has(QStringLiteral("CxF3 parse failed.\nfile: %1\nerror: 9").arg(path)));

        CxfIO other(displayLog());
        QVERIFY(addRgb(other, QStringLiteral("Targets"), {9}));
        // Reading a record's own text sets its stream text. A later failed readStream must leave
        // that text and the group's colors as they were.
        QVERIFY(other.readStream(other.getCxfStream()));
        const QString kept = other.streamText();
        QVERIFY(!other.readStream(QStringLiteral("<nope/>")));
        QCOMPARE(other.streamText(), kept);
        QCOMPARE(redsOf(other, QStringLiteral("Targets")), QList<int> {9});
        QVERIFY(log.has(QStringLiteral("CxF3 parse failed. Error: 9")));

        // A missing file fails at open, with a message distinct from a parse failure.
        QVERIFY(!record.readFile(m_dir.filePath(QStringLiteral("missing.cxf"))));
        QVERIFY(log.has(QStringLiteral("CxF3 file open failed.\nfile: ")));
    }

    void writeThatCannotReachTheDiskFails()
    {
        // On Linux, /dev/full opens but every write to it fails for lack of space, so write must
        // report the failure. The test is skipped where the device does not exist.
        const QString full = QStringLiteral("/dev/full");
        if (!QFileInfo(full).exists())
            QSKIP("no /dev/full here");
        CxfIO record(displayLog());
        QVERIFY(addRgb(record, QStringLiteral("Targets"), {1, 2, 3}));
        LogTail log;
        QVERIFY(!record.write(full));
        QVERIFY(log.has(QStringLiteral("CxF3 write failed. error code: ")));
    }

    void emptyDocumentTextWritesNoFile()
    {
        EmptyTextRecord record;
        const QString path = m_dir.filePath(QStringLiteral("empty.cxf"));
        LogTail log;
        // With empty text, write fails and creates no file at the path.
        QVERIFY(!record.write(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(log.has(QStringLiteral("Could not get cxf stream")));
    }

    void groupsAreFoundByColourSpace()
    {
        CxfIO record(displayLog());
        QVERIFY(addRgb(record, QStringLiteral("Targets"), {1}));
        QVERIFY(addXyz(record, QStringLiteral("Measurements"), 50.0));
        QList<VnxColorSpace> spaces {kVnxColorSpaceXYZ};
        QStringList names;
        // findColors returns the names of groups holding colors in the listed spaces, so only the
        // XYZ group matches.
        QVERIFY(record.findColors(spaces, names));
        QCOMPARE(names, QStringList {QStringLiteral("Measurements")});

        LogTail log;
        VnxColor **colors = nullptr;
        unsigned long count = 0;
        // Asking the RGB group for XYZ colors fails and logs the space. The chart is still
        // released with whatever count came back.
        QVERIFY(!record.getColorObjects(
            QStringLiteral("Targets"), kVnxColorSpaceXYZ, &colors, &count, false));
        VnxReleaseChart(colors, int(count));
        QVERIFY(log.has(QStringLiteral("Error getting color space '0'.\n    ObjectType: Targets")));

        colors = nullptr;
        count = 0;
        // With true, a group that does not exist succeeds with zero colors. With false, the same
        // call fails and logs the group name.
        QVERIFY(record.getColorObjects(
            QStringLiteral("FlareMeasurements"), kVnxColorSpaceXYZ, &colors, &count, true));
        QCOMPARE(count, 0ul);
        QVERIFY(!record.getColorObjects(
            QStringLiteral("FlareMeasurements"), kVnxColorSpaceXYZ, &colors, &count, false));
        QVERIFY(
            log.has(QStringLiteral("Error reading colors.\n    ObjectType: FlareMeasurements")));

        QList<VnxColorSpace> cmyk {kVnxColorSpaceCMYK};
        names.clear();
        // No group holds CMYK, so findColors fails and logs that nothing was found.
        QVERIFY(!record.findColors(cmyk, names));
        QVERIFY(log.has(QStringLiteral("CxF3: No colors found.")));
    }

    void parametersAndAttributesTravelInTheText()
    {
        VnxProfileParams *params = VnxProfileDisplayParamsCreate(nullptr);
        VnxProfileDisplayParamsSetAmbient(params, 321.0, nullptr);
        VnxNameValueMap *attributes = VnxNameValueMapCreate(nullptr);
        VnxNameValueMapUtil::addQStringValueToCustomAttributes(
            attributes, QStringLiteral("FlareCompensation"), QStringLiteral("On"));
        CxfIO record(displayLog());
        QVERIFY(record.addProfileParameters(params));
        QVERIFY(record.saveCustomAttributes(attributes));
        VnxNameValueMapRelease(attributes);
        // Params and attributes are released before a separate record reads the text back, so the
        // ambient value and the attribute must both travel in the text.
        VnxProfileDisplayParamsRelease(params);

        CxfIO read(displayLog());
        QVERIFY(read.readStream(record.getCxfStream()));
        VnxProfileParams *back = VnxProfileDisplayParamsCreate(nullptr);
        QVERIFY(read.getDisplayProfileParameters(back));
        QCOMPARE(VnxProfileDisplayParamsGetAmbient(back, nullptr), 321.0);
        VnxNameValueMap *backAttributes = VnxProfileDisplayParamsGetCustomAttributes(back, nullptr);
        QMap<QString, QString> entries;
        QString error;
        QVERIFY(VnxNameValueMapUtil::convertVnxNameValueMapToQMap(backAttributes, entries, error));
        QCOMPARE(entries.value(QStringLiteral("FlareCompensation")), QStringLiteral("On"));
        VnxNameValueMapRelease(backAttributes);
        VnxProfileDisplayParamsRelease(back);

        CxfIO none(displayLog());
        VnxProfileParams *empty = VnxProfileDisplayParamsCreate(nullptr);
        LogTail log;
        // A record with no parameters fails to read them and logs error 8.
        QVERIFY(!none.getDisplayProfileParameters(empty));
        QVERIFY(log.has(QStringLiteral("Error reading parameters.\n    Error: 8")));
        VnxProfileDisplayParamsRelease(empty);
    }

    void versionTexts()
    {
        CxfIO record(displayLog());
        QVERIFY(addRgb(record, QStringLiteral("Targets"), {1}));
        const QString path = m_dir.filePath(QStringLiteral("version.cxf"));
        QVERIFY(record.write(path));
        QString format, writer, version, text;
        // getVersionInfo reads a written file, giving format 3.0, writer 1.0 and version 1, and
        // its text equals the record's stream.
        QVERIFY(CxfIO::getVersionInfo(path, format, writer, version, text));
        QCOMPARE(format, QStringLiteral("3.0"));
        QCOMPARE(writer, QStringLiteral("1.0"));
        QCOMPARE(version, QStringLiteral("1"));
        QCOMPARE(text, record.getCxfStream());
        QString untouched = QStringLiteral("x");
        // On unparsable text the call fails and leaves its output strings unchanged.
        QVERIFY(!CxfIO::getVersionInfoFromCxf(QStringLiteral("junk"), untouched, writer, version));
        QCOMPARE(untouched, QStringLiteral("x"));
        QVERIFY(!CxfIO::openFile(m_dir.filePath(QStringLiteral("missing")), text));
    }

    void helpers_data()
    {
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("coordinates");
        // Expected coordinate counts per target space, with -1 for XYZ and spectral.
        QTest::newRow("XYZ") << int(kVnxColorSpaceXYZ) << -1;
        QTest::newRow("RGB") << int(kVnxColorSpaceRGB) << 3;
        QTest::newRow("CMYK") << int(kVnxColorSpaceCMYK) << 4;
        QTest::newRow("5 channels") << int(kVnxColorSpaceDevice5) << 5;
        QTest::newRow("8 channels") << int(kVnxColorSpaceDevice8) << 8;
        QTest::newRow("spectral") << int(kVnxColorSpaceSpectral) << -1;
    }

    void helpers()
    {
        QFETCH(int, space);
        QTEST(CxfIO::getNumberCoordinatesFromTargetColorSpace(space), "coordinates");
        const VnxColorSpace spaces[] = {kVnxColorSpaceRGB, kVnxColorSpaceCMYK};
        QCOMPARE(CxfIO::isColorSpacePresent(spaces, 2, space),
            space == kVnxColorSpaceRGB || space == kVnxColorSpaceCMYK);
        // isColorSpacePresent searches only the first n entries, so with n of 1 the CMYK in the
        // second slot is not found.
        QCOMPARE(CxfIO::isColorSpacePresent(spaces, 1, kVnxColorSpaceCMYK), false);
        const double values[] = {1.5, 2.5, 3.5};
        QCOMPARE(CxfIO::convertArrayToQList(values, 3), (QList<double> {1.5, 2.5, 3.5}));
    }
};

TINTORO_ENGINE_TEST_MAIN(CxfIOTest)
#include "tst_cxfio.moc"
