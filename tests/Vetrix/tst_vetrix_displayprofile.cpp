// The display profile object through its C calls, driven the way the calibration program and
// the tray program drive it, measuring a synthetic display.

#include "../DisplayProfileEngine/SyntheticDisplay.h"
#include "AtomicFile.h"
#include "ColourMath.h"
#include "DisplayProfileObject.h"
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxDisplayProfileObject.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxProfileParams.h"
#include "VnxTestHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPointF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <lcms2.h>

#include <memory>
#include <vector>

namespace {

// Every object made by createObject reads this fixed time instead of the real clock, so the build
// time in a saved header is known in advance. creationTime expects it whenever the record has no
// usable date, and the rebuild test uses it moved on by 3600 seconds.
const QDateTime kBuildTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
// Written into the profile's dictionary under "CreatorApp". savedProfileReadsBack reads it back
// unchanged from the 'meta' tag.
const QString kCreator = QStringLiteral("TintoroDisplay");
// The four values handed to the parameters for the 'mmod' tag. The test treats them only as
// numbers that must come back bit for bit, in this order and big-endian, in the saved tag.
const unsigned int kMmod[4] = {0x10AC, 0x40F3, 123456789, (2025u << 8) | 17u};

// Deleter for ObjectPtr, so each object's reference is dropped when its pointer leaves scope or is
// reset.
struct ObjectRelease
{
    void operator()(VnxDisplayProfileObject *o) const { VnxDisplayProfileObjectRefRelease(o); }
};
// Deleter for ParamsPtr. It uses the display release call, which matches
// VnxProfileDisplayParamsCreate.
struct ParamsRelease
{
    void operator()(VnxProfileParams *p) const { VnxProfileDisplayParamsRelease(p); }
};
// Deleter for StreamPtr. It closes the stream and passes no status pointer, so a failing close
// goes unreported.
struct StreamClose
{
    void operator()(VnxCxf3Stream *s) const { VnxCxf3CloseStream(s, nullptr); }
};
using ObjectPtr = std::unique_ptr<VnxDisplayProfileObject, ObjectRelease>;
using ParamsPtr = std::unique_ptr<VnxProfileParams, ParamsRelease>;
using StreamPtr = std::unique_ptr<VnxCxf3Stream, StreamClose>;
using Entries = QList<QPair<QString, QString>>;

// A panel whose own white (x 0.30, y 0.32, 160 cd/m2) is none of the targets, with uneven
// channel curves.
SyntheticDisplay::Description panel()
{
    // Red, green and blue primaries as xy, then 160 cd/m2, the white xy, and one gamma per channel
    // (2.1, 2.3, 2.2), then a last value. The native-white row of calibrationFollowsParameters
    // expects 0.30, 0.32 and 160 from this.
    return {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, 160.0, {0.30, 0.32}, {2.1, 2.3, 2.2}, 0.15};
}

// Colours made for one call and released after it.
struct Colours
{
    // The wrapper owns every handle in list, so copying is deleted: two copies would each release
    // the same colours.
    Colours() = default;
    Colours(const Colours &) = delete;
    // Releases each entry once. callContract may leave a null in the list, and that null is passed
    // to release as it is.
    ~Colours()
    {
        for (VnxColor *c : list)
            VnxColorRelease(c);
    }
    // Makes one three-value colour in the given space and keeps the handle, whatever the create
    // call returns.
    void add(double a, double b, double c, VnxColorSpace space)
    {
        const double v[3] = {a, b, c};
        list.push_back(VnxColorCreate(v, 3, space, nullptr, nullptr));
    }
    // Stores a reading as XYZ in the library's order, X then Y then Z.
    void add(const Xyz &xyz) { add(xyz.X, xyz.Y, xyz.Z, kVnxColorSpaceXYZ); }
    // The pointer stays valid only until the next add, because push_back may move the vector's
    // storage.
    VnxColor *const *data() const { return list.data(); }
    int size() const { return int(list.size()); }
    std::vector<VnxColor *> list;
};

// A chart handed out by the library.
struct Chart
{
    // Copying is deleted because the destructor hands colors and count back to the library exactly
    // once.
    Chart() = default;
    Chart(const Chart &) = delete;
    // Gives colors and count back to the library even when the call returned no chart; the
    // null-object case leaves null and 0 here.
    ~Chart() { VnxReleaseChart(colors, count); }
    // Reads the first three coordinates of each handed-out colour as device RGB, in chart order.
    // This order is what measureRound pairs with its readings.
    QVector<DeviceRgb> rgb() const
    {
        QVector<DeviceRgb> out;
        for (int i = 0; i < count; ++i) {
            double v[3] = {};
            VnxColorGetCoordinates(colors[i], v, nullptr);
            out.append({v[0], v[1], v[2]});
        }
        return out;
    }
    // count and status start at -1, so a call that never writes them cannot pass for a success
    // (status 0) or an empty chart (count 0).
    VnxColor **colors = nullptr;
    int count = -1;
    int status = -1;
};

// Asks for the object's next round and writes the array, the count and the status into the chart
// that the caller keeps.
void nextTarget(VnxDisplayProfileObject *object, Chart &chart)
{
    chart.colors = VnxDisplayProfileObjectGetNextTarget(object, &chart.count, &chart.status);
}

// The entries go into a new map in list order. The parameters get it either as the dictionary tag
// or as custom attributes. The local map is released before the status check, so a failed QCOMPARE
// does not leak it; that QCOMPARE only leaves this helper, and callers test
// QTest::currentTestFailed.
void setMap(VnxProfileParams *params, const Entries &entries, bool dictionary)
{
    VnxNameValueMap *map = VnxNameValueMapCreate(nullptr);
    for (const auto &e : entries) {
        Str name(e.first), value(e.second);
        VnxNameValueMapAddValue(map, name.s, value.s, nullptr);
    }
    int status = -1;
    if (dictionary)
        VnxProfileDisplayParamsSetDictTagMap(params, map, &status);
    else
        VnxProfileDisplayParamsSetCustomAttributes(params, map, &status);
    VnxNameValueMapRelease(map);
    QCOMPARE(status, 0);
}

// Formats the ambient with 'g' and six significant digits, so 250.0 becomes "250" and 20.0 becomes
// "20". The saved 'meta' map must equal this list entry for entry.
Entries dictionary(double ambient)
{
    return {{QStringLiteral("CreatorApp"), kCreator},
        {QStringLiteral("MeasuredAmbient"), QString::number(ambient, 'g', 6)}};
}

// Parameters as the calibration program's presets make them.
ParamsPtr displayParams(int version = 4, bool ciecam = true, double ambient = 250.0,
    const QString &flareCompensation = QStringLiteral("Off"))
{
    // The defaults give ICC version 4, CIECAM02 on, 250 lux and flare compensation off. Callers
    // change single settings afterwards, and the later call wins.
    ParamsPtr p(VnxProfileDisplayParamsCreate(nullptr));
    VnxProfileParams *h = p.get();
    setMap(h, dictionary(ambient), true);
    // Turns on writing of the 'mmod' tag. The next line gives it its four values.
    VnxProfileDisplayParamsSetWrite_mmod_Tag(h, true, nullptr);
    VnxProfileDisplayParamsSet_mmod_TagInfo(h, kMmod[0], kMmod[1], kMmod[2], kMmod[3], nullptr);
    VnxProfileDisplayParamsSetProfileVersion(h, version, nullptr);
    // With hitting the target on, the profile aims at 120 cd/m2. targetLuminance checks that
    // asking the object leaves this 120 in its settings.
    VnxProfileDisplayParamsSetHitTargetLuminosity(h, true, nullptr);
    VnxProfileDisplayParamsSetLuminanceType(h, 0, nullptr);
    VnxProfileDisplayParamsSetTargetLuminosity(h, 120.0, nullptr);
    VnxProfileDisplayParamsSetUseCIECAM02(h, ciecam, nullptr);
    VnxProfileDisplayParamsSetAmbient(h, ambient, nullptr);
    VnxProfileDisplayParamsSetGamma(h, 2.2, nullptr);
    VnxProfileDisplayParamsSetWhitePointCIEIlluminant(h, kVnxIlluminantD65, nullptr);
    // "MeasuredLuminance" 160 matches the panel's own white luminance.
    // modifiedParametersKeepWhatWasHandedIn shows that "On" here becomes flareCorrection in the
    // engine's settings.
    setMap(h,
        {{QStringLiteral("FlareCompensation"), flareCompensation},
            {QStringLiteral("MeasuredLuminance"), QStringLiteral("160")}},
        false);
    return p;
}

// The create status is dropped, so a refused create shows only as a null pointer, which callers
// check.
ObjectPtr createObject(const VnxProfileParams *params, const QDateTime &time = kBuildTime)
{
    int status = -1;
    ObjectPtr object(VnxDisplayProfileObjectRefCreate(params, &status));
    // The lambda captures the time by value, so the clock stays fixed for the whole life of the
    // object. A rebuild can be given a later time to show that the header date does not follow the
    // clock.
    if (object)
        object->clock = [time] { return time; };
    return object;
}

// Adds the colours to the record as a group named by the string. rebuildFromRecordAlone later
// finds them again by that same name.
void addToRecord(VnxCxf3Stream *record, const char *group, VnxColor *const *colors, int count,
    const VnxProfileParams *params)
{
    Str name(group);
    int status = -1;
    VnxCxf3AddColors(record, name.s, colors, count, params, nullptr, &status);
    QCOMPARE(status, 0);
}

// One round shown, read and handed over, and recorded as the calibration program does. The
// readings carry the room's flare, as an instrument at the viewing position sees it.
void measureRound(VnxDisplayProfileObject *object, SyntheticDisplay &screen,
    VnxCxf3Stream *record = nullptr, const VnxProfileParams *params = nullptr,
    const Xyz &flare = Xyz())
{
    // A fresh chart per round, so its destructor hands this round's targets back once SetPatches
    // has used them.
    Chart chart;
    nextTarget(object, chart);
    QCOMPARE(chart.status, 0);
    QVERIFY(chart.colors);
    QVERIFY(chart.count > 0);
    Colours readings;
    // The readings follow the chart's target order, so reading i belongs to target i when both
    // arrays go to SetPatches. The default flare is Xyz(), which adds nothing.
    for (const DeviceRgb &t : chart.rgb())
        readings.add(screen.read(t) + flare);
    QCOMPARE(
        VnxDiplayProfileObjectSetPatches(object, chart.colors, readings.data(), chart.count), 0);
    // Targets and readings are recorded as two groups of equal length in the same order. This is
    // what lets a later reader pair them again.
    if (record) {
        addToRecord(record, "Targets", chart.colors, chart.count, params);
        addToRecord(record, "Measurements", readings.data(), chart.count, params);
    }
}

void measureSeries(VnxDisplayProfileObject *object, SyntheticDisplay &screen,
    VnxCxf3Stream *record = nullptr, const VnxProfileParams *params = nullptr,
    const Xyz &flare = Xyz())
{
    // Two rounds make a full series. The loop stops after a failed round so that its QCOMPARE does
    // not cascade into the next.
    for (int round = 0; round < 2 && !QTest::currentTestFailed(); ++round)
        measureRound(object, screen, record, params, flare);
}

// Both rounds of the panel measured and the profile built.
void measureAndBuild(VnxDisplayProfileObject *object)
{
    // A fresh screen for each build, with no record and no flare: the plain case used by most
    // tests.
    SyntheticDisplay screen(panel());
    measureSeries(object, screen);
    if (!QTest::currentTestFailed())
        QCOMPARE(VnxDiplayProfileObjectBuildProfile(object), 0);
}

// The record's text at save time, with the parameters and their attributes added.
QByteArray recordText(VnxCxf3Stream *record, const VnxProfileParams *params)
{
    // The parameters and the custom attributes are added just before writing, as at save time.
    // Each call overwrites status, so only the write's status decides the result. A failure gives
    // an empty array, which callers treat as no record.
    int status = -1;
    VnxCxf3AddProfileParams(record, params, &status);
    VnxNameValueMap *attributes = VnxProfileDisplayParamsGetCustomAttributes(params, &status);
    VnxCxf3AddCustomAttributes(record, attributes, &status);
    VnxNameValueMapRelease(attributes);
    const char *text = nullptr;
    VnxCxf3WriteStream(record, &text, nullptr, &status);
    // The library's text is copied up to its terminating zero before the stream can free it.
    return status == 0 ? QByteArray(text) : QByteArray();
}

// A null array means no record at all, and a null pointer is passed. An empty but non-null array
// still passes a string. creationTime's "no record" row relies on this split between isNull and
// isEmpty.
int save(VnxDisplayProfileObject *object, const QByteArray &record, const QString &path)
{
    Str text(QString::fromUtf8(record));
    Str file(path);
    return VnxDisplayProfileObjectSaveProfile(object, record.isNull() ? nullptr : text.s, file.s);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which then fails any later comparison
    // rather than stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ICC signatures are four characters stored big-endian. For example, 0x76636774 becomes "vcgt".
QString signatureText(quint32 sig)
{
    char b[4];
    qToBigEndian(sig, b);
    return QString::fromLatin1(b, 4);
}

// Every tag's bytes, by its four characters.
QMap<QString, QByteArray> rawTags(const QByteArray &profile)
{
    QMap<QString, QByteArray> tags;
    // A profile that LittleCMS cannot open gives an empty map, so later lookups return empty
    // arrays.
    cmsHPROFILE h = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!h)
        return tags;
    for (cmsInt32Number i = 0; i < cmsGetTagCount(h); ++i) {
        const cmsTagSignature sig = cmsGetTagSignature(h, cmsUInt32Number(i));
        // cmsReadRawTag is called twice: first with no buffer to learn the tag's size, then to
        // fill a buffer of exactly that size.
        QByteArray data(int(cmsReadRawTag(h, sig, nullptr, 0)), '\0');
        cmsReadRawTag(h, sig, data.data(), cmsUInt32Number(data.size()));
        tags.insert(signatureText(sig), data);
    }
    cmsCloseProfile(h);
    return tags;
}

// The profile's 'vcgt' through the library, as the three tables a video card takes.
bool videoCardTables(const QString &path, QVector<quint16> (&tables)[3])
{
    Str file(path);
    // Three channels of 256 entries each, 768 in all, laid out as red, then green, then blue. Any
    // other count is refused below.
    unsigned short table[768] = {};
    int count = 0, status = -1;
    VnxProfileExtractLutData(file.s, table, &count, &status);
    if (status != 0 || count != 768)
        return false;
    for (int c = 0; c < 3; ++c)
        tables[c] = QVector<quint16>(table + 256 * c, table + 256 * (c + 1));
    return true;
}

QDateTime headerTime(const QString &path)
{
    Str file(path);
    int status = -1;
    VnxProfile *profile = VnxProfileFromPathCreate(file.s, &status);
    // The fields start at zero, so a profile whose time cannot be read gives an invalid date,
    // which never equals an expected time.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    VnxProfileGetCreationTime(profile, &y, &mo, &d, &h, &mi, &s, &status);
    VnxProfileRelease(profile);
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// For calls that return a new string: the text is copied out first, then the string is released.
QString owned(VnxUniString *s)
{
    const QString text = textOf(s);
    VnxUniStringRelease(s);
    return text;
}

// The failing calls of the call contract.
enum Call {
    // Each value picks one case in callContract. The _data table pairs it with the error code that
    // call must give.
    CreateNullParams,
    CreatePrinterParams,
    ModifyNullObject,
    ModifyNullParams,
    ModifyPrinterParams,
    NextTargetNullObject,
    PairsNullObject,
    PairsNone,
    PairsNullArray,
    PairsNullColour,
    PairsTargetNotRgb,
    PairsReadingNotXyz,
    PairsTargetOutOfRange,
    FlareNullObject,
    FlareNone,
    FlareNotXyz,
    FlareNegativeIlluminance,
    BuildNullObject,
    BuildWithoutPairs,
    SaveNullObject,
    SaveBeforeBuild,
    SaveEmptyPath,
    SaveOversizedRecord,
    LuminanceNullObject,
    LuminanceWithoutPairs,
};

} // namespace

class TestDisplayProfileObject : public QObject
{
    Q_OBJECT

private slots:
    void callContract_data()
    {
        // One row per refused call: the row name, the call to make and the code expected from it.
        struct Row
        {
            const char *name;
            Call call;
            int expected;
        };
        const Row rows[] = {
            {"create, null parameters", CreateNullParams, kVnxErrParam},
            {"create, printer parameters", CreatePrinterParams, kVnxErrParam},
            {"modify, null object", ModifyNullObject, kVnxErrParam},
            {"modify, null parameters", ModifyNullParams, kVnxErrParam},
            {"modify, printer parameters", ModifyPrinterParams, kVnxErrParam},
            {"next target, null object", NextTargetNullObject, kVnxErrParam},
            {"pairs, null object", PairsNullObject, kVnxErrParam},
            {"pairs, none", PairsNone, kVnxErrParam},
            {"pairs, null readings", PairsNullArray, kVnxErrParam},
            {"pairs, a null colour", PairsNullColour, kVnxErrParam},
            {"pairs, target not RGB", PairsTargetNotRgb, kVnxErrColorSpace},
            {"pairs, reading not XYZ", PairsReadingNotXyz, kVnxErrColorSpace},
            {"pairs, target beyond 255", PairsTargetOutOfRange, kVnxErrParam},
            {"flare, null object", FlareNullObject, kVnxErrParam},
            {"flare, none", FlareNone, kVnxErrParam},
            {"flare, reading not XYZ", FlareNotXyz, kVnxErrColorSpace},
            {"flare, negative illuminance", FlareNegativeIlluminance, kVnxErrParam},
            {"build, null object", BuildNullObject, kVnxErrParam},
            {"build, flare readings but no pairs", BuildWithoutPairs, kVnxErrNotEnoughData},
            {"save, null object", SaveNullObject, kVnxErrParam},
            {"save, pairs but no build", SaveBeforeBuild, kVnxErrNotBuilt},
            {"save, empty path", SaveEmptyPath, kVnxErrParam},
            {"save, record beyond what the reader takes", SaveOversizedRecord, kVnxErrLimit},
            {"target luminance, null object", LuminanceNullObject, kVnxErrParam},
            {"target luminance, no pairs", LuminanceWithoutPairs, kVnxErrNotEnoughData},
        };
        // Both columns are int, so the enum is stored by value and cast back inside callContract.
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("expected");
        for (const Row &row : rows)
            QTest::newRow(row.name) << int(row.call) << row.expected;
    }

