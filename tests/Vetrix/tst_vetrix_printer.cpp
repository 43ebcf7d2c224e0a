/*
 * Checks the printer and display profiling calls against a model printer, PrinterTestModel, whose
 * true Lab output is known for any device value. Charts are generated under ink limits, read
 * through the model (or through FlawedPrinter, which adds a lightness bump), and turned into
 * profiles. The profiles are then opened with LittleCMS via ProfileUse and compared with the
 * model. Chart owns every colour array it is given and hands it to VnxReleaseChart when it goes
 * out of scope, so tests can return early on a failed check without leaking. The fixture's
 * temporary directory holds every file a test writes. The CMYK grids used by the black-generation
 * rows are fitted lazily and kept per ink limit across rows.
 */
#include "PrinterTestModel.h"
#include "VnxTestHelpers.h"

#include "VnxBlackGeneration.h"
#include "VnxColor.h"
#include "VnxDisplayVideoLuts.h"
#include "VnxImageColors.h"
#include "VnxMeasuredPatchFile.h"
#include "VnxOptimizedTarget.h"
#include "VnxPrinterChart.h"
#include "VnxPrinterProfile.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxSpotColors.h"

#include "PrinterInverse.h"
#include "PrinterModel.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>

#include <map>
#include <memory>
#include <vector>

using PrinterTestModel::Triple;

