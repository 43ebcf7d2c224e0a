/*
 * Tests the Vnx profile API by writing display profiles into a temporary directory with
 * TestProfiles::writeDisplayProfile and reading them back through VnxProfile calls. Many of those
 * profiles carry raw 'vcgt', 'desc' or 'mluc' tag bytes built by the helpers in the anonymous
 * namespace. Other tests open the profiles shipped in share/Profiles beside the executable and
 * chain them through VnxTransform. They check a known sRGB red in Lab and round trips inside and
 * outside the gamut. Every call reports through an int status out-parameter, which starts at -1 so
 * a call that never sets it is caught, and each object returned is freed with its matching Release
 * call.
 */
#include "TestProfiles.h"
#include "VnxColor.h"
#include "VnxCxf3.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxTestHelpers.h"
#include "VnxTransform.h"

#include <QtTest>

#include <cstdlib>

#include <lcms2.h>

namespace {

// Builds CxF3 text with a "Targets" group in RGB and a "Measurements" group in XYZ, each holding
// `pairs` colours. Colour i has coordinates (i, 2i, 0.5i). For example, i = 4 gives (4, 8, 2), the
// green value of 8 that readsWhatLittleCmsWrote checks.
QByteArray recordText(int pairs)
{
    int status = -1;
    VnxCxf3Stream *stream = VnxCxf3OpenStream(&status);
    for (const char *group : {"Targets", "Measurements"}) {
        QVector<VnxColor *> colors;
        for (int i = 0; i < pairs; ++i) {
            // The first letter of the group name picks the space: 'T' gives RGB, anything else
            // gives XYZ.
            const double v[3] = {double(i), double(2 * i), 0.5 * i};
            colors.append(VnxColorCreate(
                v, 3, group[0] == 'T' ? kVnxColorSpaceRGB : kVnxColorSpaceXYZ, nullptr, &status));
        }
        Str name(group);
        VnxCxf3AddColors(stream, name.s, colors.data(), pairs, nullptr, nullptr, &status);
        // The colours are released right after VnxCxf3AddColors has been given them.
        for (VnxColor *c : colors)
            VnxColorRelease(c);
    }
    const char *text = nullptr;
    VnxCxf3WriteStream(stream, &text, nullptr, &status);
    // The text is copied into `out` before the stream is closed, so the returned bytes do not rely
    // on `text` after VnxCxf3CloseStream.
    const QByteArray out(text);
    VnxCxf3CloseStream(stream, &status);
    return out;
}

// A raw 'vcgt' of the formula kind: gamma, minimum, maximum per channel (s15Fixed16).
QByteArray formulaVcgt(double gamma)
{
    // The 12-byte header is the signature, four reserved zero bytes, then a big-endian type of 1.
    // Nine values follow, three per channel. Gamma 2.0 becomes 131072, bytes 00 02 00 00, so byte
    // 13 of the tag holds the integer part of the first gamma.
    QByteArray raw("vcgt\0\0\0\0\0\0\0\x01", 12);
    for (int c = 0; c < 3; ++c)
        for (double v : {gamma, 0.0, 1.0}) {
            // Rounds to the nearest step of 1/65536, the s15Fixed16 resolution.
            const qint32 fixed = qint32(std::lround(v * 65536.0));
            char b[4];
            qToBigEndian<qint32>(fixed, b);
            raw.append(b, 4);
        }
    return raw;
}

// The table's header, and its values unless `headerOnly`.
QByteArray tableVcgt(int channels, int entries, bool headerOnly = false)
{
    // Type 0 marks a table. After it come three big-endian 16-bit fields: channels, entries and
    // entry size 2, for an 18-byte header. Every entry is then 0x4040. tableVcgt(3, 256) is 18 +
    // 1536 = 1554 bytes long.
    QByteArray raw("vcgt\0\0\0\0\0\0\0\0", 12);
    char b[2];
    for (int v : {channels, entries, 2}) {
        qToBigEndian<quint16>(quint16(v), b);
        raw.append(b, 2);
    }
    if (!headerOnly)
        raw.append(QByteArray(channels * entries * 2, '\x40'));
    return raw;
}

// Appends `value` in big-endian order, as ICC tag fields require.
void append32(QByteArray &bytes, quint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    bytes.append(b, 4);
}

// Each QChar is one UTF-16 code unit, so a character outside the BMP, like the emoji in
// descriptionForms_data, comes out as two units. The high byte of each unit is written first.
QByteArray utf16be(const QString &text)
{
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() >> 8));
        bytes.append(char(unit.unicode() & 0xFF));
    }
    return bytes;
}

