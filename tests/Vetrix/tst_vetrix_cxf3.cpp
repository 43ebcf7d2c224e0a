/*
 * Tests the CxF3 stream API. It adds colour groups, display profile parameters and custom
 * attributes to a stream, writes the stream as XML text, reads that text into a fresh stream, and
 * checks every refusal. The Stream helper opens a stream when constructed and closes it when
 * destroyed, and wraps adding colours, writing, reading and listing groups and colours in Qt
 * types. Most tests build content in a writer, read the written text into a reader, and compare
 * the results, often writing the reader out again to check the text is identical. A refused read
 * must leave the stream's earlier content unchanged.
 */
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxNameValueMap.h"
#include "VnxProfileParams.h"
#include "VnxTestHelpers.h"
#include "VnxUniString.h"

#include <QtTest>

#include <vector>

namespace {

// Each instance owns one VnxCxf3Stream for its whole lifetime.
struct Stream
{
    Stream()
    {
        int status = -1;
        stream = VnxCxf3OpenStream(&status);
    }
    ~Stream()
    {
        int status = -1;
        VnxCxf3CloseStream(stream, &status);
    }
    // Wraps the group name in a Str and forwards it to the VnxUniString overload.
    int add(const char *group, VnxColorSpace space, const QVector<QVector<double>> &values,
        const VnxProfileParams *params = nullptr)
    {
        Str name(group);
        return add(name.s, space, values, params);
    }
    // Creates one colour per row, hands the whole array to VnxCxf3AddColors, and then releases its
    // own colours. The tests read the colours back afterwards, so the stream must have kept its
    // own copies.
    int add(const VnxUniString *group, VnxColorSpace space, const QVector<QVector<double>> &values,
        const VnxProfileParams *params = nullptr)
    {
        std::vector<VnxColor *> colors;
        int status = -1;
        for (const auto &v : values)
            colors.push_back(VnxColorCreate(v.constData(), v.size(), space, nullptr, &status));
        VnxUniString *error = nullptr;
        VnxCxf3AddColors(stream, group, colors.data(), int(colors.size()), params, &error, &status);
        // A refusal always says why.
        if (status != kVnxNoErr && !error)
            status = -1;
        VnxUniStringRelease(error);
        for (VnxColor *c : colors)
            VnxColorRelease(c);
        return status;
    }
    // The returned text is copied into the QByteArray right away. An empty array stands for a
    // failed write.
    QByteArray text()
    {
        const char *t = nullptr;
        int length = -1, status = -1;
        VnxCxf3WriteStream(stream, &t, &length, &status);
        return status == kVnxNoErr ? QByteArray(t, length) : QByteArray();
    }
    // Returns the raw status so tests can compare it against a specific code.
    int read(const QByteArray &text)
    {
        int status = -1;
        VnxCxf3ReadStream(stream, text.constData(), &status);
        return status;
    }
    // The group's colours as (space, coordinates); status in `status`.
    QVector<QPair<int, QVector<double>>> colors(const char *group, int *statusOut = nullptr)
    {
        Str name(group);
        VnxColor **colors = nullptr;
        unsigned long count = 0;
        int status = -1;
        // The count is unsigned long here, while VnxReleaseChart takes an int.
        VnxCxf3GetColors(stream, name.s, &colors, &count, &status);
        if (statusOut)
            *statusOut = status;
        QVector<QPair<int, QVector<double>>> out;
        for (unsigned long i = 0; i < count; ++i) {
            QVector<double> v(VnxColorGetNumberOfCoordinates(colors[i], &status));
            VnxColorGetCoordinates(colors[i], v.data(), &status);
            out.append({VnxColorGetColorSpace(colors[i], &status), v});
        }
        // Releases the chart, including the colours in it, after their values have been copied
        // out.
        VnxReleaseChart(colors, int(count));
        return out;
    }
    // Names come back in the order the stream keeps them and are converted through textOf.
    QStringList groups()
    {
        int count = -1, status = -1;
        VnxUniString **names = VnxCxf3GetVetrixColorGroupNames(stream, &count, &status);
        QStringList out;
        for (int i = 0; i < count; ++i)
            out.append(textOf(names[i]));
        return out;
    }
    VnxCxf3Stream *stream = nullptr;
};

// A library string holding exactly `text`, unpaired surrogates included (UTF-8 cannot carry them).
VnxUniString *exactString(const QString &text)
{
    std::vector<wchar_t> wide;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid high-low surrogate pair becomes one code point. Any lone surrogate goes through
        // as its own unit, which is how the filtering tests get characters that XML cannot hold
        // into the library.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            wide.push_back(wchar_t(QChar::surrogateToUcs4(c, text.at(++i))));
        else
            wide.push_back(wchar_t(c.unicode()));
    }
    // The library reads a zero-terminated wide string.
    wide.push_back(0);
    return VnxUniStringCreateFromWide(wide.data());
}