    void callContract()
    {
        QFETCH(int, call);
        QFETCH(int, expected);
        // Every case starts from the same state: a fresh display object that has handed out round
        // one and holds no pairs, flare readings or build.
        ParamsPtr params = displayParams();
        ObjectPtr object = createObject(params.get());
        QVERIFY(object);
        // Printer parameters are the wrong kind for a display object. The create and modify cases
        // use them to check that they are refused.
        VnxProfileParams *printer = VnxProfilePrinterParamsCreate(nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.icc"));

        Chart round;
        nextTarget(object.get(), round);
        QCOMPARE(round.status, 0);
        Colours readings, rgb;
        // One XYZ reading per target, as 10+i, 11+i and 12+i, so no two are equal. An RGB colour
        // of the same count serves as a reading in the wrong space.
        for (int i = 0; i < round.count; ++i) {
            readings.add(Xyz {10.0 + i, 11.0 + i, 12.0 + i});
            rgb.add(1.0, 2.0, 3.0, kVnxColorSpaceRGB);
        }
        // Fresh RGB copies of round one's targets, owned by this test. SaveBeforeBuild hands them
        // in so that pairs really get stored.
        Colours targets;
        for (const DeviceRgb &t : round.rgb())
            targets.add(t.r, t.g, t.b, kVnxColorSpaceRGB);

        // luminance stays at -1 unless a GetTargetLuminance call writes it. The final check needs
        // every refusal to leave it untouched.
        int code = kVnxNoErr;
        int status = -1;
        double luminance = -1.0;
        switch (Call(call)) {
        case CreateNullParams:
        case CreatePrinterParams: {
            // A refused create returns null and reports its reason only through status.
            VnxDisplayProfileObject *made = VnxDisplayProfileObjectRefCreate(
                call == CreateNullParams ? nullptr : printer, &status);
            QVERIFY(!made);
            code = status;
            break;
        }
        case ModifyNullObject:
            code = VnxDisplayProfileObjectModifyParameters(nullptr, params.get());
            break;
        case ModifyNullParams:
            code = VnxDisplayProfileObjectModifyParameters(object.get(), nullptr);
            break;
        case ModifyPrinterParams:
            code = VnxDisplayProfileObjectModifyParameters(object.get(), printer);
            break;
        case NextTargetNullObject: {
            Chart none;
            // With no object there is no chart: colours stay null and count becomes 0, not the -1
            // it started at.
            nextTarget(nullptr, none);
            QVERIFY(!none.colors);
            QCOMPARE(none.count, 0);
            code = none.status;
            break;
        }
        case PairsNullObject:
            code = VnxDiplayProfileObjectSetPatches(
                nullptr, round.colors, readings.data(), round.count);
            break;
        case PairsNone:
            // A count of zero is refused even though both arrays are valid.
            code = VnxDiplayProfileObjectSetPatches(object.get(), round.colors, readings.data(), 0);
            break;
        case PairsNullArray:
            code = VnxDiplayProfileObjectSetPatches(object.get(), round.colors, nullptr, 1);
            break;
        case PairsNullColour:
            // The last reading is released and its slot set to null. The array then holds valid
            // colours followed by one null, and the whole call must still be refused.
            VnxColorRelease(readings.list.back());
            readings.list.back() = nullptr;
            code = VnxDiplayProfileObjectSetPatches(
                object.get(), round.colors, readings.data(), round.count);
            break;
        case PairsTargetNotRgb:
            // XYZ colours given as targets, so the target space is checked before anything is
            // stored.
            code = VnxDiplayProfileObjectSetPatches(
                object.get(), readings.data(), readings.data(), round.count);
            break;
        case PairsReadingNotXyz:
            code = VnxDiplayProfileObjectSetPatches(
                object.get(), round.colors, rgb.data(), round.count);
            break;
        case PairsTargetOutOfRange: {
            Colours beyond;
            // A red of 300 lies beyond the 0-to-255 range of the targets, which is what the row
            // name says.
            beyond.add(300.0, 0.0, 0.0, kVnxColorSpaceRGB);
            code
                = VnxDiplayProfileObjectSetPatches(object.get(), beyond.data(), readings.data(), 1);
            break;
        }
        case FlareNullObject:
            // Five flare readings are asked for from an array that holds round.count readings.
            code = VnxDiplayProfileObjectAddFlareMeasurements(nullptr, readings.data(), 5, 250.0);
            break;
        case FlareNone:
            code = VnxDiplayProfileObjectAddFlareMeasurements(
                object.get(), readings.data(), 0, 250.0);
            break;
        case FlareNotXyz:
            code = VnxDiplayProfileObjectAddFlareMeasurements(object.get(), rgb.data(), 5, 250.0);
            break;
        case FlareNegativeIlluminance:
            code = VnxDiplayProfileObjectAddFlareMeasurements(
                object.get(), readings.data(), 5, -1.0);
            break;
        case BuildNullObject:
            code = VnxDiplayProfileObjectBuildProfile(nullptr);
            break;
        case BuildWithoutPairs:
            // The flare readings are accepted first, so the object has flare data but no pairs
            // when the build refuses. The check at the end expects those flare readings to remain.
            QCOMPARE(
                VnxDiplayProfileObjectAddFlareMeasurements(object.get(), readings.data(), 5, 250.0),
                0);
            code = VnxDiplayProfileObjectBuildProfile(object.get());
            break;
        case SaveNullObject:
            code = save(nullptr, QByteArray(), path);
            break;
        case SaveBeforeBuild:
            // The pairs are accepted, so save fails only for want of a build. This is the one case
            // where the end check expects pairs to remain.
            QCOMPARE(VnxDiplayProfileObjectSetPatches(
                         object.get(), targets.data(), readings.data(), round.count),
                0);
            code = save(object.get(), QByteArray(), path);
            break;
        case SaveEmptyPath:
            code = save(object.get(), QByteArray(), QString());
            break;
        case SaveOversizedRecord:
            // 16 * 1024 * 1024 + 1 = 16,777,217 bytes: one byte over 16 MiB. The call must be
            // refused as a limit error before anything is written.
            code = save(object.get(), QByteArray(16 * 1024 * 1024 + 1, 'x'), path);
            break;
        case LuminanceNullObject:
            code = VnxDisplayProfileObjectGetTargetLuminance(nullptr, 100.0, &luminance);
            break;
        case LuminanceWithoutPairs:
            code = VnxDisplayProfileObjectGetTargetLuminance(object.get(), 100.0, &luminance);
            break;
        }
        // Released before the comparison, because a failed QCOMPARE returns from the test at once.
        VnxProfilePrinterParamsRelease(printer);
        QCOMPARE(code, expected);

        // A refused call leaves nothing behind: no pairs, no profile, no file.
        if (call != SaveBeforeBuild)
            QVERIFY(object->engine.pairs().isEmpty());
        if (call != BuildWithoutPairs)
            QVERIFY(object->engine.flareReadings().isEmpty());
        // No case ever builds. And since only SaveBeforeBuild and SaveOversizedRecord reach save
        // with a valid object and path, no case may leave a file.
        QVERIFY(!object->engine.isBuilt());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(luminance, -1.0);
    }

    // The first chart is fetched and never answered. measureSeries then asks twice more and needs
    // a non-empty chart each time, so an unanswered chart must not use up one of the two rounds.
    void seriesEndsAfterTwoRounds()
    {
        ParamsPtr params = displayParams();
        ObjectPtr object = createObject(params.get());
        SyntheticDisplay screen(panel());
        Chart first;
        nextTarget(object.get(), first);
        measureSeries(object.get(), screen);
        QVERIFY(!QTest::currentTestFailed());
        // The pairs stored from both rounds, as the engine counts them.
        const int handed = object->engine.pairs().size();
        // The check pair of the series comes on top of both rounds.
        QVERIFY2(handed + 2 <= 119, qPrintable(QString::number(handed)));
        // More than round one alone, so the second round added pairs.
        QVERIFY(handed > first.count);

        Chart after;
        nextTarget(object.get(), after);
        // The end of a series is an empty chart with status 0 and a non-null array, not an error.
        QCOMPARE(after.status, 0);
        QVERIFY(after.colors);
        QCOMPARE(after.count, 0);
    }

    void modifiedParametersKeepWhatWasHandedIn()
    {
        ParamsPtr params = displayParams();
        ObjectPtr object = createObject(params.get());
        SyntheticDisplay screen(panel());
        Chart roundOne;
        nextTarget(object.get(), roundOne);
        measureRound(object.get(), screen);
        QVERIFY(!QTest::currentTestFailed());
        // Five flare readings whose x rises by 0.01 each. The check after the modify expects all
        // five to still be there.
        Colours flare;
        for (int i = 0; i < 5; ++i)
            flare.add(Xyz {0.4 + 0.01 * i, 0.42, 0.45});
        QCOMPARE(
            VnxDiplayProfileObjectAddFlareMeasurements(object.get(), flare.data(), 5, 250.0), 0);

        // Every setting differs from the defaults: version 2, CIECAM off, 40 lux, flare
        // compensation on, and gamma 1.8 on the next line.
        ParamsPtr changed = displayParams(2, false, 40.0, QStringLiteral("On"));
        VnxProfileDisplayParamsSetGamma(changed.get(), 1.8, nullptr);
        // Modifying replaces the settings but keeps the pairs and flare readings already handed
        // in.
        QCOMPARE(VnxDisplayProfileObjectModifyParameters(object.get(), changed.get()), 0);
        QCOMPARE(object->engine.pairs().size(), roundOne.count);
        QCOMPARE(object->engine.flareReadings().size(), 5);
        QCOMPARE(object->engine.settings().gamma, 1.8);
        QCOMPARE(object->engine.settings().iccVersion, 2);
        QVERIFY(object->engine.settings().flareCorrection);

        // Refused parameters change nothing.
        VnxProfileParams *printer = VnxProfilePrinterParamsCreate(nullptr);
        // Refused parameters leave the earlier modification in place, so gamma is still 1.8.
        QCOMPARE(VnxDisplayProfileObjectModifyParameters(object.get(), printer), int(kVnxErrParam));
        VnxProfilePrinterParamsRelease(printer);
        QCOMPARE(object->engine.settings().gamma, 1.8);

        // The series goes on with its second round, not a new first one.
        Chart roundTwo;
        nextTarget(object.get(), roundTwo);
        QCOMPARE(roundTwo.status, 0);
        QVERIFY(roundTwo.count > 0);
        // Round two either differs in size or differs in at least one exact RGB value, so it
        // cannot be round one again.
        QVERIFY(roundTwo.rgb().size() != roundOne.rgb().size()
            || !std::equal(roundTwo.rgb().cbegin(), roundTwo.rgb().cend(), roundOne.rgb().cbegin(),
                [](const DeviceRgb &a, const DeviceRgb &b) {
                    return a.r == b.r && a.g == b.g && a.b == b.b;
                }));
        measureRound(object.get(), screen);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(VnxDiplayProfileObjectBuildProfile(object.get()), 0);

        // New parameters after a build ask for a new build before the next save.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.icc"));
        // Going back to the first parameters after a build drops that build. Save answers NotBuilt
        // until the object is built again.
        QCOMPARE(VnxDisplayProfileObjectModifyParameters(object.get(), params.get()), 0);
        QCOMPARE(save(object.get(), QByteArray(), path), int(kVnxErrNotBuilt));
        QCOMPARE(VnxDiplayProfileObjectBuildProfile(object.get()), 0);
        QCOMPARE(save(object.get(), QByteArray(), path), 0);
        // Neither modification lost pairs: the stored total is exactly the two rounds' targets.
        QCOMPARE(object->engine.pairs().size(), roundOne.count + roundTwo.count);
    }

    void savedProfileReadsBack_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 2") << 2;
        QTest::newRow("version 4") << 4;
    }

