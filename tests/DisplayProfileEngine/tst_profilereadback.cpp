// A profile from the engine, read back through the colour library's own profile reader.

#include "ColourMath.h"
#include "DisplayProfileEngine.h"
#include "SyntheticDisplay.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <lcms2.h>

#include <cstdlib>

namespace {

// Converts a library string to a QString and releases both the copied UTF-8 buffer and the string
// passed in, so callers hand it the result of a get call directly and must not use that string
// afterwards; a null string gives an empty QString.
QString text(VnxUniString *s)
{
    char *utf8 = s ? VnxUniStringCopyCStringData(s) : nullptr;
    const QString result = utf8 ? QString::fromUtf8(utf8) : QString();
    VnxUniCStringRelease(utf8);
    VnxUniStringRelease(s);
    return result;
}

// The 'desc' text as LittleCMS reads it, which for version 2 is the ASCII part alone.
QString asciiPart(const QString &path)
{
    // The path goes through QFile::encodeName, so the file name's non-ASCII character reaches
    // LittleCMS in the local file system encoding.
    cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(path).constData(), "r");
    if (!profile)
        return QStringLiteral("<unreadable>");
    const auto *mlu = static_cast<const cmsMLU *>(cmsReadTag(profile, cmsSigProfileDescriptionTag));
    // The first call, with no buffer, asks for the size the ASCII text needs; the array is
    // zero-filled, so fromLatin1 stops at the first terminator, and a missing tag gives an empty
    // string.
    QByteArray ascii(mlu ? int(cmsMLUgetASCII(mlu, "en", "US", nullptr, 0)) : 0, '\0');
    if (!ascii.isEmpty())
        cmsMLUgetASCII(mlu, "en", "US", ascii.data(), cmsUInt32Number(ascii.size()));
    cmsCloseProfile(profile);
    return QString::fromLatin1(ascii.constData());
}

} // namespace