// Builds the name and value exactly and releases them after adding. The maps are read later, so
// they must hold their own copies.
void addToMap(VnxNameValueMap *map, const QString &name, const QString &value)
{
    VnxUniString *n = exactString(name);
    VnxUniString *v = exactString(value);
    int status = -1;
    VnxNameValueMapAddValue(map, n, v, &status);
    VnxUniStringRelease(n);
    VnxUniStringRelease(v);
}

// QMap sorts by key, so comparisons ignore insertion order. A repeated name keeps its last value.
QMap<QString, QString> entries(const VnxNameValueMap *map)
{
    QMap<QString, QString> out;
    for (const auto &entry : mapEntries(map))
        out.insert(entry.first, entry.second);
    return out;
}

// Row i is {offset + scale·i, offset + scale·i/3, 255 − scale·i}. For example, ramp(5, 1, 0) row 2
// is {2, 0.667, 253}.
QVector<QVector<double>> ramp(int n, double scale, double offset)
{
    QVector<QVector<double>> out;
    for (int i = 0; i < n; ++i)
        out.append({offset + scale * i, offset + scale * i / 3.0, 255.0 - scale * i});
    return out;
}

const QByteArray kHeader = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// Wraps the given objects in a CxF root with an empty FileInformation and a
// Resources/ObjectCollection, all in the CxF3 core namespace.
QByteArray minimalDocument(const QByteArray &objects)
{
    return kHeader
        + "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:FileInformation/>"
          "<cc:Resources><cc:ObjectCollection>"
        + objects + "</cc:ObjectCollection></cc:Resources></cc:CxF>";
}

// Builds one XYZ object whose X text is passed in as is and whose Y and Z are both 1, so tests can
// plant a bad number in X.
QByteArray xyzObject(const char *group, const char *x)
{
    return QByteArray("<cc:Object ObjectType=\"") + group
        + "\"><cc:ColorValues><cc:ColorCIEXYZ><cc:X>" + x
        + "</cc:X><cc:Y>1</cc:Y><cc:Z>1</cc:Z></cc:ColorCIEXYZ></cc:ColorValues></cc:Object>";
}

} // namespace

class TestVetrixCxf3 : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsRoundsPairForPair();
    void parametersAndAttributesRoundTrip();
    void spacesAndGroups();
    void textXmlCannotHoldIsLeftOut_data();
    void textXmlCannotHoldIsLeftOut();
    void versionOnlyRead();
    void readsObjectsWithOtherParts();
    void malformedInputIsRejected_data();
    void malformedInputIsRejected();
    void nullStreamAndArguments();
};