    void savedProfileReadsBack()
    {
        QFETCH(int, version);
        ParamsPtr params = displayParams(version);
        ObjectPtr object = createObject(params.get());
        StreamPtr record(VnxCxf3OpenStream(nullptr));
        SyntheticDisplay screen(panel());
        // Both rounds are recorded under the same parameters that built the profile, just as the
        // calibration program saves them.
        measureSeries(object.get(), screen, record.get(), params.get());
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(VnxDiplayProfileObjectBuildProfile(object.get()), 0);
        const QByteArray text = recordText(record.get(), params.get());
        QVERIFY(!text.isEmpty());
        QTemporaryDir dir;
        // The profile's description is expected to be this file name without ".icc", as checked
        // further down.
        const QString path = dir.filePath(QStringLiteral("Display 1 calibrated.icc"));
        QCOMPARE(save(object.get(), text, path), 0);
        const QByteArray bytes = fileBytes(path);

        // LittleCMS: a valid display profile of the asked version that transforms.
        cmsHPROFILE h = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        QVERIFY(h);
        // The major version sits in the top byte of the encoded version. For example, 0x04200000
        // >> 24 gives 4.
        QCOMPARE(int(cmsGetEncodedICCversion(h) >> 24), version);
        QCOMPARE(cmsGetDeviceClass(h), cmsSigDisplayClass);
        QCOMPARE(cmsGetColorSpace(h), cmsSigRgbData);
        QCOMPARE(cmsGetPCS(h), cmsSigXYZData);
        // The header's creator field must read as these four characters.
        QCOMPARE(signatureText(cmsGetHeaderCreator(h)), QStringLiteral("VNTD"));
        // Each required tag is checked on its own, and a failure names the missing tag.
        for (cmsTagSignature tag :
            {cmsSigProfileDescriptionTag, cmsSigCopyrightTag, cmsSigMediaWhitePointTag,
                cmsSigLuminanceTag, cmsSigChromaticAdaptationTag, cmsSigRedColorantTag,
                cmsSigGreenColorantTag, cmsSigBlueColorantTag, cmsSigRedTRCTag, cmsSigGreenTRCTag,
                cmsSigBlueTRCTag, cmsSigVcgtTag, cmsSigMetaTag})
            QVERIFY2(cmsIsTag(h, tag), qPrintable(signatureText(tag)));
        // Device white (1, 1, 1) goes to Lab with relative colorimetric intent. It must land
        // within 0.5 of L 100, a 0, b 0, the media white.
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM toLab = cmsCreateTransform(
            h, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        QVERIFY(toLab);
        const double white[3] = {1.0, 1.0, 1.0};
        cmsCIELab whiteLab;
        cmsDoTransform(toLab, white, &whiteLab, 1);
        cmsDeleteTransform(toLab);
        cmsCloseProfile(lab);
        cmsCloseProfile(h);
        QVERIFY(qAbs(whiteLab.L - 100.0) < 0.5 && qAbs(whiteLab.a) < 0.5 && qAbs(whiteLab.b) < 0.5);

        // Version 4 carries the MD5 profile ID over the header with flags, intent and ID zeroed.
        QByteArray hashed = bytes;
        // Following ICC v4, the profile ID is the MD5 of the whole file with the flags (bytes
        // 44-47), the rendering intent (64-67) and the ID itself (84-99) set to zero.
        hashed.replace(44, 4, QByteArray(4, '\0'));
        hashed.replace(64, 4, QByteArray(4, '\0'));
        hashed.replace(84, 16, QByteArray(16, '\0'));
        // A version 2 profile leaves all 16 ID bytes at zero.
        QCOMPARE(bytes.mid(84, 16),
            version == 4 ? QCryptographicHash::hash(hashed, QCryptographicHash::Md5)
                         : QByteArray(16, '\0'));

        // 'mmod' holds the display's four values.
        QByteArray mmod("mmod", 4);
        mmod.append(QByteArray(4, '\0'));
        for (unsigned int v : kMmod) {
            char b[4];
            qToBigEndian(quint32(v), b);
            mmod.append(b, 4);
        }
        mmod.append(QByteArray(16, '\0'));
        QCOMPARE(rawTags(bytes).value(QStringLiteral("mmod")), mmod);

        // The colour library's own reader.
        Str file(path);
        int status = -1;
        VnxProfile *profile = VnxProfileFromPathCreate(file.s, &status);
        QCOMPARE(status, 0);
        QCOMPARE(owned(VnxProfileGetCreator(profile, &status)), QStringLiteral("VNTD"));
        // "mntr" is the ICC display device class.
        QCOMPARE(owned(VnxProfileGetDeviceClass(profile, &status)), QStringLiteral("mntr"));
        QCOMPARE(owned(VnxProfileGetDescription(profile, &status)),
            QStringLiteral("Display 1 calibrated"));
        VnxNameValueMap *meta = VnxProfileGetMetaDataMap(profile, &status);
        QCOMPARE(status, 0);
        // The 'meta' map must match the dictionary in order and text, including "250" for the
        // ambient.
        QCOMPARE(mapEntries(meta), dictionary(250.0));
        VnxNameValueMapRelease(meta);
        VnxProfileRelease(profile);
        // The record's creation date, not the build's, so that a rebuild keeps it.
        const QRegularExpressionMatch date
            = QRegularExpression(QStringLiteral("<cc:CreationDate>([^<]+)</cc:CreationDate>"))
                  .match(QString::fromUtf8(text));
        QVERIFY(date.hasMatch());
        QCOMPARE(headerTime(path), QDateTime::fromString(date.captured(1), Qt::ISODate));

        status = -1;
        // The embedded record must come back byte for byte as it was saved.
        QCOMPARE(owned(VnxProfileGetCxfDataBuffer(file.s, &status)).toUtf8(), text);
        QCOMPARE(status, 0);
        QVector<quint16> tables[3];
        QVERIFY(videoCardTables(path, tables));
        // Each channel of the saved 'vcgt' equals the calibration the engine built.
        for (int c = 0; c < 3; ++c)
            QCOMPARE(tables[c], object->engine.calibration().table(c));
    }

    // The calibration that the parameters ask for is what the display shows with the saved
    // profile's 'vcgt' loaded.
    void calibrationFollowsParameters_data()
    {
        // 0 means a CIE illuminant, 1 the native white, 2 a white given as XYZ, and any other
        // value a white given as Yxy.
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<QVector<double>>("whiteValue");
        QTest::addColumn<bool>("srgb");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<double>("luminance"); // <= 0: native
        QTest::addColumn<double>("contrast");
        QTest::addColumn<QPointF>("xy");
        QTest::addColumn<double>("whiteY");
        QTest::addColumn<double>("blackY"); // < 0: the display's own

        QTest::newRow("D65, gamma 2.2, 100 cd/m2")
            << 0 << QVector<double> {kVnxIlluminantD65} << false << 2.2 << 100.0 << -1.0
            << QPointF(0.3127, 0.3290) << 100.0 << -1.0;
        QTest::newRow("D50, sRGB curve, 80 cd/m2")
            << 0 << QVector<double> {kVnxIlluminantD50} << true << 2.2 << 80.0 << -1.0
            << QPointF(0.3457, 0.3585) << 80.0 << -1.0;
        // With a contrast of 50 at 100 cd/m2, black is 100 / 50 = 2.0 cd/m2.
        QTest::newRow("Yxy white, gamma 1.8, contrast 50")
            << 3 << QVector<double> {1.0, 0.31, 0.316} << false << 1.8 << 100.0 << 50.0
            << QPointF(0.31, 0.316) << 100.0 << 2.0;
        // The expected xy comes from X/(X+Y+Z): 0.9 / 3.1 is about 0.2903, and 1.0 / 3.1 is about
        // 0.3226.
        QTest::newRow("XYZ white, 90 cd/m2")
            << 2 << QVector<double> {0.9, 1.0, 1.2} << false << 2.2 << 90.0 << -1.0
            << QPointF(0.9 / 3.1, 1.0 / 3.1) << 90.0 << -1.0;
        // The native row expects the panel's own white, 0.30 and 0.32 at 160 cd/m2.
        QTest::newRow("native white and luminance")
            << 1 << QVector<double> {} << false << 2.2 << -1.0 << -1.0 << QPointF(0.30, 0.32)
            << 160.0 << -1.0;
    }

    void calibrationFollowsParameters()
    {
        QFETCH(int, whitePoint);
        QFETCH(QVector<double>, whiteValue);
        QFETCH(bool, srgb);
        QFETCH(double, gamma);
        QFETCH(double, luminance);
        QFETCH(double, contrast);
        QFETCH(QPointF, xy);
        QFETCH(double, whiteY);
        QFETCH(double, blackY);

        // CIECAM is off and the ambient is -1 here. Each row then overrides the white point, the
        // tone curve and the luminance on these parameters.
        ParamsPtr params = displayParams(4, false, -1.0);
        VnxProfileParams *p = params.get();
        switch (whitePoint) {
        case 0:
            VnxProfileDisplayParamsSetWhitePointCIEIlluminant(p, int(whiteValue[0]), nullptr);
            break;
        case 1:
            VnxProfileDisplayParamsSetNativeWhitePoint(p, nullptr);
            break;
        case 2:
            VnxProfileDisplayParamsSetWhiteXYZ(
                p, whiteValue[0], whiteValue[1], whiteValue[2], nullptr);
            break;
        default:
            VnxProfileDisplayParamsSetWhiteYxy(p, whiteValue.constData(), 3, nullptr);
            break;
        }
        if (srgb)
            VnxProfileDisplayParamsSetSRGBGamma(p, nullptr);
        else
            VnxProfileDisplayParamsSetGamma(p, gamma, nullptr);
        if (luminance > 0.0) {
            VnxProfileDisplayParamsSetTargetLuminosity(p, luminance, nullptr);
        } else {
            // Following the column comment, a luminance of 0 or less asks for the native luminance
            // instead of a target value.
            VnxProfileDisplayParamsSetLuminanceType(p, 2, nullptr);
        }
        if (contrast > 0.0)
            VnxProfileDisplayParamsSetContrastRatio(p, contrast, nullptr);

        ObjectPtr object = createObject(p);
        measureAndBuild(object.get());
        QVERIFY(!QTest::currentTestFailed());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.icc"));
        QCOMPARE(save(object.get(), QByteArray(), path), 0);
        QVector<quint16> tables[3];
        QVERIFY(videoCardTables(path, tables));

        // A new panel of the same description shows the colours through the saved 'vcgt' tables,
        // without flare.
        const SyntheticDisplay screen(panel());
        const Xyz white = screen.trueColour({255, 255, 255}, tables);
        const Xyz black = screen.trueColour({0, 0, 0}, tables);
        const Yxy shown = ColourMath::xyzToYxy(white);
        QVERIFY2(qAbs(shown.x - xy.x()) < 0.002 && qAbs(shown.y - xy.y()) < 0.002,
            qPrintable(QStringLiteral("white x %1 y %2").arg(shown.x).arg(shown.y)));
        // White must be within 1% of the asked luminance. Black must be within 5% when a contrast
        // is set, and under 0.2 otherwise.
        QVERIFY2(qAbs(white.Y - whiteY) < 0.01 * whiteY, qPrintable(QString::number(white.Y)));
        if (blackY > 0.0)
            QVERIFY2(qAbs(black.Y - blackY) < 0.05 * blackY, qPrintable(QString::number(black.Y)));
        else
            QVERIFY2(black.Y < 0.2, qPrintable(QString::number(black.Y)));

        // Each grey's luminance between black and white must follow the asked curve within 0.01.
        // For example, level 128 gives x = 0.50196, so gamma 2.2 aims at 0.2195 and the sRGB curve
        // at about 0.216.
        for (int level : {64, 128, 192}) {
            const double x = level / 255.0;
            const double tone = srgb
                ? (x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4))
                : std::pow(x, gamma);
            const Xyz grey
                = screen.trueColour({double(level), double(level), double(level)}, tables);
            const double relative = (grey.Y - black.Y) / (white.Y - black.Y);
            QVERIFY2(qAbs(relative - tone) < 0.01,
                qPrintable(QStringLiteral("level %1: %2, aimed at %3")
                               .arg(level)
                               .arg(relative)
                               .arg(tone)));
        }
    }

