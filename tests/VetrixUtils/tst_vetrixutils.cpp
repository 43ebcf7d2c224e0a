/*
 * Exercises the helper layer over the Vnx library. VetrixQString converts between QString and the
 * library string, wide and UTF-8 forms, and VnxNameValueMapUtil converts between QMap and
 * VnxNameValueMap. The Profile, DisplayProfile and PrinterProfile wrappers are tested on a path
 * that cannot be opened and on a bundled linear profile. Tests that expect a log line create a
 * LogTail before the calls and then ask it whether that line appeared.
 */
#include "DisplayProfile.h"
#include "EngineTestSupport.h"
#include "Logger.h"
#include "PrinterProfile.h"
#include "Profile.h"
#include "VetrixQString.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <QtTest>

namespace {
// Copies the string out as UTF-8, decodes it and frees the copy, so the QString that comes back
// owns its own data.
QString textOf(const VnxUniString *string)
{
    char *utf8 = VnxUniStringCopyCStringData(string);
    const QString text = QString::fromUtf8(utf8);
    VnxUniCStringRelease(utf8);
    return text;
}

// The bundled profile without a dictionary or an embedded record.
QString linearProfile()
{
    // Resolved against the executable's folder, so the file must be deployed under share/Profiles
    // next to the test binary.
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/share/Profiles/Varnex_LinearProfile.icc");
}

// Mixes ASCII with characters that take two, three and four bytes in UTF-8, so each conversion is
// checked on every encoded length, including one outside the BMP.
const QString TEXT = QStringLiteral("Bildschirm \u00e4 \u8272 \U0001F600");
} // namespace

class VetrixUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void stringConversionsKeepTheText()
    {
        VetrixQString text(TEXT);
        // Each conversion hands out a string of its own; the allocator may give the second one
        // the first one's freed address, so only the texts are compared.
        VnxUniString *first = text;
        QCOMPARE(textOf(first), TEXT);
        VnxUniString *second = text;
        QCOMPARE(textOf(second), TEXT);
        // Casting to const char * yields UTF-8 and casting to const wchar_t * yields wide text.
        QCOMPARE(QString::fromUtf8(static_cast<const char *>(text)), TEXT);
        QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t *>(text)), TEXT);

        // vnxCreate hands the caller a string to release; fromLibrary is still read after that
        // release, so it must hold the text itself.
        VnxUniString *own = text.vnxCreate();
        const VetrixQString fromLibrary(own);
        VnxUniStringRelease(own);
        QCOMPARE(QString(fromLibrary), TEXT);
        // A null library string converts to a null QString.
        QCOMPARE(QString(VetrixQString(static_cast<const VnxUniString *>(nullptr))), QString());

        VetrixQString assigned;
        assigned = QStringLiteral("other");
        QCOMPARE(textOf(assigned), QStringLiteral("other"));
        VnxUniString *library = VnxUniStringCreate("from library");
        // The source is released straight after the assignment, yet the value is read afterwards.
        assigned = static_cast<const VnxUniString *>(library);
        VnxUniStringRelease(library);
        QCOMPARE(QString(assigned), QStringLiteral("from library"));
        const VetrixQString copy(assigned);
        QCOMPARE(QString(copy), QStringLiteral("from library"));
    }

    void stringComparisons()
    {
        const VetrixQString name(QStringLiteral("Office.ICC"));
        // iequal ignores case but not content, so ".icm" fails.
        QVERIFY(name.iequal(QStringLiteral("office.icc")));
        QVERIFY(!name.iequal(QStringLiteral("office.icm")));
        // ext also ignores case: ".icc" matches the name's ".ICC" ending.
        QVERIFY(name.ext(QStringLiteral(".icc")));
        QVERIFY(!name.ext(QStringLiteral(".icm")));
    }

    void mapsConvertBothWays()
    {
        // Created with no status pointer.
        VnxNameValueMap *map = VnxNameValueMapCreate(nullptr);
        QMap<QString, QString> out {{QStringLiteral("kept"), QStringLiteral("1")}};
        QString error;
        QVERIFY(VnxNameValueMapUtil::convertVnxNameValueMapToQMap(map, out, error));
        // Converting an empty map adds nothing and keeps what out already held, so the conversion
        // does not clear its target.
        QCOMPARE(out.size(), 1);

        const QMap<QString, QString> entries {{QStringLiteral("CreatorApp"), TEXT},
            {QStringLiteral("MeasuredAmbient"), QStringLiteral("120")}};
        QVERIFY(VnxNameValueMapUtil::convertQMapToVnxNameValueMap(map, entries, error));
        QMap<QString, QString> back;
        QVERIFY(VnxNameValueMapUtil::convertVnxNameValueMapToQMap(map, back, error));
        // Both entries, including the one outside the BMP, must survive the round trip.
        QCOMPARE(back, entries);
        VnxNameValueMapRelease(map);
    }

    // A name the library refuses (empty) sorts first: nothing is added and the error names it.
    void refusedEntryStopsTheConversion()
    {
        VnxNameValueMap *map = VnxNameValueMapCreate(nullptr);
        QString error;
        QVERIFY(!VnxNameValueMapUtil::convertQMapToVnxNameValueMap(map,
            {{QString(), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}}, error));
        // The message ends after "key: " because the refused key is empty.
        QCOMPARE(
            error, QStringLiteral("Error converting QMap entry to VnxnameValueMap entry. key: "));
        QMap<QString, QString> back;
        QVERIFY(VnxNameValueMapUtil::convertVnxNameValueMapToQMap(map, back, error));
        // back stays empty, so "b", which sorts after the empty key, was never added.
        QVERIFY(back.isEmpty());
        // A single custom attribute with an empty name is refused as well.
        QVERIFY(!VnxNameValueMapUtil::addQStringValueToCustomAttributes(
            map, QString(), QStringLiteral("v")));
        VnxNameValueMapRelease(map);
    }

    void profileThatCannotBeOpened()
    {
        Profile profile(Logger::getInstance(DISPLAY_LOGGER));
        LogTail log;
        QVERIFY(!profile.open(QStringLiteral("/nonexistent/x.icc")));
        QVERIFY(!profile.contains(QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")));
        QVERIFY(log.has(QStringLiteral("Profile reference is NULL. Profile needs to be open'd "
                                       "first. Profilename: /nonexistent/x.icc")));
        // Preset to -1 so the test can tell whether the call writes anything.
        VnxColorSpace space = -1;
        QVERIFY(!profile.getColorSpace(space));
        QVERIFY(log.has(QStringLiteral(
            "Profile needs to be open before reading colorspace /nonexistent/x.icc.")));
        QVERIFY(!profile.readCxfStream());
        QVERIFY(log.has(QStringLiteral("Failed to read Cxf from profile : /nonexistent/x.icc")));

        Profile unopened(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(!unopened.readCxfStream());
        // A profile that was never opened logs no file name after the colon.
        QVERIFY(log.has(QStringLiteral("Profile reference is NULL: ")));
    }

    void dictionaryIsACopyToMergeInto()
    {
        Profile profile(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(profile.open(linearProfile()));
        QVERIFY(profile.dictionaryTag().isEmpty());
        // The second append replaces MeasuredAmbient, 10 becoming 20, and adds CreatorApp; the
        // QMap comparison is key-ordered, so CreatorApp comes first.
        profile.appendToDictTag({{QStringLiteral("MeasuredAmbient"), QStringLiteral("10")}});
        profile.appendToDictTag({{QStringLiteral("MeasuredAmbient"), QStringLiteral("20")},
            {QStringLiteral("CreatorApp"), QStringLiteral("X")}});
        QCOMPARE(profile.dictionaryTag(),
            (QMap<QString, QString> {{"CreatorApp", "X"}, {"MeasuredAmbient", "20"}}));
        QCOMPARE(profile.getProfileName(), linearProfile());
        QVERIFY(!profile.hasLumisk());
        double lux = 5.0;
        // The base Profile leaves lux at its preset 5.0 when no ambient value is found.
        QVERIFY(!profile.getAmbient(lux));
        QCOMPARE(lux, 5.0);
    }

    void displayProfileWithoutRecordKeepsDefaults()
    {
        DisplayProfile profile(Logger::getInstance(DISPLAY_LOGGER));
        LogTail log;
        // Before open this logs that the profile params are NULL and returns false.
        QVERIFY(!profile.hasLumisk());
        QVERIFY(log.has(QStringLiteral(
            "updateProfileWithAmbient Displayobject or profile params is NULL!!!!")));
        QVERIFY(profile.open(linearProfile()));
        QVERIFY(!profile.contains(QStringLiteral("CreatorApp"), QStringLiteral("TintoroDisplay")));
        int status = -1;
        // Succeeds with status 0 on a profile without a record; the params are released by the
        // test further down.
        QVERIFY(profile.createProfileParamsRef(status));
        QCOMPARE(status, 0);
        VnxProfileParams *params = profile.getProfileParamsRef();
        QVERIFY(params);
        double lux = 0.0;
        QVERIFY(!profile.getAmbient(lux));
        // Unlike the base Profile, DisplayProfile writes -1.0 when the lookup fails.
        QCOMPARE(lux, -1.0);
        QVERIFY(log.has(QStringLiteral("Could not get ambient Lux from current profile")));
        QVERIFY(!profile.hasLumisk());
        VnxProfileDisplayParamsRelease(params);

        // A printer profile on the same file reports no Lumisk either.
        PrinterProfile printer(Logger::getInstance(DISPLAY_LOGGER));
        QVERIFY(printer.open(linearProfile()));
        QVERIFY(!printer.hasLumisk());
    }
};

TINTORO_ENGINE_TEST_MAIN(VetrixUtilsTest)
#include "tst_vetrixutils.moc"
