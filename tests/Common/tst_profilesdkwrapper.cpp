/*
 * Tests ProfileSDKWrapper against real profile files and colour lists made during the test. A
 * shared temporary directory holds the profiles. initTestCase builds an RGB printer profile from
 * the wrapper's own short chart and PrinterTestModel's simulated readings, and later tests reuse
 * it. Failures are judged both by return values and by the text appended to the display log file,
 * so each such test reads the log before acting and compares only what was added. Every colour
 * list the wrapper hands back is released through releaseColorRefList.
 */
#include "ProfileTestFakes.h"
#include "TestHome.h"

#include "../Vetrix/PrinterTestModel.h"

#include "Logger.h"
#include "ProfileSDKWrapper.h"
#include "VnxColor.h"
#include "VnxPrinterProfile.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <lcms2.h>

#include <functional>
#include <memory>

using PrinterTestModel::Triple;

namespace {

// QFINDTESTDATA looks for the file near the test's source and build directories and returns an
// empty string when it cannot find it.
QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("../Vetrix/fixtures/") + name);
}

// A missing log reads as empty, so text appended later is still found by comparing lengths before
// and after.
QString displayLog()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Varnex/TintoroDisplay/Logs/DisplayLogger.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Asks the colour for its coordinate count first and sizes the vector to it, so the result holds
// exactly as many entries as the colour has.
std::vector<double> coordsOf(const _VnxColor *color)
{
    int status = 0;
    std::vector<double> values(static_cast<size_t>(VnxColorGetNumberOfCoordinates(color, &status)));
    VnxColorGetCoordinates(color, values.data(), &status);
    return values;
}

// The status is not checked here; callers get the library's result directly.
_VnxColor *colour(std::vector<double> values, VnxColorSpace space)
{
    int status = 0;
    return VnxColorCreate(values.data(), int(values.size()), space, nullptr, &status);
}

// What the test printer reads for each patch (Lab).
QList<_VnxColor *> readingsOf(const QList<_VnxColor *> &targets)
{
    QList<_VnxColor *> readings;
    // Four coordinates mean a CMYK target and any other count is read as RGB; each reading is the
    // model's Lab for that device colour.
    for (const _VnxColor *target : targets) {
        const std::vector<double> device = coordsOf(target);
        const Triple lab = device.size() == 4 ? PrinterTestModel::cmykToLab(device.data())
                                              : PrinterTestModel::rgbToLab(device.data());
        // Each reading is a new colour, so the caller must release both the targets and these
        // readings.
        readings.append(colour({lab[0], lab[1], lab[2]}, kVnxColorSpaceLab));
    }
    return readings;
}

// The display chart of the video-card calls: grey, red, green, blue at nine levels.
QList<_VnxColor *> displayChart(double blueGain)
{
    QList<_VnxColor *> readings;
    for (int level = 0; level < 9; ++level) {
        // level/8 gives drives of 0, 0.125, and so on up to 1, so the chart holds 9 × 4 = 36 XYZ
        // readings, in grey, red, green, blue order within each level.
        const double v = level / 8.0;
        const double drives[4][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
        for (const auto &drive : drives) {
            // The checks that later model the corrected white must use this same blue gain.
            const Triple xyz = PrinterTestModel::displayXyz(drive, blueGain);
            readings.append(colour({xyz[0], xyz[1], xyz[2]}, kVnxColorSpaceXYZ));
        }
    }
    return readings;
}

} // namespace

// The slots are declared here and defined below. All of them share m_wrapper, so each test
// releases whatever the wrapper gives it.
class TestProfileSDKWrapper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedOperations_data();
    void typedOperations();
    void headerQueries_data();
    void headerQueries();
    void printerProfiles();
    void videoLuts_data();
    void videoLuts();
    void targetLuminance();
    void parameterHelpers();