namespace {

// A chart array owned for the length of a scope.
struct Chart
{
    // The default state holds no array and a count of 0.
    Chart() = default;
    Chart(VnxColor **c, int n)
        : colors(c)
        , count(n)
    { }
    // Chart can only be moved: declaring the move operations removes the implicit copy, so one
    // array never has two owners that would both release it.
    Chart(Chart &&other) noexcept
        : colors(std::exchange(other.colors, nullptr))
        , count(std::exchange(other.count, 0))
    { }
    // Swapping hands this object's old array to `other`, whose destructor then releases it.
    Chart &operator=(Chart &&other) noexcept
    {
        std::swap(colors, other.colors);
        std::swap(count, other.count);
        return *this;
    }
    ~Chart() { VnxReleaseChart(colors, count); }
    VnxColor **colors = nullptr;
    int count = 0;
};

std::vector<double> coordsOf(const VnxColor *color)
{
    int status = -1;
    // The vector is sized by the colour's own coordinate count: 4 for a CMYK patch, 3 for RGB or
    // Lab.
    std::vector<double> values(size_t(VnxColorGetNumberOfCoordinates(color, &status)));
    VnxColorGetCoordinates(color, values.data(), &status);
    return values;
}

// Returns total coverage in percent. CMYK values are already percentages and are summed as they
// are. RGB is inverted, because 255 is no ink: (255 − v) / 2.55 turns 255 into 0 and 0 into 100,
// and 127.5 into 50. The greatest totals are therefore 400 for CMYK and 300 for RGB.
double totalInk(const std::vector<double> &device)
{
    double total = 0.0;
    for (double v : device)
        total += device.size() == 4 ? v : (255.0 - v) / 2.55;
    return total;
}

// The model is chosen by channel count alone, matching the convention used by `totalInk`.
Triple modelLab(const double *device, int channels)
{
    return channels == 4 ? PrinterTestModel::cmykToLab(device) : PrinterTestModel::rgbToLab(device);
}

// The short chart of a kind within an ink limit.
Chart shortChart(int kind, int limit)
{
    int status = -1;
    // The limit's colour space follows the kind: 9 for kind 0 and 5 otherwise, the pairing the
    // failure rows label CMYK and RGB.
    VnxInkLimit *inkLimit = VnxInkLimitCreate(kind == 0 ? 9 : 5, limit, &status);
    int count = 0;
    VnxColor **colors = VnxChartCreate(kind, inkLimit, &count, &status);
    // The limit is released as soon as the chart exists, and the chart is used afterwards without
    // it.
    VnxInkLimitRelease(inkLimit);
    return Chart(colors, count);
}

// What the test printer reads for each patch of a chart.
Chart readChart(const Chart &targets)
{
    // One reading is made per target, in the same order, so index i of both charts describes the
    // same patch.
    auto **readings
        = static_cast<VnxColor **>(std::calloc(size_t(targets.count), sizeof(VnxColor *)));
    for (int i = 0; i < targets.count; ++i) {
        const std::vector<double> device = coordsOf(targets.colors[i]);
        const Triple lab = modelLab(device.data(), int(device.size()));
        int status = -1;
        readings[i] = VnxColorCreate(lab.data(), 3, kVnxColorSpaceLab, nullptr, &status);
    }
    return Chart(readings, targets.count);
}

// The black generation is set only when one is given; the caller releases the returned parameters.
VnxProfileParams *printerParams(int version, const VnxBlackGeneration *black)
{
    int status = -1;
    VnxProfileParams *params = VnxProfilePrinterParamsCreate(&status);
    VnxProfilePrinterParamsSetProfileVersion(params, version, &status);
    if (black)
        VnxProfilePrinterParamsSetBlackGeneration(params, black, &status);
    return params;
}

// LittleCMS handles are void pointers, so these deleters let a unique_ptr close a profile or
// delete a transform on every exit path.
struct ProfileCloser
{
    void operator()(void *p) const { cmsCloseProfile(p); }
};
struct TransformDeleter
{
    void operator()(void *t) const { cmsDeleteTransform(t); }
};
using LcmsProfile = std::unique_ptr<void, ProfileCloser>;
using LcmsTransform = std::unique_ptr<void, TransformDeleter>;

// Device <-> Lab through a profile file, as any colour-managed application would use it.
struct ProfileUse
{
    // The transforms are made only if the file opened. When it did not, `toLab` and `toDevice`
    // stay empty, and callers check the profile or the transforms before using them.
    explicit ProfileUse(const QString &path, int channels)
        : profile(cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r"))
        , labProfile(cmsCreateLab4Profile(nullptr))
    {
        const cmsUInt32Number device = channels == 4 ? TYPE_CMYK_DBL : TYPE_RGB_DBL;
        if (profile) {
            toLab.reset(cmsCreateTransform(profile.get(), device, labProfile.get(), TYPE_Lab_DBL,
                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
            toDevice.reset(cmsCreateTransform(labProfile.get(), TYPE_Lab_DBL, profile.get(), device,
                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
        }
        // Set in the body, after the members declared before it have been initialised; `lab` and
        // `device` both rely on it.
        this->channels = channels;
    }
    // LittleCMS's double formats: CMYK 0..100, RGB 0..1.
    Triple lab(const double *device) const
    {
        // Sized for CMYK; RGB uses the first three entries, scaled from 0..255 down to 0..1.
        double in[4];
        for (int i = 0; i < channels; ++i)
            in[i] = channels == 4 ? device[i] : device[i] / 255.0;
        cmsCIELab out;
        cmsDoTransform(toLab.get(), in, &out, 1);
        return {out.L, out.a, out.b};
    }
    // Gives the device value in the chart's own units. For example, an RGB channel that LittleCMS
    // returns as 0.5 comes back as 127.5, while CMYK stays in 0..100.
    std::vector<double> device(const Triple &value) const
    {
        const cmsCIELab in {value[0], value[1], value[2]};
        double out[4];
        cmsDoTransform(toDevice.get(), &in, out, 1);
        std::vector<double> device(out, out + channels);
        if (channels == 3)
            for (double &v : device)
                v *= 255.0;
        return device;
    }
    LcmsProfile profile;
    LcmsProfile labProfile;
    LcmsTransform toLab;
    LcmsTransform toDevice;
    int channels;
};

double deltaE(const Triple &a, const Triple &b)
{
    int status = -1;
    VnxColor *x = VnxColorCreate(a.data(), 3, kVnxColorSpaceLab, nullptr, &status);
    VnxColor *y = VnxColorCreate(b.data(), 3, kVnxColorSpaceLab, nullptr, &status);
    // CIEDE2000 with unit weights, computed by the library under test, so every accuracy threshold
    // in this file is in that metric.
    const double d = VnxCalculateDeltaE2000(x, y, 1.0, 1.0, 1.0, &status);
    VnxColorRelease(x);
    VnxColorRelease(y);
    return d;
}

// A random device colour within an ink limit.
std::vector<double> randomDevice(QRandomGenerator &random, int channels, double limit)
{
    for (;;) {
        std::vector<double> device(static_cast<size_t>(channels));
        for (double &v : device)
            v = random.bounded(channels == 4 ? 100.0 : 255.0);
        if (totalInk(device) <= limit)
            return device;
    }
}

// The device colours of a chart.
std::vector<std::vector<double>> devicesOf(const Chart &chart)
{
    std::vector<std::vector<double>> out;
    for (int i = 0; i < chart.count; ++i)
        out.push_back(coordsOf(chart.colors[i]));
    return out;
}

// A chart array of the given colours (a copy).
Chart makeChart(const std::vector<std::vector<double>> &colors, VnxColorSpace space)
{
    // One more slot than there are colours is allocated; calloc leaves that last pointer null
    // after the colours.
    auto **array = static_cast<VnxColor **>(std::calloc(colors.size() + 1, sizeof(VnxColor *)));
    for (size_t i = 0; i < colors.size(); ++i) {
        int status = -1;
        array[i] = VnxColorCreate(colors[i].data(), int(colors[i].size()), space, nullptr, &status);
    }
    return Chart(array, int(colors.size()));
}

// A test printer with a flaw: a bump of lightness around one patch of the short chart,
// narrower than the chart's grid.
struct FlawedPrinter
{
    // The flaw point is given in device units: percent for CMYK and 0..255 for RGB. `scale` brings
    // each channel to 0..1 so that a distance compares alike for both kinds.
    explicit FlawedPrinter(int kind)
        : channels(kind == 0 ? 4 : 3)
        , scale(kind == 0 ? 100.0 : 255.0)
        , flaw(kind == 0 ? std::vector<double> {45, 70, 0, 20} : std::vector<double> {128, 192, 96})
    { }
    // Euclidean distance in normalised units. For example, an RGB value differing from {128, 192,
    // 96} by 25.5 in one channel gives 0.1.
    double distance(const std::vector<double> &device) const
    {
        double d2 = 0.0;
        for (int i = 0; i < channels; ++i)
            d2 += std::pow((device[size_t(i)] - flaw[size_t(i)]) / scale, 2);
        return std::sqrt(d2);
    }
    Triple lab(const std::vector<double> &device) const
    {
        Triple value = modelLab(device.data(), channels);
        // The bump adds 15·exp(−(d/0.07)²) to L*. That is 15 at the flaw, about 5.5 at d = 0.07,
        // and about 0.15 at d = 0.15, the radius the optimised-target test treats as near.
        value[0] += 15.0 * std::exp(-std::pow(distance(device) / 0.07, 2));
        return value;
    }
    // Works like `readChart` but goes through the flawed model, so readings near the flaw are
    // lighter than the plain model predicts.
    Chart read(const Chart &targets) const
    {
        auto **values
            = static_cast<VnxColor **>(std::calloc(size_t(targets.count) + 1, sizeof(VnxColor *)));
        for (int i = 0; i < targets.count; ++i) {
            const Triple value = lab(coordsOf(targets.colors[i]));
            int status = -1;
            values[i] = VnxColorCreate(value.data(), 3, kVnxColorSpaceLab, nullptr, &status);
        }
        return Chart(values, targets.count);
    }
    int channels;
    double scale;
    std::vector<double> flaw;
};

} // namespace

class TestVetrixPrinter : public QObject
{
    Q_OBJECT

private slots:
    void charts_data();
    void charts();
    void chartFailures_data();
    void chartFailures();
    void patchFile_data();
    void patchFile();
    void malformedPatchFile_data();
    void malformedPatchFile();
    void printerProfile_data();
    void printerProfile();
    void profileFailures_data();
    void profileFailures();
    void blackGeneration_data();
    void blackGeneration();
    void optimizedTarget_data();
    void optimizedTarget();
    void secondChartRefines();
    void spotClusters();
    void imageColours();
    void displayVideoLuts();

private:
    // The device grid of the test printer's CMYK chart at an ink limit, made once for the rows
    // that share it; none when the model cannot be fitted to the chart.
    const DeviceGrid *cmykGrid(int inkLimit);

    // Profiles, images and blocker files are written here; the directory is removed along with the
    // test object.
    QTemporaryDir m_dir;
    // Keyed by ink limit. An entry stays empty when the fit fails, and an empty entry is fitted
    // again on the next call.
    std::map<int, std::unique_ptr<DeviceGrid>> m_cmykGrids;
};

const DeviceGrid *TestVetrixPrinter::cmykGrid(int inkLimit)
{
    // `operator[]` inserts an empty pointer for a new limit, so the check below covers both a
    // first call and an earlier failed fit.
    std::unique_ptr<DeviceGrid> &grid = m_cmykGrids[inkLimit];
    if (!grid) {
        const Chart targets = shortChart(0, inkLimit);
        PrinterModel model;
        std::vector<double> unit;
        std::vector<ColorMath::Triple> lab;
        for (const std::vector<double> &device : devicesOf(targets)) {
            // The device values are flattened four per patch and scaled from percent to 0..1, the
            // unit the model fit takes; the Lab list stays in patch order with them.
            for (double v : device)
                unit.push_back(v / 100.0);
            const Triple value = PrinterTestModel::cmykToLab(device.data());
            lab.push_back({value[0], value[1], value[2]});
        }
        // The grid is built from the fitted model with 11 as its size argument; when the fit
        // fails, the entry is left empty and the caller's check fails.
        if (model.fit(kVnxColorSpaceCMYK, unit, lab))
            grid = std::make_unique<DeviceGrid>(model, 11);
    }
    return grid.get();
}

void TestVetrixPrinter::charts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("limit");
    // 400 % for CMYK and 300 % for RGB are the totals of every channel at full ink, as computed by
    // `totalInk`, so these rows put no real limit on the chart.
    QTest::newRow("CMYK, no limit") << 0 << 400;
    QTest::newRow("CMYK, 260 %") << 0 << 260;
    QTest::newRow("RGB, no limit") << 1 << 300;
    QTest::newRow("RGB, 180 %") << 1 << 180;
}

// A chart samples the device space up to the ink limit and no further: paper white, patches
// right at the limit, none over it, none twice.
void TestVetrixPrinter::charts()
{
    QFETCH(int, kind);
    QFETCH(int, limit);
    // Each chart is expected to hold more than 100 patches.
    const Chart chart = shortChart(kind, limit);
    QVERIFY(chart.count > 100);
    const size_t channels = kind == 0 ? 4 : 3;
    double most = 0.0;
    bool paper = false;
    QSet<QString> seen;
    for (const std::vector<double> &device : devicesOf(chart)) {
        QCOMPARE(device.size(), channels);
        int status = -1;
        QCOMPARE(VnxColorGetColorSpace(chart.colors[0], &status), kind == 0 ? 9 : 5);
        const double ink = totalInk(device);
        // The small tolerance allows for rounding in the chart's values; anything truly over the
        // limit fails and prints its total.
        QVERIFY2(ink <= limit + 1e-9, qPrintable(QString::number(ink)));
        most = std::max(most, ink);
        // A total below 1e-9 counts as paper white.
        paper = paper || ink < 1e-9;
        QString key;
        // Duplicates are judged on values rounded to three decimals.
        for (double v : device)
            key += QString::number(v, 'f', 3) + QLatin1Char(' ');
        QVERIFY2(!seen.contains(key), qPrintable(key));
        seen.insert(key);
    }
    QVERIFY(paper);
    // At least one patch has to reach the limit to within 1e-6, so the chart is shown to reach the
    // limit and not stop short of it.
    QVERIFY2(most > limit - 1e-6, qPrintable(QString::number(most)));
}

void TestVetrixPrinter::chartFailures_data()
{
    QTest::addColumn<int>("limitSpace");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("limitStatus");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("chartStatus");
    // In these columns 0 stands for success. Rows whose limit is accepted go on to make the chart,
    // and only those rows use `kind` and `chartStatus`.
    QTest::newRow("unknown kind") << 9 << 300 << 0 << 2 << int(kVnxErrParam);
    QTest::newRow("RGB limit for a CMYK chart") << 5 << 300 << 0 << 0 << int(kVnxErrParam);
    // The rows put the accepted CMYK limits between 100 and 400, and RGB limits up to 300.
    QTest::newRow("CMYK limit below 100") << 9 << 99 << int(kVnxErrParam) << 0 << 0;
    QTest::newRow("CMYK limit over 400") << 9 << 401 << int(kVnxErrParam) << 0 << 0;
    QTest::newRow("RGB limit over 300") << 5 << 301 << int(kVnxErrParam) << 1 << 0;
    // A limit in space 1 is refused with a colour-space error rather than a parameter error.
    QTest::newRow("Lab limit") << 1 << 300 << int(kVnxErrColorSpace) << 0 << 0;
}

// A refused limit makes no object; a refused chart gives no colours and a zero count.
void TestVetrixPrinter::chartFailures()
{
    QFETCH(int, limitSpace);
    QFETCH(int, limit);
    QFETCH(int, limitStatus);
    QFETCH(int, kind);
    QFETCH(int, chartStatus);
    int status = -1;
    VnxInkLimit *inkLimit = VnxInkLimitCreate(limitSpace, limit, &status);
    QCOMPARE(status, limitStatus);
    // A handle is returned exactly when the status is 0.
    QCOMPARE(inkLimit == nullptr, limitStatus != 0);
    // Rows whose limit is refused stop here, which is why their chart columns hold 0.
    if (!inkLimit)
        return;
    // Preset to a non-zero value so the check below proves the failing call writes 0 into the
    // count.
    int count = 7;
    VnxColor **chart = VnxChartCreate(kind, inkLimit, &count, &status);
    VnxInkLimitRelease(inkLimit);
    QCOMPARE(status, chartStatus);
    QVERIFY(!chart);
    QCOMPARE(count, 0);
}

void TestVetrixPrinter::patchFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("space");
    QTest::addColumn<QVector<double>>("values");
    // `values` lists every coordinate of every patch in file order: three RGB patches here, and
    // two patches in each of the other rows.
    QTest::newRow("RGB, quoted names, comments")
        << "rgb_chart.txt" << 5 << QVector<double> {255, 255, 255, 255, 0, 0, 127.5, 128, 128};
    QTest::newRow("CMYK columns of a reading file")
        << "cmyk_readings.txt" << 9 << QVector<double> {0, 0, 0, 0, 100, 0, 0, 0};
    // The same file read for space 1 gives the Lab columns instead of the CMYK ones.
    QTest::newRow("Lab columns of the same file")
        << "cmyk_readings.txt" << 1 << QVector<double> {95.1, -0.5, 2.25, 55.4, -37.0, -50.5};
    QTest::newRow("XYZ") << "xyz_readings.txt" << 0
                         << QVector<double> {95.05, 100.0, 108.9, 41.24, 21.26, 1.93};
}

// The colours of the asked space come back in file order, whatever else the file holds.
void TestVetrixPrinter::patchFile()
{
    QFETCH(QString, file);
    QFETCH(int, space);
    QFETCH(QVector<double>, values);
    Str path(QFINDTESTDATA(QStringLiteral("fixtures/") + file));
    int status = -1, count = -1;
    VnxColor **colors = VnxColorMeasuredPatchesCreateFromFile(path.s, space, &count, &status);
    // Wrapping the array before any check means it is released even if a QCOMPARE returns early.
    const Chart chart(colors, count);
    QCOMPARE(status, 0);
    QVector<double> read;
    for (int i = 0; i < chart.count; ++i) {
        // Every colour reports the asked space, not some other space the file also holds.
        QCOMPARE(VnxColorGetColorSpace(chart.colors[i], &status), space);
        for (double v : coordsOf(chart.colors[i]))
            read.append(v);
    }
    QCOMPARE(read, values);
}

void TestVetrixPrinter::malformedPatchFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("expected");
    const int parse = kVnxErrParse;
    QTest::newRow("missing file") << "no_such_file.txt" << 5 << int(kVnxErrFile);
    // The RGB chart asked for space 0 reports kVnxErrNotFound, while space 4 reports kVnxErrParam.
    // The rows keep these two outcomes apart.
    QTest::newRow("fields of another space") << "rgb_chart.txt" << 0 << int(kVnxErrNotFound);
    QTest::newRow("space that is not a file's") << "rgb_chart.txt" << 4 << int(kVnxErrParam);
    QTest::newRow("short row") << "short_row.txt" << 5 << parse;
    QTest::newRow("no END_DATA") << "unfinished_data.txt" << 5 << parse;
    QTest::newRow("not a number") << "bad_number.txt" << 5 << parse;
    QTest::newRow("device value out of range") << "out_of_range.txt" << 5 << parse;
    QTest::newRow("NUMBER_OF_SETS disagrees") << "count_mismatch.txt" << 5 << parse;
    QTest::newRow("field named twice") << "duplicate_field.txt" << 5 << parse;
    QTest::newRow("no format block") << "no_format.txt" << 5 << parse;
    QTest::newRow("no patches") << "no_patches.txt" << 5 << parse;
    QTest::newRow("not finite") << "not_finite.txt" << 0 << parse;
    QTest::newRow("open quote") << "open_quote.txt" << 5 << parse;
}

// A file that cannot be trusted gives no colours at all, with a status that says why.
void TestVetrixPrinter::malformedPatchFile()
{
    QFETCH(QString, file);
    QFETCH(int, space);
    QFETCH(int, expected);
    // A name inside the empty temporary directory gives a path that surely does not exist, rather
    // than going through the fixture lookup.
    Str path(file == QLatin1String("no_such_file.txt")
            ? m_dir.filePath(file)
            : QFINDTESTDATA(QStringLiteral("fixtures/") + file));
    int status = -1, count = -1;
    VnxColor **chart = VnxColorMeasuredPatchesCreateFromFile(path.s, space, &count, &status);
    QCOMPARE(status, expected);
    QVERIFY(!chart);
    QCOMPARE(count, 0);
}

void TestVetrixPrinter::printerProfile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("inkLimit");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("name"); // the file's base name, which becomes the description
    QTest::addColumn<QByteArray>("ascii"); // what a reader of the v2 ASCII part gets
    // The `ascii` column is read only for version 2, so the v4 rows leave it empty.
    QTest::newRow("CMYK, 300 %, v4")
        << 0 << 300 << 4 << QStringLiteral("cmyk-300-v4") << QByteArray();
    QTest::newRow("CMYK, 400 %, v2")
        << 0 << 400 << 2 << QStringLiteral("cmyk-400-v2") << QByteArrayLiteral("cmyk-400-v2");
    QTest::newRow("RGB, v4, non-ASCII name")
        << 1 << 300 << 4 << QStringLiteral("B\u00fcro-Drucker \u6771\u4eac \U0001F5A8")
        << QByteArray();
    QTest::newRow("RGB, v2") << 1 << 300 << 2 << QStringLiteral("rgb-v2")
                             << QByteArrayLiteral("rgb-v2");
    QTest::newRow("RGB, v2, non-ASCII name")
        << 1 << 300 << 2 << QStringLiteral("B\u00fcro-Drucker \u6771\u4eac \U0001F5A8")
        << QByteArrayLiteral("B?ro-Drucker ?? ?");
}

// The profile predicts the printer it was measured from, and its way back never asks for
// more ink than the chart was printed with.
void TestVetrixPrinter::printerProfile()
{
    QFETCH(int, kind);
    QFETCH(int, inkLimit);
    QFETCH(int, version);
    QFETCH(QString, name);
    QFETCH(QByteArray, ascii);
    // The channel count sets the LittleCMS formats and the ink arithmetic used further down.
    const int channels = kind == 0 ? 4 : 3;
    const Chart targets = shortChart(kind, inkLimit);
    QVERIFY(targets.count > 0);
    const Chart readings = readChart(targets);

    int status = -1;
    // The arguments are in the same order as in `blackGeneration`: type 0, amount 1, and -1 in the
    // ink-limit and black-limit places. The generation is passed for RGB rows as well.
    VnxBlackGeneration *black = VnxBlackGenerationCreate(0, 1, -1.0, 0, 0, -1, -1, &status);
    QCOMPARE(status, 0);
    VnxProfileParams *params = printerParams(version, black);
    const QString path = m_dir.filePath(name + QStringLiteral(".icc"));
    Str file(path);
    // The call both writes the file and returns a handle. The handle is released at once, and
    // every later check reads the file.
    VnxDeviceProfile *made
        = VnxProfileCreate(targets.colors, readings.colors, file.s, targets.count, params, &status);
    VnxProfilePrinterParamsRelease(params);
    VnxBlackGenerationRelease(black);
    QCOMPARE(status, 0);
    QVERIFY(made);
    VnxDeviceProfileRelease(made);

    // The chart travels inside the profile.
    VnxColor **measuredBack = nullptr, **deviceBack = nullptr;
    int stored = 0;
    // The measured colours come out first and the device colours second, which is why
    // `storedReadings` is declared before `storedTargets`.
    VnxProfileExtractMeasuredData(file.s, &measuredBack, &deviceBack, &stored, &status);
    const Chart storedReadings(measuredBack, stored), storedTargets(deviceBack, stored);
    QCOMPARE(status, 0);
    QCOMPARE(stored, targets.count);
    // Only the last patch is compared, in both the device and the measured arrays.
    QCOMPARE(coordsOf(storedTargets.colors[stored - 1]), coordsOf(targets.colors[stored - 1]));
    QCOMPARE(coordsOf(storedReadings.colors[stored - 1]), coordsOf(readings.colors[stored - 1]));

    const ProfileUse use(path, channels);
    QVERIFY(use.profile);
    char creator[5] = {};
    // The creator signature is four bytes packed high byte first; shifting by 24, 16, 8 and 0
    // spells it out, and `creator[4]` stays 0 to end the string.
    const cmsUInt32Number signature = cmsGetHeaderCreator(use.profile.get());
    for (int i = 0; i < 4; ++i)
        creator[i] = char(signature >> (24 - 8 * i));
    QCOMPARE(QByteArray(creator), QByteArray("VNTD"));
    // The top byte of the encoded version is the major version, so this compares 2 or 4 with the
    // row.
    QCOMPARE(int(cmsGetEncodedICCversion(use.profile.get()) >> 24), version);
    QCOMPARE(cmsGetDeviceClass(use.profile.get()), cmsSigOutputClass);
    QCOMPARE(cmsGetColorSpace(use.profile.get()), channels == 4 ? cmsSigCmykData : cmsSigRgbData);
    QVERIFY(use.toLab && use.toDevice);

    // The name reads back whole; a v2 profile's ASCII part stays 7-bit for older readers.
    VnxProfile *opened = VnxProfileFromPathCreate(file.s, &status);
    // The description is read back through the library's own reader and has to equal the file's
    // base name.
    QCOMPARE(status, 0);
    VnxUniString *description = VnxProfileGetDescription(opened, &status);
    const QString described = textOf(description);
    VnxUniStringRelease(description);
    VnxProfileRelease(opened);
    QCOMPARE(status, 0);
    QCOMPARE(described, name);
    if (version == 2) {
        // The v2 ASCII part is read through LittleCMS as an English/US string, the way an older
        // reader would see it.
        const auto *mlu = static_cast<const cmsMLU *>(
            cmsReadTag(use.profile.get(), cmsSigProfileDescriptionTag));
        QVERIFY(mlu);
        char plain[256] = {};
        cmsMLUgetASCII(mlu, "en", "US", plain, sizeof plain);
        QCOMPARE(QByteArray(plain), ascii);
    }

    // A fixed seed makes the 100 samples, and therefore the averages, the same on every run.
    QRandomGenerator random(42);
    double sum = 0.0, worstRoundTrip = 0.0, roundTripSum = 0.0, mostInk = 0.0;
    for (int i = 0; i < 100; ++i) {
        const std::vector<double> device = randomDevice(random, channels, inkLimit);
        const Triple truth = modelLab(device.data(), channels);
        // Forward accuracy: what the profile predicts for a device value, compared with what the
        // model printer actually gives.
        sum += deltaE(use.lab(device.data()), truth);
        // Back to device values and printed again.
        const std::vector<double> back = use.device(truth);
        // Ink is measured on the values the profile sends back, so the check below bounds the
        // inverse direction.
        mostInk = std::max(mostInk, totalInk(back));
        // Round trip: the profile's device values for the true colour are printed by the model and
        // compared with that colour.
        const double trip = deltaE(modelLab(back.data(), channels), truth);
        roundTripSum += trip;
        worstRoundTrip = std::max(worstRoundTrip, trip);
    }
    // Both averages have to stay within a mean ΔE2000 of 2, and the ink within the limit plus 0.01
    // %.
    QVERIFY2(sum / 100 <= 2.0, qPrintable(QString::number(sum / 100)));
    QVERIFY2(mostInk <= inkLimit + 0.01, qPrintable(QString::number(mostInk)));
    QVERIFY2(roundTripSum / 100 <= 2.0, qPrintable(QString::number(roundTripSum / 100)));
}

void TestVetrixPrinter::profileFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("expected");
    // Each tag is matched in `profileFailures` to break one input. Every other input stays valid,
    // so the status can be traced to that one fault.
    QTest::newRow("display parameters") << "display" << int(kVnxErrParam);
    QTest::newRow("no parameters") << "no params" << int(kVnxErrParam);
    QTest::newRow("no path") << "no path" << int(kVnxErrParam);
    QTest::newRow("ten patches") << "few" << int(kVnxErrParam);
    QTest::newRow("CMYK among RGB patches") << "mixed" << int(kVnxErrParam);
    QTest::newRow("reading in RGB") << "rgb reading" << int(kVnxErrColorSpace);
    QTest::newRow("folder that is a file") << "unwritable" << int(kVnxErrWrite);
    QTest::newRow("a link where the profile goes") << "link" << int(kVnxErrWrite);
}

