/*
 * Checks the VnxUniString conversions between UTF-8, wide text and the library string, their
 * ordering by code point, and the VnxNameValueMap add, replace, lookup and copy calls. MapHandle
 * owns one map for the length of a test: it creates the map when built and releases it when
 * destroyed. Its add creates the name and value strings, passes them to VnxNameValueMapAddValue
 * and releases them again, so a test only checks the status that comes back. Each data function
 * feeds rows to the test slot of the same name, which reads them with QFETCH.
 */
#include "VnxNameValueMap.h"
#include "VnxTestHelpers.h"
#include "VnxUniString.h"

#include <QtTest>

namespace {

struct MapHandle
{
    MapHandle()
    {
        int status = -1;
        map = VnxNameValueMapCreate(&status);
    }
    ~MapHandle() { VnxNameValueMapRelease(map); }
    // Returns the status the library set, for example kVnxErrParam for an empty name; the later
    // entries() checks rely on the map keeping the text after both temporary strings are released
    // here.
    int add(const char *name, const char *value)
    {
        VnxUniString *n = VnxUniStringCreate(name);
        VnxUniString *v = VnxUniStringCreate(value);
        int status = -1;
        VnxNameValueMapAddValue(map, n, v, &status);
        VnxUniStringRelease(n);
        VnxUniStringRelease(v);
        return status;
    }
    QList<QPair<QString, QString>> entries() const { return mapEntries(map); }
    // Tests also pass this pointer straight to library calls.
    VnxNameValueMap *map = nullptr;
};

} // namespace

class TestVetrixStrings : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void nullStrings();
    void compare_data();
    void compare();
    void mapKeepsOrderAndReplaces();
    void mapLookupAndErrors();
    void mapCopyIsIndependent();
};

// The rows cover an empty string, plain ASCII, accented Latin with a dash, CJK, and a character
// written as four UTF-8 bytes.
void TestVetrixStrings::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii path") << QStringLiteral("/home/user/.local/share/icc/Display.icc");
    QTest::newRow("latin") << QStringLiteral("Bildschirm Süd – Größe");
    QTest::newRow("cjk") << QStringLiteral("显示器プロファイル");
    QTest::newRow("outside the BMP") << QString::fromUtf8("Farbe \xF0\x9F\x8E\xA8 ok");
}

void TestVetrixStrings::roundTrip()
{
    QFETCH(QString, text);
    // Kept in a named array so that constData stays valid through the create call and can serve as
    // the expected bytes further down.
    const QByteArray utf8 = text.toUtf8();

    VnxUniString *fromUtf8 = VnxUniStringCreate(utf8.constData());
    QVERIFY(fromUtf8);
    QCOMPARE(textOf(fromUtf8), text);
    // Wide text holds one code point per character.
    const wchar_t *wide = VnxUniStringToWide(fromUtf8);
    QCOMPARE(QString::fromWCharArray(wide), text);
    // For the "outside the BMP" row, text.size() is 11 UTF-16 units but toUcs4 gives 10 code
    // points, so the wide form must not split that character in two.
    QCOMPARE(std::wcslen(wide), size_t(text.toUcs4().size()));

    // Held in a named std::wstring so that c_str stays valid during the create call.
    const std::wstring wideInput = text.toStdWString();
    VnxUniString *fromWide = VnxUniStringCreateFromWide(wideInput.c_str());
    QCOMPARE(textOf(fromWide), text);
    // The C string copy is freed with VnxUniCStringRelease, not with the string release call.
    char *bytes = VnxUniStringCopyCStringData(fromWide);
    QCOMPARE(QByteArray(bytes), utf8);
    VnxUniCStringRelease(bytes);
    // The same text built from UTF-8 and from wide input must compare equal.
    QCOMPARE(VnxUniStringCompare(fromUtf8, fromWide), 0);

    VnxUniStringRelease(fromUtf8);
    VnxUniStringRelease(fromWide);
}

// Null input gives a null result from each creator and converter, and every release call accepts
// null, including the array release with a nonzero count.
void TestVetrixStrings::nullStrings()
{
    QVERIFY(!VnxUniStringCreate(nullptr));
    QVERIFY(!VnxUniStringCreateFromWide(nullptr));
    QVERIFY(!VnxUniStringCopyCStringData(nullptr));
    QVERIFY(!VnxUniStringToWide(nullptr));
    VnxUniStringRelease(nullptr);
    VnxUniCStringRelease(nullptr);
    VnxUniStringArrayRelease(nullptr, 3);
}

// sign is the expected sign of compare(a, b). "case differs" expects 1 because lowercase sorts
// after uppercase with no case folding. "by code point" expects é after z, so the order is by code
// point value and not by locale collation.
void TestVetrixStrings::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal") << QStringLiteral("VNTD") << QStringLiteral("VNTD") << 0;
    QTest::newRow("case differs") << QStringLiteral("vntd") << QStringLiteral("VNTD") << 1;
    QTest::newRow("prefix first") << QStringLiteral("VNT") << QStringLiteral("VNTD") << -1;
    QTest::newRow("by code point") << QStringLiteral("é") << QStringLiteral("z") << 1;
    // U+1F3A8 is beyond every BMP character, although its UTF-16 surrogates are not.
    QTest::newRow("non-BMP after BMP")
        << QString::fromUtf8("\xF0\x9F\x8E\xA8") << QString(QChar(0xFF01)) << 1;
}

