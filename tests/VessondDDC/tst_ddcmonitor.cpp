// One monitor of the DDC library: its control reads, capabilities and display technology, its
// name from the E-EDID and the alias file, and its monitor definition file.

#include "DdcTestWorld.h"
#include "NumericLocale.h"

#include <CMacDDCCIController.h>
#include <CVesaMonitor.h>
#include <DataFileLocations.h>
#include <QvLog.h>
#include <SimulatedDdcPlatform.h>
#include <VirtualClock.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Parses the text as JSON and returns its top-level object. A text that does not parse, or whose
// top level is not an object, gives an empty object, and the world is then built from no settings.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The world LCD's E-EDID as version 1.3, with the given name descriptors.
QByteArray edid(const QByteArray &firstName, const QByteArray &secondName = QByteArray())
{
    // The base block is taken from the first display of the default world, hex-decoded and cut to
    // 128 bytes. Any extension bytes of the world's E-EDID are dropped.
    const QJsonArray displays
        = DdcTestWorld::defaultWorld().value(QStringLiteral("displays")).toArray();
    QByteArray e = QByteArray::fromHex(
        displays[0].toObject().value(QStringLiteral("edid")).toString().toLatin1())
                       .left(128);
    // Byte 18 of an EDID is the version and byte 19 the revision, so setting the revision to 3
    // makes the block read as version 1.3.
    e[19] = 3;
    // Fills the 18-byte descriptor at `offset` as a monitor-name descriptor. The first five bytes
    // are zero except the tag 0xFC at the fourth. The text follows in 13 bytes, padded with blanks
    // or cut to 13. For example, "First\n" becomes "First\n" followed by seven blanks.
    auto descriptor = [&](int offset, const QByteArray &text) {
        // A null name leaves the descriptor with the tag set below, so no name is read from it.
        if (text.isNull())
            return;
        e.replace(offset, 5, QByteArray("\0\0\0\xFC\0", 5));
        e.replace(offset + 5, 13, text.leftJustified(13, ' ', true));
    };
    // The last two descriptors get the non-name tags 0xFD and 0xFE first. A name the world's
    // E-EDID may have held there therefore does not survive when the test passes no name.
    e[72 + 3] = char(0xFD);
    e[90 + 3] = char(0xFE);
    descriptor(72, firstName);
    descriptor(90, secondName);
    // Zero bytes pad the 128-byte block to 256, the length the tests hand to SetEDIDExternally.
    return e.leftJustified(256, '\0');
}

// A monitor on the simulated LCD, driven through its DDC/CI controller; with the E-EDID 1.3
// named `edidName` when one is given.
struct OpenMonitor
{
    // Opens DDC/CI display 1 of the world's simulated platform. The controller is attached to the
    // monitor whether or not the open succeeded. The E-EDID is set only after the controller is
    // attached, and only when a name is given.
    explicit OpenMonitor(DdcTestWorld &world, const QByteArray &edidName = QByteArray())
    {
        auto *controller = new CMacDDCCIController(&world.platform());
        controller->SetDisplayID(1);
        // `opened` is true only when OpenDevice returns exactly 1. Each test checks it before
        // driving the monitor.
        opened = controller->OpenDevice(VESAMonitorContext(), 0) == 1;
        monitor.SetController(controller);
        if (!edidName.isNull())
            monitor.SetEDIDExternally(edid(edidName).constData());
    }
    CVesaMonitor monitor;
    bool opened = false;
};

} // namespace

// Test cases for CVesaMonitor. Each private slot is a test, and a slot ending in `_data` supplies
// the rows of the test with the same name. QtTest runs `init` before every row.
class TestDdcMonitor : public QObject
{
    Q_OBJECT

private:
    // Stands in for the home folder, so the library reads and writes nothing in the real one. The
    // folder is removed with the test object.
    QTemporaryDir m_home;
    // Holds the monitor definition files and Aliases.txt the tests write.
    QTemporaryDir m_definitions;

