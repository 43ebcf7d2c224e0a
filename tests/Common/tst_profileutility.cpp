/*
 * Tests ProfileUtility against a real ProfileSDKWrapper, with fakes for the logger, settings and
 * message boxes, and with PrinterTestModel as the simulated printer or display that "measures"
 * every chart. initTestCase measures one RGB chart and writes an RGB profile, and the
 * optimized-values, printer-profile, spot-patch and profile-data tests reuse both, so it must run
 * first. ScriptedWrapper overrides two wrapper calls to force an empty answer or a thrown failure.
 * One display profile is built straight through the Vnx SDK for the extraction tests, and little
 * CMS reopens written profiles to check their version, predictions and tags.
 */
#include "HangGuard.h"
#include "ProfileTestFakes.h"
#include "TestHome.h"

#include "../Vetrix/PrinterTestModel.h"

#include "ProfileSDKWrapper.h"
#include "ProfileUtility.h"
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxDisplayProfileObject.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using PrinterTestModel::Triple;

namespace {

QString fixture(const QString &name)
{
    // QFINDTESTDATA looks the fixture up relative to the test's source and build directories, not
    // only the working directory.
    return QFINDTESTDATA(QStringLiteral("../Vetrix/fixtures/") + name);
}

// Patches of a chart with what the test printer reads for them.
QList<PatchInfo> measure(QList<PatchInfo> patches, bool cmyk)
{
    // The list is taken by value, so the caller's patches stay unmeasured and a measured copy is
    // returned.
    for (PatchInfo &patch : patches) {
        Triple lab;
        if (cmyk) {
            qreal c, m, y, k;
            patch.color.getCmykF(&c, &m, &y, &k);
            // getCmykF gives fractions from 0 to 1, while the model takes ink percentages: a cyan
            // of 0.5 becomes 50.
            const double ink[4] = {c * 100, m * 100, y * 100, k * 100};
            lab = PrinterTestModel::cmykToLab(ink);
        } else {
            // The RGB model takes channel values on the 0 to 255 scale, as QColor stores them.
            const double rgb[3] = {
                double(patch.color.red()), double(patch.color.green()), double(patch.color.blue())};
            lab = PrinterTestModel::rgbToLab(rgb);
        }
        PatchMeasurementData reading;
        // Only the Lab triple of the reading is filled, from the model's answer.
        for (int i = 0; i < 3; ++i)
            reading.lab[i] = lab[size_t(i)];
        patch.setMeasuredColor(reading);
    }
    return patches;
}

// A wrapper whose library answers are replaced where a test needs a failure.
class ScriptedWrapper : public ProfileSDKWrapper
{
public:
    using ProfileSDKWrapper::ProfileSDKWrapper;
    // Always answering with an empty list lets a test see how the utility behaves when the library
    // has no second chart.
    QList<_VnxColor *> generateOptimizedRgbTarget(
        const QList<_VnxColor *> &, const QList<_VnxColor *> &, const QList<_VnxColor *> &) override
    {
        return {};
    }
    _VnxDeviceProfile *createPrinterProfile(
        const QList<_VnxColor *> &, const QList<_VnxColor *> &, const char *, int, bool) override
    {
        // An empty throwText throws an int, which is not a std::exception, so the utility's
        // general message is used; otherwise the runtime_error's text reaches the message box.
        if (throwText.isEmpty())
            throw 42;
        throw std::runtime_error(throwText.toStdString());
    }
    QString throwText;
};

// CIEDE2000 with all three weighting factors at 1; the status codes are not checked, and both
// colour handles are released before returning.
double deltaE(const Triple &a, const Triple &b)
{
    int status = 0;
    VnxColor *x = VnxColorCreate(a.data(), 3, kVnxColorSpaceLab, nullptr, &status);
    VnxColor *y = VnxColorCreate(b.data(), 3, kVnxColorSpaceLab, nullptr, &status);
    const double d = VnxCalculateDeltaE2000(x, y, 1, 1, 1, &status);
    VnxColorRelease(x);
    VnxColorRelease(y);
    return d;
}

} // namespace

class TestProfileUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void interfaces();
    void checkMeasurements_data();
    void checkMeasurements();
    void filesAndConversions();
    void referenceValues();
    void optimizedReferenceValues();
    void printerProfiles();
    void cmykProfile();
    void thrownFailures();
    void spotPatches();
    void imageColours();
    void printerProfileData();
    void displayProfileData();
    void videoLutSizes();
    void targetLuminance_data();
    void targetLuminance();
    void targetLuminanceNeedsNinePatches();

private:
    QString displayProfile();

    // The fakes are declared before m_wrapper and m_utility, so they are constructed first; the
    // two objects below take their addresses in member initialisers, and moving these fields after
    // them would hand out pointers to unconstructed objects.
    RecordingMeasurementLogger m_log;
    FakeSettings m_settings;
    FakeUtilities m_utilities;
    ProfileSDKWrapper m_wrapper {&m_log, &m_utilities};
    ProfileUtility m_utility {&m_wrapper, &m_log, &m_settings, &m_utilities};
    // Every profile and image the tests write goes here, and the directory is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QList<PatchInfo> m_rgbChart;
    QString m_rgbProfile;
};

void TestProfileUtility::initTestCase()
{
    QVERIFY(m_dir.isValid());
    int count = 0;
    // The count is not checked here; referenceValues covers it.
    m_rgbChart = measure(m_utility.getReferenceValues(&count, false), false);
    m_rgbProfile = m_dir.filePath(QStringLiteral("rgb.icc"));
    // m_rgbChart and m_rgbProfile are shared by later tests, so a failure here makes them fail
    // too.
    QVERIFY(m_utility.createRGBProfile(m_rgbChart, m_rgbProfile));
}

// The utility is handed out as each of its interfaces, also through QObject casts.
void TestProfileUtility::interfaces()
{
    QObject *object = &m_utility;
    // Comparing with static_cast matters because, with several bases, an interface pointer can
    // differ from the object's address; qobject_cast has to return the adjusted pointer.
    QCOMPARE(qobject_cast<IProfileCreation *>(object), static_cast<IProfileCreation *>(&m_utility));
    QCOMPARE(qobject_cast<IProfileTargetGeneration *>(object),
        static_cast<IProfileTargetGeneration *>(&m_utility));
    QCOMPARE(qobject_cast<IProfileDataExtraction *>(object),
        static_cast<IProfileDataExtraction *>(&m_utility));
    QObject plain;
    QVERIFY(!qobject_cast<IProfileCreation *>(&plain));
}

void TestProfileUtility::checkMeasurements_data()
{
    QTest::addColumn<int>("patches");
    // The index of the patch given the xyz column; 100 means the distance case, which rewrites
    // patches 0 and 8 instead.
    QTest::addColumn<int>("changed"); // -1: none
    QTest::addColumn<QVector<double>>("xyz");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("failure");
    const QVector<double> none;
    // The smallest double above 50, so the red patch's Z is larger than X by the least step a
    // double can take.
    const double justOver = std::nextafter(50.0, 100.0);
    QTest::newRow("32 patches") << 32 << -1 << none << false << "Number of patches read not 33!!";
    QTest::newRow("34 patches") << 34 << -1 << none << false << "Number of patches read not 33!!";
    QTest::newRow("33 plausible patches") << 33 << -1 << none << true << "";
    // Patch 2 lies in the red group (0 to 3); a tie with the dominant X still passes, while the
    // next row shows that any excess fails.
    QTest::newRow("red with Y equal to X") << 33 << 2 << QVector<double> {50, 50, 5} << true << "";
    QTest::newRow("red with Z just over X") << 33 << 1 << QVector<double> {50, 25, justOver}
                                            << false << "Failed Red (X) value highest test!!!";
    QTest::newRow("green with X equal to Y")
        << 33 << 9 << QVector<double> {60, 60, 10} << true << "";
    QTest::newRow("green with Z over Y") << 33 << 11 << QVector<double> {30, 60, 61} << false
                                         << "Failed Green (Y) value highest test!!!";
    QTest::newRow("blue with Y equal to Z")
        << 33 << 18 << QVector<double> {20, 80, 80} << true << "";
    QTest::newRow("blue with X over Z") << 33 << 17 << QVector<double> {81, 10, 80} << false
                                        << "Failed Blue (Z) value highest test!!!";
    // Patch 0 and patch 8 the display delta (2) apart, and just under it.
    QTest::newRow("distance equal to the delta")
        << 33 << 100 << QVector<double> {10, 12, 10} << true << "";
    // The grey patch 0 and patch 8 differ only in Y, 2 apart in the first of these rows and 1.9
    // apart in the second; Y stays the largest component of patch 8, so the green test still
    // passes and only the distance decides.
    QTest::newRow("distance under the delta")
        << 33 << 100 << QVector<double> {10, 11.9, 10} << false << "Failed Delta E test!!!";
}