private:
    QString makeRgbProfile(const QString &name);

    RecordingMeasurementLogger m_log;
    FakeUtilities m_utilities;
    // m_wrapper is built from the logger and utilities declared above it, and member order makes
    // sure they exist first.
    ProfileSDKWrapper m_wrapper {&m_log, &m_utilities};
    // Removed with its files when the test object is destroyed; every profile in these tests is
    // written here.
    QTemporaryDir m_dir;
    // The path of the profile made in initTestCase, which later tests reuse.
    QString m_printerProfile;
};

// Builds a profile from the RGB short chart and its simulated readings, writes it to name in the
// temporary directory, and returns its path, or an empty string if creation failed. The handle is
// released at once because only the file is needed. The last argument is false here, whereas
// printerProfiles passes true and checks for an ICC version 2 file.
QString TestProfileSDKWrapper::makeRgbProfile(const QString &name)
{
    int count = 0;
    const QList<_VnxColor *> targets = m_wrapper.generateRgbShortTestChart(&count);
    const QList<_VnxColor *> readings = readingsOf(targets);
    const QString path = m_dir.filePath(name);
    _VnxDeviceProfile *profile = m_wrapper.createPrinterProfile(
        targets, readings, QFile::encodeName(path).constData(), count, false);
    m_wrapper.releaseDeviceProfile(profile);
    m_wrapper.releaseColorRefList(targets);
    m_wrapper.releaseColorRefList(readings);
    // After release the handle is only compared with null; a null handle means no profile was
    // made.
    return profile ? path : QString();
}

void TestProfileSDKWrapper::initTestCase()
{
    // Everything that follows depends on the temporary directory and on the profile made here.
    QVERIFY(m_dir.isValid());
    m_printerProfile = makeRgbProfile(QStringLiteral("printer.icc"));
    QVERIFY(!m_printerProfile.isEmpty());
}

void TestProfileSDKWrapper::typedOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("expectedCount"); // -1: some
    // The space column holds the library's colour-space numbers, compared as plain ints with
    // VnxColorGetColorSpace.
    QTest::addColumn<int>("expectedSpace");
    QTest::addColumn<QStringList>("expectedLog");
    const QStringList none;
    const QString missing = QStringLiteral("missing.icc");
    QTest::newRow("CMYK short chart") << "cmykChart"
                                      << "" << -1 << 9 << none;
    QTest::newRow("RGB short chart") << "rgbChart"
                                     << "" << -1 << 5 << none;
    QTest::newRow("Lab corrections") << "labCorrections"
                                     << "" << -1 << 1 << none;
    QTest::newRow("RGB ink patches") << "rgbInk"
                                     << "rgb_chart.txt" << 3 << 5 << none;
    QTest::newRow("CMYK ink patches") << "cmykInk"
                                      << "cmyk_readings.txt" << 2 << 9 << none;
    // An RGB file asked for CMYK inks gives nothing back.
    QTest::newRow("CMYK ink patches of an RGB file") << "cmykInk"
                                                     << "rgb_chart.txt" << 0 << 0 << none;
    QTest::newRow("XYZ readings") << "xyzReadings"
                                  << "xyz_readings.txt" << 2 << 0 << none;
    QTest::newRow("Lab readings") << "labReadings"
                                  << "cmyk_readings.txt" << 2 << 1 << none;
    // A file with a short row makes the whole read fail with a zero count.
    QTest::newRow("readings of a malformed file") << "xyzReadings"
                                                  << "short_row.txt" << 0 << 0 << none;
    QTest::newRow("measured data of the printer profile") << "measuredData"
                                                          << "printer" << -1 << 1 << none;
    // A profile made by LittleCMS carries no measured data, so extraction answers false.
    QTest::newRow("measured data of a profile without") << "measuredData"
                                                        << "srgb" << 0 << 0 << none;
    // missing names a file that is never written.
    QTest::newRow("spot clusters over a missing profile") << "spots" << missing << 0 << 0 << none;
    QTest::newRow("open a missing profile")
        << "open" << missing << 0 << 0 << QStringList {"Failed to create profile from: "};
    // A failed open is logged, and the description query then also logs the null handle it
    // received.
    QTest::newRow("description of a missing profile")
        << "description" << missing << 0 << 0
        << QStringList {"Failed to create profile from: ", "Uninitialized profile handle"};
    // Display index 99 has no profile path.
    QTest::newRow("profile of an unlisted display") << "displayPath"
                                                    << "99" << 0 << 0 << none;
}