void TestVetrixStrings::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    VnxUniString *sa = VnxUniStringCreate(a.toUtf8().constData());
    VnxUniString *sb = VnxUniStringCreate(b.toUtf8().constData());
    const int result = VnxUniStringCompare(sa, sb);
    // Reduces any magnitude to -1, 0 or 1; for example, a result of 32 becomes 1.
    QCOMPARE((result > 0) - (result < 0), sign);
    // Swapping the arguments must flip the sign.
    const int reverse = VnxUniStringCompare(sb, sa);
    QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    // A null string sorts before any string, and two nulls compare equal; this is checked again
    // for each row.
    QVERIFY(VnxUniStringCompare(nullptr, sa) < 0);
    QCOMPARE(VnxUniStringCompare(nullptr, nullptr), 0);
    VnxUniStringRelease(sa);
    VnxUniStringRelease(sb);
}

void TestVetrixStrings::mapKeepsOrderAndReplaces()
{
    MapHandle m;
    QCOMPARE(m.add("MeasuredLuminance", "160"), int(kVnxNoErr));
    QCOMPARE(m.add("FlareCompensation", "Off"), int(kVnxNoErr));
    QCOMPARE(m.add("MeasuredWhitePoint", "1;0.3127;0.329"), int(kVnxNoErr));
    // Replacing keeps the entry where it was; the order is insertion order, not sorted.
    QCOMPARE(m.add("FlareCompensation", "On"), int(kVnxNoErr));
    // A non-ASCII name and value must come back unchanged.
    QCOMPARE(m.add("Größe", "Ü"), int(kVnxNoErr));
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("MeasuredLuminance"), QStringLiteral("160")},
        {QStringLiteral("FlareCompensation"), QStringLiteral("On")},
        {QStringLiteral("MeasuredWhitePoint"), QStringLiteral("1;0.3127;0.329")},
        {QStringLiteral("Größe"), QStringLiteral("Ü")},
    };
    // QList comparison is order-sensitive, so this checks the insertion order as well as the
    // replaced value.
    QCOMPARE(m.entries(), expected);
}

void TestVetrixStrings::mapLookupAndErrors()
{
    MapHandle m;
    int count = -1, status = -1;
    // An empty map is not an error: no array comes back, count is 0 and the status is no error.
    QVERIFY(!VnxNameValueMapGetNames(m.map, &count, &status));
    QCOMPARE(count, 0);
    QCOMPARE(status, int(kVnxNoErr));

    m.add("CreatorApp", "TintoroDisplay");
    VnxUniString *lower = VnxUniStringCreate("creatorapp");
    QVERIFY(!VnxNameValueMapGetValue(m.map, lower, &status));
    QCOMPARE(status, int(kVnxErrNotFound)); // names are case-sensitive
    VnxUniStringRelease(lower);

    // An empty name is refused.
    QCOMPARE(m.add("", "x"), int(kVnxErrParam));
    VnxUniString *name = VnxUniStringCreate("a");
    VnxNameValueMapAddValue(m.map, name, nullptr, &status);
    QCOMPARE(status, int(kVnxErrParam));
    // A null map is refused; the same string stands as both name and value here.
    VnxNameValueMapAddValue(nullptr, name, name, &status);
    QCOMPARE(status, int(kVnxErrParam));
    VnxUniStringRelease(name);
    // After three refused adds only CreatorApp remains, so a failed add leaves the map unchanged.
    QCOMPARE(m.entries().size(), 1);
    VnxNameValueMapRelease(nullptr);
}

void TestVetrixStrings::mapCopyIsIndependent()
{
    MapHandle m;
    m.add("a", "1");
    int status = -1;
    VnxNameValueMap *copy = VnxNameValueMapCopy(m.map, &status);
    QCOMPARE(status, int(kVnxNoErr));
    // After the original changes "a" and gains "b", the copy must still hold only "a" = "1".
    m.add("a", "2");
    m.add("b", "3");
    VnxUniString *a = VnxUniStringCreate("a");
    // The returned value belongs to the caller and is released further down.
    VnxUniString *value = VnxNameValueMapGetValue(copy, a, &status);
    QCOMPARE(textOf(value), QStringLiteral("1"));
    int count = -1;
    VnxUniString **names = VnxNameValueMapGetNames(copy, &count, &status);
    // The array is released with the count the call reported; count is a local int, so it can
    // still be read after the release.
    VnxUniStringArrayRelease(names, count);
    QCOMPARE(count, 1);
    VnxUniStringRelease(value);
    VnxUniStringRelease(a);
    VnxNameValueMapRelease(copy);
    // Copying a null map gives null and sets kVnxErrParam.
    QVERIFY(!VnxNameValueMapCopy(nullptr, &status));
    QCOMPARE(status, int(kVnxErrParam));
}

// The moc output is included here because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestVetrixStrings)
#include "tst_vetrix_strings.moc"