    void targetLuminance()
    {
        ParamsPtr params = displayParams();
        ObjectPtr object = createObject(params.get());
        measureAndBuild(object.get());
        QVERIFY(!QTest::currentTestFailed());

        double asked = -1.0, brightest = -1.0, beyond = -1.0;
        // Asking for 100 gives 100. Asking for 0 gives the brightest reachable at the target
        // white, and asking for 1000 is clamped to that same value.
        QCOMPARE(VnxDisplayProfileObjectGetTargetLuminance(object.get(), 100.0, &asked), 0);
        QCOMPARE(VnxDisplayProfileObjectGetTargetLuminance(object.get(), 0.0, &brightest), 0);
        QCOMPARE(VnxDisplayProfileObjectGetTargetLuminance(object.get(), 1000.0, &beyond), 0);
        QVERIFY(qAbs(asked - 100.0) < 1e-6);
        // The panel's own white is bluer than D65: at D65 it gives less than its 160 cd/m2.
        QVERIFY2(brightest > 120.0 && brightest < 160.0, qPrintable(QString::number(brightest)));
        QCOMPARE(beyond, brightest);

        // Asking leaves the built profile as it was.
        QTemporaryDir dir;
        // Saving still works after the questions, and the settings keep their 120 target.
        QCOMPARE(save(object.get(), QByteArray(), dir.filePath(QStringLiteral("p.icc"))), 0);
        QCOMPARE(object->engine.settings().targetLuminance, 120.0);
    }