void TestVetrixCxf3::roundTripKeepsRoundsPairForPair()
{
    Stream writer;
    // The readings use scales such as 1.2345678901234567 and the double nearest 1/3. Their decimal
    // forms do not terminate, so only full-precision text can round-trip them exactly.
    const auto targets1 = ramp(33, 7.0, 0.0);
    const auto readings1 = ramp(33, 1.2345678901234567, 0.1);
    const auto targets2 = ramp(86, 2.5, 3.0);
    const auto readings2 = ramp(86, 0.33333333333333331, 0.05);
    // Two rounds, each "Targets" then "Measurements", as a patch series hands them over.
    QCOMPARE(writer.add("Targets", kVnxColorSpaceRGB, targets1), int(kVnxNoErr));
    QCOMPARE(writer.add("Measurements", kVnxColorSpaceXYZ, readings1), int(kVnxNoErr));
    QCOMPARE(writer.add("Targets", kVnxColorSpaceRGB, targets2), int(kVnxNoErr));
    QCOMPARE(writer.add("Measurements", kVnxColorSpaceXYZ, readings2), int(kVnxNoErr));
    // A third group added once, after the two rounds.
    QCOMPARE(
        writer.add("FlareMeasurements", kVnxColorSpaceXYZ, {{0.4, 0.41, 0.45}}), int(kVnxNoErr));
    const QByteArray text = writer.text();
    QVERIFY(text.contains("http://colorexchangeformat.com/CxF3-core"));
    // The record says when it was begun, in UTC.
    const QRegularExpression dateElement(QStringLiteral("<cc:CreationDate>([^<]*)<"));
    // Qt::ISODate gives a Qt::UTC time only for text ending in Z; a numeric offset would give a
    // different time spec.
    const QDateTime begun = QDateTime::fromString(
        dateElement.match(QString::fromUtf8(text)).captured(1), Qt::ISODate);
    QVERIFY(begun.isValid());
    QCOMPARE(begun.timeSpec(), Qt::UTC);

    Stream reader;
    QCOMPARE(reader.read(text), int(kVnxNoErr));
    // Groups are listed once each, in the order they were first added, even though Targets and
    // Measurements were each added twice.
    QCOMPARE(reader.groups(), (QStringList {"Targets", "Measurements", "FlareMeasurements"}));
    const auto targets = reader.colors("Targets");
    const auto readings = reader.colors("Measurements");
    // Both rounds land in one group in the order added: 33 + 86 = 119 colours. Index i < 33
    // therefore belongs to the first round.
    QCOMPARE(targets.size(), 33 + 86);
    QCOMPARE(readings.size(), targets.size());
    for (int i = 0; i < targets.size(); ++i) {
        QCOMPARE(targets[i].first, int(kVnxColorSpaceRGB));
        QCOMPARE(readings[i].first, int(kVnxColorSpaceXYZ));
        // Exact values: the text keeps every bit of the doubles.
        QCOMPARE(targets[i].second, i < 33 ? targets1[i] : targets2[i - 33]);
        QCOMPARE(readings[i].second, i < 33 ? readings1[i] : readings2[i - 33]);
    }
    // Writing what was read gives the same text.
    QCOMPARE(reader.text(), text);
}