    // Writes `content` to `name` in the definitions folder, replacing any earlier file of that
    // name. A failed open fails the test but returns only from this helper, so the caller goes on
    // to its checks.
    void writeDefinition(const QString &name, const QByteArray &content)
    {
        QFile f(m_definitions.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void initTestCase()
    {
        // Both home variables point into the temporary folder before any library call reads them.
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/share")).toLocal8Bit());
        // Definition files and the alias file lie in the folder these name.
        qputenv("DDC_TEST_DEFINITIONS", m_definitions.filePath(QStringLiteral("x")).toLocal8Bit());
        // This variable holds the name of another variable, not a path. The folder is found
        // through DDC_TEST_DEFINITIONS.
        qputenv("ProductDataHome", "DDC_TEST_DEFINITIONS");
        // Every log level goes to the diagnostics file. definitionFileDecimals reads back the
        // lines one call adds to it.
        QvLoggingEnable(QvDiagnosticsFile(), QvLOG_ALL);
        // A non-empty text describes a locale the test machine lacks, and it fails the whole test
        // case before any test runs.
        const QString locale = environmentLocaleProblem();
        QVERIFY2(locale.isEmpty(), qPrintable(locale));
    }

    // Every row starts without an alias file, so an alias written by one row of nameFromEdid
    // cannot rename the monitor in the next.
    void init() { QFile::remove(m_definitions.filePath(QStringLiteral("Aliases.txt"))); }

    void controlReads_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("current");
        // With no faults, brightness reads back as the 50 the world was built with.
        QTest::newRow("steady") << QJsonArray() << 1 << 50;
        // One unstable read after the first: the reads give 50, 51, 50, 50, and the read still
        // succeeds with 50.
        QTest::newRow("50, 51, 50, 50")
            << QJsonDocument::fromJson("[{\"kind\": \"unstable\", \"after\": 1, \"count\": 1}]")
                   .array()
            << 1 << 50;
        // Three unstable reads in a row leave no two reads agreeing. GetControlVal then returns 0,
        // and the test expects 128 in the value.
        QTest::newRow("50, 51, 52, 53")
            << QJsonDocument::fromJson("[{\"kind\": \"unstable\", \"after\": 1, \"count\": 3}]")
                   .array()
            << 0 << 128;
    }

    void controlReads()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(int, result);
        QFETCH(int, current);
        DdcTestWorld world(json("{\"brightness\": 50}"));
        OpenMonitor m(world);
        QVERIFY(m.opened);
        // Faults are injected only after the device is open, so they hit the control reads and not
        // the open.
        world.injectFaults(faults);
        uint16_t value = 0;
        uint16_t maximum = 0;
        // 0x10 is the MCCS brightness (luminance) code. A return of 1 means the read succeeded.
        QCOMPARE(m.monitor.GetControlVal(0x10, &value, &maximum), result);
        QCOMPARE(int(value), current);
        // A control the monitor does not have is not readable.
        QCOMPARE(m.monitor.GetControlVal(0x20, &value, &maximum), 0);
    }

    void capabilitiesAndTechnology_data()
    {
        QTest::addColumn<QString>("capabilities");
        QTest::addColumn<int>("technology");
        // The display type in the capabilities string decides the technology value: LCD gives 1,
        // CRT gives 0, and a missing or other type gives -1. Letter case and leading blanks in the
        // type do not matter.
        QTest::newRow("LCD") << "(type(LCD)vcp(10 12 14(0B)))" << 1;
        QTest::newRow("lcd after blanks") << "(type(  lcd)vcp(10 12 14(0B)))" << 1;
        QTest::newRow("crt") << "(type(Crt)vcp(10 12))" << 0;
        QTest::newRow("no type") << "(prot(monitor)vcp(10 12))" << -1;
        QTest::newRow("other type") << "(type(oled)vcp(10 12))" << -1;
    }

    void capabilitiesAndTechnology()
    {
        QFETCH(QString, capabilities);
        QFETCH(int, technology);
        QJsonObject ddc;
        ddc.insert(QStringLiteral("capabilities"), capabilities);
        QJsonObject controls;
        controls.insert(QStringLiteral("ddc"), ddc);
        // The world is built from `{"ddc": {"capabilities": ...}}`, so the simulated monitor
        // answers the capabilities request with this row's string.
        DdcTestWorld world(controls);
        OpenMonitor m(world);
        QVERIFY(m.opened);
        // The first three reads fail on the bus; the fourth gives the string.
        world.injectFaults(QJsonDocument::fromJson("[{\"kind\": \"nak\", \"count\": 3}]").array());
        // The call succeeds despite the three NAKs, so it retries failed reads at least three
        // times.
        QCOMPARE(m.monitor.GetCapabilitiesString(), 1);
        QCOMPARE(int(m.monitor.m_capabilitiesLength), capabilities.size() + 2);
        QCOMPARE(m.monitor.m_dsdb.block.technology, technology);
        // None of the strings has an `mccs_ver` entry, and the version then reads as -1.
        QCOMPARE(m.monitor.GetMCCSVersion(), -1.0f);
    }