    // The header's date: the record's creation date when the saved text has a valid one.
    void creationTime_data()
    {
        // A minimal record: a CxF root in the CxF3 core namespace holding a FileInformation block.
        // dated() puts a CreationDate inside it.
        const QString head = QStringLiteral(
            "<?xml version=\"1.0\"?><cc:CxF "
            "xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:FileInformation>"
            "<cc:Creator>Vetrix</cc:Creator>");
        const QString tail = QStringLiteral("</cc:FileInformation></cc:CxF>");
        auto dated = [&](const QString &date) {
            return (head + QStringLiteral("<cc:CreationDate>%1</cc:CreationDate>").arg(date) + tail)
                .toUtf8();
        };
        const QDateTime recorded(QDate(2025, 6, 1), QTime(8, 30, 0), Qt::UTC);

        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("no record") << QByteArray() << kBuildTime;
        QTest::newRow("record without a date") << (head + tail).toUtf8() << kBuildTime;
        QTest::newRow("UTC") << dated(QStringLiteral("2025-06-01T08:30:00Z")) << recorded;
        // The offset is applied, so 10:30 at +02:00 is the same moment as 08:30 UTC.
        QTest::newRow("with an offset")
            << dated(QStringLiteral("2025-06-01T10:30:00+02:00")) << recorded;
        // A date without a zone is read as UTC.
        QTest::newRow("no zone is UTC") << dated(QStringLiteral("2025-06-01T08:30:00")) << recorded;
        QTest::newRow("not a date") << dated(QStringLiteral("yesterday")) << kBuildTime;
        // A CreationDate outside FileInformation is ignored.
        QTest::newRow("date outside the file information")
            << QStringLiteral("<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                              "<cc:Resources><cc:CreationDate>2025-06-01T08:30:00Z"
                              "</cc:CreationDate></cc:Resources></cc:CxF>")
                   .toUtf8()
            << kBuildTime;
        // The same elements in another namespace do not count, even with the same prefix.
        QTest::newRow("other namespace")
            << QByteArray("<cc:CxF xmlns:cc=\"urn:other\"><cc:FileInformation><cc:CreationDate>"
                          "2025-06-01T08:30:00Z</cc:CreationDate></cc:FileInformation></cc:CxF>")
            << kBuildTime;
        // A record with a document type declaration gives the build time. The date hidden in the
        // entity is not taken as the creation date.
        QTest::newRow("document type")
            << QByteArray("<!DOCTYPE x [<!ENTITY d \"2025-06-01T08:30:00Z\">]>")
                + dated(QStringLiteral("&d;"))
            << kBuildTime;
    }