// Builds a profile from a synthetic display, saves it, and reads it back through both the colour
// library and LittleCMS, checking that every stored field survives.
class TestProfileReadBack : public QObject
{
    Q_OBJECT

private slots:
    // Rows cover both ICC versions, matrix and table models and names that do or do not fit in
    // ASCII.
    void colourLibraryReadsTheProfile_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("interaction");
        QTest::addColumn<QString>("description");
        const QString ascii = QStringLiteral("Display 1, calibrated");
        // Latin-1, beyond Latin-1 and beyond the 16-bit plane.
        const QString wide = QStringLiteral("B\u00fcro \u2013 \u6771\u4eac \U0001F5A5");
        QTest::newRow("v2 matrix") << 2 << 0.0 << ascii;
        QTest::newRow("v4 matrix") << 4 << 0.0 << ascii;
        QTest::newRow("v4 tables") << 4 << 0.06 << ascii;
        QTest::newRow("v2 matrix, non-ASCII name") << 2 << 0.0 << wide;
        QTest::newRow("v2 tables, non-ASCII name") << 2 << 0.06 << wide;
        QTest::newRow("v4 matrix, non-ASCII name") << 4 << 0.0 << wide;
    }

    void colourLibraryReadsTheProfile()
    {
        QFETCH(int, version);
        QFETCH(double, interaction);
        QFETCH(QString, description);
        // The last field is the panel interaction; any value above zero must make the engine
        // choose tables, which the comparison on isTableBased checks.
        SyntheticDisplay::Description d = {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, 160.0,
            {0.3127, 0.3290}, {2.2, 2.2, 2.2}, 0.15, interaction};
        SyntheticDisplay screen(d);
        DisplayProfileSettings settings;
        settings.iccVersion = version;
        settings.description = description;
        settings.dictionary = {{QStringLiteral("CreatorApp"), QStringLiteral("Tintoro Display")},
            {QStringLiteral("MeasuredAmbient"), QStringLiteral("250")},
            {QStringLiteral("Location"), description}};
        // Whole seconds in UTC, so the header's date fields can be compared exactly after the
        // round trip.
        settings.creationTime = QDateTime(QDate(2025, 11, 30), QTime(23, 59, 58), Qt::UTC);
        DisplayProfileEngine engine(settings);
        for (int round = 0; round < 2; ++round) {
            QVector<DeviceRgb> targets;
            QCOMPARE(engine.nextTarget(targets), DisplayProfileEngine::Status::Ok);
            QVector<Xyz> readings;
            for (const DeviceRgb &t : targets)
                readings.append(screen.read(t));
            QCOMPARE(engine.setPatches(targets, readings), DisplayProfileEngine::Status::Ok);
        }
        QCOMPARE(engine.build(), DisplayProfileEngine::Status::Ok);
        QCOMPARE(engine.isTableBased(), interaction > 0.0);
        QTemporaryDir dir;
        // A space and a non-ASCII character in the name test that the writer and both readers
        // agree on how the path is encoded.
        const QString path = dir.filePath(QStringLiteral("profil ö.icc"));
        // The record ends in a non-ASCII character and must come back byte for byte as UTF-8.
        const QByteArray record
            = QStringLiteral("<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"/> µ")
                  .toUtf8();
        QCOMPARE(engine.save(path, record), DisplayProfileEngine::Status::Ok);

        int status = 0;
        VnxUniString *location = VnxUniStringCreate(path.toUtf8().constData());
        VnxProfile *profile = VnxProfileFromPathCreate(location, &status);
        QCOMPARE(status, 0);
        QCOMPARE(text(VnxProfileGetCreator(profile, &status)), QStringLiteral("VNTD"));
        QCOMPARE(text(VnxProfileGetDeviceClass(profile, &status)), QStringLiteral("mntr"));
        QCOMPARE(text(VnxProfileGetDescription(profile, &status)), settings.description);
        QCOMPARE(status, 0);
        if (version == 2) {
            // Readers that only see the ASCII part get plain 7-bit text, one '?' per character
            // it cannot hold.
            QString expected;
            for (const uint codePoint : description.toUcs4())
                expected.append(codePoint < 0x80 ? QChar(codePoint) : QLatin1Char('?'));
            QCOMPARE(asciiPart(path), expected);
        }
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        VnxProfileGetCreationTime(profile, &year, &month, &day, &hour, &minute, &second, &status);
        QCOMPARE(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC),
            settings.creationTime);

        VnxNameValueMap *meta = VnxProfileGetMetaDataMap(profile, &status);
        QCOMPARE(status, 0);
        int count = 0;
        // The comparison with the settings is on an ordered vector, so the library must return the
        // names in the order they were given.
        VnxUniString **names = VnxNameValueMapGetNames(meta, &count, &status);
        QVector<QPair<QString, QString>> entries;
        for (int i = 0; i < count; ++i) {
            char *name = VnxUniStringCopyCStringData(names[i]);
            entries.append(
                {QString::fromUtf8(name), text(VnxNameValueMapGetValue(meta, names[i], &status))});
            VnxUniCStringRelease(name);
        }
        // Released only after every value has been looked up by name.
        VnxUniStringArrayRelease(names, count);
        VnxNameValueMapRelease(meta);
        QCOMPARE(entries, settings.dictionary);
        VnxProfileRelease(profile);

        // Reset because the remaining reads go by file location; the profile object has already
        // been released.
        status = 0;
        QCOMPARE(text(VnxProfileGetCxfDataBuffer(location, &status)).toUtf8(), record);
        QCOMPARE(status, 0);

        // Three channels of 256 entries, laid out channel after channel: green entry 10 sits at
        // index 266.
        unsigned short table[768] = {};
        count = 0;
        VnxProfileExtractLutData(location, table, &count, &status);
        QCOMPARE(status, 0);
        QCOMPARE(count, 768);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                QCOMPARE(table[c * 256 + i], engine.calibration().table(c).at(i));

        // The white the library reads is the calibrated display's, in cd/m2.
        double *white = VnxProfileGetWhiteXYZ(location, &status);
        QCOMPARE(status, 0);
        // Lab is taken against the calibration's own target white, so L 100 with a and b at zero
        // means the stored white matches that target.
        const Xyz target = engine.calibration().targetWhite();
        const Lab lab = ColourMath::xyzToLab({white[0], white[1], white[2]}, target);
        std::free(white);
        QVERIFY2(ColourMath::deltaE2000(lab, {100.0, 0.0, 0.0}) < 0.5,
            qPrintable(QStringLiteral("%1 %2 %3").arg(lab.L).arg(lab.a).arg(lab.b)));
        // The location is released last because the record, table and white reads above all use
        // it.
        VnxUniStringRelease(location);
    }
};

QTEST_GUILESS_MAIN(TestProfileReadBack)
#include "tst_profilereadback.moc"