// The plausibility test of a display reading at its boundaries: exactly 33 patches, strict
// dominance, and a distance equal to the display delta passing.
void TestProfileUtility::checkMeasurements()
{
    QFETCH(int, patches);
    QFETCH(int, changed);
    QFETCH(QVector<double>, xyz);
    QFETCH(bool, expected);
    QFETCH(QString, failure);
    QList<_VnxColor *> handles;
    for (int i = 0; i < patches; ++i) {
        // Patches 0 to 3 have X largest, 8 to 11 have Y largest, 16 to 19 have Z largest, and all
        // others are a neutral {10, 10, 10}.
        QVector<double> c = i < 4 ? QVector<double> {50, 25, 5}
            : i >= 8 && i < 12    ? QVector<double> {30, 60, 10}
            : i >= 16 && i < 20   ? QVector<double> {20, 10, 80}
                                  : QVector<double> {10, 10, 10};
        if (i == changed)
            c = xyz;
        // Patch 0 is set to the neutral grey here so that the logged distance is between that grey
        // and the changed patch 8.
        if (changed == 100 && i == 0)
            c = {10, 10, 10};
        if (changed == 100 && i == 8)
            c = xyz;
        handles.append(m_wrapper.createColorRef(c.data(), 3, kVnxColorSpaceXYZ));
    }
    // Cleared so that first() and last() below refer only to this call's log lines.
    m_log.lines.clear();
    QCOMPARE(m_utility.checkMeasurements(handles), expected);
    // The handles are released before the log checks, so a failing comparison further down does
    // not skip the release.
    m_wrapper.releaseColorRefList(handles);
    if (!expected)
        QCOMPARE(m_log.lines.last(), failure);
    if (expected)
        QCOMPARE(m_log.lines.filter(QStringLiteral("DeltaE: ")).size(), 3);
    // For the equal-distance row, the first logged distance is exactly 2.
    if (QByteArray(QTest::currentDataTag()) == "distance equal to the delta")
        QCOMPARE(m_log.lines.first(), QStringLiteral("DeltaE: 2\n"));
}

// Files come in as patches and readings of the right kind; only the triple asked for is set.
void TestProfileUtility::filesAndConversions()
{
    const QList<PatchInfo> rgb
        = m_utility.getInkPatchesFromFile(fixture(QStringLiteral("rgb_chart.txt")), true);
    QCOMPARE(rgb.size(), 3);
    QCOMPARE(rgb[0].color, QColor(255, 255, 255));
    QCOMPARE(rgb[1].color, QColor(255, 0, 0));
    QCOMPARE(rgb[2].color, QColor(127, 128, 128)); // 127.5 truncated
    // A chart file gives device colours only; no Lab reading is attached.
    QVERIFY(!rgb[2].measurement.isLabDataAvailable());

    const QList<PatchInfo> cmyk
        = m_utility.getInkPatchesFromFile(fixture(QStringLiteral("cmyk_readings.txt")), false);
    QCOMPARE(cmyk.size(), 2);
    QCOMPARE(cmyk[1].color.cyanF(), 1.0);
    QCOMPARE(cmyk[1].color.blackF(), 0.0);
    // Reading the CMYK file as RGB yields nothing, so the kind asked for must match the file.
    QVERIFY(m_utility.getInkPatchesFromFile(fixture(QStringLiteral("cmyk_readings.txt")), true)
                .isEmpty());

    const QList<PatchMeasurementData> xyz
        = m_utility.getMeasuredPatchesFromFile(fixture(QStringLiteral("xyz_readings.txt")), true);
    QCOMPARE(xyz.size(), 2);
    QCOMPARE(xyz[1].xyz[0], 41.24);
    QVERIFY(xyz[1].isXYZDataAvailable() && !xyz[1].isLabDataAvailable());
    const QList<PatchMeasurementData> lab
        = m_utility.getMeasuredPatchesFromFile(fixture(QStringLiteral("cmyk_readings.txt")), false);
    QCOMPARE(lab.size(), 2);
    QCOMPARE(lab[0].lab[2], 2.25);
    QVERIFY(lab[0].isLabDataAvailable() && !lab[0].isXYZDataAvailable());
    // A file that does not exist yields an empty list rather than an error.
    QVERIFY(m_utility.getMeasuredPatchesFromFile(m_dir.filePath(QStringLiteral("none.txt")), true)
                .isEmpty());
}