    void creationTime()
    {
        QFETCH(QByteArray, record);
        QFETCH(QDateTime, expected);
        ParamsPtr params = displayParams();
        ObjectPtr object = createObject(params.get());
        measureAndBuild(object.get());
        QVERIFY(!QTest::currentTestFailed());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.icc"));
        QCOMPARE(save(object.get(), record, path), 0);
        QCOMPARE(headerTime(path), expected);
        // After its first 12 bytes, the 'VCxF' tag holds the record exactly as given. With no
        // record, nothing lies beyond those 12 bytes.
        QCOMPARE(rawTags(fileBytes(path)).value(QStringLiteral("VCxF")).mid(12), record);
    }

    // The tray's rebuild for new room light: the record embedded in the profile alone, parsed
    // and handed to a new object, with the ambient changed.
    void rebuildFromRecordAlone_data()
    {
        QTest::addColumn<bool>("flare");
        QTest::addColumn<double>("lux");
        QTest::addColumn<QStringList>("mustDiffer");
        QTest::addColumn<QStringList>("mayDiffer");

        // The tags that depend on the room's light: the tone curves, 'vcgt', the 'meta' dictionary
        // with its ambient, and the embedded record.
        const QStringList tone
            = {QStringLiteral("vcgt"), QStringLiteral("rTRC"), QStringLiteral("gTRC"),
                QStringLiteral("bTRC"), QStringLiteral("meta"), QStringLiteral("VCxF")};
        QTest::newRow("adapted to the room, same room")
            << false << 250.0 << QStringList() << QStringList();
        QTest::newRow("adapted to the room, darker room") << false << 20.0 << tone << QStringList();
        QTest::newRow("flare, same room") << true << 250.0 << QStringList() << QStringList();
        // Less flare to remove: the fitted primaries and white move too.
        QTest::newRow("flare, darker room")
            << true << 60.0 << tone
            << QStringList {QStringLiteral("rXYZ"), QStringLiteral("gXYZ"), QStringLiteral("bXYZ"),
                   QStringLiteral("lumi"), QStringLiteral("chad")};
    }