// Each typed operation answers in the caller's types; a failure gives an empty answer and a
// zero count, and is logged where the caller expects it.
void TestProfileSDKWrapper::typedOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(int, expectedCount);
    QFETCH(int, expectedSpace);
    QFETCH(QStringList, expectedLog);
    // The log is read first, so only the text this row adds is compared at the end.
    const QString logBefore = displayLog();
    // Text fixtures come from the source tree; any other argument names a file in the temporary
    // directory, except the two keywords replaced below.
    QString path
        = argument.endsWith(QLatin1String(".txt")) ? fixture(argument) : m_dir.filePath(argument);
    if (argument == QLatin1String("printer"))
        path = m_printerProfile;
    // A fresh sRGB profile from LittleCMS is a valid profile with no measured data in it.
    if (argument == QLatin1String("srgb")) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        path = m_dir.filePath(QStringLiteral("srgb.icc"));
        QVERIFY(cmsSaveProfileToFile(srgb, QFile::encodeName(path).constData()));
        cmsCloseProfile(srgb);
    }
    // Held in a local so the constData pointers the lambdas pass on stay valid for the call.
    const QByteArray utf8 = path.toUtf8();

    // -7 is not a value any operation should leave, so an operation that never writes count fails
    // the checks.
    int count = -7;
    QList<_VnxColor *> colors, device;
    // Only the operations that return bool set answered; the list operations keep true and are
    // judged by count and list.
    bool answered = true;
    // Each name runs one wrapper call through a lambda that captures by reference and writes into
    // colors, device, count or answered.
    const QMap<QString, std::function<void()>> operations {
        {"cmykChart", [&] { colors = m_wrapper.generateCmykShortTestChart(&count); }},
        {"rgbChart", [&] { colors = m_wrapper.generateRgbShortTestChart(&count); }},
        {"labCorrections", [&] { colors = m_wrapper.getLabCorrectionValues(&count); }},
        {"rgbInk", [&] { colors = m_wrapper.getInkPatchesFromFile(path, &count, false); }},
        {"cmykInk", [&] { colors = m_wrapper.getInkPatchesFromFile(path, &count, true); }},
        {"xyzReadings", [&] { colors = m_wrapper.getMeasuredPatchesFromFile(path, &count, true); }},
        {"labReadings",
            [&] { colors = m_wrapper.getMeasuredPatchesFromFile(path, &count, false); }},
        {"measuredData",
            [&] {
                answered = m_wrapper.extractMeasuredData(utf8.constData(), colors, device, &count);
            }},
        {"spots",
            [&] {
                QList<_VnxColor *> spots {colour({50, 10, 10}, kVnxColorSpaceLab)};
                colors = m_wrapper.generateSpotColorCorrection(
                    utf8.constData(), utf8.constData(), spots, 1, &count);
                m_wrapper.releaseColorRefList(spots);
            }},
        {"open",
            [&] {
                _VnxProfile *profile = m_wrapper.openProfile(utf8.constData());
                answered = profile != nullptr;
                m_wrapper.releaseProfile(profile);
                // open, description and displayPath have no count, so it is set to 0 to fit the
                // zero-count branch below.
                count = 0;
            }},
        {"description",
            [&] {
                answered = !m_wrapper.getProfileDesc(path).isEmpty();
                count = 0;
            }},
        {"displayPath",
            [&] {
                answered = !m_wrapper.getDisplayProfileGetPathWithMonitorIndex(argument.toInt())
                                .isEmpty();
                count = 0;
            }},
    };
    QVERIFY(operations.contains(operation));
    operations[operation]();

    // Zero-count rows expect nothing back, and for the bool operations answered must also be
    // false.
    if (expectedCount == 0) {
        QCOMPARE(count, 0);
        QVERIFY(colors.isEmpty());
        if (operation == QLatin1String("measuredData") || operation == QLatin1String("open")
            || operation == QLatin1String("description")
            || operation == QLatin1String("displayPath"))
            QVERIFY(!answered);
    } else {
        QVERIFY(answered);
        QVERIFY(count > 0);
        // Rows with -1 require only that some colours come back.
        if (expectedCount > 0)
            QCOMPARE(count, expectedCount);
        // The count must agree with the list size, and every colour must be in the expected space.
        QCOMPARE(colors.size(), count);
        int status = -1;
        for (const _VnxColor *color : qAsConst(colors))
            QCOMPARE(VnxColorGetColorSpace(color, &status), expectedSpace);
    }
    // Extraction also returns the device values, one for each measured colour, with three
    // coordinates each for this RGB profile.
    if (operation == QLatin1String("measuredData") && expectedCount != 0) {
        QCOMPARE(device.size(), count);
        QCOMPARE(VnxColorGetNumberOfCoordinates(device.first(), nullptr), 3);
    }
    // Both lists are released on every row, whether empty or not.
    m_wrapper.releaseColorRefList(colors);
    m_wrapper.releaseColorRefList(device);

    const QString added = displayLog().mid(logBefore.size());
    // Each expected message must appear in the added text, and a row that expects none must add
    // nothing at all.
    for (const QString &text : expectedLog)
        QVERIFY2(added.contains(text), qPrintable(added));
    if (expectedLog.isEmpty())
        QVERIFY2(added.isEmpty(), qPrintable(added));
}