void TestProfileUtility::referenceValues()
{
    for (bool cmyk : {true, false}) {
        // Starting at -1 proves that the count is written for both chart kinds.
        int count = -1;
        const QList<PatchInfo> patches = m_utility.getReferenceValues(&count, cmyk);
        QVERIFY(count > 0);
        QCOMPARE(patches.size(), count);
        QCOMPARE(patches.first().color.spec(), cmyk ? QColor::Cmyk : QColor::Rgb);
        QVERIFY(!patches.first().measurement.isLabDataAvailable());
    }
}

// The second chart's patches, or nothing when the library has none.
void TestProfileUtility::optimizedReferenceValues()
{
    const QList<PatchInfo> second = m_utility.getOptimizedReferenceValues(m_rgbChart, false);
    QVERIFY(!second.isEmpty());
    for (const PatchInfo &patch : second)
        QCOMPARE(patch.color.spec(), QColor::Rgb);

    // This wrapper's generateOptimizedRgbTarget always answers with an empty list.
    ScriptedWrapper empty(&m_log, &m_utilities);
    ProfileUtility utility(&empty, &m_log, &m_settings, &m_utilities);
    QVERIFY(utility.getOptimizedReferenceValues(m_rgbChart, false).isEmpty());
}

// Profiles from one chart and from two, in the version the settings ask for.
void TestProfileUtility::printerProfiles()
{
    // The setting is read while the profile is created, and it is reset straight afterwards so
    // that later profiles are not written as version 2.
    m_settings.version2Printer = true;
    const QString v2 = m_dir.filePath(QStringLiteral("rgb-v2.icc"));
    QVERIFY(m_utility.createRGBProfile(m_rgbChart, v2));
    m_settings.version2Printer = false;
    cmsHPROFILE opened = cmsOpenProfileFromFile(QFile::encodeName(v2).constData(), "r");
    QVERIFY(opened);
    // cmsGetEncodedICCversion puts the major version in the top byte, so an encoded 0x02100000
    // shifted right by 24 gives 2.
    QCOMPARE(int(cmsGetEncodedICCversion(opened) >> 24), 2);
    cmsCloseProfile(opened);

    const QList<PatchInfo> second
        = measure(m_utility.getOptimizedReferenceValues(m_rgbChart, false), false);
    const QString two = m_dir.filePath(QStringLiteral("rgb-two.icc"));
    QVERIFY(m_utility.createOptimizedRGBProfile(m_rgbChart, second, two));
    // The profile made from two charts gives back every patch of both, so it stores the combined
    // chart.
    QCOMPARE(m_utility.extractMeasuredData(two, true).size(), m_rgbChart.size() + second.size());

    // Too few patches for a profile.
    QVERIFY(!m_utility.createRGBProfile(
        m_rgbChart.mid(0, 5), m_dir.filePath(QStringLiteral("few.icc"))));
    // A failed creation leaves no file behind.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("few.icc"))));
}

