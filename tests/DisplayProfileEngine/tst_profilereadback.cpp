// A profile from the engine, read back through the colour library's own profile reader.

#include "ColourMath.h"
#include "DisplayProfileEngine.h"
#include "SyntheticDisplay.h"
#include "VnxNameValueMap.h"
#include "VnxProfile.h"
#include "VnxUniString.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

QString text(VnxUniString *s)
{
    char *utf8 = s ? VnxUniStringCopyCStringData(s) : nullptr;
    const QString result = utf8 ? QString::fromUtf8(utf8) : QString();
    VnxUniCStringRelease(utf8);
    VnxUniStringRelease(s);
    return result;
}

} // namespace

class TestProfileReadBack : public QObject
{
    Q_OBJECT

private slots:
    void colourLibraryReadsTheProfile_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<double>("interaction");
        QTest::newRow("v2 matrix") << 2 << 0.0;
        QTest::newRow("v4 matrix") << 4 << 0.0;
        QTest::newRow("v4 tables") << 4 << 0.06;
    }

    void colourLibraryReadsTheProfile()
    {
        QFETCH(int, version);
        QFETCH(double, interaction);
        SyntheticDisplay::Description d = {{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, 160.0,
            {0.3127, 0.3290}, {2.2, 2.2, 2.2}, 0.15, interaction};
        SyntheticDisplay screen(d);
        DisplayProfileSettings settings;
        settings.iccVersion = version;
        settings.description = QStringLiteral("Display 1, calibrated");
        settings.dictionary = {{QStringLiteral("CreatorApp"), QStringLiteral("Tintoro Display")},
            {QStringLiteral("MeasuredAmbient"), QStringLiteral("250")}};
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
        const QString path = dir.filePath(QStringLiteral("profil ö.icc"));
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
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        VnxProfileGetCreationTime(profile, &year, &month, &day, &hour, &minute, &second, &status);
        QCOMPARE(QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC),
            settings.creationTime);

        VnxNameValueMap *meta = VnxProfileGetMetaDataMap(profile, &status);
        QCOMPARE(status, 0);
        int count = 0;
        VnxUniString **names = VnxNameValueMapGetNames(meta, &count, &status);
        QVector<QPair<QString, QString>> entries;
        for (int i = 0; i < count; ++i) {
            char *name = VnxUniStringCopyCStringData(names[i]);
            entries.append(
                {QString::fromUtf8(name), text(VnxNameValueMapGetValue(meta, names[i], &status))});
            VnxUniCStringRelease(name);
        }
        VnxUniStringArrayRelease(names, count);
        VnxNameValueMapRelease(meta);
        QCOMPARE(entries, settings.dictionary);
        VnxProfileRelease(profile);

        status = 0;
        QCOMPARE(text(VnxProfileGetCxfDataBuffer(location, &status)).toUtf8(), record);
        QCOMPARE(status, 0);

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
        const Xyz target = engine.calibration().targetWhite();
        const Lab lab = ColourMath::xyzToLab({white[0], white[1], white[2]}, target);
        std::free(white);
        QVERIFY2(ColourMath::deltaE2000(lab, {100.0, 0.0, 0.0}) < 0.5,
            qPrintable(QStringLiteral("%1 %2 %3").arg(lab.L).arg(lab.a).arg(lab.b)));
        VnxUniStringRelease(location);
    }
};

QTEST_GUILESS_MAIN(TestProfileReadBack)
#include "tst_profilereadback.moc"
