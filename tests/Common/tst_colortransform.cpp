/*
 * Checks ColorTransform against numbers worked out here from the CIE tables and the Lab formula
 * rather than through the class. It covers white-point chromaticities, emissive spectra to XYZ and
 * Lab, illuminance, XYZ to Yxy and Lab, round trips through the system's ICC profiles, gamut
 * checks, and the log line written when a profile cannot be opened. bellSpectrum makes the 36-band
 * spectra, xyzOf and labOf give the expected values, and d50 is the white that the library's own
 * Lab is judged against. Each slot makes its own ColorTransform, so no state passes between them.
 */
#include "TestHome.h"

#include <CieTables.h>
#include <ColorTransform.h>
#include <DvoColor.h>
#include <FileUtility.h>
#include <PatchInfo.h>
#include <PatchMeasurementData.h>
#include <SystemPaths.h>

#include <QtTest>

#include <cmath>

namespace {

// A smooth emission spectrum on the 36-band grid (W/(sr m2 nm)).
QList<double> bellSpectrum(double peakNm, double widthNm, double height)
{
    QList<double> s;
    // Band i is centred at 380 + 10 i nm, so the 36 bands run from 380 to 730 nm.
    for (int i = 0; i < 36; ++i) {
        const double nm = 380.0 + 10.0 * i;
        // A Gaussian: the band at the peak gets height, and one width away it gets height ×
        // e^-0.5. For example, peak 540, width 40, height 0.004 gives about 0.00243 at 580 nm.
        s.append(height * std::exp(-0.5 * std::pow((nm - peakNm) / widthNm, 2.0)));
    }
    return s;
}

// Tristimulus values summed here from the CIE tables: 683 lm/W times band width times observer.
void xyzOf(const QList<double> &spectral, double out[3])
{
    using CieData::Grid;
    using CieData::Table;
    // The X, Y and Z observer rows on the same 36-band grid; each is read at indices 0 to 35 only.
    const double *cmf[3] = {CieData::values(Table::ObserverX, Grid::Bands36),
        CieData::values(Table::ObserverY, Grid::Bands36),
        CieData::values(Table::ObserverZ, Grid::Bands36)};
    for (int c = 0; c < 3; ++c) {
        out[c] = 0.0;
        // Sums 683 × 10 nm × radiance × observer over all bands, so an all-zero spectrum gives 0
        // for all three.
        for (int i = 0; i < 36; ++i)
            out[c] += 683.0 * 10.0 * spectral.at(i) * cmf[c][i];
    }
}

// CIE Lab of XYZ against a white, by the published formula.
void labOf(const double xyz[3], const double white[3], double lab[3])
{
    auto f = [](double t) {
        const double d = 6.0 / 29.0;
        // Cube root above (6/29)^3 ≈ 0.008856 and linear below. The two pieces meet at t = d^3,
        // where both give 6/29.
        return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
    };
    const double fx = f(xyz[0] / white[0]), fy = f(xyz[1] / white[1]), fz = f(xyz[2] / white[2]);
    // A sample equal to its white gives fx = fy = fz = 1, so L = 100 and a = b = 0.
    lab[0] = 116 * fy - 16;
    lab[1] = 500 * (fx - fy);
    lab[2] = 200 * (fy - fz);
}

// The library's D50 with Y = 100, the white of its Lab.
const double *d50()
{
    // X and Z of D50White are scaled by 100 and Y is set to 100 outright. Being static, the array
    // is built once and the returned pointer stays valid.
    static const double white[3] = {dvo::D50White[0] * 100.0, 100.0, dvo::D50White[2] * 100.0};
    return white;
}

QString displayLog()
{
    QFile file(FileUtility::getInstance()->getLoggerPath() + QStringLiteral("DisplayLogger.txt"));
    // A missing or unreadable log reads as an empty string, so counts on it start from zero.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestColorTransform : public QObject
{
    Q_OBJECT

private slots:
    void whitePointChromaticity_data()
    {
        QTest::addColumn<int>("whitePoint");
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Native is reported as known, with -1 written to both coordinates.
        QTest::newRow("native") << int(WhitePointNative) << true << -1.0 << -1.0;
        QTest::newRow("D50") << int(WhitePointD50) << true << 0.3456 << 0.3586;
        QTest::newRow("D55") << int(WhitePointD55) << true << 0.3325 << 0.3476;
        QTest::newRow("D65") << int(WhitePointD65) << true << 0.3127 << 0.3291;
        QTest::newRow("D75") << int(WhitePointD75) << true << 0.29902 << 0.31485;
        // These three name no illuminant: the call returns false and must leave both outputs as
        // they were.
        QTest::newRow("none") << int(WhitePointNone) << false << 0.0 << 0.0;
        QTest::newRow("Yxy") << int(WhitePointYxy) << false << 0.0 << 0.0;
        QTest::newRow("XYZ") << int(WhitePointXYZ) << false << 0.0 << 0.0;
    }

    void whitePointChromaticity()
    {
        QFETCH(int, whitePoint);
        QFETCH(bool, known);
        QFETCH(double, x);
        QFETCH(double, y);
        ColorTransform transform;
        // 7 lies outside the 0..1 range of any chromaticity, so an output the call did not touch
        // shows through in the comparison.
        double outX = 7.0, outY = 7.0;
        QCOMPARE(transform.calcColorXYFromWhitePoint(WhitePoint(whitePoint), &outX, &outY), known);
        QCOMPARE(outX, known ? x : 7.0);
        QCOMPARE(outY, known ? y : 7.0);
    }

    void spectraBecomeTheirColour_data()
    {
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("height");
        QTest::newRow("blue") << 450.0 << 0.002;
        QTest::newRow("green") << 540.0 << 0.004;
        QTest::newRow("red") << 620.0 << 0.003;
        // Twenty to forty times dimmer than the others, so its XYZ may fall below 1, where the
        // tolerance below becomes 1e-6 absolute.
        QTest::newRow("dim cyan") << 495.0 << 0.0001;
    }

    void spectraBecomeTheirColour()
    {
        QFETCH(double, peak);
        QFETCH(double, height);
        ColorTransform transform;
        PatchMeasurementData record;
        record.spectral = bellSpectrum(peak, 40.0, height);
        double xyz[3], lab[3];
        xyzOf(record.spectral, xyz);
        // The expected Lab is against d50, even though WhitePointD65 is passed below: the test
        // holds the emissive Lab to D50 with Y = 100 whatever white point is named.
        labOf(xyz, d50(), lab);

        QVERIFY(transform.convertSpectral2XYZ_DravoCore_Emissive(record, WhitePointD65));
        // Relative tolerance of 1e-6 for values above 1, and absolute 1e-6 for values below.
        for (int c = 0; c < 3; ++c)
            QVERIFY2(qAbs(record.xyz[c] - xyz[c]) <= 1e-6 * qMax(1.0, xyz[c]),
                qPrintable(QStringLiteral("%1 against %2").arg(record.xyz[c]).arg(xyz[c])));
        QVERIFY(transform.convertSpectral2Lab_DravoCore_Emissive(record, WhitePointD65));
        for (int c = 0; c < 3; ++c)
            QVERIFY2(qAbs(record.lab[c] - lab[c]) < 1e-3,
                qPrintable(QStringLiteral("%1 against %2").arg(record.lab[c]).arg(lab[c])));

        // A second record, so the library's path starts from the spectrum alone and not from the
        // XYZ and Lab the first path wrote.
        PatchMeasurementData library;
        library.spectral = record.spectral;
        transform.convertSpectralToXYZEmissive(library, WhitePointD65);
        for (int c = 0; c < 3; ++c)
            QVERIFY(qAbs(library.xyz[c] - xyz[c]) <= 1e-6 * qMax(1.0, xyz[c]));

        // Lab against a white reading given in cd/m2: the same as against that white / 100.
        PatchMeasurementData white;
        // The white reading is 190, 200, 217 cd/m2. Divided by 100 it becomes 1.90, 2.00, 2.17,
        // and the sample's XYZ is divided by 100 likewise. On Y, for example, the ratio xyz[1]/100
        // against 2.00 equals xyz[1]/200.
        white.xyz[0] = 190.0;
        white.xyz[1] = 200.0;
        white.xyz[2] = 217.0;
        const double whiteRelative[3] = {1.90, 2.00, 2.17};
        const double xyzRelative[3] = {xyz[0] / 100, xyz[1] / 100, xyz[2] / 100};
        double expected[3];
        labOf(xyzRelative, whiteRelative, expected);
        transform.convertSpectralToLabEmissive(library, white, WhitePointD65);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(qAbs(library.lab[c] - expected[c]) < 1e-3,
                qPrintable(QStringLiteral("%1 against %2").arg(library.lab[c]).arg(expected[c])));
    }

    void shortSpectraAreRefused()
    {
        ColorTransform transform;
        PatchMeasurementData record;
        // 35 bands, one short of the 36 the grid needs.
        record.spectral = bellSpectrum(540.0, 40.0, 0.004).mid(0, 35);
        PatchMeasurementData white;
        white.xyz[0] = white.xyz[1] = white.xyz[2] = 100.0;
        // Copied so the refusals below can be shown to write nothing into the record, and not only
        // to return false.
        const PatchMeasurementData before = record;
        QVERIFY(!transform.convertSpectral2XYZ_DravoCore_Emissive(record, WhitePointD65));
        QVERIFY(!transform.convertSpectral2Lab_DravoCore_Emissive(record, WhitePointD65));
        QVERIFY(!transform.convertSpectralToXYZEmissive(record, WhitePointD65));
        QVERIFY(!transform.convertSpectralToLabEmissive(record, white, WhitePointD65));
        QVERIFY(record == before && !record.isXYZDataAvailable() && !record.isLabDataAvailable());
        // A short spectrum is refused with -1 lux, just as an empty one is.
        QCOMPARE(transform.convertSpectralToLux(record.spectral), -1.0);
    }

    void lux()
    {
        ColorTransform transform;
        QCOMPARE(transform.convertSpectralToLux({}), -1.0);
        // An irradiance spectrum: its illuminance is 683 lm/W times the photopic sum.
        const QList<double> room = bellSpectrum(560.0, 90.0, 0.8);
        double xyz[3];
        xyzOf(room, xyz);
        const double lux = transform.convertSpectralToLux(room);
        // Compared as a ratio to 1, because Y of this broad, bright spectrum is large and an
        // absolute bound would say little.
        QVERIFY2(qAbs(lux / xyz[1] - 1.0) < 1e-6,
            qPrintable(QStringLiteral("%1 against %2").arg(lux).arg(xyz[1])));
    }

    void xyzToYxyAndLab()
    {
        ColorTransform transform;
        PatchMeasurementData record;
        record.xyz[1] = 50.0;
        record.xyz[2] = 40.0; // X absent
        // With X still unset, the record has no full XYZ: the conversion refuses and writes no
        // Yxy.
        QVERIFY(!transform.convertXYZ2Yxy_DravoCore_Emissive(record));
        QVERIFY(!record.isYxyValueAvailable());

        record.xyz[0] = 30.0;
        QVERIFY(transform.convertXYZ2Yxy_DravoCore_Emissive(record));
        // Y passes through unchanged. x = 30 / (30 + 50 + 40) = 0.25 and y = 50 / 120 ≈ 0.4167.
        QCOMPARE(record.yxy[0], 50.0);
        QVERIFY(qAbs(record.yxy[1] - 0.25) < 1e-12 && qAbs(record.yxy[2] - 50.0 / 120.0) < 1e-12);

        PatchMeasurementData white;
        // The D65 white at Y = 100.
        white.xyz[0] = 95.047;
        white.xyz[1] = 100.0;
        white.xyz[2] = 108.883;
        double expected[3];
        labOf(record.xyz, white.xyz, expected);
        QVERIFY(transform.convertXYZToLab_DravoCore(record, white));
        for (int c = 0; c < 3; ++c)
            QVERIFY(qAbs(record.lab[c] - expected[c]) < 1e-6);

        // A white without light cannot be a reference: the record keeps its Lab.
        PatchMeasurementData dark;
        dark.xyz[0] = dark.xyz[1] = dark.xyz[2] = 0.0;
        const double kept = record.lab[0];
        // A white with no light would put zero under X/Xn, Y/Yn and Z/Zn. The call refuses, and
        // the Lab from the D65 step above stays.
        QVERIFY(!transform.convertXYZToLab_DravoCore(record, dark));
        QCOMPARE(record.lab[0], kept);

        // The library's own conversion is against D50 with Y = 100.
        labOf(record.xyz, d50(), expected);
        // Held only to 1e-2 here, against 1e-6 when a white is given: the library's own conversion
        // is matched to two decimals.
        QVERIFY(transform.convertXYZToLab(record));
        for (int c = 0; c < 3; ++c)
            QVERIFY(qAbs(record.lab[c] - expected[c]) < 1e-2);
    }

    void throughProfiles()
    {
        ColorTransform transform;
        const QString srgb = SystemPaths::getRgbProfilePath();
        // The test stops, with the profile path in its message, if the sRGB profile is not on
        // disk.
        QVERIFY2(QFile::exists(srgb), qPrintable(srgb));

        PatchInfo white(QColor(255, 255, 255));
        const PatchMeasurementData whiteLab = transform.convertRgbToLab(white);
        // White through the profile must land within 0.5 of L = 100, a = b = 0.
        QVERIFY(qAbs(whiteLab.lab[0] - 100.0) < 0.5 && qAbs(whiteLab.lab[1]) < 0.5
            && qAbs(whiteLab.lab[2]) < 0.5);
        QCOMPARE(white.color, QColor(255, 255, 255)); // the patch is not changed

        const QColor orange(230, 120, 30);
        const PatchMeasurementData lab = transform.convertRGB2Lab_WithProfile(orange, srgb);
        // The bounds only check that an orange comes out with clearly positive a and b, not its
        // exact values.
        QVERIFY(lab.isLabDataAvailable() && lab.lab[1] > 20 && lab.lab[2] > 40);
        const QColor back = transform.convertLab2RGB_WithProfile(lab, srgb);
        QVERIFY(back.isValid());
        // Truncation toward zero may cost one step, never more.
        QVERIFY(qAbs(back.red() - orange.red()) <= 1 && qAbs(back.green() - orange.green()) <= 1
            && qAbs(back.blue() - orange.blue()) <= 1);

        // CMYK gets no round-trip bound: only that a Lab comes out and that the way back yields a
        // colour in CMYK form.
        const QColor cmyk = QColor::fromCmykF(0.1, 0.6, 0.8, 0.05);
        const PatchMeasurementData cmykLab
            = transform.convertCMYK2Lab_WithProfile(cmyk, SystemPaths::getCMYKProfilePath());
        QVERIFY(cmykLab.isLabDataAvailable());
        const QColor cmykBack
            = transform.convertLab2CMYK_WithProfile(cmykLab, SystemPaths::getCMYKProfilePath());
        QCOMPARE(cmykBack.spec(), QColor::Cmyk);
    }

    void gamut_data()
    {
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("outside");
        // Grey and the sRGB red primary lie inside sRGB; the last two rows lie far beyond it.
        QTest::newRow("mid grey") << 50.0 << 0.0 << 0.0 << false;
        QTest::newRow("sRGB red") << 53.2 << 80.1 << 67.2 << false;
        QTest::newRow("laser green") << 60.0 << -120.0 << 80.0 << true;
        QTest::newRow("deep violet") << 30.0 << 90.0 << -120.0 << true;
    }

    void gamut()
    {
        QFETCH(double, L);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, outside);
        PatchMeasurementData record;
        record.lab[0] = L;
        record.lab[1] = a;
        record.lab[2] = b;
        // The result is compared with outside: true means the Lab falls outside the sRGB profile's
        // gamut.
        QCOMPARE(ColorTransform().checkColorInGamut(record, SystemPaths::getRgbProfilePath(), true),
            outside);
    }

    void missingProfileIsLogged()
    {
        ColorTransform transform;
        // A path in the temp folder that nothing in the test creates.
        const QString missing = QDir::temp().filePath(QStringLiteral("no-such-profile.icc"));
        PatchMeasurementData lab;
        lab.lab[0] = 50.0;
        lab.lab[1] = lab.lab[2] = 0.0;
        // Counted first, so lines already in the log from before this test do not count.
        const int before = displayLog().count(QStringLiteral("Error getting the handle"));
        // Two failed conversions follow, one in each direction, and each must add exactly one
        // line.
        QVERIFY(!transform.convertLab2RGB_WithProfile(lab, missing).isValid());
        const PatchMeasurementData none
            = transform.convertRGB2Lab_WithProfile(QColor(10, 20, 30), missing);
        QVERIFY(!none.isLabDataAvailable() && !none.isXYZDataAvailable());
        const QString log = displayLog();
        QCOMPARE(log.count(QStringLiteral("Error getting the handle")), before + 2);
        // The line names the Lab profile path first and the missing device profile second.
        QVERIFY(log.contains(
            QStringLiteral("Error getting the handle for Lab profile: %1 and device profile: %2")
                .arg(SystemPaths::getLabProfilePath(), missing)));
    }
};

TINTORO_TEST_MAIN(TestColorTransform)
#include "tst_colortransform.moc"