void TestVetrixCxf3::parametersAndAttributesRoundTrip()
{
    int status = -1;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    VnxProfileDisplayParamsSetProfileVersion(params, 2, &status);
    VnxProfileDisplayParamsSetAmbient(params, 123.0, &status);
    VnxProfileDisplayParamsSetUseCIECAM02(params, true, &status);
    VnxProfileDisplayParamsSetSRGBGamma(params, &status);
    const double yxy[3] = {160.0, 0.3127, 0.329};
    // The white is given as Yxy with three values: luminance 160 and chromaticity (0.3127, 0.329).
    VnxProfileDisplayParamsSetWhiteYxy(params, yxy, 3, &status);
    VnxProfileDisplayParamsSetContrastRatio(params, 266.667, &status);
    // Codes the setters take, however large, come back.
    VnxProfileDisplayParamsSetMeasurementType(params, 5000, &status);
    QCOMPARE(status, int(kVnxNoErr));
    VnxProfileDisplayParamsSetDeviceFilterType(params, 1001, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // Four unsigned values; only the last two are compared after the round trip.
    VnxProfileDisplayParamsSet_mmod_TagInfo(
        params, 0x4C2D, 0x0F2A, 123456789, (2021 << 8) | 14, &status);
    VnxNameValueMap *dict = VnxNameValueMapCreate(&status);
    addToMap(dict, "CreatorApp", "TintoroDisplay");
    addToMap(dict, "MeasuredAmbient", "123");
    VnxProfileDisplayParamsSetDictTagMap(params, dict, &status);
    VnxNameValueMap *attrs = VnxNameValueMapCreate(&status);
    addToMap(attrs, "FlareCompensation", "On");
    addToMap(attrs, "MeasuredLuminance", "160");
    VnxProfileDisplayParamsSetCustomAttributes(params, attrs, &status);

    Stream writer;
    // The parameters ride along with the colours here and are also added to the stream on their
    // own just below.
    QCOMPARE(writer.add("Targets", kVnxColorSpaceRGB, {{255, 255, 255}}, params), int(kVnxNoErr));
    VnxCxf3AddProfileParams(writer.stream, params, &status);
    QCOMPARE(status, int(kVnxNoErr));
    VnxNameValueMap *more = VnxNameValueMapCreate(&status);
    addToMap(more, "MeasuredWhitePoint", "1;0.3127;0.329");
    addToMap(more, "MeasuredLuminance", "161");
    // MeasuredLuminance 161 replaces the 160 set through the parameters, while MeasuredWhitePoint
    // is merged in alongside the existing attributes.
    VnxCxf3AddCustomAttributes(writer.stream, more, &status);
    QCOMPARE(status, int(kVnxNoErr));

    Stream reader;
    QCOMPARE(reader.read(writer.text()), int(kVnxNoErr));
    VnxProfileParams *back = VnxProfileDisplayParamsCreate(&status);
    VnxCxf3GetDisplayProfileParams(reader.stream, back, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(VnxProfileDisplayParamsGetProfileVersion(back, &status), 2);
    QCOMPARE(VnxProfileDisplayParamsGetAmbient(back, &status), 123.0);
    // The boolean set with true is read back as the int 1.
    QCOMPARE(VnxProfileDisplayParamsGetUseCIECAM02(back, &status), 1);
    QVERIFY(VnxProfileDisplayParamsGetUseSRGBGamma(back, &status));
    // After SetWhiteYxy, the white point type is read back as 3.
    QCOMPARE(VnxProfileDisplayParamsGetWhitePointType(back, &status), 3);
    double yxyBack[3] = {0, 0, 0};
    VnxProfileDisplayParamsGetWhiteYxy(back, yxyBack, &status);
    QCOMPARE(yxyBack[1], 0.3127);
    QCOMPARE(VnxProfileDisplayParamsGetContrastRatio(back, &status), 266.667);
    QCOMPARE(VnxProfileDisplayParamsGetMeasurementType(back, &status), 5000);
    QCOMPARE(VnxProfileDisplayParamsGetDeviceFilterType(back, &status), 1001);
    unsigned int m[4] = {0, 0, 0, 0};
    VnxProfileDisplayParamsGet_mmod_TagInfo(back, &m[0], &m[1], &m[2], &m[3], &status);
    QCOMPARE(m[2], 123456789u);
    QCOMPARE(m[3], unsigned((2021 << 8) | 14));

    const VnxNameValueMap *dictBack = VnxProfileDisplayParamsGetDictTagMap(back, &status);
    QCOMPARE(entries(dictBack),
        (QMap<QString, QString> {{"CreatorApp", "TintoroDisplay"}, {"MeasuredAmbient", "123"}}));
    VnxNameValueMap *attrsBack = VnxProfileDisplayParamsGetCustomAttributes(back, &status);
    // The attributes come back as one merged set: the parameters' own attributes plus the later
    // ones, with the later value winning for a shared name.
    const QMap<QString, QString> expectedAttrs {{"FlareCompensation", "On"},
        {"MeasuredLuminance", "161"}, {"MeasuredWhitePoint", "1;0.3127;0.329"}};
    QCOMPARE(entries(attrsBack), expectedAttrs);
    VnxNameValueMap *plain = VnxNameValueMapCreate(&status);
    // The stream returns the same merged attributes directly, without going through profile
    // parameters.
    VnxCxf3GetCustomAttributes(reader.stream, plain, &status);
    QCOMPARE(entries(plain), expectedAttrs);

    // A document without parameters says so.
    Stream empty;
    // The same back object is reused; only the status is checked.
    VnxCxf3GetDisplayProfileParams(empty.stream, back, &status);
    QCOMPARE(status, int(kVnxErrNotFound));

    for (VnxNameValueMap *map : {dict, attrs, more, attrsBack, plain})
        VnxNameValueMapRelease(map);
    VnxProfileDisplayParamsRelease(params);
    VnxProfileDisplayParamsRelease(back);
}

void TestVetrixCxf3::spacesAndGroups()
{
    Stream s;
    s.add("Targets", kVnxColorSpaceRGB, {{1, 2, 3}});
    s.add("Mixed", kVnxColorSpaceXYZ, {{1, 2, 3}});
    // Mixed receives XYZ, then Lab, then XYZ again.
    s.add("Mixed", kVnxColorSpaceLab, {{50, 2, 3}});
    s.add("Mixed", kVnxColorSpaceXYZ, {{4, 5, 6}});
    std::vector<double> spectrum(36, 0.01);
    QCOMPARE(s.add("Spectra", kVnxColorSpaceSpectral,
                 {QVector<double>(spectrum.begin(), spectrum.end())}),
        int(kVnxNoErr));
    s.add("Cmyk", kVnxColorSpaceCMYK, {{10, 20, 30, 40}});
    s.add("Yxy", kVnxColorSpaceYxy, {{100, 0.31, 0.33}});

    Stream copy;
    QCOMPARE(copy.read(s.text()), int(kVnxNoErr));
    Str mixed("Mixed");
    unsigned long count = 0;
    int status = -1;
    // Spaces are reported once each, in first-seen order, so the two XYZ additions count once and
    // count is 2.
    VnxColorSpace *spaces = VnxCxf3GetColorSpacesForGroupID(copy.stream, mixed.s, &count, &status);
    QCOMPARE(count, 2ul);
    QCOMPARE(spaces[0], kVnxColorSpaceXYZ);
    QCOMPARE(spaces[1], kVnxColorSpaceLab);
    // All 36 spectral values survive the round trip.
    QCOMPARE(copy.colors("Spectra").first().second.size(), 36);
    QCOMPARE(copy.colors("Cmyk").first().second, (QVector<double> {10, 20, 30, 40}));
    QCOMPARE(copy.colors("Yxy").first().second, (QVector<double> {100, 0.31, 0.33}));

    // A group that was never added gives kVnxErrNotFound, both here and from the colour-space
    // query.
    copy.colors("Nothing", &status);
    QCOMPARE(status, int(kVnxErrNotFound));
    Str none("Nothing");
    QVERIFY(!VnxCxf3GetColorSpacesForGroupID(copy.stream, none.s, &count, &status));
    QCOMPARE(status, int(kVnxErrNotFound));
    // Refused additions leave the document as it was.
    QCOMPARE(s.add("", kVnxColorSpaceRGB, {{1, 2, 3}}), int(kVnxErrParam));
    QCOMPARE(s.add("Targets", kVnxColorSpaceRGB, {}), int(kVnxErrParam));
    QCOMPARE(s.colors("Targets").size(), 1);
}

void TestVetrixCxf3::textXmlCannotHoldIsLeftOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // These two units form one valid surrogate pair, which is kept when adjacent and dropped when
    // alone.
    const QChar high(0xD83D), low(0xDE00);
    // Split literals: a hex escape would swallow the letter after it.
    QTest::newRow("control characters") << QStringLiteral("a\x01"
                                                          "b\x08"
                                                          "c\x0B\x0C\x1B"
                                                          "d\x1F")
                                        << QStringLiteral("abcd");
    QTest::newRow("unpaired high surrogate")
        << QStringLiteral("a") + high + QStringLiteral("b") << QStringLiteral("ab");
    QTest::newRow("unpaired low surrogate") << low + QStringLiteral("b") << QStringLiteral("b");
    // A low surrogate before a high one forms no pair, so both are dropped.
    QTest::newRow("surrogates the wrong way round")
        << QStringLiteral("a") + low + high << QStringLiteral("a");
    // U+FFFE and U+FFFF are not XML characters.
    QTest::newRow("U+FFFE and U+FFFF") << QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b")
            + QChar(0xFFFF) << QStringLiteral("ab");
    // Everything is dropped, so nothing remains.
    QTest::newRow("nothing but such characters")
        << QStringLiteral("\x02") + QChar(0xFFFF) + high << QString();
    QTest::newRow("tab, line feed and carriage return stay")
        << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    // Non-ASCII characters from the basic plane and a valid surrogate pair are all kept.
    const QString wide = QStringLiteral("Z\u00FCrich \u6771\u4EAC ") + high + low;
    QTest::newRow("other text stays") << wide << wide;
}

void TestVetrixCxf3::textXmlCannotHoldIsLeftOut()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const QString prefix = QStringLiteral("Group ");
    int status = -1;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    VnxNameValueMap *dict = VnxNameValueMapCreate(&status);
    // One entry embeds the text in both name and value; the other uses the bare text as its name.
    addToMap(dict, QStringLiteral("Name ") + text, QStringLiteral("Value ") + text);
    addToMap(dict, text, QStringLiteral("bare"));
    VnxProfileDisplayParamsSetDictTagMap(params, dict, &status);
    VnxNameValueMap *attrs = VnxNameValueMapCreate(&status);
    addToMap(attrs, QStringLiteral("Name ") + text, QStringLiteral("Value ") + text);
    addToMap(attrs, text, QStringLiteral("bare"));

    Stream writer;
    // The prefixed group always has characters left after filtering; the bare one may be left
    // empty.
    VnxUniString *group = exactString(prefix + text);
    VnxUniString *bareGroup = exactString(text);
    QCOMPARE(writer.add(group, kVnxColorSpaceRGB, {{1, 2, 3}}, params), int(kVnxNoErr));
    // A group name with nothing left is refused; the document stays as it was.
    QCOMPARE(writer.add(bareGroup, kVnxColorSpaceRGB, {{4, 5, 6}}),
        kept.isEmpty() ? int(kVnxErrParam) : int(kVnxNoErr));
    VnxCxf3AddCustomAttributes(writer.stream, attrs, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // The caller finds its colours under the name it gave.
    VnxColor **found = nullptr;
    unsigned long count = 0;
    // The lookup uses the unfiltered name yet finds the one colour stored under the filtered name,
    // so the query name is filtered in the same way.
    VnxCxf3GetColors(writer.stream, group, &found, &count, &status);
    VnxReleaseChart(found, int(count));
    QCOMPARE(count, 1ul);
    VnxUniStringRelease(group);
    VnxUniStringRelease(bareGroup);

    // The prefixed group and its entry are always expected. The bare group and bare entry are
    // expected only when characters remain; for "nothing but such characters", for example, only
    // "Group " and "Name " → "Value " are left.
    QStringList groups {prefix + kept};
    QMap<QString, QString> expected {
        {QStringLiteral("Name ") + kept, QStringLiteral("Value ") + kept}};
    if (!kept.isEmpty()) {
        groups.append(kept);
        expected.insert(kept, QStringLiteral("bare"));
    }
    const QByteArray text1 = writer.text();
    Stream reader;
    QCOMPARE(reader.read(text1), int(kVnxNoErr));
    // What the stream holds is what a reader of its text gets.
    QCOMPARE(reader.groups(), groups);
    // The writer itself already holds the filtered names, not only the text it writes.
    QCOMPARE(writer.groups(), groups);
    for (const QString &name : groups)
        QCOMPARE(reader.colors(name.toUtf8().constData()).size(), 1);
    VnxProfileParams *back = VnxProfileDisplayParamsCreate(&status);
    VnxCxf3GetDisplayProfileParams(reader.stream, back, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(entries(VnxProfileDisplayParamsGetDictTagMap(back, &status)), expected);
    VnxNameValueMap *attrsBack = VnxNameValueMapCreate(&status);
    VnxCxf3GetCustomAttributes(reader.stream, attrsBack, &status);
    QCOMPARE(entries(attrsBack), expected);
    // Writing the read stream again gives the identical text.
    QCOMPARE(reader.text(), text1);

    for (VnxNameValueMap *map : {dict, attrs, attrsBack})
        VnxNameValueMapRelease(map);
    VnxProfileDisplayParamsRelease(params);
    VnxProfileDisplayParamsRelease(back);
}

void TestVetrixCxf3::readsObjectsWithOtherParts()
{
    // Another writer's objects may carry a creation date and use their own prefix.
    const QByteArray text = kHeader
        + "<x:CxF xmlns:x=\"http://colorexchangeformat.com/CxF3-core\"><x:FileInformation/>"
          "<x:Resources><x:ObjectCollection><x:Object ObjectType=\"Measurements\" Name=\"m\">"
          "<x:CreationDate>2024-01-01T00:00:00</x:CreationDate><x:ColorValues><x:ColorCIELab>"
          "<x:L>50</x:L><x:A>-2.5</x:A><x:B>7</x:B></x:ColorCIELab></x:ColorValues></x:Object>"
          "</x:ObjectCollection></x:Resources></x:CxF>";
    // The x prefix is bound to the same namespace as cc. The object's Name attribute and
    // CreationDate do not block the read, and the group comes from ObjectType.
    Stream s;
    QCOMPARE(s.read(text), int(kVnxNoErr));
    const auto colors = s.colors("Measurements");
    QCOMPARE(colors.size(), 1);
    QCOMPARE(colors.first().first, int(kVnxColorSpaceLab));
    QCOMPARE(colors.first().second, (QVector<double> {50, -2.5, 7}));
}

void TestVetrixCxf3::versionOnlyRead()
{
    Stream s;
    s.add("Targets", kVnxColorSpaceRGB, {{1, 2, 3}});
    VnxUniString *a = nullptr, *b = nullptr, *c = nullptr;
    int status = -1;
    // Reads three version strings from the text without loading it into a stream.
    VnxCxf3GetFileVersionOnly(s.text().constData(), &a, &b, &c, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(textOf(a), QStringLiteral("3.0"));
    QCOMPARE(textOf(b), QStringLiteral("1.0"));
    QCOMPARE(textOf(c), QStringLiteral("1"));
    VnxUniStringRelease(a);
    VnxUniStringRelease(b);
    VnxUniStringRelease(c);
    a = b = c = nullptr;
    // On a parse failure all three outputs stay null.
    VnxCxf3GetFileVersionOnly("<not xml", &a, &b, &c, &status);
    QCOMPARE(status, int(kVnxErrParse));
    QVERIFY(!a && !b && !c);
}

void TestVetrixCxf3::malformedInputIsRejected_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");

    Stream good;
    good.add("Targets", kVnxColorSpaceRGB, ramp(5, 1, 0));
    // A valid document of five Targets rows, used as the base for the truncated and namespace
    // rows.
    const QByteArray valid = good.text();

    QTest::newRow("truncated") << valid.left(valid.size() / 2) << int(kVnxErrParse);
    QTest::newRow("empty") << QByteArray() << int(kVnxErrParse);
    QTest::newRow("wrong namespace") << QByteArray(valid).replace(
        "http://colorexchangeformat.com/CxF3-core", "http://example.com/other")
                                     << int(kVnxErrParse);
    QTest::newRow("wrong root") << kHeader
            + "<cc:Other xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"/>"
                                << int(kVnxErrParse);
    // Entity c expands to 6 × 6 × 10 = 360 characters, yet the document is still refused as a
    // parse error.
    QTest::newRow("entity expansion") << kHeader
            + "<!DOCTYPE cc:CxF [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">"
              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>"
              "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
              "<cc:FileInformation><cc:Creator>&c;</cc:Creator></cc:FileInformation></cc:CxF>"
                                      << int(kVnxErrParse);
    QTest::newRow("external entity") << kHeader
            + "<!DOCTYPE cc:CxF [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
              "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
              "<cc:FileInformation><cc:Creator>&x;</cc:Creator></cc:FileInformation></cc:CxF>"
                                     << int(kVnxErrParse);
    QByteArray many;
    // 20001 objects are enough to exceed the colour limit, which is reported as kVnxErrLimit
    // rather than a parse error.
    for (int i = 0; i < 20001; ++i)
        many += xyzObject("Measurements", "1");
    QTest::newRow("more colours than the limit") << minimalDocument(many) << int(kVnxErrLimit);
    QByteArray hugeSpectrum = "<cc:Object ObjectType=\"S\"><cc:ColorValues>"
                              "<cc:EmissiveSpectrum StartWL=\"380\" Increment=\"10\">";
    // 5000 spectral values exceed the band limit.
    for (int i = 0; i < 5000; ++i)
        hugeSpectrum += "0.5 ";
    hugeSpectrum += "</cc:EmissiveSpectrum></cc:ColorValues></cc:Object>";
    QTest::newRow("spectrum beyond the band limit")
        << minimalDocument(hugeSpectrum) << int(kVnxErrLimit);
    QByteArray deep;
    // The 40 Object tags are never closed, yet the expected result is kVnxErrLimit, not a parse
    // error. The depth check therefore fires while elements are still being opened.
    for (int i = 0; i < 40; ++i)
        deep += "<cc:Object ObjectType=\"D\">";
    QTest::newRow("deep nesting") << minimalDocument(deep) << int(kVnxErrLimit);
    // Numbers must be finite, and "12abc" is refused whole rather than read as 12.
    QTest::newRow("number not finite")
        << minimalDocument(xyzObject("Measurements", "inf")) << int(kVnxErrParse);
    QTest::newRow("number not a number")
        << minimalDocument(xyzObject("Measurements", "12abc")) << int(kVnxErrParse);
    // The XYZ colour lacks Z.
    QTest::newRow("colour with a missing component") << minimalDocument(
        "<cc:Object ObjectType=\"M\"><cc:ColorValues><cc:ColorCIEXYZ>"
        "<cc:X>1</cc:X><cc:Y>1</cc:Y></cc:ColorCIEXYZ></cc:ColorValues>"
        "</cc:Object>") << int(kVnxErrParse);
    QTest::newRow("object with two colours")
        << minimalDocument("<cc:Object ObjectType=\"M\"><cc:ColorValues><cc:ColorRGB><cc:R>1</cc:R>"
                           "<cc:G>1</cc:G><cc:B>1</cc:B></cc:ColorRGB></cc:ColorValues>"
                           "<cc:ColorValues><cc:ColorRGB><cc:R>2</cc:R><cc:G>2</cc:G><cc:B>2</cc:B>"
                           "</cc:ColorRGB></cc:ColorValues></cc:Object>")
        << int(kVnxErrParse);
    // Without ObjectType the object has no group.
    QTest::newRow("object without group")
        << minimalDocument("<cc:Object><cc:ColorValues><cc:ColorRGB><cc:R>1</cc:R><cc:G>1</cc:G>"
                           "<cc:B>1</cc:B></cc:ColorRGB></cc:ColorValues></cc:Object>")
        << int(kVnxErrParse);
    // ProfileVersion 3 is refused, while 2 was accepted in parametersAndAttributesRoundTrip.
    QTest::newRow("bad parameter value") << kHeader
            + "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
              "<cc:FileInformation/><cc:CustomResources><cc:DisplayProfileParameters>"
              "<cc:Parameter Name=\"ProfileVersion\" Value=\"3\"/>"
              "</cc:DisplayProfileParameters></cc:CustomResources></cc:CxF>"
                                         << int(kVnxErrParse);
    QTest::newRow("gamma out of range") << kHeader
            + "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
              "<cc:FileInformation/><cc:CustomResources><cc:DisplayProfileParameters>"
              "<cc:Parameter Name=\"Gamma\" Value=\"0\"/>"
              "</cc:DisplayProfileParameters></cc:CustomResources></cc:CxF>"
                                        << int(kVnxErrParse);
}

void TestVetrixCxf3::malformedInputIsRejected()
{
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    Stream s;
    // The stream already holds Kept, so the checks below can show that a refused read leaves it
    // intact.
    s.add("Kept", kVnxColorSpaceXYZ, {{1, 2, 3}});
    QCOMPARE(s.read(text), status);
    // The stream keeps what it held.
    QCOMPARE(s.groups(), QStringList {"Kept"});
    QCOMPARE(s.colors("Kept").size(), 1);
}

void TestVetrixCxf3::nullStreamAndArguments()
{
    int status = -1;
    Str name("Targets");
    const double rgb[3] = {1, 2, 3};
    VnxColor *color = VnxColorCreate(rgb, 3, kVnxColorSpaceRGB, nullptr, &status);
    VnxUniString *error = nullptr;
    // Even with a null stream, the error out-parameter receives an explanation.
    VnxCxf3AddColors(nullptr, name.s, &color, 1, nullptr, &error, &status);
    QCOMPARE(status, int(kVnxErrParam));
    QVERIFY(error);
    VnxUniStringRelease(error);
    VnxColorRelease(color);

    VnxCxf3AddProfileParams(nullptr, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxCxf3AddCustomAttributes(nullptr, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    const char *text = nullptr;
    // A null length pointer is accepted, and the text receives a non-empty explanation instead of
    // a document.
    VnxCxf3WriteStream(nullptr, &text, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    QVERIFY(text && *text); // an explanation in place of the document
    VnxCxf3ReadStream(nullptr, "<x/>", &status);
    QCOMPARE(status, int(kVnxErrParam));
    Stream s;
    VnxCxf3ReadStream(s.stream, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    // Both outputs are preset to non-null and non-zero values so the checks below can see the call
    // clear them to null and 0.
    VnxColor **colors = reinterpret_cast<VnxColor **>(&status);
    unsigned long count = 7;
    VnxCxf3GetColors(nullptr, name.s, &colors, &count, &status);
    QCOMPARE(status, int(kVnxErrParam));
    QVERIFY(!colors);
    QCOMPARE(count, 0ul);
    int n = -1;
    QVERIFY(!VnxCxf3GetVetrixColorGroupNames(nullptr, &n, &status));
    QCOMPARE(status, int(kVnxErrParam));
    // Only the null return is checked; the status is not re-read.
    QVERIFY(!VnxCxf3GetColorSpacesForGroupID(nullptr, name.s, &count, &status));
    VnxCxf3GetDisplayProfileParams(nullptr, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxCxf3GetCustomAttributes(nullptr, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    // Closing a null stream reports success.
    VnxCxf3CloseStream(nullptr, &status);
    QCOMPARE(status, int(kVnxNoErr));
}

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestVetrixCxf3)
#include "tst_vetrix_cxf3.moc"