// A CMYK profile through the patch records predicts the printer it was measured from.
void TestProfileUtility::cmykProfile()
{
    int count = 0;
    const QList<PatchInfo> chart = measure(m_utility.getReferenceValues(&count, true), true);
    const QString path = m_dir.filePath(QStringLiteral("cmyk.icc"));
    QVERIFY(m_utility.createCMYKProfile(chart, path));
    cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(
        profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    QVERIFY(toLab);
    // The fixed seed makes the 50 random ink mixes the same on every run.
    QRandomGenerator random(7);
    double sum = 0.0;
    for (int i = 0; i < 50; ++i) {
        const double ink[4] = {random.bounded(100.0), random.bounded(100.0), random.bounded(100.0),
            random.bounded(100.0)};
        cmsCIELab predicted;
        cmsDoTransform(toLab, ink, &predicted, 1);
        // The profile's prediction is compared with the model's own answer for the same inks; the
        // mean CIEDE2000 over 50 mixes must stay at or below 2.
        sum += deltaE({predicted.L, predicted.a, predicted.b}, PrinterTestModel::cmykToLab(ink));
    }
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    QVERIFY2(sum / 50 <= 2.0, qPrintable(QString::number(sum / 50)));
}

// A failure thrown while building shows its text, or a general one, without a parent; from the
// profile-create thread the box is raised on the GUI thread.
void TestProfileUtility::thrownFailures()
{
    ScriptedWrapper throwing(&m_log, &m_utilities);
    ProfileUtility utility(&throwing, &m_log, &m_settings, &m_utilities);
    m_utilities.messages.clear();
    // The first creation throws a runtime_error whose text should be shown; the second, with the
    // text cleared, throws an int and should show the general message.
    throwing.throwText = QStringLiteral("no room on the disk");
    QVERIFY(!utility.createRGBProfile(m_rgbChart, m_dir.filePath(QStringLiteral("thrown.icc"))));
    throwing.throwText.clear();
    QVERIFY(!utility.createCMYKProfile(
        m_rgbChart.mid(0, 20), m_dir.filePath(QStringLiteral("thrown.icc"))));
    QCOMPARE(m_utilities.messages, QStringList({"no room on the disk", "Error Creating Profile."}));
    // Both message boxes are raised with no parent widget.
    QCOMPARE(m_utilities.parents, QList<QWidget *>({nullptr, nullptr}));

    m_utilities.messages.clear();
    throwing.throwText = QStringLiteral("from the worker");
    bool created = true;
    // The lambda captures by reference, so created, utility and the chart must outlive the thread;
    // wait() below ensures they do.
    QThread *worker = QThread::create([&] {
        created = utility.createRGBProfile(m_rgbChart, m_dir.filePath(QStringLiteral("w.icc")));
    });
    worker->start();
    QVERIFY(worker->wait(60000));
    delete worker;
    QVERIFY(!created);
    // Right after the worker ends, nothing has been recorded yet: the box is queued to the GUI
    // thread, and QTRY_COMPARE lets that event loop run while it polls, up to kHangGuardMs.
    QVERIFY(m_utilities.messages.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_utilities.messages, QStringList({"from the worker"}), kHangGuardMs);
}

// Clusters of printer colours around spot readings given as Lab or XYZ.
void TestProfileUtility::spotPatches()
{
    const QString labPath = m_dir.filePath(QStringLiteral("lab.icc"));
    // A Lab profile is written to a file because the utility takes profile paths, not handles.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    QVERIFY(cmsSaveProfileToFile(lab, QFile::encodeName(labPath).constData()));
    cmsCloseProfile(lab);
    PatchMeasurementData labSpot, xyzSpot;
    labSpot.lab[0] = 50;
    labSpot.lab[1] = 30;
    labSpot.lab[2] = 10;
    xyzSpot.xyz[0] = 30;
    xyzSpot.xyz[1] = 30;
    xyzSpot.xyz[2] = 20;
    int count = -1;
    const QList<PatchInfo> patches = m_utility.generateSpotColorCorrecionPatches(
        m_rgbProfile, labPath, {labSpot, xyzSpot}, true, &count);
    // Two spot readings, one given as Lab and one as XYZ, give 14 patches in all.
    QCOMPARE(count, 14);
    QCOMPARE(patches.size(), 14);
    const double rgb[3] = {double(patches[0].color.red()), double(patches[0].color.green()),
        double(patches[0].color.blue())};
    // The first patch, printed through the model, lands within a CIEDE2000 of 3 of the Lab spot.
    QVERIFY(deltaE(PrinterTestModel::rgbToLab(rgb), {50, 30, 10}) < 3.0);

    count = -1;
    QVERIFY(m_utility
                .generateSpotColorCorrecionPatches(
                    m_dir.filePath(QStringLiteral("missing.icc")), labPath, {labSpot}, true, &count)
                .isEmpty());
    // When the printer profile cannot be opened, the count is reset to 0 as well as the list being
    // empty.
    QCOMPARE(count, 0);
}

// As many records as the picture has colours, up to the count; none when it cannot be read.
void TestProfileUtility::imageColours()
{
    // Red fills columns 0 to 39 (800 pixels) and blue columns 40 to 59 (400 pixels), so red covers
    // two thirds of the picture.
    QImage picture(60, 20, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 40));
    for (int x = 40; x < 60; ++x)
        for (int y = 0; y < 20; ++y)
            picture.setPixel(x, y, qRgb(20, 90, 200));
    const QString path = m_dir.filePath(QStringLiteral("two.png"));
    QVERIFY(picture.save(path));
    // 8 is only an upper bound; a picture with two colours gives two records.
    const QList<PatchMeasurementData> colours = m_utility.extractColorsFromImage(path, 8);
    QCOMPARE(colours.size(), 2);
    QVERIFY(colours[0].isLabDataAvailable() && !colours[0].isXYZDataAvailable());
    QVERIFY(colours[0].lab[1] > 40.0); // the red, which covers more of the picture
    QVERIFY(m_utility.extractColorsFromImage(m_dir.filePath(QStringLiteral("missing.png")), 8)
                .isEmpty());
}