    void rebuildFromRecordAlone()
    {
        QFETCH(bool, flare);
        QFETCH(double, lux);
        QFETCH(QStringList, mustDiffer);
        QFETCH(QStringList, mayDiffer);

        // The calibration program's run.
        const Xyz roomFlare {0.55, 0.57, 0.6};
        // The adaptation is done either by CIECAM (flare off) or by flare compensation (flare on),
        // never both.
        ParamsPtr params
            = displayParams(4, !flare, 250.0, flare ? QStringLiteral("On") : QStringLiteral("Off"));
        ObjectPtr object = createObject(params.get());
        StreamPtr record(VnxCxf3OpenStream(nullptr));
        SyntheticDisplay screen(panel());
        // With flare on, every reading carries the room flare, just as the instrument would see
        // it.
        measureSeries(object.get(), screen, record.get(), params.get(), flare ? roomFlare : Xyz());
        QVERIFY(!QTest::currentTestFailed());
        if (flare) {
            Colours readings;
            // Five flare readings scaled from 0.98 to 1.02 times the room flare, recorded as their
            // own group.
            for (int i = 0; i < 5; ++i)
                readings.add(roomFlare * (0.98 + 0.01 * i));
            QCOMPARE(
                VnxDiplayProfileObjectAddFlareMeasurements(object.get(), readings.data(), 5, 250.0),
                0);
            addToRecord(record.get(), "FlareMeasurements", readings.data(), 5, params.get());
        }
        QCOMPARE(VnxDiplayProfileObjectBuildProfile(object.get()), 0);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Display.icc"));
        QCOMPARE(save(object.get(), recordText(record.get(), params.get()), path), 0);
        const QByteArray before = fileBytes(path);
        // Every handle is dropped, so the rebuild below can rely on nothing but the saved file.
        object.reset();
        params.reset();
        record.reset();

        // The tray's rebuild, an hour later, from the file alone.
        Str file(path);
        int status = -1;
        const QString embedded = owned(VnxProfileGetCxfDataBuffer(file.s, &status));
        QCOMPARE(status, 0);
        StreamPtr reader(VnxCxf3OpenStream(nullptr));
        VnxCxf3ReadStream(reader.get(), embedded.toUtf8().constData(), &status);
        QCOMPARE(status, 0);
        ParamsPtr restored(VnxProfileDisplayParamsCreate(nullptr));
        VnxCxf3GetDisplayProfileParams(reader.get(), restored.get(), &status);
        QCOMPARE(status, 0);
        // Built an hour later, so if the header date followed the clock, the same-room files would
        // differ.
        ObjectPtr rebuilt = createObject(restored.get(), kBuildTime.addSecs(3600));
        QVERIFY(rebuilt);

        Str flareGroup("FlareMeasurements"), targetGroup("Targets"), readingGroup("Measurements");
        VnxColor **colours = nullptr;
        unsigned long count = 0;
        VnxCxf3GetColors(reader.get(), flareGroup.s, &colours, &count, &status);
        // The flare group is found exactly when the first run recorded one.
        QCOMPARE(status == 0, flare);
        if (status == 0) {
            // The ambient from the restored parameters (250) goes with the flare readings, as it
            // did when they were taken.
            const double ambient = VnxProfileDisplayParamsGetAmbient(restored.get(), &status);
            QCOMPARE(VnxDiplayProfileObjectAddFlareMeasurements(
                         rebuilt.get(), colours, int(count), ambient),
                0);
        }
        // Handed back even when the group was not found, with its count of 0.
        VnxReleaseChart(colours, int(count));
        VnxColor **targets = nullptr, **readings = nullptr;
        unsigned long targetCount = 0, readingCount = 0;
        VnxCxf3GetColors(reader.get(), targetGroup.s, &targets, &targetCount, &status);
        VnxCxf3GetColors(reader.get(), readingGroup.s, &readings, &readingCount, &status);
        // Both groups are read back before any check, and both charts are released before the
        // pairs result is compared, so a failed QCOMPARE leaves nothing unreleased.
        QCOMPARE(targetCount, readingCount);
        const int pairs
            = VnxDiplayProfileObjectSetPatches(rebuilt.get(), targets, readings, int(targetCount));
        VnxReleaseChart(targets, int(targetCount));
        VnxReleaseChart(readings, int(readingCount));
        QCOMPARE(pairs, 0);

        // The new light goes into the dictionary and into the ambient. The ambient is cut to a
        // whole number, so 20.0 stays 20.
        setMap(restored.get(), dictionary(lux), true);
        VnxProfileDisplayParamsSetAmbient(restored.get(), double(int(lux)), &status);
        // The changed parameters go back into the record, so the resaved text carries the new
        // ambient.
        VnxCxf3AddProfileParams(reader.get(), restored.get(), &status);
        QCOMPARE(VnxDisplayProfileObjectModifyParameters(rebuilt.get(), restored.get()), 0);
        QCOMPARE(VnxDiplayProfileObjectBuildProfile(rebuilt.get()), 0);
        const char *text = nullptr;
        VnxCxf3WriteStream(reader.get(), &text, nullptr, &status);
        // The rebuilt profile overwrites the first one at the same path.
        QCOMPARE(save(rebuilt.get(), QByteArray(text), path), 0);
        const QByteArray after = fileBytes(path);

        // The rebuild is a pure function of the record: in the same room it is the same file,
        // its date included, though it was built an hour later.
        if (mustDiffer.isEmpty() && mayDiffer.isEmpty())
            QCOMPARE(after, before);
        // Header: only the size and the ID may change.
        for (int i = 4; i < 128; ++i) {
            if (i >= 84 && i < 100)
                continue;
            QVERIFY2(before.at(i) == after.at(i), qPrintable(QString::number(i)));
        }
        const QMap<QString, QByteArray> was = rawTags(before), now = rawTags(after);
        // Both files have the same tags. Tags in mustDiffer must change, tags in mayDiffer are not
        // checked, and all other tags must stay byte-identical.
        QCOMPARE(now.keys(), was.keys());
        for (auto it = was.cbegin(); it != was.cend(); ++it) {
            const bool same = now.value(it.key()) == it.value();
            if (mustDiffer.contains(it.key()))
                QVERIFY2(!same, qPrintable(it.key()));
            else if (!mayDiffer.contains(it.key()))
                QVERIFY2(same, qPrintable(it.key()));
        }
    }