// A version 2 'desc': the ASCII part, then a Unicode part announcing `units` UTF-16 units.
QByteArray textDescription(const QByteArray &ascii, const QString &unicode, quint32 units)
{
    // The layout is the signature, four reserved bytes, the ASCII count including its NUL, the
    // ASCII text and NUL, a zero Unicode language code, the announced unit count, then the
    // UTF-16BE units. No terminator unit is written, so a count one larger than the text reads its
    // last unit from the zeros that follow.
    QByteArray raw("desc\0\0\0\0", 8);
    append32(raw, quint32(ascii.size() + 1));
    raw.append(ascii).append('\0');
    append32(raw, 0);
    append32(raw, units);
    raw.append(utf16be(unicode));
    // Zero bytes for the ScriptCode code (2), its count (1) and its fixed 67-byte string.
    raw.append(2 + 1 + 67, '\0');
    return raw;
}

// A 'mluc' with one record per language and country ("frFR", "enUS").
QByteArray multiLocalized(const QList<QPair<QByteArray, QString>> &records, quint32 offsetShift)
{
    // After the signature and reserved bytes come the record count and a record size of 12. Each
    // record holds a four-byte language and country code, a byte length and an offset from the tag
    // start. For two records the first string sits at 16 + 24 = 40, and "Bureau" (12 bytes) puts
    // the next at 52. A non-zero `offsetShift` moves every offset, which can push it past the
    // tag's end.
    QByteArray raw("mluc\0\0\0\0", 8);
    append32(raw, quint32(records.size()));
    append32(raw, 12);
    quint32 offset = quint32(16 + 12 * records.size());
    QByteArray strings;
    for (const auto &record : records) {
        const QByteArray text = utf16be(record.second);
        raw.append(record.first.left(4));
        append32(raw, quint32(text.size()));
        append32(raw, offset + offsetShift);
        offset += quint32(text.size());
        strings.append(text);
    }
    return raw + strings;
}

QString profilesFolder()
{
    // Resolved against the executable's directory, not the working directory.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/share/Profiles/");
}

// Converts `path` through Str and returns what VnxProfileFromPathCreate gives, which is null with
// `status` set when the file cannot be opened.
VnxProfile *open(const QString &path, int *status)
{
    Str p(path);
    return VnxProfileFromPathCreate(p.s, status);
}

} // namespace

class TestVetrixProfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsWhatLittleCmsWrote();
    void videoCardTableForms_data();
    void videoCardTableForms();
    void descriptionForms_data();
    void descriptionForms();
    void missingPartsAndBadFiles();
    void bundledLinearProfile();
    void bundledProfilesTransform();
    void transformRejectsWrongSpaces();

private:
    // Shared by all test functions. Data-driven tests reuse one file name, so each row overwrites
    // the file of the row before.
    QTemporaryDir m_dir;
};

void TestVetrixProfile::initTestCase()
{
    // Every other test writes into this directory, so failing here stops the run early.
    QVERIFY(m_dir.isValid());
}