    void nameFromEdid_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("aliases");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("name");
        // A trailing line break ends an E-EDID name and is not part of it.
        QTest::newRow("padded name")
            << QByteArray("AB12cd\n") << QByteArray() << QByteArray() << 1 << QByteArray("AB12cd");
        // Two name descriptors are joined whole. The line break inside the first shows as '_' and
        // its seven padding blanks stay; the break and blanks after the second are dropped.
        QTest::newRow("two descriptors") << QByteArray("First\n") << QByteArray("Second\n")
                                         << QByteArray() << 1 << QByteArray("First_       Second");
        // A '/' in the name becomes '_'.
        QTest::newRow("slash") << QByteArray("AB/CD\n") << QByteArray() << QByteArray() << 1
                               << QByteArray("AB_CD");
        // With no name descriptor the name is "Unnamed Monitor", and the call still returns 1.
        QTest::newRow("no name") << QByteArray() << QByteArray() << QByteArray() << 1
                                 << QByteArray("Unnamed Monitor");
        // An alias line is `name=alias` and replaces a name that matches it.
        QTest::newRow("alias") << QByteArray("Model A\n") << QByteArray()
                               << QByteArray("Model A=Model B\n") << 1 << QByteArray("Model B");
        // One blank on each side of '=' is dropped, and so is a '\r' before the line break.
        QTest::newRow("alias with blanks")
            << QByteArray("Model A\n") << QByteArray() << QByteArray("Model A = Model B\r\n") << 1
            << QByteArray("Model B");
        // Only one blank after '=' is dropped, so the second stays in the alias.
        QTest::newRow("alias with two blanks")
            << QByteArray("Model A\n") << QByteArray() << QByteArray("Model A =  Model B\n") << 1
            << QByteArray(" Model B");
        // When a name has two alias lines, the first one holds.
        QTest::newRow("first alias holds")
            << QByteArray("Model A\n") << QByteArray() << QByteArray("Model A=One\nModel A=Two\n")
            << 1 << QByteArray("One");
        // A last line with no line break is not read, so the name stays as the E-EDID gives it.
        QTest::newRow("last line without a break")
            << QByteArray("Model A\n") << QByteArray() << QByteArray("Model A=One") << 1
            << QByteArray("Model A");
        // A line that is just the name, with no '=', maps the name to an empty string.
        QTest::newRow("empty alias") << QByteArray("Model A\n") << QByteArray()
                                     << QByteArray("Model A\n") << 1 << QByteArray("");
        // The alias is cut to 39 characters, which with the terminator fills the 40-byte buffer
        // the caller passes.
        QTest::newRow("long alias is cut") << QByteArray("Model A\n") << QByteArray()
                                           << QByteArray("Model A=") + QByteArray(300, 'z') + "\n"
                                           << 1 << QByteArray(39, 'z');
    }

    void nameFromEdid()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, aliases);
        QFETCH(int, result);
        QFETCH(QByteArray, name);
        if (!aliases.isEmpty())
            writeDefinition(QStringLiteral("Aliases.txt"), aliases);
        CVesaMonitor monitor;
        const QByteArray bytes = edid(first, second);
        // The E-EDID is set on a monitor with no controller attached; the name is read from the
        // E-EDID alone.
        QCOMPARE(monitor.SetEDIDExternally(bytes.constData()), 1);
        char out[40];
        // The buffer is filled with 'x' first, so stale bytes cannot pass for the expected name;
        // the string must end where GetNameFromEDID put its terminator.
        std::memset(out, 'x', sizeof out);
        QCOMPARE(monitor.GetNameFromEDID(out), result);
        QCOMPARE(QByteArray(out), name);
    }

    void definitionFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("check");
        QTest::newRow("LCD without DDC")
            << QByteArray("<MDF><Technology>1</Technology><SoftDDCSupport>0</SoftDDCSupport></MDF>")
            << "lcd-no-ddc";
        // "0x10" is read as hex and "18" as decimal, which is 0x12. "0X16", with a capital X,
        // reads as code 0, not 0x16.
        QTest::newRow("codes written three ways")
            << QByteArray("<VCP><stringName>a</stringName><code>0x10</code></VCP>"
                          "<VCP><stringName>b</stringName><code>18</code></VCP>"
                          "<VCP><stringName>c</stringName><code>0X16</code></VCP>")
            << "codes";
        // A VCP element without a stringName ends the control list, so the valid element after it
        // is not read either.
        QTest::newRow("a broken VCP element ends the list")
            << QByteArray("<VCP><stringName>a</stringName><code>0x10</code></VCP>"
                          "<VCP><code>0x12</code></VCP>"
                          "<VCP><stringName>c</stringName><code>0x16</code></VCP>")
            << "broken";
        // Without a White entry no chromaticity is stored, and red x stays 0.
        QTest::newRow("three chromaticities")
            << QByteArray("<Chromaticity><Color>Red</Color><x>0.64</x><y>0.33</y></Chromaticity>"
                          "<Chromaticity><Color>Green</Color><x>0.3</x><y>0.6</y></Chromaticity>"
                          "<Chromaticity><Color>Blue</Color><x>0.15</x><y>0.06</y></Chromaticity>")
            << "no-chromaticities";
        QTest::newRow("four chromaticities") << QByteArray(
            "<Chromaticity><Color>Red</Color><x>0.64</x><y>0.33</y></Chromaticity>"
            "<Chromaticity><Color>Green</Color><x>0.3</x><y>0.6</y></Chromaticity>"
            "<Chromaticity><Color>Blue</Color><x>0.15</x><y>0.06</y></Chromaticity>"
            "<Chromaticity><Color>White</Color><x>0.3127</x><y>0.329</y></Chromaticity>")
                                             << "chromaticities";
        // Builds eleven presets whose red maximum gains run from 100 to 110. Only the first ten
        // are kept, so the largest kept gain is 109.
        QByteArray presets;
        for (int i = 0; i < 11; ++i)
            presets += "<ColorPreset><code>" + QByteArray::number(i + 1) + "</code><MaxGainRed>"
                + QByteArray::number(100 + i) + "</MaxGainRed>"
                + "<MaxGainGreen>90</MaxGainGreen><MaxGainBlue>80</MaxGainBlue>"
                + "<LimitGainAll>255</LimitGainAll><LimitBiasAll>0</LimitBiasAll></ColorPreset>";
        QTest::newRow("eleven presets")
            << "<MDF>" + presets + "<ColorPresetPreference>3</ColorPresetPreference></MDF>"
            << "presets";
        // Twenty-five extended controls with 60-character names. Only 20 are kept, and each name
        // is cut to 31 characters.
        QTest::newRow("twenty-five extended controls") << [] {
            QByteArray text;
            for (int i = 0; i < 25; ++i)
                text += "<VCPEx><stringName>" + QByteArray(60, 'n') + "</stringName><code>"
                    + QByteArray::number(i) + "</code></VCPEx>";
            return text;
        }() << "extended";
        QTest::newRow("offsets and mappings")
            << QByteArray("<DDCCommandOffset><cmd>0x12</cmd><offset>10</offset></DDCCommandOffset>"
                          "<DDCMapping><old>0x12</old><new>0x13</new></DDCMapping>")
            << "controller";
    }

    void definitionFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, check);
        DdcTestWorld world;
        // The E-EDID name decides the definition file name: the name, an underscore, and the code
        // the test expects, with ".xml".
        OpenMonitor m(world, "ColorView 24\n");
        QVERIFY(m.opened);
        CVesaMonitor &monitor = m.monitor;
        char fileName[64];
        QCOMPARE(monitor.BuildMDFFileNameFromEDID(fileName, sizeof fileName), 1);
        QCOMPARE(QByteArray(fileName), QByteArray("ColorView 24_B8312418.xml"));
        // The file is written only after its name is built, and under exactly that name, in the
        // definitions folder.
        writeDefinition(QString::fromLatin1(fileName), content);
        QCOMPARE(monitor.ProcessMonitorProfileFile(), 1);
        QCOMPARE(monitor.MDFValid(), 1);
        const DisplaySystemDescriptorBlock &record = monitor.m_dsdb.block;
        // A control counts as valid when the slot DMC_GetIndexForControl gives for its code is
        // enabled in the monitor's control table.
        auto valid = [&](int code) {
            return monitor.m_vcpControls->controls[DMC_GetIndexForControl(code)].enabled;
        };
        if (check == QLatin1String("lcd-no-ddc")) {
            QCOMPARE(record.technology, 1);
            QCOMPARE(monitor.m_bSoftDDCSupported, 0);
        } else if (check == QLatin1String("codes")) {
            QCOMPARE(valid(0x10), 1);
            QCOMPARE(valid(0x12), 1); // 18
            QCOMPARE(valid(0x16), 0);
            QCOMPARE(valid(0x00), 1); // "0X16" reads as 0
        } else if (check == QLatin1String("broken")) {
            QCOMPARE(valid(0x10), 1);
            QCOMPARE(valid(0x12), 0);
            QCOMPARE(valid(0x16), 0);
        } else if (check == QLatin1String("no-chromaticities")) {
            QCOMPARE(record.photometry.red.x, 0.0);
        } else if (check == QLatin1String("chromaticities")) {
            QCOMPARE(float(record.photometry.red.x), 0.64f);
            QCOMPARE(float(record.photometry.white.y), 0.329f);
        } else if (check == QLatin1String("presets")) {
            QCOMPARE(int(monitor.m_colorPresetCount), 10);
            QCOMPARE(int(monitor.GetPreferredMonitorPreset()), 3);
            QCOMPARE(int(record.photometry.maxGain[0]), 109); // the largest of the ten
            QCOMPARE(int(record.photometry.gainLimit), 255);
            // MaxGainRed inside the first preset is found by the top-level lookup too.
        } else if (check == QLatin1String("extended")) {
            QCOMPARE(int(monitor.m_vcpExCount), 20);
            QCOMPARE(std::strlen(monitor.m_vcpEx[19].name), std::size_t(31));
        } else if (check == QLatin1String("controller")) {
            CDigitalController *controller = monitor.GetController();
            QCOMPARE(int(controller->GetDMCOffset(0x12)), 10);
            QCOMPARE(controller->GetMappedControl(0x12), 0x13);
        }
        // Reading the definition file set nothing on the monitor.
        QVERIFY(world.controlSettings().isEmpty());
    }

    void definitionFileDecimals_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("text"); // the red x and the default black point
        QTest::addColumn<bool>("read");
        QTest::addColumn<float>("value");
        for (const QByteArray &locale : testLocales())
            QTest::newRow(("0.64 under " + locale).constData())
                << locale << QByteArray("0.64") << true << 0.64f;
        // As a comma locale writes it: no other meaning is possible.
        QTest::newRow("0,64 under C") << QByteArray("C") << QByteArray("0,64") << true << 0.64f;
        QTest::newRow("0,640 under de_DE")
            << QByteArray("de_DE.UTF-8") << QByteArray("0,640") << true << 0.64f;
        QTest::newRow("-0,5 under fr_FR")
            << QByteArray("fr_FR.UTF-8") << QByteArray("-0,5") << true << -0.5f;
        QTest::newRow("blanks and a line break around it")
            << QByteArray("de_DE.UTF-8") << QByteArray(" 0.64\n ") << true << 0.64f;
        // Refused rather than guessed: each could mean another number.
        QTest::newRow("1,234: a thousands separator or a decimal comma")
            << QByteArray("de_DE.UTF-8") << QByteArray("1,234") << false << 0.0f;
        QTest::newRow("1.234,5") << QByteArray("de_DE.UTF-8") << QByteArray("1.234,5") << false
                                 << 0.0f;
        QTest::newRow("0,64,0,33") << QByteArray("C") << QByteArray("0,64,0,33") << false << 0.0f;
        QTest::newRow("two numbers") << QByteArray("C") << QByteArray("0.64 0.33") << false << 0.0f;
        QTest::newRow("empty") << QByteArray("C") << QByteArray("") << false << 0.0f;
        QTest::newRow("nan") << QByteArray("C") << QByteArray("nan") << false << 0.0f;
    }

    void definitionFileDecimals()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QFETCH(float, value);
        // Every row runs under the locale it names, so the same text is tried against different
        // decimal separators.
        SWITCH_TO_LOCALE(locale);
        DdcTestWorld world;
        OpenMonitor m(world, "ColorView 24\n");
        QVERIFY(m.opened);
        CVesaMonitor &monitor = m.monitor;
        // Kept so a refused value can be checked to leave the black point as it was.
        const double blackPointBefore = monitor.m_defaultBlackPoint;
        // The same text is used for red x and for the default black point, so one row tests both
        // elements.
        writeDefinition(QStringLiteral("ColorView 24_B8312418.xml"),
            "<MDF><Chromaticity><Color>Red</Color><x>" + text
                + "</x><y>0.33</y></Chromaticity>"
                  "<Chromaticity><Color>Green</Color><x>0.3</x><y>0.6</y></Chromaticity>"
                  "<Chromaticity><Color>Blue</Color><x>0.15</x><y>0.06</y></Chromaticity>"
                  "<Chromaticity><Color>White</Color><x>0.3127</x><y>0.329</y></Chromaticity>"
                  "<DefaultBlackPoint>"
                + text + "</DefaultBlackPoint></MDF>");
        // The log's size before processing marks where this call's lines begin; the read starts
        // there, so lines from earlier rows are not counted.
        QFile log(QString::fromLocal8Bit(QvDiagnosticsFile()));
        const qint64 logStart = log.size();
        QCOMPARE(monitor.ProcessMonitorProfileFile(), 1);
        const PhotometryRecord &photometry = monitor.m_dsdb.block.photometry;
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(logStart);
        const QString logged = QString::fromUtf8(log.readAll());
        if (read) {
            QCOMPARE(float(photometry.red.x), value);
            QCOMPARE(float(monitor.m_defaultBlackPoint), value);
            QCOMPARE(float(photometry.white.y), 0.329f);
            // A value that is read logs no "holds" line.
            QVERIFY2(!logged.contains(QLatin1String("holds")), qPrintable(logged));
        } else {
            // Neither is guessed: the chromaticities stay as they were, and so does the black
            // point; the diagnostics say which element and what it held.
            QCOMPARE(photometry.red.x, 0.0);
            QCOMPARE(photometry.white.y, 0.0);
            QCOMPARE(monitor.m_defaultBlackPoint, blackPointBefore);
            // A refused value logs a line naming the element and quoting the text it held, e.g.
            // `<x> holds "1,234"`.
            for (const char *element : {"<x>", "<DefaultBlackPoint>"}) {
                const QString line = QString::fromLatin1(element) + QStringLiteral(" holds \"")
                    + QString::fromLatin1(text) + QLatin1Char('"');
                QVERIFY2(logged.contains(line), qPrintable(logged));
            }
            // The log also names the definition file the refused value came from.
            QVERIFY2(
                logged.contains(QLatin1String("ColorView 24_B8312418.xml")), qPrintable(logged));
        }
    }

    void aliasNamesNoFileOutsideTheDefinitions()
    {
        // The definitions three levels down, so that the alias "../../../tmp/x" of the fixture
        // leads to a folder of this test's own.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("a/b/c")));
        QVERIFY(dir.mkpath(QStringLiteral("tmp")));
        // The fixture's alias file becomes Aliases.txt in a/b/c, the folder the definitions
        // variable will name.
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES "/Aliases-path.txt"),
            dir.filePath(QStringLiteral("a/b/c/Aliases.txt"))));
        // A definition file at tmp/x_B8312418.xml that the alias path would reach from a/b/c. It
        // turns soft DDC off, so reading it would show in m_bSoftDDCSupported.
        QFile decoy(dir.filePath(QStringLiteral("tmp/x_B8312418.xml")));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write("<MDF><SoftDDCSupport>0</SoftDDCSupport></MDF>");
        decoy.close();
        // The earlier value is kept and restored before any check, because a failed QCOMPARE
        // returns from the test at once.
        const QByteArray definitions = qgetenv("DDC_TEST_DEFINITIONS");
        // As in initTestCase, the variable names a file inside the folder, here a/b/c.
        qputenv("DDC_TEST_DEFINITIONS", dir.filePath(QStringLiteral("a/b/c/x")).toLocal8Bit());
        CVesaMonitor monitor;
        const QByteArray bytes = edid("FUZZ MON\n");
        monitor.SetEDIDExternally(bytes.constData());
        char name[40];
        QCOMPARE(monitor.GetNameFromEDID(name), 1);
        QCOMPARE(QByteArray(name), QByteArray("../../../tmp/x")); // the alias holds for the name
        char fileName[64];
        QCOMPARE(monitor.BuildMDFFileNameFromEDID(fileName, sizeof fileName), 1);
        // The alias may hold slashes, but the built file name holds none, so it cannot name a file
        // in another folder.
        QVERIFY2(!QByteArray(fileName).contains('/'), fileName);
        const int softDdc = monitor.m_bSoftDDCSupported;
        // The result is saved first and checked only after the variable is restored.
        const int processed = monitor.ProcessMonitorProfileFile();
        qputenv("DDC_TEST_DEFINITIONS", definitions);
        // No definition file is processed, and soft DDC support is unchanged, so the decoy was not
        // read.
        QCOMPARE(processed, 0);
        QCOMPARE(monitor.m_bSoftDDCSupported, softDdc);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDdcMonitor)
#include "tst_ddcmonitor.moc"