// A profile that cannot be made leaves nothing behind: no handle and no file.
void TestVetrixPrinter::profileFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, expected);
    // An RGB chart with no effective ink limit is the valid base for every fault.
    Chart targets = shortChart(1, 300);
    Chart readings = readChart(targets);
    int count = targets.count;
    // Only the first ten patches are passed; the row expects that to be too few.
    if (fault == QLatin1String("few"))
        count = 10;
    if (fault == QLatin1String("mixed")) {
        int status = -1;
        const double cmyk[4] = {10, 20, 30, 40};
        // The replaced colour is released before the slot is overwritten, so the Chart later
        // releases the new colour and no longer holds the old one.
        VnxColorRelease(targets.colors[5]);
        targets.colors[5] = VnxColorCreate(cmyk, 4, kVnxColorSpaceCMYK, nullptr, &status);
    }
    if (fault == QLatin1String("rgb reading")) {
        int status = -1;
        const double rgb[3] = {10, 20, 30};
        VnxColorRelease(readings.colors[5]);
        readings.colors[5] = VnxColorCreate(rgb, 3, kVnxColorSpaceRGB, nullptr, &status);
    }
    // A regular file made for every row; in the "unwritable" row, the profile's folder in the path
    // is this file, so the write cannot succeed.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The data tag goes into the file name, so each row checks its own path.
    const QString path = fault == QLatin1String("unwritable")
        ? blocker.fileName() + QStringLiteral("/printer.icc")
        : m_dir.filePath(QStringLiteral("failed-%1.icc").arg(QTest::currentDataTag()));
    // The link's own file is someone else's and stays as it is.
    const QString linked = m_dir.filePath(QStringLiteral("someone else's.icc"));
    // A symlink placed where the profile should go, pointing to an empty file.
    if (fault == QLatin1String("link")) {
        QVERIFY(QFile(linked).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(linked, path));
    }
    Str file(path);
    int status = -1;
    // Display parameters, null, or valid version-4 printer parameters, depending on the row.
    VnxProfileParams *params = fault == QLatin1String("display")
        ? VnxProfileDisplayParamsCreate(&status)
        : fault == QLatin1String("no params") ? nullptr
                                              : printerParams(4, nullptr);
    VnxDeviceProfile *made = VnxProfileCreate(targets.colors, readings.colors,
        fault == QLatin1String("no path") ? nullptr : file.s, count, params, &status);
    VnxProfileDisplayParamsRelease(params);
    QCOMPARE(status, expected);
    QVERIFY(!made);
    // The link must still point to the same file and that file must still be empty, showing
    // nothing was written through it. In every other row no file may exist at the path.
    if (fault == QLatin1String("link")) {
        QCOMPARE(QFileInfo(path).symLinkTarget(), linked);
        QCOMPARE(QFileInfo(linked).size(), 0);
    } else {
        QVERIFY(!QFile::exists(path));
    }
}

