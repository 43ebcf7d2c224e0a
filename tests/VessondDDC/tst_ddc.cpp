// The DDC library through its C interface on the simulated world: initialisation, the monitor
// checks, discovery with its descriptor files, pre-calibration to a luminance and white target,
// every public status, monitors found by screen point, the colour math and the exports.

#include "DdcTestWorld.h"
#include "NumericLocale.h"
#include "ScriptedBus.h"
#include "SimulatedCalibrationCallbacks.h"

#include <CVesaMonitor.h>
#include <DataFileLocations.h>
#include <DdcMath.h>
#include <QvLog.h>
#include <SimulatedDdcPlatform.h>
#include <SimulatedMccsMonitor.h>
#include <VessondDDC.h>
#include <VessondDDC_data.h>
#include <VirtualClock.h>
#include <WorldState.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template<typename T> T at(const QByteArray &bytes, int offset)
{
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// The LCD's controls with a monitor whose brightness (VCP 0x10) runs from 0 to `maximum`.
QJsonObject withBrightnessMaximum(QJsonObject controls, int maximum)
{
    QJsonObject maxima;
    maxima.insert(QStringLiteral("0x10"), maximum);
    QJsonObject ddc;
    ddc.insert(QStringLiteral("maximum"), maxima);
    controls.insert(QStringLiteral("ddc"), ddc);
    return controls;
}

template<typename T> void put(QByteArray &bytes, int offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A second LCD right of the first (at x 1920) with the E-EDID given in hex; the laptop moves
// right of both.
void addSecondLcd(QJsonObject &world, const QString &edid)
{
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject second = displays[0].toObject();
    second.insert(QStringLiteral("key"), QStringLiteral("lcd2"));
    second.insert(QStringLiteral("screen"), 1);
    second.insert(QStringLiteral("primary"), false);
    second.insert(QStringLiteral("geometry"), QJsonArray({1920, 0, 1920, 1200}));
    second.insert(QStringLiteral("edid"), edid);
    QJsonObject laptop = displays[1].toObject();
    laptop.insert(QStringLiteral("geometry"), QJsonArray({3840, 0, 1920, 1080}));
    laptop.insert(QStringLiteral("screen"), 0);
    world.insert(QStringLiteral("displays"), QJsonArray({displays[0], second, laptop}));
}

// Displays laid out as a test wants, none of them with a DDC/CI bus.
class LayoutPlatform : public IDdcPlatform
{
public:
    std::vector<DdcDisplay> activeDisplays() override { return displays; }
    std::unique_ptr<II2cBus> openBus(uint32_t) override { return nullptr; }
    std::unique_ptr<IUsbControlDevice> openUsbDevice(uint16_t, uint16_t, int) override
    {
        return nullptr;
    }
    IDdcClock &clock() override { return virtualClock; }

    std::vector<DdcDisplay> displays;
    VirtualClock virtualClock;
};

} // namespace

// One run of the library on its own world, as the program would drive it.
struct Run
{
    explicit Run(const QJsonObject &lcdControls = {},
        const std::function<void(QJsonObject &)> &edit = DdcTestWorld::useEdid13,
        const QString &instrumentOn = QStringLiteral("lcd"))
        : world(lcdControls, edit)
        , display(&world.clock())
        , instrument(display, world.platform().world(), world.stateFolder(), QStringLiteral("lcd"),
              instrumentOn, &world.clock())
    {
        VessondDDCResetState();
        setCurrentDdcPlatform(&world.platform());
    }
    ~Run() { setCurrentDdcPlatform(nullptr); }

    double whiteY() const { return instrument.light(QStringLiteral("lcd"), 255, 255, 255).Y; }
    // Sets one of the LCD's monitor settings in the state, as the monitor's own menu would.
    void setSetting(const QString &name, double value)
    {
        WorldState(world.stateFolder())
            .updateSection(QStringLiteral("controls"), [&](QJsonObject &all) {
                QJsonObject lcd = all.value(QStringLiteral("lcd")).toObject();
                lcd.insert(name, value);
                all.insert(QStringLiteral("lcd"), lcd);
            });
    }

    // The user's own settings, as the monitor's menu left them.
    void setUsersOwnSettings()
    {
        WorldState(world.stateFolder())
            .updateSection(QStringLiteral("controls"), [](QJsonObject &all) {
                QJsonObject lcd = all.value(QStringLiteral("lcd")).toObject();
                lcd.insert(QStringLiteral("brightness"), 70);
                lcd.insert(QStringLiteral("contrast"), 45);
                lcd.insert(QStringLiteral("gains"), QJsonArray {100, 95, 90});
                lcd.insert(QStringLiteral("preset"), QString());
                all.insert(QStringLiteral("lcd"), lcd);
            });
    }

    DdcTestWorld world;
    SimulatedPatchDisplay display;
    SimulatedInstrument instrument;
};

class TestDdc : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString dataFolder() const
    {
        return m_home.path() + QStringLiteral("/.local/share/Varnex/Tintoro/DDC/");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        qunsetenv("ProductDataHome");
        qunsetenv("ProductDataLeaf");
        const QString locale = environmentLocaleProblem();
        QVERIFY2(locale.isEmpty(), qPrintable(locale));
    }

    void init()
    {
        // Every case starts without stored discoveries.
        QDir(dataFolder()).removeRecursively();
    }

    void mainPath()
    {
        Run run;
        QVERIFY(run.world.isValid());
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(run.instrument.initialised, 1);
        // Taking the inventory sets nothing on the monitor.
        QVERIFY(run.world.controlSettings().isEmpty());
        QCOMPARE(VessondDDCCheckMonitor(10, 10), 1);
        QCOMPARE(VessondDDCIsMonitorSupported(10, 10), 1);
        char name[40];
        QCOMPARE(VessondDDCGetMonitorName(10, 10, name), 1);
        QCOMPARE(QByteArray(name), QByteArray("ColorView 24"));

        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        const QByteArray last = fileBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"));
        const QByteArray own
            = fileBytes(dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat"));
        QCOMPARE(last.size(), 6136);
        QCOMPARE(own, last);
        QCOMPARE(at<quint32>(last, 0), 2u); // version
        QCOMPARE(at<qint32>(last, 4), 1); // user preset 1
        QCOMPARE(at<qint32>(last, 32), 1); // RGB gains
        QCOMPARE(at<qint32>(last, 36), 1); // RGB biases
        QCOMPARE(at<qint32>(last, 56), 0); // white point through the gains
        QCOMPARE(at<qint32>(last, 64), 0); // luminance through VCP 0x10 ...
        QCOMPARE(at<qint16>(last, 72), qint16(0x10));
        QCOMPARE(at<qint16>(last, 78), qint16(-1)); // ... which keeps the contrast ratio
        QCOMPARE(at<qint16>(last, 80), qint16(2)); // presets 5000K and 6500K (9300K has none)
        QCOMPARE(at<double>(last, 84), 5000.0);
        QCOMPARE(at<qint32>(last, 92), 4);
        QCOMPARE(at<double>(last, 100), 6500.0);
        QCOMPARE(at<qint32>(last, 52), 2); // gamma method: internal LUT
        QCOMPARE(at<qint32>(last, 24), 1); // the panel is additive
        QVERIFY(qAbs(at<double>(last, 488) - run.whiteY()) < 0.01); // white's Y
        QCOMPARE(at<qint16>(last, 1464 + 258), qint16(15)); // the capabilities' VCP codes
        QCOMPARE(at<qint16>(last, 6130), qint16(80)); // brightness as it was
        // Discovery puts the controls back as it found them.
        QCOMPARE(run.world.controlSettings().value(QStringLiteral("brightness")).toDouble(), 80.0);

        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.0, 0.0), 1);
        QVERIFY2(
            qAbs(run.whiteY() / 120.0 - 1.0) < 0.015, qPrintable(QString::number(run.whiteY())));

        unsigned long id = 0;
        QCOMPARE(VessondDDCGetMonitorDirectDeviceID(10, 10, &id), 1);
        QCOMPARE(id, 1ul);
    }

    void whiteTarget_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("preset");
        QTest::newRow("D65") << 0.3127 << 0.3290 << "6500K";
        QTest::newRow("D50") << 0.3457 << 0.3585 << "5000K";
        // 9300 K gets no preset entry: the nearest listed one is taken.
        QTest::newRow("9300 K") << 0.2848 << 0.2932 << "6500K";
    }

    void whiteTarget()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, preset);
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, x, y), 1);
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, x, y), 1);
        QCOMPARE(run.world.controlSettings().value(QStringLiteral("preset")).toString(), preset);
        // The luminance target grows by what the video LUT will take off the white.
        const QString log = QString::fromLatin1(
            fileBytes(dataFolder() + QStringLiteral("WhitePoint Convergence using bypass.txt")));
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("new Luminance\\[\\s*([0-9.]+)\\]")).match(log);
        QVERIFY2(m.hasMatch(), qPrintable(log));
        const double target = m.captured(1).toDouble();
        QVERIFY2(target >= 120.0 && target < 200.0, qPrintable(log));
        QVERIFY2(qAbs(run.whiteY() / target - 1.0) < 0.015,
            qPrintable(QStringLiteral("%1 against %2").arg(run.whiteY()).arg(target)));
    }

    void textFilesCarryPoints_data() { addLocaleRows(); }

    void textFilesCarryPoints()
    {
        QFETCH(QByteArray, locale);
        SWITCH_TO_LOCALE(locale);
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 1);
        // The monitor's "mccs_ver(2.1)" as the record keeps it.
        const QByteArray record = fileBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"));
        QCOMPARE(at<float>(record, 1464 + 4656), 2.1f);

        const QRegularExpression point(QStringLiteral("[0-9]\\.[0-9]"));
        const QRegularExpression comma(QStringLiteral("[0-9],[0-9]"));
        for (const char *name : {"ColorView 24_ContrastRatio.txt", "ColorView 24_Saturation.txt",
                 "ColorView 24_ColorAdd.txt", "SetAbsLum.txt",
                 "WhitePoint Convergence using bypass.txt"}) {
            const QString text = QString::fromLatin1(fileBytes(dataFolder() + QLatin1String(name)));
            QVERIFY2(text.contains(point), name);
            QVERIFY2(!text.contains(comma), qPrintable(name + QStringLiteral(":\n") + text));
        }
        // A comma separates the fields of these lines, and only the fields.
        const QByteArray whiteLog
            = fileBytes(dataFolder() + QStringLiteral("WhitePoint Convergence using bypass.txt"));
        int splitLines = 0;
        for (const QByteArray &line : whiteLog.split('\n')) {
            if (!line.startsWith("Native Measured White Point=,")
                && !line.startsWith("RGB gains =,"))
                continue;
            ++splitLines;
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 4);
            double values[3];
            for (int i = 0; i < 3; ++i) {
                bool number = false;
                values[i] = fields[i + 1].trimmed().toDouble(&number);
                QVERIFY2(number, line.constData());
            }
            // Y in cd/m2 near the first target of 120, then x and y.
            if (line.startsWith("Native")) {
                QVERIFY2(values[0] > 60.0 && values[0] < 240.0, line.constData());
                QVERIFY2(values[1] > 0.2 && values[1] < 0.5 && values[2] > 0.2 && values[2] < 0.5,
                    line.constData());
            }
        }
        QCOMPARE(splitLines, 2);
        // "value<tab>luminance" per setting of the luminance search.
        const QByteArray luminanceLog = fileBytes(dataFolder() + QStringLiteral("SetAbsLum.txt"));
        for (const QByteArray &line : luminanceLog.trimmed().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 2);
            bool number = false;
            QVERIFY2(fields[1].toDouble(&number) > 0.0 && number, line.constData());
        }
    }

    void statuses_data()
    {
        QTest::addColumn<QJsonObject>("controls");
        QTest::addColumn<QString>("definition"); // the monitor's definition file, if any
        QTest::addColumn<QString>("instrumentOn");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<double>("luminance");
        QTest::addColumn<QString>("call"); // the first call that does not give 1
        QTest::addColumn<int>("status");

        const QPoint on(10, 10);
        QTest::newRow("3 no capabilities")
            << json("{\"ddc\": {\"faults\": [{\"kind\": \"badFragment\"}]}}") << QString() << "lcd"
            << on << 120.0 << "check" << 3;
        QTest::newRow("4 MCCS too old") << json("{\"ddc\": {\"mccsVersion\": \"1.1\"}}")
                                        << QString() << "lcd" << on << 120.0 << "check" << 4;
        QTest::newRow("5 brightness unanswered")
            << json("{\"ddc\": {\"faults\": [{\"kind\": \"null\", \"code\": \"0x10\"}]}}")
            << QString() << "lcd" << on << 120.0 << "check" << 5;
        QTest::newRow("5 no user preset") << json("{\"ddc\": {\"userPreset\": false}}") << QString()
                                          << "lcd" << on << 120.0 << "discover" << 5;
        QTest::newRow("6 DDC off for the model")
            << QJsonObject() << "<SoftDDCSupport>0</SoftDDCSupport><Technology>1</Technology>"
            << "lcd" << on << 120.0 << "check" << 6;
        QTest::newRow("7 not an LCD") << json("{\"ddc\": {\"type\": \"crt\"}}") << QString()
                                      << "lcd" << on << 120.0 << "check" << 7;
        QTest::newRow("8 instrument elsewhere")
            << QJsonObject() << QString() << "laptop" << on << 120.0 << "discover" << 8;
        QTest::newRow("9 too bright") << json("{\"backlightRange\": [0.9, 1.0]}") << QString()
                                      << "lcd" << on << 150.0 << "precalibrate" << 9;
        QTest::newRow("10 too dim")
            << QJsonObject() << QString() << "lcd" << on << 400.0 << "precalibrate" << 10;
        QTest::newRow("11 no luminance control")
            << json("{\"ddc\": {\"codes\": [8, 11, 18, 20, 22, 24, 26, 108, 110, 112]}}")
            << QString() << "lcd" << on << 120.0 << "precalibrate" << 11;
        QTest::newRow("12 no monitor")
            << QJsonObject() << QString() << "lcd" << QPoint(9000, 10) << 120.0 << "check" << 12;
    }

    void statuses()
    {
        QFETCH(QJsonObject, controls);
        QFETCH(QString, definition);
        QFETCH(QString, instrumentOn);
        QFETCH(QPoint, point);
        QFETCH(double, luminance);
        QFETCH(QString, call);
        QFETCH(int, status);
        QTemporaryDir definitions;
        if (!definition.isEmpty()) {
            QFile file(definitions.filePath(QStringLiteral("ColorView 24_B8312418.xml")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("<MDF>" + definition + "</MDF>").toLatin1());
            file.close();
            qputenv(
                "DDC_TEST_DEFINITIONS", definitions.filePath(QStringLiteral("x")).toLocal8Bit());
            qputenv("ProductDataHome", "DDC_TEST_DEFINITIONS");
        }
        Run run(controls, DdcTestWorld::useEdid13, instrumentOn);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        qunsetenv("ProductDataHome");
        const int check = VessondDDCCheckMonitor(point.x(), point.y());
        QCOMPARE(check, call == QLatin1String("check") ? status : 1);
        if (call == QLatin1String("check"))
            return;
        const int discover = VessondDiscoverMonitor(point.x(), point.y(), 0.0, 0.0);
        QCOMPARE(discover, call == QLatin1String("discover") ? status : 1);
        if (call == QLatin1String("discover"))
            return;
        QCOMPARE(VessondDoPrecalibration(point.x(), point.y(), luminance, 0.0, 0.0), status);
    }

    void displayReport()
    {
        QTemporaryDir definitions;
        QFile file(definitions.filePath(QStringLiteral("ColorView 24_B8312418.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<MDF><SoftDDCSupport>0</SoftDDCSupport></MDF>");
        file.close();
        qputenv("DDC_TEST_DEFINITIONS", definitions.filePath(QStringLiteral("x")).toLocal8Bit());
        qputenv("ProductDataHome", "DDC_TEST_DEFINITIONS");
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        qunsetenv("ProductDataHome");
        const QString report = QString::fromLatin1(
            fileBytes(m_home.path() + QStringLiteral("/.local/share/Varnex/MonDiagnostics.txt")));
        QCOMPARE(
            report.count(QStringLiteral("   DDC not currently supported for this model.\n")), 2);
        for (const char *line : {"  Displays Found:          2\n",
                 "   Name:           ColorView 24\n", "   Serial Number:  LMX24A0107411\n",
                 "   DDC Support:    Enabled\n", "   DDC Connection type: Mac DDC/CI Interface\n",
                 "   Connected on:   Simulated graphics (lcd)\n", "   Display Technology:    LCD\n",
                 "   XML Monitor Profile Enabled: yes\n", "     Brightness: 80/100\n",
                 "     Red Bias: 50/100\n", "   Name:           Unnamed Monitor\n",
                 "   DDC Support:    Not supported\n",
                 "   DDC Support disabled, control values unknown\n"})
            QVERIFY2(report.contains(QLatin1String(line)), line);
        QCOMPARE(VessondDDCCheckMonitor(10, 10), 6);
    }

    void unwritableDescriptor()
    {
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        // A folder where the file should go: discovery succeeds, the record cannot be kept.
        QVERIFY(QDir().mkpath(dataFolder() + QStringLiteral("ddc_descriptor.dat")));
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 0);
        QVERIFY(QFile::exists(dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat")));
    }

    void statusTranslation_data()
    {
        QTest::addColumn<int>("internal");
        QTest::addColumn<int>("status");
        const int table[][2]
            = {{1, 1}, {2, 8}, {3, 5}, {4, 9}, {5, 10}, {6, 11}, {7, 0}, {8, 12}, {0, 0}, {9, 0}};
        for (const auto &row : table)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }

    void statusTranslation()
    {
        QFETCH(int, internal);
        QFETCH(int, status);
        QCOMPARE(TranslateStatus(internal), status);
    }

    void programsMayChooseAVirtualClock()
    {
        DdcTestWorld world;
        qputenv(SimulatedDdcPlatform::kClockVariable, "virtual");
        SimulatedDdcPlatform virtualPlatform(nullptr, world.worldPath(), world.stateFolder());
        qunsetenv(SimulatedDdcPlatform::kClockVariable);
        SimulatedDdcPlatform sleepingPlatform(nullptr, world.worldPath(), world.stateFolder());
        QVERIFY(dynamic_cast<VirtualClock *>(&virtualPlatform.clock()));
        QVERIFY(!dynamic_cast<VirtualClock *>(&sleepingPlatform.clock()));
    }

    void oldMonitorIsSupportedAnyway()
    {
        Run run(json("{\"ddc\": {\"mccsVersion\": \"1.1\"}}"));
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDDCCheckMonitor(10, 10), 4);
        QCOMPARE(VessondDDCIsMonitorSupported(10, 10), 1);
    }

    void failedRunPutsTheMonitorBack_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("status");
        QTest::newRow("instrument taken off") << false << 8;
        QTest::newRow("reading stopped") << true << 12;
    }

    void failedRunPutsTheMonitorBack()
    {
        QFETCH(bool, abort);
        QFETCH(int, status);
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        const QJsonObject before = run.world.controlSettings();
        // Either way the run has moved the monitor's controls before it ends.
        if (abort)
            run.instrument.abortAfter = run.instrument.readings + 5;
        else
            run.instrument.leaveAfter = run.instrument.readings + 4;
        QCOMPARE(VessondDoPrecalibration(10, 10, 100.0, 0.3457, 0.3585), status);
        const QJsonObject after = run.world.controlSettings();
        QCOMPARE(after.value(QStringLiteral("brightness")).toDouble(), 80.0);
        QCOMPARE(after.value(QStringLiteral("preset")).toString(),
            before.value(QStringLiteral("preset")).toString());
    }

    void storedDiscoveryIsReused()
    {
        {
            Run run;
            QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
            QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        }
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        const int readings = run.instrument.readings;
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        QCOMPARE(run.instrument.readings, readings); // nothing measured again

        // A stored record of another version is ignored: discovery runs afresh.
        const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
        QByteArray bytes = fileBytes(own);
        bytes[0] = 1;
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        QVERIFY(run.instrument.readings > readings);
        QCOMPARE(at<quint32>(fileBytes(own), 0), 2u);
    }

    // Discovery saves a control only when the monitor gave its value, and every later run on
    // the stored record writes back only those, and only while the monitor offers them: never a
    // control it lacks (the backlight of many monitors, gains), nor a value a failed read left.
    // A record stored before the library kept which reads succeeded is asked the monitor first.
    void storedDiscoveryWritesBackOnlyWhatWasRead_data()
    {
        QTest::addColumn<QJsonObject>("controls");
        QTest::addColumn<QJsonArray>("discoveryFaults");
        QTest::addColumn<bool>("earlierRecord"); // without the marks of what was read
        QTest::addColumn<QList<int>>("restored"); // controls the later run writes back
        const QJsonArray none;
        const auto offering = [](const QStringList &codes) {
            QJsonObject ddc;
            ddc.insert(QStringLiteral("codes"), QJsonArray::fromStringList(codes));
            return QJsonObject {{QStringLiteral("ddc"), ddc}};
        };
        const QJsonObject noBacklight = offering({"0x08", "0x0B", "0x10", "0x12", "0x14", "0x16",
            "0x18", "0x1A", "0x54", "0x6C", "0x6E", "0x70", "0x72", "0x73"});
        const QJsonObject partial = offering({"0x10", "0x12", "0x14"});
        const QJsonArray contrastDrifting {QJsonObject {{"kind", "unstable"}, {"code", "0x12"}}};
        QTest::newRow("every control")
            << QJsonObject() << none << false << QList<int> {0x16, 0x18, 0x1A, 0x10, 0x12};
        QTest::newRow("no backlight control")
            << noBacklight << none << false << QList<int> {0x16, 0x18, 0x1A, 0x10, 0x12};
        QTest::newRow("brightness, contrast and a colour preset only")
            << partial << none << false << QList<int> {0x10, 0x12};
        QTest::newRow("contrast unreadable at discovery")
            << partial << contrastDrifting << false << QList<int> {0x10};
        QTest::newRow("no backlight control, earlier record")
            << noBacklight << none << true << QList<int> {0x16, 0x18, 0x1A, 0x10, 0x12};
    }

    void storedDiscoveryWritesBackOnlyWhatWasRead()
    {
        QFETCH(QJsonObject, controls);
        QFETCH(QJsonArray, discoveryFaults);
        QFETCH(bool, earlierRecord);
        QFETCH(QList<int>, restored);
        Run run(controls);
        QVERIFY(run.world.isValid());
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        run.world.injectFaults(discoveryFaults);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.world.injectFaults({});
        const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
        QByteArray record = fileBytes(own);
        QCOMPARE(record.size(), 6136);
        if (earlierRecord) {
            // As the build before wrote it: every saved value, none marked as read.
            record[720] = 0;
            record[721] = 0;
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(record), qint64(record.size()));
        }

        // The user changes the monitor's settings; a later run restores what discovery saved.
        run.setUsersOwnSettings();
        recorder.sets.clear();
        QList<int> refused;
        run.instrument.allowWrite = [&](int code, int, int) {
            // As the program: a control the run could not read is never kept, nor written.
            const bool offered = code != 0x13 || !controls.contains(QStringLiteral("ddc"));
            if (!offered)
                refused << code;
            return offered;
        };
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127f, 0.3290f), 1);
        run.instrument.allowWrite = nullptr;
        QVERIFY(refused.isEmpty());
        QList<int> written;
        for (const QPair<int, int> &set : qAsConst(recorder.sets)) {
            if (set.first != 0x14 && set.first != 0x08 && !written.contains(set.first))
                written << set.first;
        }
        // Nothing else is written; the user's brightness 70 and contrast 45 differ from the
        // world's 80 and 50 that discovery saved, so each of them restored is written.
        for (int code : qAsConst(written))
            QVERIFY2(restored.contains(code), qPrintable(QString::number(code, 16)));
        QCOMPARE(written.contains(0x10), restored.contains(0x10));
        QCOMPARE(written.contains(0x12), restored.contains(0x12));
        const QJsonObject after = run.world.controlSettings();
        QCOMPARE(after.value(QStringLiteral("brightness")).toDouble(),
            restored.contains(0x10) ? 80.0 : 70.0);
        QCOMPARE(after.value(QStringLiteral("contrast")).toDouble(),
            restored.contains(0x12) ? 50.0 : 45.0);
        // Neither run sent the monitor a command it does not offer.
        QCOMPARE(SimulatedMccsMonitor::writesNotOffered(run.world.stateFolder(), "lcd"),
            (QMap<int, int>()));
    }

    // The reset commands are sent only to a monitor whose capabilities list them, each once: the
    // colour reset's 08 may just as well be the 9300 K preset's value, and the command has no
    // value to read back. A record an earlier build discovered, which found them by their
    // digits anywhere in the capabilities, sends them no more.
    void resetCommandsOnlyWhereOffered_data()
    {
        QTest::addColumn<QJsonArray>("codes"); // the monitor's, besides its 9300K preset
        QTest::addColumn<bool>("earlierRecord");
        QTest::addColumn<bool>("colourReset"); // 0x08 listed and sent
        QTest::addColumn<bool>("factoryReset"); // 0x04 listed
        // In place of the one the monitor's codes give; empty: that one.
        QTest::addColumn<QString>("capabilities");
        const QJsonArray partial {"0x10", "0x12", "0x14"};
        QTest::newRow("vcp(10 12 14(04 05 08 0B))")
            << partial << false << false << false << QString();
        QTest::newRow("vcp(10 12 14(04 05 08 0B)), record of an earlier build")
            << partial << true << false << false << QString();
        QTest::newRow("vcp(08 10 12 14(04 05 08 0B))")
            << QJsonArray {"0x08", "0x10", "0x12", "0x14"} << false << true << false << QString();
        QTest::newRow("vcp(04 10 12 14(04 05 08 0B))")
            << QJsonArray {"0x04", "0x10", "0x12", "0x14"} << false << false << true << QString();
        // A monitor that would take both resets, with a capabilities string that does not list
        // them: they are never sent, and brightness, contrast and preset work.
        const QJsonArray both {"0x04", "0x08", "0x10", "0x12", "0x14"};
        QTest::newRow("08 and 04 in a vcp( inside model(...)")
            << both << false << false << false
            << QStringLiteral("(prot(monitor)type(lcd)model(xvcp(08 04))cmds(01)"
                              "vcp(10 12 14(04 05 08 0B))mccs_ver(2.1))");
        QTest::newRow("three-digit codes 108 and 104")
            << both << false << false << false
            << QStringLiteral("(prot(monitor)type(lcd)vcp(108 104 10 12 14(04 05 08 0B))"
                              "mccs_ver(2.1))");
    }

    void resetCommandsOnlyWhereOffered()
    {
        QFETCH(QJsonArray, codes);
        QFETCH(bool, earlierRecord);
        QFETCH(bool, colourReset);
        QFETCH(bool, factoryReset);
        QFETCH(QString, capabilities);
        QJsonObject monitor {{"codes", codes}};
        if (!capabilities.isEmpty())
            monitor.insert(QStringLiteral("capabilities"), capabilities);
        Run run(QJsonObject {{"ddc", monitor}});
        QVERIFY(run.world.isValid());
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        if (earlierRecord) {
            // As an earlier build stored it: both resets found in "2 14(04 05 08 0B))...".
            const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
            QByteArray record = fileBytes(own);
            QCOMPARE(record.size(), 6136);
            put<qint32>(record, 8, 1);
            put<qint32>(record, 12, 1);
            QVERIFY(writeBytes(own, record));
            recorder.sets.clear();
            QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        }
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 1);

        const QByteArray record = fileBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"));
        QCOMPARE(at<qint32>(record, 8), qint32(colourReset));
        QCOMPARE(at<qint32>(record, 12), qint32(factoryReset));
        // The last discovery's reset and pre-calibration's: once each, or never.
        int colourResets = 0;
        for (const QPair<int, int> &set : qAsConst(recorder.sets)) {
            QVERIFY2(set.first != 0x04, "factory reset sent");
            if (set.first == 0x08)
                ++colourResets;
        }
        QCOMPARE(colourResets, colourReset ? 2 : 0);
        QCOMPARE(SimulatedMccsMonitor::writesNotOffered(run.world.stateFolder(), "lcd"),
            (QMap<int, int>()));
        // Sent is done: never read back, never logged as failed.
        const QStringList log
            = QString::fromLatin1(fileBytes(QString::fromLocal8Bit(QvDiagnosticsFile())))
                  .split(QLatin1Char('\n'))
                  .filter(QStringLiteral("RestoreColor"));
        QCOMPARE(log.size(), colourReset ? 2 : 0);
        for (const QString &line : log)
            QVERIFY2(line.contains(QStringLiteral("SendI2CMessage success")), qPrintable(line));
    }

    // A control the monitor answers for but leaves out of its capabilities is never written,
    // by discovery (which steps the contrast), pre-calibration or a later run on the stored
    // record: the monitor's list is what it offers, and the run reaches its target without it.
    void controlLeftOutOfTheCapabilitiesIsNeverWritten()
    {
        const QString capabilities
            = QStringLiteral("(prot(monitor)type(lcd)model(ColorView24)cmds(01 02 03 07 0C E3 F3)"
                             "vcp(08 0B 10 13 14(04 05 08 0B) 16 18 1A 54 6C 6E 70 72 73)"
                             "mccs_ver(2.1))");
        Run run(QJsonObject {{"ddc", QJsonObject {{"capabilities", capabilities}}}});
        QVERIFY(run.world.isValid());
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 1);
        QVERIFY2(
            qAbs(run.whiteY() / 120.0 - 1.0) < 0.015, qPrintable(QString::number(run.whiteY())));
        run.setUsersOwnSettings();
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QVERIFY(!recorder.sets.isEmpty());
        for (const QPair<int, int> &set : qAsConst(recorder.sets))
            QVERIFY2(set.first != 0x12, "contrast written");
        QCOMPARE(run.world.controlSettings().value(QStringLiteral("contrast")).toDouble(), 45.0);
    }

    // Saved values that would leave the screen dark are never written back from a stored
    // record, whether it marks what was read or not (an earlier build kept a failed read as 0):
    // the monitor keeps the user's settings and the diagnostics say why. Brightness 0 alone
    // leaves the screen lit.
    void storedDarkValuesAreNotWrittenBack_data()
    {
        // The saved values by place: red, green, blue gain, brightness, contrast, backlight.
        QTest::addColumn<QList<int>>("saved");
        QTest::addColumn<bool>("earlierRecord");
        QTest::addColumn<bool>("dark");
        const QList<int> contrast0 {100, 100, 100, 80, 0, 100};
        const QList<int> backlight0 {100, 100, 100, 80, 50, 0};
        const QList<int> gains0 {0, 0, 0, 80, 50, 100};
        QTest::newRow("contrast 0") << contrast0 << false << true;
        QTest::newRow("contrast 0, earlier record") << contrast0 << true << true;
        QTest::newRow("brightness and contrast 0, earlier record")
            << QList<int> {100, 100, 100, 0, 0, 100} << true << true;
        QTest::newRow("backlight 0") << backlight0 << false << true;
        QTest::newRow("backlight 0, earlier record") << backlight0 << true << true;
        QTest::newRow("gains 0") << gains0 << false << true;
        QTest::newRow("gains 0, earlier record") << gains0 << true << true;
        QTest::newRow("brightness 0 and two gains 0")
            << QList<int> {0, 0, 100, 0, 50, 100} << false << false;
    }

    void storedDarkValuesAreNotWrittenBack()
    {
        QFETCH(QList<int>, saved);
        QFETCH(bool, earlierRecord);
        QFETCH(bool, dark);
        Run run;
        QVERIFY(run.world.isValid());
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
        QByteArray record = fileBytes(own);
        QCOMPARE(record.size(), 6136);
        QCOMPARE(at<quint8>(record, 720), quint8(0x3F)); // every control read ...
        QCOMPARE(at<quint8>(record, 721), quint8(1)); // ... and marked so
        for (int i = 0; i < saved.size(); ++i)
            put<quint16>(record, 6124 + 2 * i, quint16(saved.at(i)));
        if (earlierRecord) {
            record[720] = 0;
            record[721] = 0;
        }
        QVERIFY(writeBytes(own, record));

        run.setUsersOwnSettings();
        recorder.sets.clear();
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QList<int> written;
        for (const QPair<int, int> &set : qAsConst(recorder.sets)) {
            if (set.first != 0x14 && set.first != 0x08)
                written << set.first;
        }
        const QJsonObject after = run.world.controlSettings();
        const QString log
            = QString::fromLatin1(fileBytes(QString::fromLocal8Bit(QvDiagnosticsFile())));
        QCOMPARE(log.contains(QStringLiteral("would leave the screen dark: none restored")), dark);
        if (dark) {
            QCOMPARE(written, QList<int>());
            QCOMPARE(after.value(QStringLiteral("brightness")).toDouble(), 70.0);
            QCOMPARE(after.value(QStringLiteral("contrast")).toDouble(), 45.0);
        } else {
            QVERIFY2(written.contains(0x10), qPrintable(log.right(2000)));
            QCOMPARE(after.value(QStringLiteral("brightness")).toDouble(), 0.0);
            QCOMPARE(after.value(QStringLiteral("gains")).toArray(), QJsonArray({0, 0, 100}));
        }
    }

    // A monitor that gives no brightness when the library takes its inventory (as at the
    // program's start, without a run) is not adjusted until the next inventory, even when it
    // answers again, but its other controls are still read and written back: only the
    // brightness is not known.
    void monitorWithoutItsBrightnessStillGivesTheOthers_data()
    {
        QTest::addColumn<QJsonObject>("controls");
        QTest::newRow("brightness unanswered")
            << json("{\"ddc\": {\"faults\": [{\"kind\": \"null\", \"code\": \"0x10\"}]}}");
        QTest::newRow("brightness unanswered at the inventory only")
            << json("{\"ddc\": {\"faults\": [{\"kind\": \"null\", \"code\": \"0x10\", "
                    "\"count\": 1}]}}");
    }

    void monitorWithoutItsBrightnessStillGivesTheOthers()
    {
        QFETCH(QJsonObject, controls);
        const bool lasting = !controls.value(QStringLiteral("ddc"))
                                  .toObject()
                                  .value(QStringLiteral("faults"))
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .contains(QStringLiteral("count"));
        Run run(controls);
        QVERIFY(run.world.isValid());
        QCOMPARE(VessondDDCInit(nullptr, nullptr), 1);
        QCOMPARE(VessondDDCCheckMonitor(10, 10), 5);
        VessondDDCControlReading readings[VESSOND_DDC_MAX_CONTROLS];
        const int count
            = VessondDDCReadMonitorControlStates(10, 10, readings, VESSOND_DDC_MAX_CONTROLS);
        QMap<int, int> states;
        QMap<int, int> values;
        for (int i = 0; i < count; ++i) {
            states.insert(readings[i].code, readings[i].state);
            values.insert(readings[i].code, readings[i].value);
        }
        QCOMPARE(states.value(0x10),
            int(lasting ? VESSOND_DDC_CONTROL_UNREADABLE : VESSOND_DDC_CONTROL_READ));
        QCOMPARE(states.value(0x12), int(VESSOND_DDC_CONTROL_READ));
        QCOMPARE(values.value(0x12), 50);
        QCOMPARE(states.value(0x16), int(VESSOND_DDC_CONTROL_READ));
        const VessondDDCControl contrast {0x12, 40};
        QCOMPARE(VessondDDCWriteMonitorControls(10, 10, &contrast, 1), 1);
        QCOMPARE(run.world.controlSettings().value(QStringLiteral("contrast")).toDouble(), 40.0);
    }

    void monitorsByScreenPoint()
    {
        auto threeDisplays = [](QJsonObject &world) {
            DdcTestWorld::useEdid13(world);
            addSecondLcd(world, DdcTestWorld::edidHex("Second Screen", "SN2"));
        };
        Run run(QJsonObject(), threeDisplays);
        QVERIFY(run.world.isValid());
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        const struct
        {
            int x;
            int status;
            const char *name;
            unsigned long id;
        } expected[] = {{10, 1, "ColorView 24", 1}, {1920, 1, "ColorView 24", 1},
            {1921, 1, "Second Screen", 2}, {3850, 3, "Unnamed Monitor", 3}};
        for (const auto &e : expected) {
            QCOMPARE(VessondDDCCheckMonitor(e.x, 10), e.status);
            char name[40] = {};
            QCOMPARE(VessondDDCGetMonitorName(e.x, 10, name), 1);
            QCOMPARE(QByteArray(name), QByteArray(e.name));
            unsigned long id = 0;
            QCOMPARE(VessondDDCGetMonitorDirectDeviceID(e.x, 10, &id), 1);
            QCOMPARE(id, e.id);
        }
        unsigned long id = 77;
        QCOMPARE(VessondDDCCheckMonitor(6000, 10), 12);
        QCOMPARE(VessondDDCGetMonitorDirectDeviceID(6000, 10, &id), 0);
        QCOMPARE(id, 77ul);
    }

    void discoveryStopsWhenReadingsStop_data()
    {
        QTest::addColumn<int>("brightnessMaximum");
        QTest::addColumn<int>("given"); // readings given before they stop
        // Discovery reads 2 for the on-screen check, 2 a luminance step (maximum / 19 steps, at
        // most 256), then 2 + 1 + 7 for the saturation test and 2 + 25 for the photometry.
        QTest::newRow("first on-screen check") << 100 << 1;
        QTest::newRow("luminance steps, maximum 100") << 100 << 7;
        QTest::newRow("luminance steps, maximum 1000") << 1000 << 40;
        QTest::newRow("luminance steps, maximum 10000") << 10000 << 300;
        QTest::newRow("saturation test") << 100 << 16;
        QTest::newRow("photometry") << 100 << 30;
    }

    void discoveryStopsWhenReadingsStop()
    {
        QFETCH(int, brightnessMaximum);
        QFETCH(int, given);
        Run run(withBrightnessMaximum(QJsonObject(), brightnessMaximum));
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        const int readings = run.instrument.readings;
        const int patches = run.display.patches;
        run.instrument.abortAfter = readings + given;
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 12);
        QCOMPARE(run.instrument.readings, readings + given);
        // Nothing shown after the reading that did not come, and no step's wait sat through.
        QCOMPARE(run.display.patches, patches + given + 1);
        QVERIFY(run.instrument.refusedAtMicroseconds >= 0);
        const long long after = static_cast<long long>(run.world.clock().nowMicroseconds())
            - run.instrument.refusedAtMicroseconds;
        QVERIFY2(after < 1000000, qPrintable(QString::number(after)));
        QVERIFY(
            !QFile::exists(dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat")));
        // The control being stepped is back where it was.
        const QJsonObject settings = run.world.controlSettings();
        QCOMPARE(settings.value(QStringLiteral("brightness")).toDouble(80.0), 80.0);
        QCOMPARE(settings.value(QStringLiteral("contrast")).toDouble(50.0), 50.0);
    }

    // The program leaving: a stop asked for while discovery or pre-calibration runs ends it at
    // its next step, without sitting through a settle wait, the monitor as the run found it.
    void stopEndsTheRun_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("given"); // readings before the stop; -1: asked before the call
        QTest::addColumn<QStringList>("putBack"); // settings the run leaves as it found them
        const QStringList luminance {QStringLiteral("brightness"), QStringLiteral("contrast")};
        const QStringList all = luminance + QStringList {"preset", "gains"};
        // Discovery reads 2 for the on-screen check, 2 a luminance step (5 steps, 5 s apart),
        // then 2 + 1 + 1 for the saturation test and 1 a step (7 steps, 4 s apart).
        QTest::newRow("discovery, before it starts") << "discover" << -1 << all;
        QTest::newRow("discovery, between luminance steps") << "discover" << 4 << luminance;
        QTest::newRow("discovery, between saturation steps") << "discover" << 16 << luminance;
        QTest::newRow("pre-calibration, before it starts") << "precal" << -1 << all;
        QTest::newRow("pre-calibration, after the on-screen check") << "precal" << 2 << all;
        QTest::newRow("pre-calibration, in the luminance search") << "precal" << 4 << all;
    }

    void stopEndsTheRun()
    {
        QFETCH(QString, call);
        QFETCH(int, given);
        QFETCH(QStringList, putBack);
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        const bool discovery = call == QLatin1String("discover");
        if (!discovery)
            QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.setUsersOwnSettings();
        const QJsonObject before = run.world.controlSettings();
        const int readings = run.instrument.readings;
        long long stoppedAt = -1;
        if (given < 0) {
            VessondDDCRequestStop(1);
            stoppedAt = static_cast<long long>(run.world.clock().nowMicroseconds());
        }
        run.instrument.afterReading = [&](int count) {
            if (count == readings + given) {
                VessondDDCRequestStop(1);
                stoppedAt = static_cast<long long>(run.world.clock().nowMicroseconds());
            }
        };
        const auto callOnce = [&] {
            return discovery ? VessondDiscoverMonitor(10, 10, 0.0, 0.0)
                             : VessondDoPrecalibration(10, 10, 100.0, 0.3457, 0.3585);
        };
        const int status = callOnce();
        VessondDDCRequestStop(0);
        run.instrument.afterReading = nullptr;
        QCOMPARE(status, 12);
        QVERIFY(stoppedAt >= 0);
        QCOMPARE(run.instrument.readings, readings + std::max(given, 0));
        // Not one settle wait of 4 or 5 s sat through after the stop.
        const long long after
            = static_cast<long long>(run.world.clock().nowMicroseconds()) - stoppedAt;
        QVERIFY2(after < 4000000, qPrintable(QString::number(after)));
        const QJsonObject settings = run.world.controlSettings();
        for (const QString &name : qAsConst(putBack))
            QVERIFY2(settings.value(name) == before.value(name), qPrintable(name));
        if (discovery)
            QVERIFY(!QFile::exists(
                dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat")));
        // Withdrawn, the stop no longer holds the next run back.
        QCOMPARE(callOnce(), 1);
    }

    // The program ending on a slow monitor: a halt ends the run without one more request to the
    // monitor, its own putting back included, and every later call fails at once until it is
    // withdrawn.
    void haltEndsTheRunWithoutAWord()
    {
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.setUsersOwnSettings();
        const QJsonObject before = run.world.controlSettings();
        const int readings = run.instrument.readings;
        QJsonObject atHalt;
        run.instrument.afterReading = [&](int count) {
            if (count == readings + 4) {
                VessondDDCRequestStop(2);
                atHalt = run.world.controlSettings();
            }
        };
        QCOMPARE(VessondDoPrecalibration(10, 10, 100.0, 0.3457, 0.3585), 12);
        run.instrument.afterReading = nullptr;
        QVERIFY(!atHalt.isEmpty());
        QVERIFY(atHalt != before);
        // Left as the run had them: the program's record puts them back later.
        QCOMPARE(run.world.controlSettings(), atHalt);
        VessondDDCControl controls[VESSOND_DDC_MAX_CONTROLS];
        QCOMPARE(VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS), 0);
        // A stop asked for later does not undo the halt; only 0 does.
        VessondDDCRequestStop(1);
        QCOMPARE(VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS), 0);
        VessondDDCRequestStop(0);
        QVERIFY(VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS) > 0);
    }

    // Each control the write-back may give comes with what became of reading it: read, not
    // given by the monitor (its "unsupported" answer, or its capabilities leave it out), or
    // not readable this time (no reply, a bad or drifting reply, a halt).
    void controlStates_data()
    {
        QTest::addColumn<QJsonObject>("monitor"); // the monitor's description
        QTest::addColumn<QJsonArray>("faults"); // from after the library's start
        QTest::addColumn<bool>("halted");
        QTest::addColumn<QList<int>>("unreadable");
        QTest::addColumn<QList<int>>("notOffered");
        const QString all
            = QStringLiteral("08 0B 10 12 13 14(04 05 08 0B) 16 18 1A 54 6C 6E 70 72 73");
        const auto capabilities = [](const QString &vcp) {
            return QStringLiteral("(prot(monitor)type(lcd)model(ColorView24)cmds(01 02 03 07 0C E3 "
                                  "F3)vcp(%1)mccs_ver(2.1))")
                .arg(vcp);
        };
        const QJsonObject withoutBias {
            {"capabilities", capabilities(QString(all).remove(QStringLiteral(" 6C")))}};
        const auto on10 = [](const char *kind, int count = 0) {
            QJsonObject fault {{"kind", kind}, {"code", "0x10"}};
            if (count > 0)
                fault.insert(QStringLiteral("count"), count);
            return QJsonArray {fault};
        };
        const QList<int> none;
        const QList<int> saved {0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70};
        QTest::newRow("every control answers")
            << QJsonObject() << QJsonArray() << false << none << none;
        QTest::newRow("unsupported answer")
            << QJsonObject {{"codes",
                                QJsonArray {0x08, 0x0B, 0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A,
                                    0x54, 0x6E, 0x70, 0x72, 0x73}},
                   {"capabilities", capabilities(all)}}
            << QJsonArray() << false << none << QList<int> {0x6C};
        QTest::newRow("left out of the capabilities")
            << withoutBias << QJsonArray() << false << none << QList<int> {0x6C};
        QTest::newRow("no reply") << QJsonObject() << on10("null") << false << QList<int> {0x10}
                                  << none;
        QTest::newRow("bad checksum")
            << QJsonObject() << on10("badChecksum") << false << QList<int> {0x10} << none;
        QTest::newRow("values that drift")
            << QJsonObject() << on10("unstable") << false << QList<int> {0x10} << none;
        // Two further reads that agree make up for one that drifted.
        QTest::newRow("one value that drifted")
            << QJsonObject() << on10("unstable", 1) << false << none << none;
        QTest::newRow("current above maximum")
            << QJsonObject() << on10("aboveMax") << false << QList<int> {0x10} << none;
        QList<int> offered = saved;
        offered.removeAll(0x6C);
        QTest::newRow("halted") << withoutBias << QJsonArray() << true << offered
                                << QList<int> {0x6C};
    }

    void controlStates()
    {
        QFETCH(QJsonObject, monitor);
        QFETCH(QJsonArray, faults);
        QFETCH(bool, halted);
        QFETCH(QList<int>, unreadable);
        QFETCH(QList<int>, notOffered);
        Run run(QJsonObject {{"ddc", monitor}});
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDDCCheckMonitor(10, 10), 1);
        run.setUsersOwnSettings();
        run.world.injectFaults(faults);
        if (halted)
            VessondDDCRequestStop(2);
        VessondDDCControlReading readings[VESSOND_DDC_MAX_CONTROLS];
        const int count
            = VessondDDCReadMonitorControlStates(10, 10, readings, VESSOND_DDC_MAX_CONTROLS);
        VessondDDCControl controls[VESSOND_DDC_MAX_CONTROLS];
        const int read = VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS);
        VessondDDCRequestStop(0);
        QCOMPARE(count, VESSOND_DDC_MAX_CONTROLS);
        QList<int> unreadableSeen;
        QList<int> notOfferedSeen;
        QList<QPair<int, int>> values;
        for (int i = 0; i < count; ++i) {
            const VessondDDCControlReading &r = readings[i];
            if (r.state == VESSOND_DDC_CONTROL_UNREADABLE)
                unreadableSeen << r.code;
            else if (r.state == VESSOND_DDC_CONTROL_NOT_OFFERED)
                notOfferedSeen << r.code;
            else if (r.state == VESSOND_DDC_CONTROL_READ)
                values << qMakePair(r.code, int(r.value));
            else
                QFAIL(
                    qPrintable(QStringLiteral("state %1 of 0x%2").arg(r.state).arg(r.code, 0, 16)));
        }
        QCOMPARE(unreadableSeen, unreadable);
        QCOMPARE(notOfferedSeen, notOffered);
        // What was read is what the monitor has; the plain read gives exactly that.
        const bool brightnessRead = !unreadable.contains(0x10);
        QCOMPARE(values.contains(qMakePair(0x10, 70)), brightnessRead);
        QCOMPARE(values.contains(qMakePair(0x12, 45)), !halted);
        QCOMPARE(read, int(values.size()));
        for (int i = 0; i < read; ++i)
            QCOMPARE(qMakePair(controls[i].code, int(controls[i].value)), values.at(i));
    }

    // Before each write of a run the program is asked; a write it refuses does not go out and
    // ends the run as a stop does. A refusal is asked once more with the value the monitor has
    // now, when the control reads: the program may keep it then and let the write go.
    void refusedWriteEndsTheRun_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<bool>("keptOnceRead"); // the program keeps the brightness once read
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("asked"); // the values given with each refused ask
        const QJsonArray drifting {QJsonObject {{"kind", "unstable"}, {"code", "0x10"}}};
        QTest::newRow("kept once read") << QJsonArray() << true << 1 << QList<int> {-1, 70};
        // The run's own putting back asks too, and is not read for again.
        QTest::newRow("not kept") << QJsonArray() << false << 12 << QList<int> {-1, 70, -1};
        QTest::newRow("not readable") << drifting << true << 12 << QList<int> {-1};
    }

    void refusedWriteEndsTheRun()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(bool, keptOnceRead);
        QFETCH(int, status);
        QFETCH(QList<int>, asked);
        Run run;
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.setUsersOwnSettings();
        run.world.injectFaults(faults);
        recorder.sets.clear();
        QList<int> asks;
        bool kept = false;
        run.instrument.allowWrite = [&](int code, int, int current) {
            if (code != 0x10 || kept)
                return true;
            asks << current;
            kept = keptOnceRead && current >= 0;
            return kept;
        };
        const int readings = run.instrument.readings;
        QCOMPARE(VessondDoPrecalibration(10, 10, 100.0, 0.3457, 0.3585), status);
        run.instrument.allowWrite = nullptr;
        QCOMPARE(asks, asked);
        const bool brightnessWritten = std::any_of(recorder.sets.cbegin(), recorder.sets.cend(),
            [](const QPair<int, int> &set) { return set.first == 0x10; });
        QCOMPARE(brightnessWritten, status == 1);
        if (status == 1)
            return;
        // Refused: the monitor keeps its brightness, and the run stops at once.
        QCOMPARE(run.world.controlSettings().value(QStringLiteral("brightness")).toDouble(), 70.0);
        QVERIFY2(run.instrument.readings <= readings + 3,
            qPrintable(QString::number(run.instrument.readings - readings)));
    }

    void discoveredLuminanceControl_data()
    {
        QTest::addColumn<QJsonObject>("controls");
        QTest::addColumn<int>("maximum"); // of VCP 0x10
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("vcp");
        QTest::addColumn<int>("videoBrightnessVcp");
        QTest::addColumn<int>("ratios"); // lines of the contrast-ratio log

        QTest::newRow("brightness dims the backlight")
            << QJsonObject() << 100 << 0 << 0x10 << -1 << 5;
        QTest::newRow("brightness maximum below 19") << QJsonObject() << 18 << 0 << 0x10 << -1 << 0;
        // From the 20th step on i * maximum / 19 passes the maximum: set at the maximum instead.
        QTest::newRow("brightness maximum 1000") << QJsonObject() << 1000 << 0 << 0x10 << -1 << 52;
        QTest::newRow("brightness maximum 4000") << QJsonObject() << 4000 << 0 << 0x10 << -1 << 210;
        QTest::newRow("brightness lifts the black: luminance through the backlight")
            << json("{\"brightnessActsOn\": \"offset\", \"offsetRange\": [0.0, 0.3]}") << 100 << 2
            << 0x13 << 0x10 << 5;
    }

    void discoveredLuminanceControl()
    {
        QFETCH(QJsonObject, controls);
        QFETCH(int, maximum);
        QFETCH(int, type);
        QFETCH(int, vcp);
        QFETCH(int, videoBrightnessVcp);
        QFETCH(int, ratios);
        Run run(withBrightnessMaximum(controls, maximum));
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        const qint64 logStart = QFileInfo(QString::fromLocal8Bit(QvDiagnosticsFile())).size();
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        const QByteArray record = fileBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"));
        QCOMPARE(at<qint32>(record, 64), type);
        QCOMPARE(int(at<qint16>(record, 72)), vcp);
        QCOMPARE(int(at<qint16>(record, 78)), videoBrightnessVcp);
        const QByteArray ratioLog
            = fileBytes(dataFolder() + QStringLiteral("ColorView 24_ContrastRatio.txt"));
        QCOMPARE(int(ratioLog.count('\n')), ratios);
        // Every brightness written lies within the control's range, and the monitor took each.
        QFile log(QString::fromLocal8Bit(QvDiagnosticsFile()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.seek(logStart));
        const QString written = QString::fromLatin1(log.readAll());
        QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("SetVCPFeature\\(Brightness \\): SendI2CMessage "
                                                "success - sSetVal=(-?[0-9]+),"))
                  .globalMatch(written);
        int brightnessWrites = 0;
        while (it.hasNext()) {
            const int value = it.next().captured(1).toInt();
            QVERIFY2(value >= 0 && value <= maximum, qPrintable(QString::number(value)));
            ++brightnessWrites;
        }
        QVERIFY(brightnessWrites > ratios);
        QVERIFY(!written.contains(QLatin1String(
            "SetVCPFeature(Brightness ): SetVCPFeatureUtil failure, tried three times")));
    }

    void twoMonitorsKeepTheirOwnRecords_data()
    {
        QTest::addColumn<QString>("firstEdid"); // empty: the default world's E-EDID 1.4
        QTest::addColumn<QString>("secondEdid");
        QTest::addColumn<QByteArray>("firstName");
        QTest::addColumn<QByteArray>("secondName");
        QTest::newRow("E-EDID 1.4, two models")
            << QString() << DdcTestWorld::edidHex("Second Screen", "SN2", 4)
            << QByteArray("ColorView 24") << QByteArray("Second Screen");
        QTest::newRow("E-EDID 1.4, same name and serial number, made another week")
            << QString() << DdcTestWorld::edidHex("ColorView 24", "LMX24A0107411", 4, 30)
            << QByteArray("ColorView 24") << QByteArray("ColorView 24");
        QTest::newRow("E-EDID 1.3, same name and serial number, made another week")
            << DdcTestWorld::edidHex("ColorView 24", "LMX24A0107411")
            << DdcTestWorld::edidHex("ColorView 24", "LMX24A0107411", 3, 30)
            << QByteArray("ColorView 24") << QByteArray("ColorView 24");
    }

    void twoMonitorsKeepTheirOwnRecords()
    {
        QFETCH(QString, firstEdid);
        QFETCH(QString, secondEdid);
        QFETCH(QByteArray, firstName);
        QFETCH(QByteArray, secondName);
        Run run(QJsonObject(), [&](QJsonObject &world) {
            addSecondLcd(world, secondEdid);
            if (!firstEdid.isEmpty()) {
                QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
                QJsonObject lcd = displays[0].toObject();
                lcd.insert(QStringLiteral("edid"), firstEdid);
                displays[0] = lcd;
                world.insert(QStringLiteral("displays"), displays);
            }
        });
        QVERIFY(run.world.isValid());
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        char name[40] = {};
        QCOMPARE(VessondDDCGetMonitorName(10, 10, name), 1);
        QCOMPARE(QByteArray(name), firstName);
        QCOMPARE(VessondDDCGetMonitorName(1930, 10, name), 1);
        QCOMPARE(QByteArray(name), secondName);
        const double x = 0.3457;
        const double y = 0.3585;
        QCOMPARE(VessondDiscoverMonitor(10, 10, x, y), 1);
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, x, y), 1);

        run.instrument.instrumentOn = run.instrument.patchesOn = QStringLiteral("lcd2");
        // The second monitor gets nothing of the first one's record or its saved controls.
        QCOMPARE(VessondDoPrecalibration(1930, 10, 120.0, x, y), 5);
        const int readings = run.instrument.readings;
        QCOMPARE(VessondDiscoverMonitor(1930, 10, x, y), 1);
        QVERIFY2(run.instrument.readings > readings + 25, "discovered afresh");
        QCOMPARE(run.world.controlSettings(QStringLiteral("lcd2"))
                     .value(QStringLiteral("brightness"))
                     .toDouble(80.0),
            80.0);
        QCOMPARE(VessondDoPrecalibration(1930, 10, 120.0, x, y), 1);
    }

    void luminanceSearchEnds_data()
    {
        QTest::addColumn<QJsonObject>("controls");
        QTest::addColumn<double>("brightness"); // the setting whose white, divided by
        QTest::addColumn<double>("share"); // this share, is the target
        QTest::addColumn<int>("settings"); // lines of the search's log: values it set
        QTest::newRow("white on target at the maximum") << QJsonObject() << 100.0 << 1.0 << 0;
        // A control of two settings: the search ends on the lower one, 0.9 of the target.
        QTest::newRow("0.9 of the target after the search")
            << json("{\"backlightRange\": [0.8, 1.0], \"ddc\": {\"maximum\": {\"0x10\": 1}}}")
            << 0.0 << 0.9 << 3;
    }

    void luminanceSearchEnds()
    {
        QFETCH(QJsonObject, controls);
        QFETCH(double, brightness);
        QFETCH(double, share);
        QFETCH(int, settings);
        Run run(controls);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.setSetting(QStringLiteral("brightness"), brightness);
        const double target = run.whiteY() / share;
        run.setSetting(QStringLiteral("brightness"), 80.0);
        QCOMPARE(VessondDoPrecalibration(10, 10, target, 0.0, 0.0), 1);
        const QByteArray log = fileBytes(dataFolder() + QStringLiteral("SetAbsLum.txt"));
        QCOMPARE(int(log.count('\n')), settings);
        QVERIFY2(qAbs(run.whiteY() / target - share) < 0.002,
            qPrintable(QString::number(run.whiteY() / target)));
    }

    void equalPresetDistancesTakeTheLater_data()
    {
        QTest::addColumn<double>("firstKelvin");
        QTest::addColumn<int>("firstValue");
        QTest::addColumn<double>("secondKelvin");
        QTest::addColumn<int>("secondValue");
        QTest::addColumn<QString>("preset");
        // D65 (6500 K) lies 1500 K from 5000 K and from 8000 K.
        QTest::newRow("5000 K listed first") << 5000.0 << 4 << 8000.0 << 5 << "6500K";
        QTest::newRow("8000 K listed first") << 8000.0 << 5 << 5000.0 << 4 << "5000K";
        QTest::newRow("nearer first") << 6000.0 << 5 << 8000.0 << 4 << "6500K";
    }

    void equalPresetDistancesTakeTheLater()
    {
        QFETCH(double, firstKelvin);
        QFETCH(int, firstValue);
        QFETCH(double, secondKelvin);
        QFETCH(int, secondValue);
        QFETCH(QString, preset);
        const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
        {
            Run run;
            QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
            QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        }
        QByteArray record = fileBytes(own);
        QCOMPARE(at<qint32>(record, 56), 0); // white point through the gains and the presets
        put<qint16>(record, 80, 2);
        put<double>(record, 84, firstKelvin);
        put<qint32>(record, 92, firstValue);
        put<double>(record, 100, secondKelvin);
        put<qint32>(record, 108, secondValue);
        QVERIFY(writeBytes(own, record));
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 1);
        QCOMPARE(run.world.controlSettings().value(QStringLiteral("preset")).toString(), preset);
    }

    // A stored record with values out of range, or a file of another length than one record,
    // is refused, the diagnostics say why, and the monitor is discovered afresh.
    void storedRecordOutOfRange_data()
    {
        QTest::addColumn<QString>("file"); // a fixture; empty: the monitor's own record
        QTest::addColumn<int>("length"); // of the file planted; -1: as it is
        QTest::addColumn<QString>("refused");
        QTest::newRow("preset temperature NaN")
            << "descriptor-kelvin-nan.dat" << -1 << "preset kelvin nan";
        QTest::newRow("preset temperature 1e300")
            << "descriptor-kelvin-1e300.dat" << -1 << "preset kelvin 1e+300";
        const QString longer = QStringLiteral("longer than one record of 6136 bytes");
        QTest::newRow("one byte more") << QString() << 6137 << longer;
        QTest::newRow("two records") << QString() << 2 * 6136 << longer;
        QTest::newRow("one byte less")
            << QString() << 6135 << "6135 bytes, shorter than one record of 6136";
    }

    void storedRecordOutOfRange()
    {
        QFETCH(QString, file);
        QFETCH(int, length);
        QFETCH(QString, refused);
        const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
        {
            Run run;
            QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
            QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        }
        QByteArray bad = fileBytes(file.isEmpty() ? own : QStringLiteral(FIXTURES "/") + file);
        QCOMPARE(bad.size(), 6136);
        // The monitor's own record in every other respect: only the values are wrong.
        bad.replace(712, 8, fileBytes(own).mid(712, 8));
        if (length >= 0)
            bad = (bad + bad).left(length);
        QVERIFY(writeBytes(own, bad));
        QVERIFY(writeBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"), bad));
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        const int readings = run.instrument.readings;
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QVERIFY2(run.instrument.readings > readings + 25, "discovered afresh");
        const QByteArray stored = fileBytes(own);
        QCOMPARE(stored.size(), 6136);
        QCOMPARE(at<double>(stored, 84), 5000.0);
        QCOMPARE(at<double>(stored, 100), 6500.0);
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 1);
        const QString log
            = QString::fromLatin1(fileBytes(QString::fromLocal8Bit(QvDiagnosticsFile())));
        const QString reason = QStringLiteral(" refused (%1)").arg(refused);
        QVERIFY2(log.contains(QStringLiteral("ddc_descriptor.dat") + reason),
            qPrintable(log.right(2000)));
        QVERIFY2(log.contains(QStringLiteral("DDC.dat") + reason + QStringLiteral(": discover")),
            qPrintable(log.right(2000)));
    }

    void plantedRecordIsRediscovered_data()
    {
        // Fields planted into the monitor's own record: offset, size in bytes, value; ...
        QTest::addColumn<QVector<int>>("fields");
        QTest::addColumn<QString>("refused"); // as the diagnostics name it
        const int luminanceType = 64;
        const int luminanceVcp = 72;
        const int videoBrightnessType = 68;
        const int videoBrightnessVcp = 78;
        const int saturationCapable = 16;
        const int saturationGate = 60;
        const int saturationVcp = 74;
        const int saturationValue = 76;
        QTest::newRow("luminance: restore factory defaults")
            << QVector<int> {luminanceVcp, 2, 0x04} << "luminanceVcp 4";
        QTest::newRow("luminance: input source")
            << QVector<int> {luminanceVcp, 2, 0x60} << "luminanceVcp 96";
        QTest::newRow("luminance: power mode")
            << QVector<int> {luminanceVcp, 2, 0xD6} << "luminanceVcp 214";
        QTest::newRow("luminance: contrast")
            << QVector<int> {luminanceVcp, 2, 0x12} << "luminanceVcp 18";
        QTest::newRow("luminance: 256")
            << QVector<int> {luminanceVcp, 2, 256} << "luminanceVcp 256";
        QTest::newRow("luminance: -2") << QVector<int> {luminanceVcp, 2, -2} << "luminanceVcp -2";
        QTest::newRow("luminance: backlight named as VCP 0x10")
            << QVector<int> {luminanceType, 4, 2} << "luminanceControlType 2";
        QTest::newRow("luminance: video contrast type")
            << QVector<int> {luminanceType, 4, 1} << "luminanceControlType 1";
        const QVector<int> videoBrightness {videoBrightnessType, 4, 0};
        QTest::newRow("video brightness: contrast")
            << videoBrightness + QVector<int> {videoBrightnessVcp, 2, 0x12}
            << "videoBrightnessVcp 18";
        QTest::newRow("video brightness: power mode")
            << videoBrightness + QVector<int> {videoBrightnessVcp, 2, 0xD6}
            << "videoBrightnessVcp 214";
        QTest::newRow("video brightness: VCP 0x10 without its type")
            << QVector<int> {videoBrightnessVcp, 2, 0x10} << "videoBrightnessType -1";
        // The saturation step as pre-calibration would take it: flag set, gate open.
        const QVector<int> open {saturationCapable, 4, 1, saturationGate, 4, 0};
        QTest::newRow("saturation: input source")
            << open + QVector<int> {saturationVcp, 2, 0x60, saturationValue, 2, 1}
            << "saturationCapable 1";
        QTest::newRow("saturation: restore factory defaults")
            << open + QVector<int> {saturationVcp, 2, 0x04, saturationValue, 2, 1}
            << "saturationCapable 1";
        QTest::newRow("saturation: contrast to 0")
            << open + QVector<int> {saturationVcp, 2, 0x12, saturationValue, 2, 0}
            << "saturationCapable 1";
        QTest::newRow("saturation: power mode, gate open, no flag")
            << QVector<int> {saturationVcp, 2, 0xD6, saturationGate, 4, 0} << "saturationVcp 214";
        QTest::newRow("saturation gate open")
            << QVector<int> {saturationGate, 4, 0} << "saturationGate 0";
        QTest::newRow("saturation gate 7")
            << QVector<int> {saturationGate, 4, 7} << "saturationGate 7";
        QTest::newRow("colour-temperature method 3")
            << QVector<int> {56, 4, 3} << "colourTemperatureMethod 3";
        QTest::newRow("preset count 21") << QVector<int> {80, 2, 21} << "presetCount 21";
        QTest::newRow("preset value 256") << QVector<int> {92, 4, 256} << "preset value 256";
        QTest::newRow("preset value -1") << QVector<int> {92, 4, -1} << "preset value -1";
    }

    // A damaged or planted record is refused and the monitor discovered afresh; no control
    // other than those discovery and pre-calibration drive reaches the monitor.
    void plantedRecordIsRediscovered()
    {
        QFETCH(QVector<int>, fields);
        QFETCH(QString, refused);
        const QString own = dataFolder() + QStringLiteral("ColorView 24 LMX24A0107411 DDC.dat");
        // The monitor's own record, discovered once for all rows.
        static const QByteArray discovered = [&] {
            Run run;
            VessondDDCInit(&run.display, &run.instrument);
            VessondDiscoverMonitor(10, 10, 0.0, 0.0);
            return fileBytes(own);
        }();
        QCOMPARE(discovered.size(), 6136);
        QByteArray planted = discovered;
        QVERIFY(QDir().mkpath(dataFolder()));
        for (int i = 0; i + 2 < fields.size(); i += 3) {
            if (fields[i + 1] == 2)
                put<qint16>(planted, fields[i], qint16(fields[i + 2]));
            else
                put<qint32>(planted, fields[i], qint32(fields[i + 2]));
        }
        QVERIFY(writeBytes(own, planted));
        QVERIFY(writeBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"), planted));

        Run run;
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        // Initialisation starts the diagnostics afresh.
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        // Without a usable record there is nothing to pre-calibrate on.
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 5);
        QCOMPARE(recorder.sets.size(), 0);

        const int readings = run.instrument.readings;
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.3127, 0.3290), 1);
        QVERIFY2(run.instrument.readings > readings + 25, "discovered afresh");
        const QByteArray stored = fileBytes(own);
        QCOMPARE(at<qint32>(stored, 64), 0);
        QCOMPARE(at<qint16>(stored, 72), qint16(0x10));
        QCOMPARE(at<qint16>(stored, 78), qint16(-1));
        QCOMPARE(at<qint32>(stored, 16), 0);
        QCOMPARE(at<qint16>(stored, 74), qint16(-1));
        QCOMPARE(at<qint32>(stored, 60), -1);
        const int discoveryWrites = recorder.sets.size();
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.3127, 0.3290), 1);

        // Discovery steps and puts back the controls it tests; pre-calibration sets the user
        // preset (after the colour reset) and then the luminance only.
        const QList<int> discoveryCodes {0x08, 0x10, 0x12, 0x13, 0x14, 0x16, 0x18, 0x1A};
        const QList<int> preCalibrationCodes {0x08, 0x10, 0x14};
        for (int i = 0; i < recorder.sets.size(); ++i) {
            const int code = recorder.sets[i].first;
            const QList<int> &allowed = i < discoveryWrites ? discoveryCodes : preCalibrationCodes;
            QVERIFY2(allowed.contains(code),
                qPrintable(QStringLiteral("write %1 of 0x%2").arg(i).arg(code, 2, 16)));
        }
        QVERIFY(recorder.sets.size() > discoveryWrites);
        // The contrast as the world has it.
        QCOMPARE(
            run.world.controlSettings().value(QStringLiteral("contrast")).toDouble(50.0), 50.0);

        const QString written
            = QString::fromLatin1(fileBytes(QString::fromLocal8Bit(QvDiagnosticsFile())));
        const QString reason = QStringLiteral(" refused (%1)").arg(refused);
        QVERIFY2(written.contains(QStringLiteral("ddc_descriptor.dat") + reason),
            qPrintable(written.right(2000)));
        QVERIFY2(
            written.contains(QStringLiteral("DDC.dat") + reason + QStringLiteral(": discover")),
            qPrintable(written.right(2000)));
    }

    void secondInitKeepsTheInventory()
    {
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        const QString diagnostics = QString::fromLocal8Bit(QvDiagnosticsFile());
        const qint64 logStart = QFileInfo(diagnostics).size();
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QFile log(diagnostics);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.seek(logStart));
        const QString written = QString::fromLatin1(log.readAll());
        QVERIFY(written.contains(QLatin1String("\nVessondDDCInit\n")));
        // No second inventory: no cable sweep, no displays asked for, the same two monitors.
        QVERIFY2(!written.contains(QLatin1String("Fault tolerant")), qPrintable(written));
        QVERIFY(!written.contains(QLatin1String("MonitorWorld - Discovering information")));
        const QString report = QString::fromLatin1(
            fileBytes(m_home.path() + QStringLiteral("/.local/share/Varnex/MonDiagnostics.txt")));
        QVERIFY(report.endsWith(QLatin1String("\n")));
        QCOMPARE(report.count(QLatin1String("  Displays Found:          2\n")),
            report.count(QLatin1String("  Displays Found:")));
        unsigned long id = 0;
        QCOMPARE(VessondDDCGetMonitorDirectDeviceID(10, 10, &id), 1);
        QCOMPARE(id, 1ul);
        // The record read back is the one discovery kept: pre-calibration runs on it.
        QCOMPARE(VessondDoPrecalibration(10, 10, 120.0, 0.0, 0.0), 1);
    }

    void colourMath()
    {
        QCOMPARE(Pxy2Kelvin(0.3127, 0.3290), 6500.0);
        QCOMPARE(Pxy2Kelvin(0.3457, 0.3585), 5000.0);
        QCOMPARE(Pxy2Kelvin(0.70, 0.30), 0.0); // outside the table
        const dYxy d65 {100.0, 0.3127, 0.3290};
        double xyz[3];
        Yxy2XYZ(&d65, xyz);
        QVERIFY(qAbs(xyz[0] - 95.05) < 0.01 && qAbs(xyz[2] - 108.9) < 0.05);

        double out[4] = {7, 7, 7, 7};
        const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        const double b[2] = {1, 2};
        QCOMPARE(MatMult(a, 3, 3, b, 2, 1, out), -1);
        QCOMPARE(out[0], 7.0);

        double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        QVERIFY(Invert(identity, 3));
        QCOMPARE(identity[0], 1.0);
        QCOMPARE(identity[1], 0.0);
        double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
        QVERIFY(!Invert(singular, 3));
        QCOMPARE(singular[3], 2.0); // left as it was
        // A zero on the diagonal needs a row exchange, not a failure.
        double swapped[4] = {0, 1, 1, 0};
        QVERIFY(Invert(swapped, 2));
        QCOMPARE(swapped[1], 1.0);

        // Least squares: x . b = a exactly when a was built from x.
        const double x[6] = {2, 1, 0, 3, 1, 1}; // 2 x 3
        const double bb[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}; // 3 x 4
        double aa[8];
        QCOMPARE(MatMult(x, 2, 3, bb, 3, 4, aa), 0);
        double solved[6];
        QCOMPARE(A_solve(aa, 2, 4, bb, 3, 4, solved), 0);
        for (int i = 0; i < 6; ++i)
            QVERIFY(qAbs(solved[i] - x[i]) < 1e-9);
    }

    void controlsReadBeforeARunAreWrittenBack()
    {
        Run run;
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.setUsersOwnSettings();
        const QJsonObject before = run.world.controlSettings();
        VessondDDCControl controls[VESSOND_DDC_MAX_CONTROLS];
        const int count = VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS);
        QVERIFY(count > 0);
        QCOMPARE(controls[0].code, 0x10); // by code
        QCOMPARE(controls[0].value, 70);
        QCOMPARE(VessondDoPrecalibration(10, 10, 100.0, 0.3457, 0.3585), 1);
        QVERIFY(run.world.controlSettings() != before);

        QCOMPARE(VessondDDCWriteMonitorControls(10, 10, controls, count), 1);
        const QJsonObject after = run.world.controlSettings();
        for (const char *setting : {"brightness", "contrast", "preset", "gains"}) {
            const QString name = QLatin1String(setting);
            QVERIFY2(after.value(name) == before.value(name), setting);
        }
        // No monitor under the point: nothing read or written.
        QCOMPARE(VessondDDCReadMonitorControls(-500, -500, controls, VESSOND_DDC_MAX_CONTROLS), 0);
        QCOMPARE(VessondDDCWriteMonitorControls(-500, -500, controls, count), 0);
    }

    // What the write-back of controls reports is what the monitor took: a value it ignores, a
    // code the library never writes back and a stop between two controls are failures.
    void writeBackReportsWhatTook_data()
    {
        QTest::addColumn<QJsonArray>("faults");
        QTest::addColumn<int>("extraCode"); // a control given besides those read; -1: none
        QTest::addColumn<int>("stopAtSet"); // stop after this many writes went out; -1: never
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("staying"); // settings left where the run put them
        // In place of the monitor's own; empty: its own.
        QTest::addColumn<QString>("capabilities");
        const QJsonObject ignore {{"kind", "ignoreSet"}, {"code", "0x10"}};
        QJsonObject ignoreOnce = ignore;
        ignoreOnce.insert(QStringLiteral("count"), 1);
        const QString own;
        QTest::newRow("every value takes") << QJsonArray() << -1 << -1 << 1 << QStringList() << own;
        QTest::newRow("the monitor ignores brightness")
            << QJsonArray {ignore} << -1 << -1 << 0 << QStringList {"brightness"} << own;
        // The controller writes again when the value read back differs.
        QTest::newRow("the monitor ignores brightness once")
            << QJsonArray {ignoreOnce} << -1 << -1 << 1 << QStringList() << own;
        QTest::newRow("a code never written back")
            << QJsonArray() << 0x08 << -1 << 0 << QStringList() << own;
        // The monitor answers for the red black level (0x6C) but does not list it: the
        // write-back asks no one before it writes, and the monitor's own list keeps it out.
        QTest::newRow("a code the capabilities leave out")
            << QJsonArray() << 0x6C << -1 << 0 << QStringList()
            << QStringLiteral("(prot(monitor)type(lcd)model(ColorView24)cmds(01 02 03 07 0C E3 "
                              "F3)vcp(08 0B 10 12 13 14(04 05 08 0B) 16 18 1A 54 6E 70 72 73)"
                              "mccs_ver(2.1))");
        QTest::newRow("stopped before the first control")
            << QJsonArray() << -1 << 0 << 0 << QStringList {"brightness", "contrast"} << own;
        // The preset goes first, then the gains; the stop comes after the preset.
        QTest::newRow("stopped after the first control")
            << QJsonArray() << -1 << 1 << 0 << QStringList {"brightness", "contrast"} << own;
    }

    void writeBackReportsWhatTook()
    {
        QFETCH(QJsonArray, faults);
        QFETCH(int, extraCode);
        QFETCH(int, stopAtSet);
        QFETCH(int, result);
        QFETCH(QStringList, staying);
        QFETCH(QString, capabilities);
        Run run(capabilities.isEmpty()
                ? QJsonObject()
                : QJsonObject {{"ddc", QJsonObject {{"capabilities", capabilities}}}});
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        run.setUsersOwnSettings();
        const QJsonObject before = run.world.controlSettings();
        VessondDDCControl controls[VESSOND_DDC_MAX_CONTROLS + 1];
        int count = VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS);
        QVERIFY(count > 0);
        if (extraCode >= 0)
            controls[count++] = VessondDDCControl {extraCode, 1};
        // What a run leaves on the monitor.
        run.setSetting(QStringLiteral("brightness"), 20);
        run.setSetting(QStringLiteral("contrast"), 30);
        const QJsonObject runLeft = run.world.controlSettings();
        run.world.injectFaults(faults);
        recorder.sets.clear();
        if (stopAtSet == 0)
            VessondDDCRequestStop(1);
        recorder.onSet = [&](int, int) {
            if (recorder.sets.size() == stopAtSet)
                VessondDDCRequestStop(1);
        };
        const int readings = run.instrument.readings;
        QCOMPARE(VessondDDCWriteMonitorControls(10, 10, controls, count), result);
        VessondDDCRequestStop(0);
        if (stopAtSet >= 0) {
            // Nothing further went out once the stop was asked for.
            QCOMPARE(recorder.sets.size(), stopAtSet);
        }
        const QJsonObject after = run.world.controlSettings();
        for (const char *setting : {"brightness", "contrast", "preset", "gains"}) {
            const QString name = QLatin1String(setting);
            const QJsonObject &expected = staying.contains(name) ? runLeft : before;
            QVERIFY2(after.value(name) == expected.value(name), setting);
        }
        // The code given besides those read is never sent: the library does not write it
        // back, or the monitor does not offer it.
        for (const auto &set : qAsConst(recorder.sets))
            QVERIFY(set.first != extraCode);
        QCOMPARE(run.instrument.readings, readings);
    }

    // Values above 32767 are read, kept and written back whole.
    void largeControlValues_data()
    {
        QTest::addColumn<int>("maximum"); // of the brightness, VCP 0x10
        QTest::addColumn<int>("value"); // the brightness the user set
        QTest::newRow("maximum 100 at 61") << 100 << 61;
        QTest::newRow("maximum 65535 at 40000") << 65535 << 40000;
        QTest::newRow("maximum 65535 at 65535") << 65535 << 65535;
        QTest::newRow("maximum 40000 at 32768") << 40000 << 32768;
    }

    void largeControlValues()
    {
        QFETCH(int, maximum);
        QFETCH(int, value);
        Run run(withBrightnessMaximum(QJsonObject(), maximum));
        // The world keeps the setting in per cent of the control's range.
        run.setSetting(QStringLiteral("brightness"), value * 100.0 / maximum);
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        VessondDDCControl controls[VESSOND_DDC_MAX_CONTROLS];
        const int count = VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS);
        const VessondDDCControl *brightness = std::find_if(
            controls, controls + count, [](const VessondDDCControl &c) { return c.code == 0x10; });
        QVERIFY(brightness != controls + count);
        QCOMPARE(int(brightness->value), value);

        // Discovery steps through the brightness and keeps it as it found it.
        QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        const QByteArray record = fileBytes(dataFolder() + QStringLiteral("ddc_descriptor.dat"));
        QCOMPARE(int(at<quint16>(record, 6130)), value);
        QCOMPARE(VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS), count);
        QCOMPARE(int(brightness->value), value);

        // A run moved it; written back, it reads as before.
        run.setSetting(QStringLiteral("brightness"), 20);
        recorder.sets.clear();
        QCOMPARE(VessondDDCWriteMonitorControls(10, 10, controls, count), 1);
        QVERIFY(recorder.sets.contains(qMakePair(0x10, value)));
        VessondDDCControl again[VESSOND_DDC_MAX_CONTROLS];
        QCOMPARE(VessondDDCReadMonitorControls(10, 10, again, VESSOND_DDC_MAX_CONTROLS), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(again[i].code, controls[i].code);
            QCOMPARE(again[i].value, controls[i].value);
        }
    }

    // Every value a discovery or pre-calibration run writes is told to the calibrator before
    // it goes out, then as the monitor reads it back; the write-back tells nothing.
    void runWritesAreReported_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QJsonArray>("faults");
        const QJsonArray ignoreBrightness {
            QJsonObject {{"kind", "ignoreSet"}, {"code", "0x10"}, {"count", 3}}};
        QTest::newRow("discovery") << "discover" << QJsonArray();
        QTest::newRow("pre-calibration") << "precal" << QJsonArray();
        QTest::newRow("pre-calibration, a brightness write ignored")
            << "precal" << ignoreBrightness;
    }

    void runWritesAreReported()
    {
        QFETCH(QString, call);
        QFETCH(QJsonArray, faults);
        Run run;
        RecordingPlatform recorder(run.world.platform());
        setCurrentDdcPlatform(&recorder);
        QCOMPARE(VessondDDCInit(&run.display, &run.instrument), 1);
        if (call == QLatin1String("precal"))
            QCOMPARE(VessondDiscoverMonitor(10, 10, 0.0, 0.0), 1);
        run.setUsersOwnSettings();
        VessondDDCControl controls[VESSOND_DDC_MAX_CONTROLS];
        const int count = VessondDDCReadMonitorControls(10, 10, controls, VESSOND_DDC_MAX_CONTROLS);
        run.world.injectFaults(faults);
        recorder.sets.clear();
        // One sequence: "w code value" told before a write, "r code value" told after it,
        // "> code value" a write that went out on the bus.
        QStringList events;
        auto event = [&](const char *kind, int code, int value) {
            events << QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(code).arg(value);
        };
        run.instrument.onControl
            = [&](int code, int value, bool readBack) { event(readBack ? "r" : "w", code, value); };
        recorder.onSet = [&](int code, int value) { event(">", code, value); };
        const int status = call == QLatin1String("discover")
            ? VessondDiscoverMonitor(10, 10, 0.0, 0.0)
            : VessondDoPrecalibration(10, 10, 100.0, 0.3457, 0.3585);
        QCOMPARE(status, 1);
        QVERIFY(!recorder.sets.isEmpty());

        // Each write goes out (with the controller's retries) only after it was told, and is
        // followed by its read-back; a preset and the colour reset also tell the gains.
        int told = 0;
        bool ignoredSeen = false;
        for (int i = 0; i < events.size(); ++i) {
            const QStringList e = events.at(i).split(QLatin1Char(' '));
            QVERIFY2(
                e[0] == QLatin1String("w"), qPrintable(QStringLiteral("untold: ") + events.at(i)));
            ++told;
            int j = i + 1;
            while (j < events.size() && events.at(j) == QStringLiteral("> ") + e[1] + ' ' + e[2])
                ++j;
            QVERIFY2(j > i + 1, qPrintable(QStringLiteral("told, not written: ") + events.at(i)));
            QVERIFY2(j < events.size(), qPrintable(events.at(i)));
            const QStringList back = events.at(j).split(QLatin1Char(' '));
            QCOMPARE(back[0], QStringLiteral("r"));
            QCOMPARE(back[1], e[1]);
            if (back[2] != e[2] && e[1].toInt() != 0x08) {
                // Ignored three times: the value the monitor kept is told, not the one sent.
                // (Restoring the colour defaults is an action: it reads back 0.)
                QCOMPARE(e[1].toInt(), 0x10);
                QVERIFY(!faults.isEmpty());
                ignoredSeen = true;
            }
            i = j;
            while (i + 1 < events.size() && events.at(i + 1).startsWith(QLatin1String("r "))) {
                QVERIFY2(e[1].toInt() == 0x14 || e[1].toInt() == 0x08, qPrintable(events.at(i)));
                ++i;
            }
        }
        QCOMPARE(ignoredSeen, !faults.isEmpty());
        QVERIFY(told > 0);
        // The last value told of each control is what the monitor shows now.
        VessondDDCControl now[VESSOND_DDC_MAX_CONTROLS];
        QCOMPARE(VessondDDCReadMonitorControls(10, 10, now, VESSOND_DDC_MAX_CONTROLS), count);
        for (int k = 0; k < count; ++k) {
            QString last;
            for (const QString &e : qAsConst(events)) {
                if (e.startsWith(QStringLiteral("r %1 ").arg(now[k].code)))
                    last = e.section(QLatin1Char(' '), 2);
            }
            if (!last.isEmpty())
                QCOMPARE(last.toInt(), int(now[k].value));
        }

        // The write-back puts the originals back and tells nothing.
        events.clear();
        recorder.onSet = nullptr;
        QCOMPARE(VessondDDCWriteMonitorControls(10, 10, controls, count), 1);
        QVERIFY(events.isEmpty());
    }

    // The program asks for a display's monitor by the display's output and E-EDID; the point
    // the library gives reaches that monitor in its own layout, whatever the program's is.
    void monitorsByIdentity_data()
    {
        QTest::addColumn<QRect>("second"); // the laptop's place; the monitor lies at 0,0
        QTest::addColumn<bool>("secondFirst"); // the laptop is listed before the monitor
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("edidOf"); // whose E-EDID is asked with: "DP-1", "eDP-1", ""
        QTest::addColumn<int>("id"); // the display id found; 0: none
        const QRect right(1920, 0, 1920, 1080);
        QTest::newRow("monitor") << right << false << "DP-1"
                                 << "DP-1" << 1;
        QTest::newRow("laptop") << right << false << "eDP-1"
                                << "eDP-1" << 2;
        QTest::newRow("laptop left of the monitor")
            << QRect(-1920, 0, 1920, 1080) << false << "eDP-1"
            << "eDP-1" << 2;
        QTest::newRow("laptop below the monitor, sharing its edge")
            << QRect(0, 1200, 1920, 1080) << false << "eDP-1"
            << "eDP-1" << 2;
        QTest::newRow("laptop over the monitor's corner")
            << QRect(1000, 600, 1920, 1080) << false << "eDP-1"
            << "eDP-1" << 2;
        QTest::newRow("monitor under the laptop listed first")
            << QRect(1000, 600, 1920, 1080) << true << "DP-1"
            << "DP-1" << 2;
        // Both at the desktop's origin, as X screens of their own are.
        QTest::newRow("both at 0,0, the monitor larger")
            << QRect(0, 0, 1920, 1080) << true << "DP-1"
            << "DP-1" << 2;
        QTest::newRow("laptop inside the monitor") << QRect(100, 100, 800, 600) << false << "eDP-1"
                                                   << "eDP-1" << 0;
        QTest::newRow("laptop mirroring the monitor") << QRect(0, 0, 1920, 1200) << false << "eDP-1"
                                                      << "eDP-1" << 0;
        QTest::newRow("the monitor's output, the laptop's E-EDID") << right << false << "DP-1"
                                                                   << "eDP-1" << 0;
        QTest::newRow("the laptop's output, the monitor's E-EDID") << right << false << "eDP-1"
                                                                   << "DP-1" << 0;
        QTest::newRow("the monitor's output without an E-EDID") << right << false << "DP-1"
                                                                << "" << 0;
        QTest::newRow("no output") << right << false << ""
                                   << "DP-1" << 0;
        QTest::newRow("an output the library does not have") << right << false << "HDMI-1"
                                                             << "DP-1" << 0;
    }

    void monitorsByIdentity()
    {
        QFETCH(QRect, second);
        QFETCH(bool, secondFirst);
        QFETCH(QString, output);
        QFETCH(QString, edidOf);
        QFETCH(int, id);
        const QByteArray monitorEdid
            = QByteArray::fromHex(DdcTestWorld::edidHex("ColorView 24", "SN1").toLatin1());
        const QByteArray laptopEdid
            = QByteArray::fromHex(DdcTestWorld::edidHex("Panel", "SN2").toLatin1()).left(128);
        LayoutPlatform platform;
        DdcDisplay monitor;
        monitor.outputName = "DP-1";
        monitor.width = 1920;
        monitor.height = 1200;
        monitor.edid.assign(monitorEdid.cbegin(), monitorEdid.cend());
        DdcDisplay laptop;
        laptop.outputName = "eDP-1";
        laptop.x = second.x();
        laptop.y = second.y();
        laptop.width = second.width();
        laptop.height = second.height();
        laptop.edid.assign(laptopEdid.cbegin(), laptopEdid.cend());
        platform.displays = secondFirst ? std::vector<DdcDisplay> {laptop, monitor}
                                        : std::vector<DdcDisplay> {monitor, laptop};
        for (std::size_t i = 0; i < platform.displays.size(); ++i)
            platform.displays[i].displayId = uint32_t(i + 1);
        VessondDDCResetState();
        setCurrentDdcPlatform(&platform);
        auto noPlatform = qScopeGuard([] { setCurrentDdcPlatform(nullptr); });
        QCOMPARE(VessondDDCInit(nullptr, nullptr), 1);

        const QByteArray edid = edidOf == QLatin1String("DP-1") ? monitorEdid
            : edidOf == QLatin1String("eDP-1")                  ? laptopEdid
                                                                : QByteArray();
        int x = -7;
        int y = -7;
        const QByteArray outputName = output.toLatin1();
        const int found = VessondDDCFindMonitor(outputName.constData(),
            reinterpret_cast<const unsigned char *>(edid.constData()), edid.size(), &x, &y);
        QCOMPARE(found, id ? 1 : 0);
        if (!id) {
            QCOMPARE(x, -7);
            return;
        }
        unsigned long displayId = 0;
        QCOMPARE(VessondDDCGetMonitorDirectDeviceID(x, y, &displayId), 1);
        QCOMPARE(displayId, static_cast<unsigned long>(id));
    }

    void exportsOnlyItsFunctions()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"),
            {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                QStringLiteral(VESSOND_DDC_LIBRARY)});
        QVERIFY(nm.waitForFinished(30000));
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << line.section(QLatin1Char(' '), -1);
        names.sort();
        QCOMPARE(names,
            QStringList(
                {QStringLiteral("VessondDDCCheckMonitor"), QStringLiteral("VessondDDCFindMonitor"),
                    QStringLiteral("VessondDDCGetMonitorDirectDeviceID"),
                    QStringLiteral("VessondDDCGetMonitorName"), QStringLiteral("VessondDDCInit"),
                    QStringLiteral("VessondDDCIsMonitorSupported"),
                    QStringLiteral("VessondDDCReadMonitorControlStates"),
                    QStringLiteral("VessondDDCReadMonitorControls"),
                    QStringLiteral("VessondDDCRequestStop"),
                    QStringLiteral("VessondDDCWriteMonitorControls"),
                    QStringLiteral("VessondDiscoverMonitor"),
                    QStringLiteral("VessondDoPrecalibration")}));
    }
};

QTEST_GUILESS_MAIN(TestDdc)
#include "tst_ddc.moc"