void TestProfileSDKWrapper::headerQueries_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("deviceClass");
    QTest::addColumn<bool>("tintoro");
    QTest::addColumn<int>("colorSpace");
    // tintoro is what isTintoroProfile should answer; colorSpace is the wrapper's number for the
    // data colour space, compared as a plain int.
    QTest::newRow("our printer profile") << "printer"
                                         << "printer"
                                         << "prtr" << true << 2;
    QTest::newRow("LittleCMS's sRGB") << "srgb"
                                      << "sRGB built-in"
                                      << "mntr" << false << 2;
    QTest::newRow("a Lab profile") << "lab"
                                   << "Lab identity built-in"
                                   << "abst" << false << 0;
    QTest::newRow("our creator in lower case") << "lowercase"
                                               << "printer"
                                               << "prtr" << false << 2;
    // With no handle, the text queries give empty strings, the space query gives 0, and
    // isTintoroProfile answers true.
    QTest::newRow("no profile") << "null"
                                << ""
                                << "" << true << 0;
}

// The header as the library reads it; a null handle is reported once per query.
void TestProfileSDKWrapper::headerQueries()
{
    QFETCH(QString, which);
    QFETCH(QString, description);
    QFETCH(QString, deviceClass);
    QFETCH(bool, tintoro);
    QFETCH(int, colorSpace);
    QString path = m_printerProfile;
    // LittleCMS makes the sRGB and Lab profiles, so their header fields come from that library
    // rather than from the wrapper.
    if (which == QLatin1String("srgb") || which == QLatin1String("lab")) {
        cmsHPROFILE made = which == QLatin1String("srgb") ? cmsCreate_sRGBProfile()
                                                          : cmsCreateLab4Profile(nullptr);
        path = m_dir.filePath(which + QStringLiteral(".icc"));
        QVERIFY(cmsSaveProfileToFile(made, QFile::encodeName(path).constData()));
        cmsCloseProfile(made);
    }
    // Writes a byte copy of the printer profile with the four bytes at offset 80, the ICC header's
    // creator field, replaced by a lower-case signature, so isTintoroProfile must answer false for
    // an otherwise identical file.
    if (which == QLatin1String("lowercase")) {
        QFile original(m_printerProfile);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        bytes.replace(80, 4, "vntd");
        path = m_dir.filePath(QStringLiteral("printer-lowercase.icc"));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        // copy is closed when this block ends, so the bytes are on disk before openProfile reads
        // the file.
        copy.write(bytes);
    }
    const QString logBefore = displayLog();
    _VnxProfile *profile = which == QLatin1String("null")
        ? nullptr
        : m_wrapper.openProfile(path.toUtf8().constData());
    QCOMPARE(profile == nullptr, which == QLatin1String("null"));
    // The handle is released when the test returns, even after a failed QCOMPARE; unique_ptr never
    // passes a null pointer to its deleter.
    std::unique_ptr<_VnxProfile, void (*)(_VnxProfile *)> owned(profile, VnxProfileRelease);
    QCOMPARE(m_wrapper.getProfileDesc(profile), description);
    QCOMPARE(m_wrapper.getProfileDeviceClass(profile), deviceClass);
    QCOMPARE(m_wrapper.getProfileLocation(profile), profile ? path : QString());
    QCOMPARE(m_wrapper.isTintoroProfile(profile), tintoro);
    QCOMPARE(m_wrapper.getProfileColorSpace(profile), colorSpace);
    const QString added = displayLog().mid(logBefore.size());
    // Each of the five queries logs the null handle once, and a real handle logs nothing.
    QCOMPARE(added.count(QStringLiteral("Uninitialized profile handle")), profile ? 0 : 5);
}