void TestVetrixPrinter::blackGeneration_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("blackLimit");
    QTest::addColumn<int>("inkLimit");
    QTest::newRow("GCR") << 0 << -1 << 300;
    // The black limit is a percentage of black ink, and -1 sets none; `cap` below turns it into a
    // fraction.
    QTest::newRow("GCR, black up to 60 %") << 0 << 60 << 300;
    QTest::newRow("GCR, 240 % of ink") << 0 << -1 << 240;
    QTest::newRow("UCR") << 1 << -1 << 300;
}

// Black follows the generation asked for: more of it for a heavier amount, never past its
// limit, none in colourful colours under UCR; every colour is still reached within the ink
// limit.
void TestVetrixPrinter::blackGeneration()
{
    QFETCH(int, type);
    QFETCH(int, blackLimit);
    QFETCH(int, inkLimit);
    // Rows with the same ink limit share one fitted grid; the grid is null only if the model could
    // not be fitted.
    const DeviceGrid *grid = cmykGrid(inkLimit);
    QVERIFY(grid);

    // Greys down the axis, a brown, and a colourful red (C* over 40).
    const std::vector<ColorMath::Triple> colours {
        {85, 0, 0}, {65, 0, 0}, {45, 0, 0}, {30, 0, 0}, {35, 15, 15}, {50, 35, 20}};
    // The solver reports inks as fractions from 0 to 1. A 60 % black limit becomes 0.6, and no
    // limit becomes 1.0.
    const double cap = blackLimit > 0 ? blackLimit / 100.0 : 1.0;
    // Holds the black found for each colour at the previous amount. It starts at -1 so the first
    // amount always passes the check that black never shrinks.
    std::vector<double> lighter(colours.size(), -1.0);
    // Amounts run in ascending order; the check that black never shrinks depends on that order.
    for (int amount : {0, 1, 3}) {
        int status = -1;
        VnxBlackGeneration *handle
            = VnxBlackGenerationCreate(type, amount, -1.0, 0, 0, inkLimit, blackLimit, &status);
        QCOMPARE(status, 0);
        // The inverse is built from the shared grid, the ink limit and the generation's settings;
        // the handle is released before `solve` is called.
        const PrinterInverse inverse(*grid, inkLimit, *handle);
        VnxBlackGenerationRelease(handle);
        for (size_t c = 0; c < colours.size(); ++c) {
            double found[4];
            // `solve` returns the remaining colour error and fills `found` with C, M, Y and K as
            // fractions.
            const double error = inverse.solve(colours[c], found);
            const QByteArray where
                = QStringLiteral("amount %1, colour %2").arg(amount).arg(c).toUtf8();
            QVERIFY2(error < 1.0, where.constData());
            QVERIFY2(found[3] <= cap + 1e-9, where.constData());
            // The ink sum is scaled back to percent to be compared with the limit.
            QVERIFY2((found[0] + found[1] + found[2] + found[3]) * 100.0 <= inkLimit + 1e-6,
                where.constData());
            // A heavier amount may not give less black; 0.01 allows for solver noise.
            QVERIFY2(found[3] >= lighter[c] - 0.01, where.constData());
            lighter[c] = found[3];
            if (amount == 0 && c < 3)
                QCOMPARE(found[3], 0.0); // reachable greys need no black at all
        }
        // At the heaviest amount, the L 45 grey must carry more than 30 % of the cap. Colour 5,
        // with C* = √(35² + 20²) ≈ 40.3, gets no black under type 1 and more than 0.05 otherwise.
        if (amount == 3) {
            QVERIFY2(lighter[2] > 0.3 * cap, qPrintable(QString::number(lighter[2])));
            if (type == 1)
                QCOMPARE(lighter[5], 0.0);
            else
                QVERIFY2(lighter[5] > 0.05, qPrintable(QString::number(lighter[5])));
        }
    }
}