    void failedSaveLeavesNoFile()
    {
        ParamsPtr params = displayParams();
        ObjectPtr object = createObject(params.get());
        measureAndBuild(object.get());
        QVERIFY(!QTest::currentTestFailed());

        // Tests run as root: a folder that cannot be written is one whose parent is a file.
        QTemporaryDir dir;
        // A regular file standing where a folder would be, so writing beneath it fails even for
        // root.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        const QString path = dir.filePath(QStringLiteral("blocker/p.icc"));
        // An object that has not failed a save has no error text.
        QCOMPARE(VnxDisplayProfileObjectCopySaveErrorText(object.get()), nullptr);
        QCOMPARE(save(object.get(), QByteArray(), path), int(kVnxErrWrite));
        QVERIFY(!QFileInfo::exists(path));
        // Why, as the file writer says it, until the next save.
        QString writer;
        // The file writer, given the same path, reports its own reason. The object's error text
        // must match it word for word.
        QVERIFY(!AtomicFile::write(path, QByteArray("x"), QFileDevice::ReadOwner, &writer));
        VnxUniString *reason = VnxDisplayProfileObjectCopySaveErrorText(object.get());
        QCOMPARE(textOf(reason), writer);
        VnxUniStringRelease(reason);
        QVERIFY(!writer.isEmpty());
        // Nothing is left in the folder after the failed save: no temporary file, and the blocker
        // unchanged.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("blocker")});
        QCOMPARE(fileBytes(blocker.fileName()), QByteArray("not a folder"));

        // The object is still built and saves where it can.
        QCOMPARE(save(object.get(), QByteArray(), dir.filePath(QStringLiteral("p.icc"))), 0);
        // A successful save clears the error text.
        QCOMPARE(VnxDisplayProfileObjectCopySaveErrorText(object.get()), nullptr);
        // A save refused for another reason than its file has none either.
        QCOMPARE(save(object.get(), QByteArray(), path), int(kVnxErrWrite));
        QCOMPARE(save(object.get(), QByteArray(), QString()), int(kVnxErrParam));
        QCOMPARE(VnxDisplayProfileObjectCopySaveErrorText(object.get()), nullptr);
    }
};

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestDisplayProfileObject)
#include "tst_vetrix_displayprofile.moc"