// Printer profiles through the wrapper: one chart, two charts, and a count the lists cannot
// back.
void TestProfileSDKWrapper::printerProfiles()
{
    int count = 0;
    const QList<_VnxColor *> targets = m_wrapper.generateRgbShortTestChart(&count);
    const QList<_VnxColor *> readings = readingsOf(targets);
    // A second chart of two RGB patches, read through the same printer model as the first.
    const QList<_VnxColor *> second {
        colour({100, 150, 200}, kVnxColorSpaceRGB), colour({30, 60, 90}, kVnxColorSpaceRGB)};
    const QList<_VnxColor *> secondReadings = readingsOf(second);

    const QString v2 = m_dir.filePath(QStringLiteral("v2.icc"));
    // The last argument true asks for a version 2 profile, which LittleCMS checks below.
    _VnxDeviceProfile *profile = m_wrapper.createPrinterProfile(
        targets, readings, QFile::encodeName(v2).constData(), count, true);
    QVERIFY(profile);
    m_wrapper.releaseDeviceProfile(profile);
    cmsHPROFILE opened = cmsOpenProfileFromFile(QFile::encodeName(v2).constData(), "r");
    QVERIFY(opened);
    // The encoded ICC version keeps the major number in its top byte, so a shift by 24 leaves just
    // that number.
    QCOMPARE(int(cmsGetEncodedICCversion(opened) >> 24), 2);
    cmsCloseProfile(opened);

    const QString two = m_dir.filePath(QStringLiteral("two-charts.icc"));
    // The optimised profile stores both charts: the extracted count is their sum, and the last
    // device value equals the last patch of the second chart, so that chart comes after the first.
    profile = m_wrapper.createOptimizedPrinterProfile(targets, readings, second, secondReadings,
        QFile::encodeName(two).constData(), count, second.size(), false);
    QVERIFY(profile);
    m_wrapper.releaseDeviceProfile(profile);
    QList<_VnxColor *> measured, device;
    int stored = 0;
    QVERIFY(m_wrapper.extractMeasuredData(
        QFile::encodeName(two).constData(), measured, device, &stored));
    QCOMPARE(stored, count + second.size());
    QCOMPARE(coordsOf(device.last()), coordsOf(second.last()));
    m_wrapper.releaseColorRefList(measured);
    m_wrapper.releaseColorRefList(device);

    const QString tooMany = m_dir.filePath(QStringLiteral("too-many.icc"));
    // A count one beyond the lists is refused, and no file is left behind.
    QVERIFY(!m_wrapper.createPrinterProfile(
        targets, readings, QFile::encodeName(tooMany).constData(), count + 1, false));
    QVERIFY(!QFile::exists(tooMany));

    // Pointers to the four lists let one loop release them all.
    for (const QList<_VnxColor *> *list : {&targets, &readings, &second, &secondReadings})
        m_wrapper.releaseColorRefList(*list);
}