// A printer profile gives back its chart: device colours with their Lab readings.
void TestProfileUtility::printerProfileData()
{
    const QList<PatchInfo> patches = m_utility.extractMeasuredData(m_rgbProfile, true);
    QCOMPARE(patches.size(), m_rgbChart.size());
    // The first, middle and last patches are checked against the chart the profile was made from.
    for (int i : {0, patches.size() / 2, patches.size() - 1}) {
        QCOMPARE(patches[i].color, m_rgbChart[i].color);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(patches[i].measurement.lab[k], m_rgbChart[i].measurement.lab[k]);
    }
    // The table is filled in advance to show that a failed extraction leaves it unchanged.
    QVector<unsigned short> lut {1, 2, 3};
    QVERIFY(!m_utility.extractVideoLuts(m_rgbProfile, lut)); // a printer profile has no 'vcgt'
    QCOMPARE(lut, QVector<unsigned short>({1, 2, 3}));
}

// Builds a display profile through the SDK: two rounds of targets are drawn from the profile
// object, each measured with the model display (blue gain 0.7) and set back on the object, and
// both lists are recorded under "Targets" and "Measurements" in a CxF stream whose text is saved
// with the profile. Returns the file path, or an empty string when building or saving fails.
QString TestProfileUtility::displayProfile()
{
    int status = 0;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    VnxProfileDisplayParamsSetWhitePointCIEIlluminant(params, kVnxIlluminantD65, &status);
    VnxDisplayProfileObject *object = VnxDisplayProfileObjectRefCreate(params, &status);
    VnxCxf3Stream *record = VnxCxf3OpenStream(&status);
    VnxUniString *targetsName = VnxUniStringCreate("Targets");
    VnxUniString *readingsName = VnxUniStringCreate("Measurements");
    for (int round = 0; round < 2; ++round) {
        int count = 0;
        VnxColor **targets = VnxDisplayProfileObjectGetNextTarget(object, &count, &status);
        QVector<VnxColor *> readings;
        for (int i = 0; i < count; ++i) {
            double rgb[3];
            VnxColorGetCoordinates(targets[i], rgb, &status);
            // Target coordinates come on the 0 to 255 scale; the model display takes drive levels
            // from 0 to 1.
            const double drive[3] = {rgb[0] / 255, rgb[1] / 255, rgb[2] / 255};
            const Triple xyz = PrinterTestModel::displayXyz(drive, 0.7);
            readings.append(VnxColorCreate(xyz.data(), 3, kVnxColorSpaceXYZ, nullptr, &status));
        }
        VnxDiplayProfileObjectSetPatches(object, targets, readings.data(), count);
        VnxUniString *error = nullptr;
        VnxCxf3AddColors(record, targetsName, targets, count, nullptr, &error, &status);
        VnxCxf3AddColors(record, readingsName, readings.data(), count, nullptr, &error, &status);
        // The round's targets and readings are released once they are set on the object and
        // recorded in the stream.
        VnxReleaseChart(targets, count);
        for (VnxColor *reading : readings)
            VnxColorRelease(reading);
    }
    const char *text = nullptr;
    VnxCxf3WriteStream(record, &text, nullptr, &status);
    VnxUniString *cxf = VnxUniStringCreate(text);
    const QString path = m_dir.filePath(QStringLiteral("display.icc"));
    VnxUniString *file = VnxUniStringCreate(path.toUtf8().constData());
    // Saving is attempted only when building returns 0; either non-zero result makes the function
    // return an empty path.
    int result = VnxDiplayProfileObjectBuildProfile(object);
    if (result == 0)
        result = VnxDisplayProfileObjectSaveProfile(object, cxf, file);
    VnxUniStringRelease(file);
    VnxUniStringRelease(cxf);
    VnxUniStringRelease(targetsName);
    VnxUniStringRelease(readingsName);
    VnxCxf3CloseStream(record, &status);
    VnxDisplayProfileObjectRefRelease(object);
    VnxProfileDisplayParamsRelease(params);
    return result == 0 ? path : QString();
}

