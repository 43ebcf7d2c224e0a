/*
 * Converts between the program's patch lists and readings and the colour handles of the profile
 * SDK wrapper. Patch colours become CMYK or RGB handles, readings become XYZ or Lab handles, and
 * handles returned by the wrapper are read back into patches or readings. Profile builds collect
 * lists of target and measured handles, run the wrapper call inside buildProfile, and then release
 * both lists. A thrown failure becomes a message box on the GUI thread. Display checks, Delta E
 * logging and the printer-profile version flag go through the logger and settings given at
 * construction.
 */
#include "ProfileUtility.h"

#include "IBroltSettings.h"
#include "IMeasurementLogger.h"
#include "IProfileSDKWrapper.h"
#include "IUtilities.h"
#include "QtUnicodeUtil.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {

// Size of the display chart that checkMeasurements requires; the primaries' groups of four start
// at 0, 8 and 16 inside it.
constexpr int kDisplayCheckPatches = 33;
// Number of entries extractVideoLuts accepts; the stack table is sized to it and any other
// reported length is rejected.
constexpr int kVideoLutEntries = 768;

// A UTF-8 copy of a path for the wrapper, deleted with the scope.
struct Utf8Path
{
    // Owns the array that createUnicodeString allocates with new[], so the destructor's delete[]
    // matches it.
    explicit Utf8Path(const QString &path)
        : text(QtUnicodeUtil::createUnicodeString(path))
    { }
    ~Utf8Path() { delete[] text; }
    // Copying is deleted because two copies would free the same array twice.
    Utf8Path(const Utf8Path &) = delete;
    Utf8Path &operator=(const Utf8Path &) = delete;
    // Valid only while this object lives, so it is passed only to calls that finish inside the
    // same scope.
    char *text;
};