void TestVetrixProfile::readsWhatLittleCmsWrote()
{
    TestProfiles::Contents contents;
    // The non-ASCII key and value check that metadata survives the round trip in full Unicode.
    contents.meta = {{QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")},
        {QStringLiteral("MeasuredAmbient"), QStringLiteral("123.456")},
        {QStringLiteral("Größe"), QStringLiteral("显示器")}};
    contents.vcgt = TestProfiles::sampleTable();
    contents.cxf = recordText(5);
    // The space and umlaut in the file name check that the path passes through Str and back via
    // VnxProfileGetLocation unchanged.
    const QString path = m_dir.filePath(QStringLiteral("Büro Display.icc"));
    QVERIFY(TestProfiles::writeDisplayProfile(path, contents));

    int status = -1;
    VnxProfile *profile = open(path, &status);
    QCOMPARE(status, int(kVnxNoErr));

    VnxNameValueMap *meta = VnxProfileGetMetaDataMap(profile, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(mapEntries(meta), contents.meta);
    VnxNameValueMapRelease(meta);

    VnxUniString *creator = VnxProfileGetCreator(profile, &status);
    QCOMPARE(textOf(creator), QStringLiteral("VNTD"));
    VnxUniString *cls = VnxProfileGetDeviceClass(profile, &status);
    QCOMPARE(textOf(cls), QStringLiteral("mntr"));
    VnxUniString *location = VnxProfileGetLocation(profile, &status);
    QCOMPARE(textOf(location), path);
    for (VnxUniString *s : {creator, cls, location})
        VnxUniStringRelease(s);
    QCOMPARE(VnxProfileGetColorSpace(profile, &status), kVnxColorSpaceRGB);
    int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
    VnxProfileGetCreationTime(profile, &y, &mo, &d, &h, &mi, &s, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // The creation date is compared with today in UTC, not local time.
    QCOMPARE(QDate(y, mo, d), QDateTime::currentDateTimeUtc().date());
    VnxProfileRelease(profile);

    // The white comes back as the display's own white at the 'lumi' luminance.
    Str p(path);
    // Takes a path rather than a profile. It returns a malloc-style array of three doubles that
    // the caller frees with std::free.
    double *white = VnxProfileGetWhiteXYZ(p.s, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // Y equals the luminance that writeDisplayProfile stores in 'lumi'. The chromaticity below
    // matches lcms's 6504 K white within 0.0005 in x and y.
    QVERIFY(qAbs(white[1] - 160.0) < 1e-6);
    const double sum = white[0] + white[1] + white[2];
    cmsCIExyY d65;
    cmsWhitePointFromTemp(&d65, 6504);
    QVERIFY2(qAbs(white[0] / sum - d65.x) < 0.0005, qPrintable(QString::number(white[0] / sum)));
    QVERIFY2(qAbs(white[1] / sum - d65.y) < 0.0005, qPrintable(QString::number(white[1] / sum)));
    std::free(white);

    // The table holds 768 entries, three channels of 256.
    unsigned short table[768] = {};
    int count = 0;
    VnxProfileExtractLutData(p.s, table, &count, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(count, 768);
    QCOMPARE(QVector<quint16>(table, table + 768), contents.vcgt);

    VnxUniString *cxf = VnxProfileGetCxfDataBuffer(p.s, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(textOf(cxf).toUtf8(), contents.cxf);
    VnxUniStringRelease(cxf);

    VnxColor **measured = nullptr, **device = nullptr;
    // The device and measured arrays come from the "Targets" and "Measurements" groups that
    // recordText(5) wrote. Each array holds `count` colours and is freed with VnxReleaseChart.
    VnxProfileExtractMeasuredData(p.s, &measured, &device, &count, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(count, 5);
    QCOMPARE(VnxColorGetColorSpace(measured[4], &status), kVnxColorSpaceXYZ);
    QCOMPARE(VnxColorGetColorSpace(device[4], &status), kVnxColorSpaceRGB);
    double rgb[3];
    VnxColorGetCoordinates(device[4], rgb, &status);
    QCOMPARE(rgb[1], 8.0);
    VnxReleaseChart(measured, count);
    VnxReleaseChart(device, count);
}

void TestVetrixProfile::videoCardTableForms_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("count");
    // Formula tables expand to the usual 3 × 256 = 768 entries.
    QTest::newRow("formula gamma 1") << formulaVcgt(1.0) << int(kVnxNoErr) << 768;
    QTest::newRow("formula gamma 2") << formulaVcgt(2.0) << int(kVnxNoErr) << 768;
    // A table that is not 3 × 256 fails with kVnxErrLutSize, yet its real size (3 × 1024 = 3072,
    // or 1 × 256) is still reported.
    QTest::newRow("table of 1024 per channel") << tableVcgt(3, 1024) << int(kVnxErrLutSize) << 3072;
    QTest::newRow("table of one channel") << tableVcgt(1, 256) << int(kVnxErrLutSize) << 256;
    // The header promises more data than the tag holds, so the result is kVnxErrProfile with a
    // size of 0.
    QTest::newRow("table cut short") << tableVcgt(3, 256).left(400) << int(kVnxErrProfile) << 0;
    QTest::newRow("larger table cut short")
        << tableVcgt(3, 1024).left(1000) << int(kVnxErrProfile) << 0;
    // The header alone announces 0xFFFF × 0xFFFF × 2 bytes while only 18 exist, so the size must
    // be checked against the tag before any allocation.
    QTest::newRow("huge table, header only")
        << tableVcgt(0xFFFF, 0xFFFF, true) << int(kVnxErrProfile) << 0;
}

void TestVetrixProfile::videoCardTableForms()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, status);
    QFETCH(int, count);
    TestProfiles::Contents contents;
    contents.rawVcgt = raw;
    const QString path = m_dir.filePath(QStringLiteral("vcgt.icc"));
    QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
    Str p(path);
    unsigned short table[768];
    // The fill value 7 shows whether a failing call wrote anything.
    std::fill(table, table + 768, 7);
    int size = -1, result = -1;
    // A null table asks for the size only.
    VnxProfileExtractDisplayLutData(p.s, nullptr, &size, &result);
    QCOMPARE(result, status);
    QCOMPARE(size, count);
    VnxProfileExtractLutData(p.s, table, &size, &result);
    QCOMPARE(result, status);
    if (status != kVnxNoErr) {
        QCOMPARE(table[100], quint16(7)); // nothing written
        return;
    }
    QCOMPARE(table[0], quint16(0));
    // Index 255 ends the first channel and 767 ends the third, so both must reach full scale.
    QCOMPARE(table[255], quint16(65535));
    QCOMPARE(table[767], quint16(65535));
    const double gamma = raw.at(13); // integer part of the first gamma
    // With gamma 1, entry 128 is 65535 × 128 / 255 = 128 × 257 = 32896.
    QCOMPARE(int(table[128]), int(std::lround(65535.0 * std::pow(128 / 255.0, gamma))));
}

void TestVetrixProfile::descriptionForms_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<double>("version");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("description");
    // "Büro " plus an emoji surrogate pair makes 7 UTF-16 units. The row below announces 8.
    const QString name = QStringLiteral("B\u00fcro \U0001F5A5");
    // The ASCII part differs from the Unicode part, so getting `name` back shows the Unicode part
    // wins.
    QTest::newRow("v2, Unicode part") << textDescription("B?ro ?", name, quint32(name.size() + 1))
                                      << 2.4 << int(kVnxNoErr) << name;
    QTest::newRow("v2, no Unicode part") << textDescription("Office", QString(), 0) << 2.4
                                         << int(kVnxNoErr) << QStringLiteral("Office");
    // The announced count runs far past the tag. The ASCII text must come back with no error.
    QTest::newRow("v2, Unicode part longer than the tag") << textDescription("Office", name,
        0x7FFFFFFF) << 2.4 << int(kVnxNoErr) << QStringLiteral("Office");
    // Of several records, the enUS one is chosen.
    QTest::newRow("v4, English among others")
        << multiLocalized({{"frFR", QStringLiteral("Bureau")}, {"enUS", name}}, 0) << 4.3
        << int(kVnxNoErr) << name;
    // With no English record, the only record present is used.
    QTest::newRow("v4, no English")
        << multiLocalized({{"deDE", name}}, 0) << 4.3 << int(kVnxNoErr) << name;
    // The string offset points past the tag, so nothing is returned and the status is
    // kVnxErrNotFound.
    QTest::newRow("v4, text past the tag's end")
        << multiLocalized({{"enUS", name}}, 1000) << 4.3 << int(kVnxErrNotFound) << QString();
}

void TestVetrixProfile::descriptionForms()
{
    QFETCH(QByteArray, raw);
    QFETCH(double, version);
    QFETCH(int, status);
    QFETCH(QString, description);
    TestProfiles::Contents contents;
    contents.rawDesc = raw;
    // The header version, 2.4 or 4.3, decides whether the 'desc' or 'mluc' form is expected.
    contents.version = version;
    const QString path = m_dir.filePath(QStringLiteral("desc.icc"));
    QVERIFY(TestProfiles::writeDisplayProfile(path, contents));
    int result = -1;
    VnxProfile *profile = open(path, &result);
    QCOMPARE(result, int(kVnxNoErr));
    VnxUniString *text = VnxProfileGetDescription(profile, &result);
    char *utf8 = VnxUniStringCopyCStringData(text);
    // A null copy becomes an empty QString, which matches the empty description of the failing
    // row.
    const QString read = utf8 ? QString::fromUtf8(utf8) : QString();
    // Everything is released before the compares, because a failing QCOMPARE returns from the
    // function at once.
    VnxUniCStringRelease(utf8);
    VnxUniStringRelease(text);
    VnxProfileRelease(profile);
    QCOMPARE(result, status);
    QCOMPARE(read, description);
}

void TestVetrixProfile::missingPartsAndBadFiles()
{
    TestProfiles::Contents bare;
    // A luminance of 0 and an empty creator give a profile with no 'lumi' tag and a blank creator
    // field.
    bare.luminance = 0;
    bare.creator = QByteArray();
    const QString path = m_dir.filePath(QStringLiteral("bare.icc"));
    QVERIFY(TestProfiles::writeDisplayProfile(path, bare));
    Str p(path);
    int status = -1;
    VnxProfile *profile = VnxProfileFromPathCreate(p.s, &status);
    QVERIFY(profile);
    // Missing metadata yields null and kVnxErrNotFound. A blank creator instead yields an empty
    // string with kVnxNoErr.
    QVERIFY(!VnxProfileGetMetaDataMap(profile, &status));
    QCOMPARE(status, int(kVnxErrNotFound));
    VnxUniString *creator = VnxProfileGetCreator(profile, &status);
    QCOMPARE(status, int(kVnxNoErr));
    QVERIFY(textOf(creator).isEmpty());
    VnxUniStringRelease(creator);
    VnxProfileRelease(profile);
    QVERIFY(!VnxProfileGetCxfDataBuffer(p.s, &status));
    QCOMPARE(status, int(kVnxErrNotFound));
    QVERIFY(!VnxProfileGetWhiteXYZ(p.s, &status)); // no 'lumi'
    QCOMPARE(status, int(kVnxErrNotFound));
    int count = -1;
    unsigned short table[768];
    VnxProfileExtractLutData(p.s, table, &count, &status);
    QCOMPARE(status, int(kVnxErrNotFound));

    QFile junk(m_dir.filePath(QStringLiteral("junk.icc")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' form a file that exists but is not a profile, which gives kVnxErrProfile.
    // A file that does not exist gives kVnxErrFile.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QVERIFY(!open(junk.fileName(), &status));
    QCOMPARE(status, int(kVnxErrProfile));
    QVERIFY(!open(m_dir.filePath(QStringLiteral("missing.icc")), &status));
    QCOMPARE(status, int(kVnxErrFile));
    QVERIFY(!VnxProfileFromPathCreate(nullptr, &status));
    QCOMPARE(status, int(kVnxErrParam));
    QVERIFY(!VnxProfileGetCreator(nullptr, &status));
    QCOMPARE(status, int(kVnxErrParam));
    // Release must accept null.
    VnxProfileRelease(nullptr);
}

void TestVetrixProfile::bundledLinearProfile()
{
    const QString path = profilesFolder() + QStringLiteral("Varnex_LinearProfile.icc");
    int status = -1;
    VnxProfile *profile = open(path, &status);
    QVERIFY(profile);
    VnxUniString *cls = VnxProfileGetDeviceClass(profile, &status);
    QCOMPARE(textOf(cls), QStringLiteral("mntr"));
    VnxUniString *creator = VnxProfileGetCreator(profile, &status);
    // The shipped profile must not carry the creator or metadata that writeDisplayProfile adds.
    QVERIFY(textOf(creator) != QLatin1String("VNTD"));
    QVERIFY(!VnxProfileGetMetaDataMap(profile, &status));
    QCOMPARE(status, int(kVnxErrNotFound));
    VnxUniStringRelease(cls);
    VnxUniStringRelease(creator);
    VnxProfileRelease(profile);
    Str p(path);
    unsigned short table[768];
    int count = 0;
    VnxProfileExtractLutData(p.s, table, &count, &status);
    QCOMPARE(status, int(kVnxNoErr));
    for (int i = 0; i < 768; ++i)
        QCOMPARE(int(table[i]), (i % 256) * 257);
}

void TestVetrixProfile::bundledProfilesTransform()
{
    int status = -1;
    VnxProfile *lab = open(profilesFolder() + QStringLiteral("Lab-Profile.icm"), &status);
    VnxProfile *srgb = open(profilesFolder() + QStringLiteral("sRGB-Profile.icc"), &status);
    VnxProfile *cmyk = open(profilesFolder() + QStringLiteral("CMYK-Profile.icc"), &status);
    QVERIFY(lab && srgb && cmyk);
    // An intent value of 1, passed by pointer with the two-profile chain.
    const int relative = 1;
    VnxProfile *toLab[2] = {srgb, lab};
    VnxTransform *rgbToLab = VnxTransformCreate(toLab, 2, &relative, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // sRGB red in D50 Lab, as published for the sRGB space.
    const double red[3] = {255, 0, 0};
    VnxColor *in = VnxColorCreate(red, 3, kVnxColorSpaceRGB, nullptr, &status);
    VnxColor *out = VnxTransformDoTransform(rgbToLab, in, &status);
    QCOMPARE(VnxColorGetColorSpace(out, &status), kVnxColorSpaceLab);
    double v[3];
    VnxColorGetCoordinates(out, v, &status);
    QVERIFY2(qAbs(v[0] - 54.29) < 0.3 && qAbs(v[1] - 80.80) < 0.6 && qAbs(v[2] - 69.89) < 0.6,
        qPrintable(QStringLiteral("%1 %2 %3").arg(v[0]).arg(v[1]).arg(v[2])));
    VnxColorRelease(in);
    VnxColorRelease(out);

    // There and back: inside the gamut the colour survives, outside it does not.
    struct Case
    {
        VnxProfile *device;
        double lab[3];
        bool inside;
    };
    // Each case goes from Lab to the device and back. Lab 60/10/10 lies inside both gamuts, while
    // the strong blue and green do not.
    const Case cases[] = {{srgb, {60, 10, 10}, true}, {srgb, {50, 0, -110}, false},
        {cmyk, {60, 10, 10}, true}, {cmyk, {90, -80, 0}, false}};
    for (const Case &c : cases) {
        VnxProfile *there[2] = {lab, c.device};
        VnxProfile *back[2] = {c.device, lab};
        VnxTransform *forward = VnxTransformCreate(there, 2, &relative, &status);
        VnxTransform *reverse = VnxTransformCreate(back, 2, &relative, &status);
        VnxColor *start = VnxColorCreate(c.lab, 3, kVnxColorSpaceLab, nullptr, &status);
        VnxColor *device = VnxTransformDoTransform(forward, start, &status);
        QCOMPARE(status, int(kVnxNoErr));
        const int channels = VnxColorGetNumberOfCoordinates(device, &status);
        QCOMPARE(channels, c.device == cmyk ? 4 : 3);
        // Sized for the four CMYK channels. RGB fills only three.
        double d[4];
        VnxColorGetCoordinates(device, d, &status);
        for (int i = 0; i < channels; ++i)
            QVERIFY(d[i] >= 0.0 && d[i] <= (c.device == cmyk ? 100.0 : 255.0));
        VnxColor *end = VnxTransformDoTransform(reverse, device, &status);
        // Computes ΔE2000 with unit weights. Under 1.5 means the colour survived. At least 4.0
        // means clipping really moved it.
        const double de = VnxCalculateDeltaE2000(start, end, 1, 1, 1, &status);
        QVERIFY2(c.inside ? de < 1.5 : de >= 4.0, qPrintable(QString::number(de)));
        for (VnxColor *col : {start, device, end})
            VnxColorRelease(col);
        VnxTransformRelease(forward);
        VnxTransformRelease(reverse);
    }
    VnxTransformRelease(rgbToLab);
    for (VnxProfile *profile : {lab, srgb, cmyk})
        VnxProfileRelease(profile);
}

void TestVetrixProfile::transformRejectsWrongSpaces()
{
    int status = -1;
    VnxProfile *lab = open(profilesFolder() + QStringLiteral("Lab-Profile.icm"), &status);
    VnxProfile *srgb = open(profilesFolder() + QStringLiteral("sRGB-Profile.icc"), &status);
    const int relative = 1;
    VnxProfile *chain[2] = {lab, srgb};
    // This chain expects Lab input, so an RGB colour must be refused with kVnxErrColorSpace.
    VnxTransform *t = VnxTransformCreate(chain, 2, &relative, &status);
    const double rgb[3] = {1, 2, 3};
    VnxColor *wrong = VnxColorCreate(rgb, 3, kVnxColorSpaceRGB, nullptr, &status);
    QVERIFY(!VnxTransformDoTransform(t, wrong, &status));
    QCOMPARE(status, int(kVnxErrColorSpace));
    const int badIntent = 9;
    // An intent outside the accepted values, and a chain of one profile, are both rejected with
    // kVnxErrParam.
    QVERIFY(!VnxTransformCreate(chain, 2, &badIntent, &status));
    QCOMPARE(status, int(kVnxErrParam));
    VnxProfile *single[1] = {lab};
    QVERIFY(!VnxTransformCreate(single, 1, &relative, &status));
    QCOMPARE(status, int(kVnxErrParam));
    VnxColorRelease(wrong);
    VnxTransformRelease(t);
    VnxProfileRelease(lab);
    VnxProfileRelease(srgb);
}

// No GUI is needed. QCoreApplication is enough for applicationDirPath. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestVetrixProfile)
#include "tst_vetrix_profile.moc"