// A profile made by the display profile object gives back its readings (XYZ, as measured) and
// a video-card table that brings the display to its white point.
void TestProfileUtility::displayProfileData()
{
    const QString path = displayProfile();
    QVERIFY(!path.isEmpty());
    const QList<PatchInfo> patches = m_utility.extractMeasuredData(path, true);
    QVERIFY(patches.size() > 20);
    for (const PatchInfo &patch : patches) {
        const double drive[3]
            = {patch.color.red() / 255.0, patch.color.green() / 255.0, patch.color.blue() / 255.0};
        const Triple expected = PrinterTestModel::displayXyz(drive, 0.7);
        QVERIFY(patch.measurement.isXYZDataAvailable());
        QVERIFY(!patch.measurement.isLabDataAvailable());
        // Y must match the model to within 1e-9, which shows that the readings are stored as
        // measured, not refitted.
        QVERIFY(std::abs(patch.measurement.xyz[1] - expected[1]) < 1e-9);
    }
    // Read as CMYK, the RGB device colours give patches, not reads past their coordinates.
    QCOMPARE(m_utility.extractMeasuredData(path, false).size(), patches.size());

    QVector<unsigned short> lut;
    QVERIFY(m_utility.extractVideoLuts(path, lut));
    // 768 is three channels of 256 entries in red, green, blue order, so indices 255, 511 and 767
    // are each channel's full-drive entry.
    QCOMPARE(lut.size(), 768);
    const double drive[3] = {lut[255] / 65535.0, lut[511] / 65535.0, lut[767] / 65535.0};
    const Triple white = PrinterTestModel::displayXyz(drive, 0.7);
    const double sum = white[0] + white[1] + white[2];
    // The chromaticities x = X/sum and y = Y/sum must lie within 0.005 of the D65 white point
    // (0.3127, 0.3290).
    QVERIFY2(std::abs(white[0] / sum - 0.3127) < 0.005 && std::abs(white[1] / sum - 0.3290) < 0.005,
        qPrintable(QStringLiteral("%1 %2").arg(white[0] / sum).arg(white[1] / sum)));
}

// A 'vcgt' of 1024 entries a channel is not a video-card table the system can load.
void TestProfileUtility::videoLutSizes()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    // An 18-byte header, followed below by three channels of 1024 big-endian 16-bit entries.
    QByteArray vcgt(18, '\0');
    auto *data = reinterpret_cast<uchar *>(vcgt.data());
    qToBigEndian(quint32(0x76636774), data); // 'vcgt'
    qToBigEndian(quint32(0), data + 8); // a table
    qToBigEndian(quint16(3), data + 12);
    qToBigEndian(quint16(1024), data + 14);
    qToBigEndian(quint16(2), data + 16);
    for (int i = 0; i < 3 * 1024; ++i) {
        uchar entry[2];
        // Each channel is a ramp from 0 up to 1023 * 64 = 65472.
        qToBigEndian(quint16(i % 1024 * 64), entry);
        vcgt.append(reinterpret_cast<const char *>(entry), 2);
    }
    QVERIFY(cmsWriteRawTag(profile, cmsSigVcgtTag, vcgt.constData(), cmsUInt32Number(vcgt.size())));
    const QString path = m_dir.filePath(QStringLiteral("vcgt1024.icc"));
    QVERIFY(cmsSaveProfileToFile(profile, QFile::encodeName(path).constData()));
    cmsCloseProfile(profile);
    QVector<unsigned short> lut {7};
    // The table is rejected, and the prefilled {7} shows that the output is left untouched.
    QVERIFY(!m_utility.extractVideoLuts(path, lut));
    QCOMPARE(lut, QVector<unsigned short>({7}));
}