void TestProfileSDKWrapper::videoLuts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("whitePoint");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Standard D65 and D50 chromaticities; each row's expected white is given as x and y.
    const double d65x = 0.3127, d65y = 0.3290, d50x = 0.3457, d50y = 0.3585;
    // The test display's native white (its blue at 70 %).
    const double drive[3] = {1, 1, 1};
    // The display's own white at full drive with a blue gain of 0.7; dividing X and Y by X+Y+Z
    // gives its chromaticity.
    const Triple native = PrinterTestModel::displayXyz(drive, 0.7);
    const double sum = native[0] + native[1] + native[2];
    QTest::newRow("display, D50") << "display" << int(WhitePointD50) << d50x << d50y;
    QTest::newRow("display, native")
        << "display" << int(WhitePointNative) << native[0] / sum << native[1] / sum;
    // For the display, Yxy and none both lead to D65, while for the projector XYZ leads to the
    // native white.
    QTest::newRow("display, Yxy") << "display" << int(WhitePointYxy) << d65x << d65y;
    QTest::newRow("display, none") << "display" << int(WhitePointNone) << d65x << d65y;
    QTest::newRow("projector, D50") << "projector" << int(WhitePointD50) << d50x << d50y;
    QTest::newRow("projector, native")
        << "projector" << int(WhitePointNative) << native[0] / sum << native[1] / sum;
    QTest::newRow("projector, XYZ")
        << "projector" << int(WhitePointXYZ) << native[0] / sum << native[1] / sum;
    // The custom row carries its own x and y, and its white point column is not used.
    QTest::newRow("custom white") << "custom" << 0 << 0.30 << 0.32;
}

// The curves bring the display's white to the white point each operation is to use.
void TestProfileSDKWrapper::videoLuts()
{
    QFETCH(QString, operation);
    QFETCH(int, whitePoint);
    QFETCH(double, x);
    QFETCH(double, y);
    const QList<_VnxColor *> chart = displayChart(0.7);
    // One buffer of 3 × 256 shorts is split into three tables; the wrapper gets the table pointers
    // by address and writes size.
    std::vector<unsigned short> tables(768, 0);
    unsigned short *red = tables.data(), *green = red + 256, *blue = green + 256;
    int size = 0;
    bool ok = false;
    if (operation == QLatin1String("display"))
        ok = m_wrapper.getVideoLuts(chart, chart.size(), WhitePoint(whitePoint), Gamma22, false,
            120.0, &red, &green, &blue, &size);
    else if (operation == QLatin1String("projector"))
        ok = m_wrapper.getVideoLutsForProjector(
            chart, chart.size(), WhitePoint(whitePoint), Gamma22, 50.0, &red, &green, &blue, &size);
    else {
        // The custom white is given as luminance, x and y, in that order.
        double white[3] = {80.0, x, y};
        ok = m_wrapper.getVideoLutsWithCustomWP(
            chart, chart.size(), white, Gamma22, 80.0, &red, &green, &blue, &size);
    }
    QVERIFY(ok);
    QCOMPARE(size, 256);
    // The top entry of each table is the drive for full white; scaled to the range 0 to 1, it is
    // fed back through the same display model.
    const double drive[3] = {red[255] / 65535.0, green[255] / 65535.0, blue[255] / 65535.0};
    const Triple white = PrinterTestModel::displayXyz(drive, 0.7);
    const double sum = white[0] + white[1] + white[2];
    // The white the curves produce must lie within 0.003 of the target x and y, and the message
    // shows the chromaticity actually reached.
    QVERIFY2(std::abs(white[0] / sum - x) < 0.003 && std::abs(white[1] / sum - y) < 0.003,
        qPrintable(QStringLiteral("%1 %2").arg(white[0] / sum).arg(white[1] / sum)));
    // A count the list cannot back is refused.
    QVERIFY(!m_wrapper.getVideoLuts(
        chart, chart.size() + 4, WhitePointD65, Gamma22, false, 120.0, &red, &green, &blue, &size));
    m_wrapper.releaseColorRefList(chart);
}