// Euclidean distance of two three-value coordinate arrays; for example, (0,0,0) and (3,4,0) give
// 5.
double distance(const double *a, const double *b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])
        + (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

// Stores the four collaborators without owning them; the default destructor deletes none. Only
// _utilities is tested for null before use.
ProfileUtility::ProfileUtility(IProfileSDKWrapper *wrapper, IMeasurementLogger *measurementLogger,
    IBroltSettings *settings, IUtilities *utilities)
    : _wrapper(wrapper)
    , _measurementLogger(measurementLogger)
    , _settings(settings)
    , _utilities(utilities)
{ }

ProfileUtility::~ProfileUtility() = default;

// Conversions
// ---------------------------------------------------------------------------------

QList<PatchInfo> ProfileUtility::convertCMYKToPatchInfo(const QList<_VnxColor *> &colors)
{
    QList<PatchInfo> patches;
    for (_VnxColor *handle : colors) {
        // The coordinate array is owned here and freed with delete[]; the first four values are
        // read as C, M, Y, K.
        std::unique_ptr<double[]> c(_wrapper->getColorCords(handle));
        QColor color;
        // Wrapper values are percentages: each is divided by 100 and clamped to 0..1, so 50
        // becomes 0.5 and 120 becomes 1.0. Alpha is always opaque.
        color.setCmykF(qBound(0.0, c[0] / 100.0, 1.0), qBound(0.0, c[1] / 100.0, 1.0),
            qBound(0.0, c[2] / 100.0, 1.0), qBound(0.0, c[3] / 100.0, 1.0), 1.0);
        patches.append(PatchInfo(color));
    }
    return patches;
}

QList<PatchInfo> ProfileUtility::convertRGBToPatchInfo(const QList<_VnxColor *> &colors)
{
    QList<PatchInfo> patches;
    for (_VnxColor *handle : colors) {
        std::unique_ptr<double[]> c(_wrapper->getColorCords(handle));
        QColor color;
        // int() truncates toward zero before clamping to 0..255, so 254.9 becomes 254 and -3.2
        // becomes 0.
        color.setRgb(
            qBound(0, int(c[0]), 255), qBound(0, int(c[1]), 255), qBound(0, int(c[2]), 255), 255);
        patches.append(PatchInfo(color));
    }
    return patches;
}

_VnxColor *ProfileUtility::getVnxCmykValues(const QColor &color)
{
    qreal c = 0, m = 0, y = 0, k = 0;
    color.getCmykF(&c, &m, &y, &k);
    // QColor gives fractions in 0..1; scaling by 100 gives the percentage range that
    // convertCMYKToPatchInfo divides back, so 0.25 goes out as 25. The caller owns the returned
    // handle.
    double values[4] = {c * 100.0, m * 100.0, y * 100.0, k * 100.0};
    return _wrapper->createColorRef(values, 4, kVnxColorSpaceCMYK);
}

_VnxColor *ProfileUtility::getVnxRgbValues(const QColor &color)
{
    int r = 0, g = 0, b = 0;
    color.getRgb(&r, &g, &b);
    // Integer channels in 0..255 are passed as doubles, the same range convertRGBToPatchInfo
    // clamps when reading back.
    double values[3] = {double(r), double(g), double(b)};
    return _wrapper->createColorRef(values, 3, kVnxColorSpaceRGB);
}

_VnxColor *ProfileUtility::labHandle(const PatchMeasurementData &record)
{
    // A Lab handle is made even when the record's Lab data is not marked available.
    double lab[3] = {record.lab[0], record.lab[1], record.lab[2]};
    return _wrapper->createColorRef(lab, 3, kVnxColorSpaceLab);
}

// Appends to the caller's lists without clearing them, one target and one measured handle per
// patch, so index i in both lists refers to patch i. The caller releases both lists.
void ProfileUtility::getTargetAndMeasuredPatches(const QList<PatchInfo> &patches, bool cmyk,
    QList<_VnxColor *> &targets, QList<_VnxColor *> &measured)
{
    for (const PatchInfo &patch : patches) {
        targets.append(cmyk ? getVnxCmykValues(patch.color) : getVnxRgbValues(patch.color));
        measured.append(labHandle(patch.measurement));
    }
}

void ProfileUtility::getCMYKTargetAndMeasuredPatches(
    const QList<PatchInfo> &patches, QList<_VnxColor *> &targets, QList<_VnxColor *> &measured)
{
    getTargetAndMeasuredPatches(patches, true, targets, measured);
}

void ProfileUtility::getRGBTargetAndMeasuredPatches(
    const QList<PatchInfo> &patches, QList<_VnxColor *> &targets, QList<_VnxColor *> &measured)
{
    getTargetAndMeasuredPatches(patches, false, targets, measured);
}

QList<_VnxColor *> ProfileUtility::extractLabXYZMeasurement(
    const QList<PatchMeasurementData> &records)
{
    QList<_VnxColor *> handles;
    for (const PatchMeasurementData &record : records) {
        // XYZ wins when a record has both. Records with neither are skipped, so a handle's index
        // can differ from its record's index.
        if (record.isXYZDataAvailable()) {
            double xyz[3] = {record.xyz[0], record.xyz[1], record.xyz[2]};
            handles.append(_wrapper->createColorRef(xyz, 3, kVnxColorSpaceXYZ));
        } else if (record.isLabDataAvailable()) {
            handles.append(labHandle(record));
        }
    }
    return handles;
}

// Copies each patch's measurement into a record list and reuses the record overload, so the same
// XYZ-first rule and skipping apply.
QList<_VnxColor *> ProfileUtility::extractLabXYZMeasurement(const QList<PatchInfo> &patches)
{
    QList<PatchMeasurementData> records;
    for (const PatchInfo &patch : patches)
        records.append(patch.measurement);
    return extractLabXYZMeasurement(records);
}

// Profile creation
// ----------------------------------------------------------------------------

void ProfileUtility::showCreationFailure(const QString &text)
{
    // Without a utilities object the failure is dropped without any message.
    if (!_utilities)
        return;
    // The pointer, title and text are captured by value, so a queued call stays valid after this
    // method returns.
    IUtilities *utilities = _utilities;
    const QString title = tr("Error");
    auto show
        = [utilities, title, text]() { utilities->showMessageBox(title, text, false, nullptr); };
    // The profile-create thread builds printer profiles; a box belongs to the GUI thread.
    QCoreApplication *application = QCoreApplication::instance();
    // With no application, or when already on its thread, the box is shown at once and blocks.
    // Otherwise the call is queued and this method returns first.
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    else
        show();
}

bool ProfileUtility::buildProfile(const std::function<_VnxDeviceProfile *()> &build)
{
    // A null profile counts as failure with no message. A non-null profile is released at once, so
    // nothing of it is kept past the build.
    try {
        _VnxDeviceProfile *profile = build();
        if (!profile)
            return false;
        _wrapper->releaseDeviceProfile(profile);
        return true;
    } catch (const std::exception &failure) {
        // The exception text is decoded as local 8-bit.
        showCreationFailure(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        showCreationFailure(tr("Error Creating Profile."));
    }
    return false;
}

// Handles are made before the build and released after it whether the build succeeds, fails or
// throws, because buildProfile catches every exception.
bool ProfileUtility::createProfile(const QList<PatchInfo> &patches, const QString &path, bool cmyk)
{
    QList<_VnxColor *> targets, measured;
    getTargetAndMeasuredPatches(patches, cmyk, targets, measured);
    const bool created = buildProfile([&] {
        const bool version2 = isVersion2PrinterProfile();
        // The UTF-8 path lives only for the duration of the wrapper call.
        Utf8Path file(path);
        // patches.size() matches both list lengths, because one handle of each kind was added per
        // patch.
        return _wrapper->createPrinterProfile(
            targets, measured, file.text, patches.size(), version2);
    });
    _wrapper->releaseColorRefList(targets);
    _wrapper->releaseColorRefList(measured);
    return created;
}

// Same flow as createProfile with two patch sets, each with its own target and measured lists and
// its own size passed to the wrapper.
bool ProfileUtility::createOptimizedProfile(
    const QList<PatchInfo> &first, const QList<PatchInfo> &second, const QString &path, bool cmyk)
{
    QList<_VnxColor *> targets1, measured1, targets2, measured2;
    getTargetAndMeasuredPatches(first, cmyk, targets1, measured1);
    getTargetAndMeasuredPatches(second, cmyk, targets2, measured2);
    const bool created = buildProfile([&] {
        const bool version2 = isVersion2PrinterProfile();
        if (cmyk) {
            // Output only for CMYK. The flush makes it appear before the wrapper call runs.
            std::printf(" Before profileSDKWrapper->createOptimizedPrinterProfile %d %d\n",
                first.size(), second.size());
            std::fflush(stdout);
        }
        Utf8Path file(path);
        return _wrapper->createOptimizedPrinterProfile(targets1, measured1, targets2, measured2,
            file.text, first.size(), second.size(), version2);
    });
    // All four lists are released after the build, also on failure.
    for (const QList<_VnxColor *> *list : {&targets1, &measured1, &targets2, &measured2})
        _wrapper->releaseColorRefList(*list);
    return created;
}

bool ProfileUtility::createCMYKProfile(QList<PatchInfo> patches, const QString &path)
{
    // The patches are taken by value as the interface declares, then passed on by reference.
    return createProfile(patches, path, true);
}

bool ProfileUtility::createRGBProfile(QList<PatchInfo> patches, const QString &path)
{
    return createProfile(patches, path, false);
}

bool ProfileUtility::createOptimizedCMYKProfile(
    QList<PatchInfo> first, QList<PatchInfo> second, const QString &path)
{
    return createOptimizedProfile(first, second, path, true);
}

bool ProfileUtility::createOptimizedRGBProfile(
    QList<PatchInfo> first, QList<PatchInfo> second, const QString &path)
{
    return createOptimizedProfile(first, second, path, false);
}

// Target generation
// ---------------------------------------------------------------------------

QList<PatchInfo> ProfileUtility::getReferenceValues(int *count, bool cmyk)
{
    // The wrapper writes the chart size into count. The returned patches are built from the handle
    // list, which is released afterwards.
    const QList<_VnxColor *> chart = cmyk ? _wrapper->generateCmykShortTestChart(count)
                                          : _wrapper->generateRgbShortTestChart(count);
    const QList<PatchInfo> patches
        = cmyk ? convertCMYKToPatchInfo(chart) : convertRGBToPatchInfo(chart);
    _wrapper->releaseColorRefList(chart);
    return patches;
}

QList<PatchInfo> ProfileUtility::getOptimizedReferenceValues(QList<PatchInfo> measured, bool cmyk)
{
    int correctionCount = 0;
    // Lab correction values from the wrapper are combined with target and measured handles of the
    // given patches to generate the new chart.
    const QList<_VnxColor *> corrections = _wrapper->getLabCorrectionValues(&correctionCount);
    QList<_VnxColor *> targets, readings;
    getTargetAndMeasuredPatches(measured, cmyk, targets, readings);
    const QList<_VnxColor *> result = cmyk
        ? _wrapper->generateOptimizedCmykTarget(corrections, targets, readings)
        : _wrapper->generateOptimizedRgbTarget(corrections, targets, readings);
    QList<PatchInfo> patches;
    // An empty result gives an empty list; all four lists, the empty result included, are still
    // released.
    if (!result.isEmpty())
        patches = cmyk ? convertCMYKToPatchInfo(result) : convertRGBToPatchInfo(result);
    _wrapper->releaseColorRefList(targets);
    _wrapper->releaseColorRefList(readings);
    _wrapper->releaseColorRefList(corrections);
    _wrapper->releaseColorRefList(result);
    return patches;
}

QList<PatchInfo> ProfileUtility::generateSpotColorCorrecionPatches(
    const QString &printerProfilePath, const QString &labProfilePath,
    const QList<PatchMeasurementData> &spots, bool rgb, int *count)
{
    // The spot readings become XYZ or Lab handles. The rgb flag only chooses how the generated
    // patches are read back.
    const QList<_VnxColor *> spotHandles = extractLabXYZMeasurement(spots);
    Utf8Path printer(printerProfilePath), lab(labProfilePath);
    const QList<_VnxColor *> clusters = _wrapper->generateSpotColorCorrection(
        printer.text, lab.text, spotHandles, spotHandles.size(), count);
    const QList<PatchInfo> patches
        = rgb ? convertRGBToPatchInfo(clusters) : convertCMYKToPatchInfo(clusters);
    *count = patches.size();
    _wrapper->releaseColorRefList(clusters);
    _wrapper->releaseColorRefList(spotHandles);
    return patches;
}

QList<PatchMeasurementData> ProfileUtility::extractColorsFromImage(
    const QString &imagePath, int count)
{
    // Zero or negative counts return an empty list before any allocation.
    if (count <= 0)
        return {};
    // Holds count Lab triples preset to -1. The size_t multiplication keeps large counts from
    // overflowing int.
    std::vector<double> lab(size_t(count) * 3, -1.0);
    Utf8Path path(imagePath);
    QList<PatchMeasurementData> colours;
    // A failed extraction returns an empty list.
    if (!_wrapper->extractColorsFromImage(path.text, count, lab.data()))
        return colours;
    // Reading stops at the first triple whose first value is negative; for count 5 with three
    // colours found, three records are returned.
    for (int i = 0; i < count; ++i) {
        // A picture of fewer colours leaves the rest of the slots absent (-1).
        if (lab[size_t(3 * i)] < 0.0)
            break;
        PatchMeasurementData record;
        for (int k = 0; k < 3; ++k)
            record.lab[k] = lab[size_t(3 * i + k)];
        colours.append(record);
    }
    return colours;
}

// Data extraction
// -----------------------------------------------------------------------------

QList<PatchMeasurementData> ProfileUtility::getMeasuredPatchesFromFile(
    const QString &path, bool xyz)
{
    int count = 0;
    // The xyz flag picks both the space the wrapper reads and which triple of each record is
    // filled; the other triple stays at its default.
    const QList<_VnxColor *> colors = _wrapper->getMeasuredPatchesFromFile(path, &count, xyz);
    QList<PatchMeasurementData> records;
    for (_VnxColor *handle : colors) {
        std::unique_ptr<double[]> c(_wrapper->getColorCords(handle));
        PatchMeasurementData record;
        double *triple = xyz ? record.xyz : record.lab;
        for (int k = 0; k < 3; ++k)
            triple[k] = c[k];
        records.append(record);
    }
    _wrapper->releaseColorRefList(colors);
    return records;
}

QList<PatchInfo> ProfileUtility::getInkPatchesFromFile(const QString &path, bool rgb)
{
    int count = 0;
    // The wrapper receives the inverse of rgb, and the patches are read back in the matching
    // space.
    const QList<_VnxColor *> colors = _wrapper->getInkPatchesFromFile(path, &count, !rgb);
    const QList<PatchInfo> patches
        = rgb ? convertRGBToPatchInfo(colors) : convertCMYKToPatchInfo(colors);
    _wrapper->releaseColorRefList(colors);
    return patches;
}

QList<PatchInfo> ProfileUtility::extractMeasuredData(const QString &profilePath, bool rgb)
{
    QList<_VnxColor *> measured, device;
    int count = 0;
    Utf8Path path(profilePath);
    if (!rgb) {
        std::printf("before calling profileSDKWrapper->extractMeasuredData; "
                    "unicodeStr: %s\n",
            path.text);
        std::fflush(stdout);
    }
    // The CMYK branch prints the path and a success line, flushing after each.
    const bool extracted = _wrapper->extractMeasuredData(path.text, measured, device, &count);
    if (!rgb && extracted) {
        std::printf("Extraction successful\n");
        std::fflush(stdout);
    }
    QList<PatchInfo> patches;
    // The loop stops at the smallest of the reported count and the two list sizes, so uneven lists
    // are never indexed past their ends.
    for (int i = 0; i < count && i < measured.size() && i < device.size(); ++i) {
        const QList<_VnxColor *> one {device.at(i)};
        // Each device handle is converted alone through a one-element list, and its measured
        // handle becomes the patch's reading.
        PatchInfo patch
            = rgb ? convertRGBToPatchInfo(one).first() : convertCMYKToPatchInfo(one).first();
        // Readings are kept in the space they were stored in: Lab for printers, XYZ for displays.
        PatchMeasurementData record;
        record.setMeasuredColor(measured.at(i));
        patch.setMeasuredColor(record);
        patches.append(patch);
    }
    _wrapper->releaseColorRefList(measured);
    _wrapper->releaseColorRefList(device);
    return patches;
}

bool ProfileUtility::extractVideoLuts(const QString &profilePath, QVector<unsigned short> &lut)
{
    // Calls the profile library directly rather than the wrapper; the string reference is released
    // right after the call.
    _VnxUniString *path = QtUnicodeUtil::createUnicodeStringRef(profilePath);
    unsigned short table[kVideoLutEntries];
    int length = 0;
    int status = 0;
    VnxProfileExtractLutData(path, table, &length, &status);
    VnxUniStringRelease(path);
    // A non-zero status or a length other than kVideoLutEntries fails and leaves lut untouched. On
    // success lut is replaced by every entry.
    if (status != 0 || length != kVideoLutEntries)
        return false;
    lut.clear();
    lut.reserve(kVideoLutEntries);
    for (unsigned short value : table)
        lut.append(value);
    return true;
}

// Checks and small operations
// -----------------------------------------------------------------

bool ProfileUtility::checkMeasurements(const QList<_VnxColor *> &measured)
{
    // Any count other than 33 is rejected before indexing, since the later checks read indices up
    // to 19.
    if (measured.size() != kDisplayCheckPatches) {
        logErrorMsg(QStringLiteral("Number of patches read not 33!!"));
        return false;
    }
    // The coordinate arrays of all 33 patches are owned here; the handles stay the caller's.
    std::vector<std::unique_ptr<double[]>> xyz;
    for (_VnxColor *handle : measured)
        xyz.emplace_back(_wrapper->getColorCords(handle));
    // Each primary's patches must be led by its own coordinate (X red, Y green, Z blue).
    const struct
    {
        int first;
        int lead;
        const char *failure;
    } primaries[] = {{0, 0, "Failed Red (X) value highest test!!!"},
        {8, 1, "Failed Green (Y) value highest test!!!"},
        {16, 2, "Failed Blue (Z) value highest test!!!"}};
    // In each group of four starting at first, any other coordinate larger than the lead one
    // fails. For example, a patch at 8 with X 30 and Y 25 fails the green test. Equal values pass.
    for (const auto &primary : primaries) {
        for (int i = primary.first; i < primary.first + 4; ++i) {
            const double *c = xyz[size_t(i)].get();
            for (int k = 0; k < 3; ++k) {
                if (k != primary.lead && c[k] > c[primary.lead]) {
                    logErrorMsg(QString::fromLatin1(primary.failure));
                    return false;
                }
            }
        }
    }
    // Patches 0..2 are compared with 8..10, and each distance is logged. The test fails when a
    // distance is below the settings threshold: with threshold 5, a distance of 3 fails and 5
    // passes.
    for (int i = 0; i < 3; ++i) {
        const double difference = checkDeltaE(xyz[size_t(i)].get(), xyz[size_t(i + 8)].get());
        if (_settings->getDisplayDelta() > difference) {
            logErrorMsg(QStringLiteral("Failed Delta E test!!!"));
            return false;
        }
    }
    return true;
}

double ProfileUtility::checkDeltaE(const double *first, const double *second)
{
    // Plain Euclidean distance of the arrays, logged before it is returned.
    const double value = distance(first, second);
    logDeltaE(value);
    return value;
}

double ProfileUtility::getTargetLuminance(const QList<PatchMeasurementData> &first,
    const QList<PatchMeasurementData> &second, const PatchMeasurementData &one,
    WhitePoint whitePoint, double luminance, eGamma gamma, bool version2)
{
    // Three patches of the first set and five of the second are read.
    if (first.size() < 3 || second.size() < 5)
        return luminance;
    // Readings are interleaved in a fixed order with the single reading in seventh place. Records
    // with neither XYZ nor Lab are dropped by extractLabXYZMeasurement, so the wrapper can receive
    // fewer than nine handles.
    const QList<PatchMeasurementData> nine {
        first[0], second[0], first[1], second[1], first[2], second[2], one, second[3], second[4]};
    const QList<_VnxColor *> handles = extractLabXYZMeasurement(nine);
    const double result
        = _wrapper->getTargetLuminance(handles, whitePoint, luminance, gamma, version2);
    _wrapper->releaseColorRefList(handles);
    return result;
}

void ProfileUtility::logDeltaE(double value)
{
    // Shortest round-trip formatting; for example, 2.5 is written as "DeltaE: 2.5" followed by a
    // newline.
    _measurementLogger->write(QStringLiteral("DeltaE: ")
        + QString::number(value, 'g', QLocale::FloatingPointShortest) + QLatin1Char('\n'));
}

void ProfileUtility::logErrorMsg(const QString &text)
{
    // Written as given, with no newline added, unlike logDeltaE.
    _measurementLogger->write(text);
}

bool ProfileUtility::isVersion2PrinterProfile()
{
    // Read from settings on every call, so a change applies to the next profile build.
    return _settings->isVersion2PrinterProfile();
}