namespace {
// The model display's XYZ reading for a colour given on the 0 to 255 scale.
PatchMeasurementData displayReading(double r, double g, double b, double blueGain)
{
    const double drive[3] = {r / 255.0, g / 255.0, b / 255.0};
    const PrinterTestModel::Triple xyz = PrinterTestModel::displayXyz(drive, blueGain);
    PatchMeasurementData reading;
    for (int k = 0; k < 3; ++k)
        reading.xyz[k] = xyz[k];
    return reading;
}

// The luminance of the brightest D65 white the model display shows: its primaries scaled so
// that the channel that runs out first is at full drive.
double brightestD65(double blueGain)
{
    // Each column of m is a primary's XYZ at full drive minus black, so m maps channel drives to
    // the added XYZ.
    const double drive[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double none[3] = {0, 0, 0};
    const PrinterTestModel::Triple black = PrinterTestModel::displayXyz(none, blueGain);
    double m[3][3];
    for (int c = 0; c < 3; ++c) {
        const PrinterTestModel::Triple p = PrinterTestModel::displayXyz(drive[c], blueGain);
        for (int k = 0; k < 3; ++k)
            m[k][c] = p[k] - black[k];
    }
    // The D65 white point's XYZ, scaled to a luminance Y of 1.
    const double white[3] = {0.95047, 1.0, 1.08883};
    // Cramer's rule for the channel shares of a D65 white of luminance 1.
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
            - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
            + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double largest = 0.0;
    for (int c = 0; c < 3; ++c) {
        double replaced[3][3];
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                replaced[k][j] = j == c ? white[k] : m[k][j];
        // The replaced determinant divided by det(m) is channel c's drive for a unit-luminance D65
        // white; the largest drive is the channel that runs out first, so 1/largest is the
        // luminance at which it reaches full drive, e.g. a largest drive of 0.01 gives 100.
        largest = std::max(largest, det(replaced) / det(m));
    }
    return 1.0 / largest;
}
} // namespace

void TestProfileUtility::targetLuminance_data()
{
    QTest::addColumn<double>("blueGain");
    // A blue gain of 1 gives primaries that add up to a D65 white; 0.7 makes blue weaker, so blue
    // limits the white.
    QTest::newRow("primaries that sum to D65") << 1.0;
    QTest::newRow("weak blue") << 0.7;
}

// Red, green and blue at full drive and six greys from black to white, in the order the
// library's short chart takes them: the brightest white the display reaches at D65.
void TestProfileUtility::targetLuminance()
{
    QFETCH(double, blueGain);
    // Three primaries, five greys and the mid grey 153 on its own: the nine patches the utility
    // hands to the library.
    const QList<PatchMeasurementData> first {displayReading(255, 0, 0, blueGain),
        displayReading(0, 255, 0, blueGain), displayReading(0, 0, 255, blueGain)};
    const QList<PatchMeasurementData> second {displayReading(0, 0, 0, blueGain),
        displayReading(51, 51, 51, blueGain), displayReading(102, 102, 102, blueGain),
        displayReading(204, 204, 204, blueGain), displayReading(255, 255, 255, blueGain)};
    const PatchMeasurementData one = displayReading(153, 153, 153, blueGain);

    const double result
        = m_utility.getTargetLuminance(first, second, one, WhitePointD65, 90.0, Gamma22, false);
    const double expected = brightestD65(blueGain);
    QVERIFY2(std::abs(result - expected) < 1.0,
        qPrintable(QStringLiteral("%1, expected %2").arg(result).arg(expected)));
}

// Too few patches for the nine the library is given: the luminance asked for.
void TestProfileUtility::targetLuminanceNeedsNinePatches()
{
    PatchMeasurementData one;
    one.xyz[0] = 95;
    one.xyz[1] = 100;
    one.xyz[2] = 108;
    // With two and five patches plus one, eight in all, the utility gives back the 90 that was
    // asked for.
    QCOMPARE(m_utility.getTargetLuminance(
                 {one, one}, {one, one, one, one, one}, one, WhitePointD65, 90.0, Gamma22, false),
        90.0);
}

TINTORO_TEST_MAIN(TestProfileUtility)
#include "tst_profileutility.moc"