// The display's reachable luminance, or the luminance given when the library has no answer.
void TestProfileSDKWrapper::targetLuminance()
{
    // At a gain of 1.0 there is no loss in blue, so the brightest white is the model's Y at full
    // drive.
    const QList<_VnxColor *> chart = displayChart(1.0);
    const double drive[3] = {1, 1, 1};
    const double brightest = PrinterTestModel::displayXyz(drive)[1];
    // At D65 the answer must lie within 0.5 of that Y.
    QVERIFY2(std::abs(m_wrapper.getTargetLuminance(chart, WhitePointD65, 80.0, Gamma22, false)
                 - brightest)
            < 0.5,
        "the brightest white at D65");
    // The first nine readings cover only two levels and the grey of a third, and with them the
    // call returns the 80 it was given.
    const QList<_VnxColor *> nine = chart.mid(0, 9);
    QCOMPARE(m_wrapper.getTargetLuminance(nine, WhitePointD65, 80.0, Gamma22, true), 80.0);
    m_wrapper.releaseColorRefList(chart);
}

void TestProfileSDKWrapper::parameterHelpers()
{
    QCOMPARE(ProfileSDKWrapper::convertGammaToDouble(Gamma18), 1.8);
    QCOMPARE(ProfileSDKWrapper::convertGammaToDouble(Gamma20), 2.0);
    QCOMPARE(ProfileSDKWrapper::convertGammaToDouble(Gamma22), 2.2);
    // sRGB and none have no single exponent, so both map to 0.
    QCOMPARE(ProfileSDKWrapper::convertGammaToDouble(GammaSRGB), 0.0);
    QCOMPARE(ProfileSDKWrapper::convertGammaToDouble(GammaNone), 0.0);
    // true selects ICC version 2 and false selects version 4.
    QCOMPARE(ProfileSDKWrapper::getICCVersion(true), 2);
    QCOMPARE(ProfileSDKWrapper::getICCVersion(false), 4);

    int status = -1;
    // Projector display parameters start at version 2, with the geometry, measurement and filter
    // values checked below.
    _VnxProfileParams *display = m_wrapper.createProfileParams(true, DeviceTypeProjector, &status);
    QCOMPARE(status, 0);
    QCOMPARE(VnxProfileDisplayParamsGetProfileVersion(display, &status), 2);
    QCOMPARE(VnxProfileDisplayParamsGetGeometry(display, &status), 45.0);
    QCOMPARE(VnxProfileDisplayParamsGetMeasurementType(display, &status), 0);
    QCOMPARE(VnxProfileDisplayParamsGetDeviceFilterType(display, &status), 2);
    // GammaNone leaves the tone curve as it was; sRGB sets the sRGB curve.
    m_wrapper.setupGammaParams(display, GammaNone, &status);
    QCOMPARE(VnxProfileDisplayParamsGetGamma(display, &status), 2.2);
    QVERIFY(!VnxProfileDisplayParamsGetUseSRGBGamma(display, &status));
    m_wrapper.setupGammaParams(display, GammaSRGB, &status);
    QVERIFY(VnxProfileDisplayParamsGetUseSRGBGamma(display, &status));
    VnxProfileDisplayParamsRelease(display);

    _VnxProfileParams *printer = m_wrapper.createProfileParams(false, DeviceTypePrinter, &status);
    QCOMPARE(status, 0);
    QVERIFY(printer);
    // Printer parameters are not display parameters.
    VnxProfileDisplayParamsGetProfileVersion(printer, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfilePrinterParamsRelease(printer);
    // DeviceTypeNone gives no parameters at all.
    QVERIFY(!m_wrapper.createProfileParams(false, DeviceTypeNone, &status));
}

TINTORO_TEST_MAIN(TestProfileSDKWrapper)
#include "tst_profilesdkwrapper.moc"