void TestVetrixPrinter::optimizedTarget_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("CMYK") << 0;
    QTest::newRow("RGB") << 1;
}

// A printer with a flaw between the chart's patches: the second chart gathers there, keeps
// to the ink limit and repeats nothing of the first.
void TestVetrixPrinter::optimizedTarget()
{
    QFETCH(int, kind);
    const int channels = kind == 0 ? 4 : 3;
    // CMYK uses a real 280 % limit; RGB's 300 % is no limit at all.
    const int limit = kind == 0 ? 280 : 300;
    const FlawedPrinter printer(kind);
    auto distance = [&](const std::vector<double> &device) { return printer.distance(device); };
    const Chart targets = shortChart(kind, limit);
    const Chart readings = printer.read(targets);

    int status = -1, labCount = 0, count = 0;
    // The correction colours form their own Chart, released separately from the second chart that
    // is built from them.
    VnxColor **correctionColors = VnxColorCorrectionValuesLabCreate(&labCount, &status);
    const Chart corrections(correctionColors, labCount);
    QCOMPARE(status, 0);
    VnxBlackGeneration *black = VnxBlackGenerationCreate(0, 1, -1.0, 0, 0, -1, -1, &status);
    // The black generation is given only for CMYK; RGB passes null.
    VnxColor **secondColors
        = VnxOptimizedTargetCreate(kind, corrections.colors, corrections.count, targets.colors,
            readings.colors, targets.count, &count, kind == 0 ? black : nullptr, &status);
    const Chart second(secondColors, count);
    VnxBlackGenerationRelease(black);
    QCOMPARE(status, 0);
    QVERIFY(second.count > 0);

    QSet<QString> first;
    auto key = [](const std::vector<double> &device) {
        QString text;
        for (double v : device)
            text += QString::number(v, 'f', 2) + QLatin1Char(' ');
        return text;
    };
    // 0.15 is the normalised distance where the bump has fallen to about 0.15 L*, so "near" means
    // inside the flaw.
    int firstNear = 0;
    for (const std::vector<double> &device : devicesOf(targets)) {
        first.insert(key(device));
        firstNear += distance(device) < 0.15 ? 1 : 0;
    }
    int secondNear = 0;
    for (const std::vector<double> &device : devicesOf(second)) {
        QCOMPARE(int(device.size()), channels);
        QVERIFY(totalInk(device) <= limit + 1e-6);
        // Rounding to two decimals sets how close a second-chart patch may be to a first-chart
        // patch before it counts as a repeat.
        QVERIFY2(!first.contains(key(device)), qPrintable(key(device)));
        secondNear += distance(device) < 0.15 ? 1 : 0;
    }
    const double firstShare = double(firstNear) / targets.count;
    const double secondShare = double(secondNear) / second.count;
    // Near patches have to be more than four times as common in the second chart: for example, 2
    // of 200 first patches near (1 %) requires more than 4 % of the second chart.
    QVERIFY2(secondShare > 4.0 * firstShare,
        qPrintable(QStringLiteral("%1 of %2 near, first chart %3 of %4")
                       .arg(secondNear)
                       .arg(second.count)
                       .arg(firstNear)
                       .arg(targets.count)));

    // The wrong kind for the chart, and an unknown kind.
    VnxColor **wrong = VnxOptimizedTargetCreate(1 - kind, nullptr, 0, targets.colors,
        readings.colors, targets.count, &count, nullptr, &status);
    // `1 - kind` swaps CMYK and RGB, so the readings no longer fit the kind: this gives a
    // colour-space error. Kind 2 below gives a parameter error.
    QCOMPARE(status, int(kVnxErrColorSpace));
    QVERIFY(!wrong);
    wrong = VnxOptimizedTargetCreate(
        2, nullptr, 0, targets.colors, readings.colors, targets.count, &count, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    QVERIFY(!wrong);
    // The count is checked after the last failing call, which sets it to 0.
    QCOMPARE(count, 0);
}

// Each spot gets the printer colour that matches it, and one step less and more per channel.
void TestVetrixPrinter::spotClusters()
{
    const Chart targets = shortChart(1, 300);
    const Chart readings = readChart(targets);
    const QString printerPath = m_dir.filePath(QStringLiteral("spot-printer.icc"));
    Str printer(printerPath);
    int status = -1;
    // An RGB printer profile is written from the model chart; the spot calls below take file
    // paths, so the profile has to exist on disk.
    VnxProfileParams *params = printerParams(4, nullptr);
    VnxDeviceProfile *made = VnxProfileCreate(
        targets.colors, readings.colors, printer.s, targets.count, params, &status);
    VnxProfilePrinterParamsRelease(params);
    VnxDeviceProfileRelease(made);
    // Release is called with null as well; the test only expects it to return.
    VnxDeviceProfileRelease(nullptr);
    QCOMPARE(status, 0);
    const QString labPath = m_dir.filePath(QStringLiteral("lab.icc"));
    // The Lab profile is saved to a file because the spot call also takes its second profile as a
    // path.
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    QVERIFY(cmsSaveProfileToFile(lab, QFile::encodeName(labPath).constData()));
    cmsCloseProfile(lab);
    Str labFile(labPath);

    // The spots are device colours of the model printer, converted to Lab, so each has a known
    // exact answer.
    const std::vector<std::vector<double>> spotDevices {{200, 60, 40}, {40, 120, 180}};
    std::vector<std::vector<double>> spotLab;
    for (const auto &device : spotDevices) {
        const Triple value = PrinterTestModel::rgbToLab(device.data());
        spotLab.push_back({value[0], value[1], value[2]});
    }
    const Chart spots = makeChart(spotLab, kVnxColorSpaceLab);
    int count = 0;
    VnxColor **clusterColors
        = VnxSpotClusterCreate(printer.s, labFile.s, spots.colors, spots.count, &count, &status);
    const Chart clusters(clusterColors, count);
    QCOMPARE(status, 0);
    // Each spot gives seven colours: the match, then one step down and up in each of the three
    // channels.
    QCOMPARE(count, 2 * 7);
    const auto devices = devicesOf(clusters);
    for (int s = 0; s < 2; ++s) {
        // The match comes first in each group of seven and is printed through the model; it has to
        // land within ΔE 2 of the spot.
        const std::vector<double> &centre = devices[size_t(s * 7)];
        const Triple printed = PrinterTestModel::rgbToLab(centre.data());
        QVERIFY2(
            deltaE(printed, {spotLab[size_t(s)][0], spotLab[size_t(s)][1], spotLab[size_t(s)][2]})
                < 2.0,
            qPrintable(QString::number(s)));
        for (int v = 1; v < 7; ++v) {
            const std::vector<double> &variant = devices[size_t(s * 7 + v)];
            int changed = 0;
            for (int c = 0; c < 3; ++c) {
                const double step = std::abs(variant[size_t(c)] - centre[size_t(c)]);
                // A variant moves by at most 12 device units, and in exactly one channel.
                QVERIFY(step <= 12.0 + 1e-9);
                changed += step > 1e-9 ? 1 : 0;
            }
            QCOMPARE(changed, 1);
        }
    }
    // Profiles the wrong way round, and one that is not there.
    VnxColor **wrong
        = VnxSpotClusterCreate(labFile.s, printer.s, spots.colors, spots.count, &count, &status);
    // With the profiles swapped, the call reports a colour-space error and returns no colours.
    QCOMPARE(status, int(kVnxErrColorSpace));
    QVERIFY(!wrong);
    Str missing(m_dir.filePath(QStringLiteral("missing.icc")));
    // A missing printer profile gives a file error, no array, and a count of 0.
    wrong = VnxSpotClusterCreate(missing.s, labFile.s, spots.colors, spots.count, &count, &status);
    QCOMPARE(status, int(kVnxErrFile));
    QVERIFY(!wrong);
    QCOMPARE(count, 0);
}

// A picture of three flat colours gives those three, largest area first, and no more than
// asked for.
void TestVetrixPrinter::imageColours()
{
    QImage picture(100, 40, QImage::Format_RGB32);
    const QRgb colours[3] = {qRgb(200, 30, 40), qRgb(20, 90, 200), qRgb(240, 230, 60)};
    // The column bands give areas of 50×40 = 2000, 30×40 = 1200 and 20×40 = 800 pixels, so the
    // expected order is colours 0, 1, 2.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 40; ++y)
            picture.setPixel(x, y, colours[x < 50 ? 0 : x < 80 ? 1 : 2]);
    const QString path = m_dir.filePath(QStringLiteral("three.png"));
    QVERIFY(picture.save(path));
    Str file(path);

    // The three colours as sRGB gives them in Lab.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // The reference Lab values come from LittleCMS's built-in sRGB profile with 8-bit input, the
    // same values the image holds.
    cmsHTRANSFORM toLab = cmsCreateTransform(
        srgb, TYPE_RGB_8, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    Triple expected[3];
    for (int i = 0; i < 3; ++i) {
        const uchar rgb[3]
            = {uchar(qRed(colours[i])), uchar(qGreen(colours[i])), uchar(qBlue(colours[i]))};
        cmsCIELab value;
        cmsDoTransform(toLab, rgb, &value, 1);
        expected[i] = {value.L, value.a, value.b};
    }
    cmsDeleteTransform(toLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(labProfile);

    // The maximum stays at 8 after the two ignored calls, which is why the buffer below holds 8 ×
    // 3 = 24 values.
    VnxSetMaximumColorCountForImageExtraction(8);
    VnxSetMaximumColorCountForImageExtraction(0); // ignored
    VnxSetMaximumColorCountForImageExtraction(257); // ignored
    std::vector<double> lab(24, 0.0);
    int status = -1;
    VnxExtractColorsFromImage(file.s, lab.data(), &status);
    QCOMPARE(status, 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(deltaE({lab[size_t(3 * i)], lab[size_t(3 * i + 1)], lab[size_t(3 * i + 2)]},
                     expected[i])
                < 0.5,
            qPrintable(QString::number(i)));
    // Slots 9 to 23, that is colours 4 to 8, are filled with -1 because only three colours exist.
    for (size_t i = 9; i < 24; ++i)
        QCOMPARE(lab[i], -1.0);

    // With a maximum of 2, the first two colours come back; each has a non-negative L* and they
    // are more than ΔE 10 apart.
    VnxSetMaximumColorCountForImageExtraction(2);
    std::vector<double> two(6, 0.0);
    VnxExtractColorsFromImage(file.s, two.data(), &status);
    QCOMPARE(status, 0);
    QVERIFY(two[0] >= 0.0 && two[3] >= 0.0);
    QVERIFY(deltaE({two[0], two[1], two[2]}, {two[3], two[4], two[5]}) > 10.0);

    Str missing(m_dir.filePath(QStringLiteral("missing.png")));
    // A missing image gives a file error and marks the first value -1.
    VnxExtractColorsFromImage(missing.s, two.data(), &status);
    QCOMPARE(status, int(kVnxErrFile));
    QCOMPARE(two[0], -1.0);
}

namespace {

// The display chart of the video-LUT calls: grey, red, green, blue at nine levels.
Chart displayChart()
{
    std::vector<std::vector<double>> readings;
    for (int level = 0; level < 9; ++level) {
        // Levels 0, 0.125, …, 1 give 9 × 4 = 36 XYZ readings, grouped by level in the order grey,
        // red, green, blue.
        const double v = level / 8.0;
        const double drives[4][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
        for (const auto &drive : drives) {
            const Triple xyz = PrinterTestModel::displayXyz(drive);
            readings.push_back({xyz[0], xyz[1], xyz[2]});
        }
    }
    return makeChart(readings, kVnxColorSpaceXYZ);
}

} // namespace

// The curves bring the display to the white point and tone asked for; the target luminance is
// the one asked for when it is to be hit and reachable, else the most the display gives there.
void TestVetrixPrinter::displayVideoLuts()
{
    const Chart chart = displayChart();
    int status = -1;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    VnxProfileDisplayParamsSetWhitePointCIEIlluminant(params, kVnxIlluminantD65, &status);
    VnxProfileDisplayParamsSetGamma(params, 2.2, &status);
    // One buffer holds the three 256-entry tables. The pointers go in by address, and the checks
    // read through whatever they hold after the call.
    std::vector<unsigned short> tables(3 * 256, 0);
    unsigned short *red = tables.data(), *green = red + 256, *blue = green + 256;
    int size = 0;
    VnxDisplayProfileGetVideoLuts(
        chart.colors, chart.count, params, &red, &green, &blue, &size, &status);
    QCOMPARE(status, 0);
    QCOMPARE(size, 256);
    // Maps a table entry to a drive from 0 to 1 and then to what the model display shows.
    auto shown = [&](int entry) {
        const double drive[3]
            = {red[entry] / 65535.0, green[entry] / 65535.0, blue[entry] / 65535.0};
        return PrinterTestModel::displayXyz(drive);
    };
    const Triple white = shown(255);
    const double sum = white[0] + white[1] + white[2];
    // The white's x = X/(X+Y+Z) and y have to be within 0.003 of D65's 0.3127 and 0.3290.
    QVERIFY2(std::abs(white[0] / sum - 0.3127) < 0.003 && std::abs(white[1] / sum - 0.3290) < 0.003,
        qPrintable(QStringLiteral("%1 %2").arg(white[0] / sum).arg(white[1] / sum)));
    const Triple black = shown(0);
    // Mid-grey luminance relative to black and white; for gamma 2.2 it should be (128/255)^2.2 ≈
    // 0.2195, within 0.02.
    const double middle = (shown(128)[1] - black[1]) / (white[1] - black[1]);
    QVERIFY2(
        std::abs(middle - std::pow(128 / 255.0, 2.2)) < 0.02, qPrintable(QString::number(middle)));
    // All three tables have to be non-decreasing.
    for (int i = 1; i < 256; ++i)
        QVERIFY(red[i] >= red[i - 1] && green[i] >= green[i - 1] && blue[i] >= blue[i - 1]);

    double result = -1.0;
    // When hitting the target is switched on, the answer is the 60 asked for; when it is off, it
    // is the white luminance the curves above already give.
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, true, &status);
    VnxDisplayGetTargetLuminance(chart.colors, chart.count, params, 60.0, &result, &status);
    QCOMPARE(status, 0);
    QVERIFY2(std::abs(result - 60.0) < 0.5, qPrintable(QString::number(result)));
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, false, &status);
    VnxDisplayGetTargetLuminance(chart.colors, chart.count, params, 60.0, &result, &status);
    QCOMPARE(status, 0);
    QVERIFY2(std::abs(result - white[1]) < 0.5, qPrintable(QString::number(result)));

    // A chart of another size, printer parameters, no room for a table.
    VnxDisplayProfileGetVideoLuts(
        chart.colors, chart.count - 2, params, &red, &green, &blue, &size, &status);
    // A chart two patches short of the expected 36 is refused.
    QCOMPARE(status, int(kVnxErrParam));
    // Printer parameters are refused by the display-curve call.
    VnxProfileParams *printer = printerParams(4, nullptr);
    VnxDisplayProfileGetVideoLuts(
        chart.colors, chart.count, printer, &red, &green, &blue, &size, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfilePrinterParamsRelease(printer);
    // A null table pointer is refused as having no room for the table.
    unsigned short *none = nullptr;
    VnxDisplayProfileGetVideoLuts(
        chart.colors, chart.count, params, &none, &green, &blue, &size, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfileDisplayParamsRelease(params);
}

// Where the first chart misses the printer, a profile of both charts follows it better.
void TestVetrixPrinter::secondChartRefines()
{
    // Uses an RGB flawed printer: the first chart misses the bump, and the second chart is read
    // through the same flaw.
    const FlawedPrinter printer(1);
    const Chart targets = shortChart(1, 300);
    const Chart readings = printer.read(targets);
    int status = -1, labCount = 0, count = 0;
    VnxColor **correctionColors = VnxColorCorrectionValuesLabCreate(&labCount, &status);
    const Chart corrections(correctionColors, labCount);
    VnxColor **secondColors = VnxOptimizedTargetCreate(1, corrections.colors, corrections.count,
        targets.colors, readings.colors, targets.count, &count, nullptr, &status);
    const Chart second(secondColors, count);
    const Chart secondReadings = printer.read(second);

    VnxProfileParams *params = printerParams(4, nullptr);
    const QString onePath = m_dir.filePath(QStringLiteral("flaw-one.icc"));
    const QString twoPath = m_dir.filePath(QStringLiteral("flaw-two.icc"));
    Str one(onePath), two(twoPath);
    VnxDeviceProfileRelease(
        VnxProfileCreate(targets.colors, readings.colors, one.s, targets.count, params, &status));
    QCOMPARE(status, 0);
    // The second profile takes both charts with their own counts.
    VnxDeviceProfileRelease(VnxProfileCreateOptimizedFromPatches(targets.colors, readings.colors,
        second.colors, secondReadings.colors, two.s, targets.count, second.count, params, &status));
    QCOMPARE(status, 0);
    VnxProfilePrinterParamsRelease(params);

    const ProfileUse first(onePath, 3), both(twoPath, 3);
    // A fixed seed keeps the 60 samples the same on every run.
    QRandomGenerator random(3);
    double firstError = 0.0, bothError = 0.0;
    for (int i = 0; i < 60; ++i) {
        std::vector<double> device(3);
        // Each channel is drawn within [−20, 20) of the flaw and clamped to 0..255. That keeps
        // samples within √3·20/255 ≈ 0.136 of the flaw, inside the bump.
        for (int c = 0; c < 3; ++c)
            device[size_t(c)]
                = std::clamp(printer.flaw[size_t(c)] + random.bounded(40.0) - 20.0, 0.0, 255.0);
        const Triple truth = printer.lab(device);
        firstError += deltaE(first.lab(device.data()), truth);
        bothError += deltaE(both.lab(device.data()), truth);
    }
    // The profile of both charts has to cut the total error of the first one by at least a
    // quarter.
    QVERIFY2(bothError < 0.75 * firstError,
        qPrintable(QStringLiteral("%1 against %2").arg(bothError / 60).arg(firstError / 60)));
}

QTEST_GUILESS_MAIN(TestVetrixPrinter)
#include "tst_vetrix_printer.moc"
