/*
 * Checks the Vetrix colour C API and the dvo colour helpers: CIEDE2000 against published pairs,
 * XYZ to Lab and Yxy round trips, spectral integration on the 36-band CIE grid, illuminant whites,
 * the daylight locus, argument checks on colour creation, and 3x3 matrix inversion. Colours come
 * from make() or VnxColorCreate and are held in ColorHandle, which releases them when the test
 * returns, including after a failed check. coordinates() reads results back into a vector. Each
 * test starts its status at -1 and checks both the returned status code and whether outputs were
 * left at a preset value on failure.
 */
#include "CieTables.h"
#include "DvoColor.h"
#include "VnxColor.h"

#include <QtTest>

#include <cmath>
#include <vector>

// Registers dvo::XYZColor with Qt's metatype system so illuminantWhites_data can use it as a test
// data column.
Q_DECLARE_METATYPE(dvo::XYZColor)

namespace {

// Owns one VnxColor and passes it to VnxColorRelease on destruction. This lets a test leave early
// on a failed QVERIFY without leaking the colour.
struct ColorHandle
{
    explicit ColorHandle(VnxColor *c = nullptr)
        : color(c)
    { }
    ~ColorHandle() { VnxColorRelease(color); }
    VnxColor *color;
};

// Builds a three-coordinate colour with no profile (nullptr). It returns null unless the status is
// kVnxNoErr, so callers detect failure from the pointer alone.
VnxColor *make(VnxColorSpace space, double a, double b, double c)
{
    const double v[3] = {a, b, c};
    int status = -1;
    VnxColor *color = VnxColorCreate(v, 3, space, nullptr, &status);
    return status == kVnxNoErr ? color : nullptr;
}

// Sizes the vector from the colour's coordinate count, then fills it. Neither status is checked
// here; callers check the values they get back.
std::vector<double> coordinates(const VnxColor *color)
{
    int status = -1;
    std::vector<double> out(size_t(VnxColorGetNumberOfCoordinates(color, &status)));
    VnxColorGetCoordinates(color, out.data(), &status);
    return out;
}

// Copies one CIE table sampled on the 36-band grid. From the index arithmetic in
// spectralLuminanceScale, band i is 380 + 10 i nm, so the last band (i = 35) is 730 nm.
std::vector<double> spectrum36(CieData::Table table)
{
    const double *v = CieData::values(table, CieData::Grid::Bands36);
    return std::vector<double>(v, v + CieData::kBands36);
}

} // namespace

class TestVetrixColour : public QObject
{
    Q_OBJECT

private slots:
    void deltaE2000_data();
    void deltaE2000();
    void deltaE2000Weights();
    void xyzToLabAndYxy_data();
    void xyzToLabAndYxy();
    void conversionFailures();
    void dvoLabAgainstWhite();
    void spectralToXyz_data();
    void spectralToXyz();
    void spectralLuminanceScale();
    void spectralToLabAgainstWhite();
    void illuminantWhites_data();
    void illuminantWhites();
    void daylight_data();
    void daylight();
    void createRejectsBadInput_data();
    void createRejectsBadInput();
    void invertMatrix();
};

void TestVetrixColour::deltaE2000_data()
{
    QTest::addColumn<QVector<double>>("lab1");
    QTest::addColumn<QVector<double>>("lab2");
    QTest::addColumn<double>("expected");
    // Sharma, Wu and Dalal (2005), the published CIEDE2000 test pairs.
    struct Pair
    {
        double l1, a1, b1, l2, a2, b2, de;
    };
    // Each row holds L, a, b of two colours and the expected ΔE00. Rows 6 and 7 differ only in b2
    // (0.0009 against 0.0011) yet give 7.1792 and 7.2195. That difference comes from the branch
    // the mean hue takes when the hue difference is near 180 degrees.
    const Pair pairs[] = {
        {50, 2.6772, -79.7751, 50, 0, -82.7485, 2.0425},
        {50, 3.1571, -77.2803, 50, 0, -82.7485, 2.8615},
        {50, 2.8361, -74.0200, 50, 0, -82.7485, 3.4412},
        {50, -1.3802, -84.2814, 50, 0, -82.7485, 1.0000},
        {50, 0, 0, 50, -1, 2, 2.3669},
        {50, 2.49, -0.001, 50, -2.49, 0.0009, 7.1792},
        {50, 2.49, -0.001, 50, -2.49, 0.0011, 7.2195},
        {50, -0.001, 2.49, 50, 0.0009, -2.49, 4.8045},
        {50, 2.5, 0, 50, 0, -2.5, 4.3065},
        {50, 2.5, 0, 73, 25, -18, 27.1492},
        {50, 2.5, 0, 61, -5, 29, 22.8977},
        {50, 2.5, 0, 56, -27, -3, 31.9030},
        {50, 2.5, 0, 58, 24, 15, 19.4535},
        {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
        {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
        {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
        {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
        {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
    };
    // Numbers the rows "pair 1" to "pair 18" through the pre-increment.
    int i = 0;
    for (const Pair &p : pairs)
        QTest::addRow("pair %d", ++i)
            << QVector<double> {p.l1, p.a1, p.b1} << QVector<double> {p.l2, p.a2, p.b2} << p.de;
}

void TestVetrixColour::deltaE2000()
{
    QFETCH(QVector<double>, lab1);
    QFETCH(QVector<double>, lab2);
    QFETCH(double, expected);
    // If creation failed, make returns null. The ΔE call then returns -1 (see deltaE2000Weights),
    // so the tolerance check below fails instead of passing silently.
    ColorHandle c1(make(kVnxColorSpaceLab, lab1[0], lab1[1], lab1[2]));
    ColorHandle c2(make(kVnxColorSpaceLab, lab2[0], lab2[1], lab2[2]));
    int status = -1;
    // A tolerance of 5e-5 is half a unit in the fourth decimal, which is the precision of the
    // published values.
    QVERIFY(
        qAbs(VnxCalculateDeltaE2000(c1.color, c2.color, 1.0, 1.0, 1.0, &status) - expected) < 5e-5);
    QCOMPARE(status, int(kVnxNoErr));
    // The formula is symmetric.
    QVERIFY(
        qAbs(VnxCalculateDeltaE2000(c2.color, c1.color, 1.0, 1.0, 1.0, &status) - expected) < 5e-5);
}

void TestVetrixColour::deltaE2000Weights()
{
    // A pure lightness difference is divided by kL; kC and kH leave it alone.
    ColorHandle light(make(kVnxColorSpaceLab, 80, 0, 0));
    ColorHandle dark(make(kVnxColorSpaceLab, 50, 0, 0));
    int status = -1;
    // With a = b = 0 only ΔL' = 30 remains. With mean L' 65, SL = 1 + 0.015·225/√245 ≈ 1.2156, so
    // the base is about 30 / 1.2156 ≈ 24.68.
    const double base = VnxCalculateDeltaE2000(light.color, dark.color, 1, 1, 1, &status);
    QVERIFY(base > 1.0);
    // Both chroma values are zero, so ΔC' and ΔH' are zero. kL then divides the whole result, and
    // kC and kH have no effect. QCOMPARE on doubles is a fuzzy compare, so rounding in the halving
    // is tolerated.
    QCOMPARE(VnxCalculateDeltaE2000(light.color, dark.color, 2, 1, 1, &status), base / 2);
    QCOMPARE(VnxCalculateDeltaE2000(light.color, dark.color, 1, 3, 3, &status), base);
    // A non-positive weight or a missing colour is refused.
    QCOMPARE(VnxCalculateDeltaE2000(light.color, dark.color, 0, 1, 1, &status), -1.0);
    QCOMPARE(status, int(kVnxErrParam));
    QCOMPARE(VnxCalculateDeltaE2000(light.color, nullptr, 1, 1, 1, &status), -1.0);
    QCOMPARE(status, int(kVnxErrParam));
    // RGB has no Lab without a profile.
    ColorHandle rgb(make(kVnxColorSpaceRGB, 10, 20, 30));
    // Only the status matters here; the returned value is ignored.
    VnxCalculateDeltaE2000(light.color, rgb.color, 1, 1, 1, &status);
    QCOMPARE(status, int(kVnxErrColorSpace));
}

void TestVetrixColour::xyzToLabAndYxy_data()
{
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("Z");
    // The rows cover both branches of f. "very dark" has t = 0.0006, below 216/24389 ≈ 0.008856,
    // so it takes the linear branch (L ≈ 0.54). "bright display white" has Y above 100, giving L ≈
    // 107.3, which checks that L is not clamped.
    QTest::newRow("mid grey") << 20.0 << 21.0 << 18.0;
    QTest::newRow("saturated red") << 41.24 << 21.26 << 1.93;
    QTest::newRow("deep blue") << 18.05 << 7.22 << 95.05;
    QTest::newRow("very dark") << 0.05 << 0.06 << 0.04;
    QTest::newRow("bright display white") << 114.0 << 120.0 << 130.0;
}

void TestVetrixColour::xyzToLabAndYxy()
{
    QFETCH(double, X);
    QFETCH(double, Y);
    QFETCH(double, Z);
    ColorHandle xyz(make(kVnxColorSpaceXYZ, X, Y, Z));
    int status = -1;

    ColorHandle lab(VnxConvertColor(xyz.color, kVnxColorSpaceLab, &status));
    QCOMPARE(status, int(kVnxNoErr));
    QCOMPARE(VnxColorGetColorSpace(lab.color, &status), kVnxColorSpaceLab);
    // L depends on Y alone: 116 f(Y / 100) - 16.
    const double t = Y / 100.0;
    // 216/24389 is (6/29)^3 and 24389/27 is (29/3)^3, the exact CIE forms of epsilon and kappa.
    const double f = t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    QVERIFY(qAbs(coordinates(lab.color)[0] - (116.0 * f - 16.0)) < 1e-9);

    ColorHandle back(VnxConvertColor(lab.color, kVnxColorSpaceXYZ, &status));
    QCOMPARE(status, int(kVnxNoErr));
    const auto xyzBack = coordinates(back.color);
    // The tolerance is relative to max(1, value), so small components such as 0.04 get an absolute
    // bound of 1e-9.
    QVERIFY(qAbs(xyzBack[0] - X) < 1e-9 * qMax(1.0, X));
    QVERIFY(qAbs(xyzBack[1] - Y) < 1e-9 * qMax(1.0, Y));
    QVERIFY(qAbs(xyzBack[2] - Z) < 1e-9 * qMax(1.0, Z));

    ColorHandle yxy(VnxConvertColor(xyz.color, kVnxColorSpaceYxy, &status));
    QCOMPARE(status, int(kVnxNoErr));
    const auto v = coordinates(yxy.color);
    // Yxy stores Y first, then x and y. Y is passed through unchanged, so an exact compare is
    // used.
    QCOMPARE(v[0], Y);
    QVERIFY(qAbs(v[1] - X / (X + Y + Z)) < 1e-12);
    QVERIFY(qAbs(v[2] - Y / (X + Y + Z)) < 1e-12);
    ColorHandle fromYxy(VnxConvertColor(yxy.color, kVnxColorSpaceXYZ, &status));
    const auto w = coordinates(fromYxy.color);
    // Only X and Z are checked, because Y was carried over unchanged.
    QVERIFY(qAbs(w[0] - X) < 1e-9 * qMax(1.0, X) && qAbs(w[2] - Z) < 1e-9 * qMax(1.0, Z));

    double outY = -1, outX = -1, outy = -1;
    // XYZ2Yxy returns 0 on success. Its outputs must agree with the Vnx conversion, so the two
    // paths compute chromaticity the same way.
    QCOMPARE(dvo::XYZ2Yxy(X, Y, Z, &outY, &outX, &outy), std::int16_t(0));
    QCOMPARE(outY, Y);
    QCOMPARE(outX, v[1]);
    QCOMPARE(outy, v[2]);
}

void TestVetrixColour::conversionFailures()
{
    int status = -1;
    // X + Y + Z is zero, so x and y would divide by zero; the conversion reports kVnxErrConversion
    // instead.
    ColorHandle black(make(kVnxColorSpaceXYZ, 0, 0, 0));
    // The result is null, so no handle is needed.
    QVERIFY(!VnxConvertColor(black.color, kVnxColorSpaceYxy, &status));
    QCOMPARE(status, int(kVnxErrConversion));
    // RGB has no route to Lab without a profile, which make does not supply.
    ColorHandle rgb(make(kVnxColorSpaceRGB, 255, 0, 0));
    QVERIFY(!VnxConvertColor(rgb.color, kVnxColorSpaceLab, &status));
    QCOMPARE(status, int(kVnxErrColorSpace));
    QVERIFY(!VnxConvertColor(nullptr, kVnxColorSpaceLab, &status));
    QCOMPARE(status, int(kVnxErrParam));

    double Y = -1, x = -1, y = -1;
    // The dvo path also refuses the all-zero input and returns nonzero without writing its
    // outputs.
    QVERIFY(dvo::XYZ2Yxy(0, 0, 0, &Y, &x, &y) != 0);
    QCOMPARE(x, -1.0); // outputs untouched
}

void TestVetrixColour::dvoLabAgainstWhite()
{
    // sRGB red against D65: the published L*a*b* (53.24, 80.09, 67.20).
    dvo::LabColor lab(-1, -1, -1);
    // The XYZ and the D65White are on a 0 to 1 scale. For L: cbrt(0.2126) ≈ 0.5968, and 116·0.5968
    // − 16 ≈ 53.23.
    dvo::XYZ2Lab(dvo::XYZColor(0.4124, 0.2126, 0.0193), lab, dvo::D65White);
    QVERIFY(qAbs(lab[0] - 53.24) < 0.02);
    QVERIFY(qAbs(lab[1] - 80.09) < 0.1);
    QVERIFY(qAbs(lab[2] - 67.20) < 0.1);
    // The white itself is L 100 at any scale.
    dvo::XYZ2Lab(dvo::XYZColor(95.047 * 2, 200, 108.883 * 2), lab,
        dvo::XYZColor(95.047 * 2, 200, 108.883 * 2));
    QVERIFY(qAbs(lab[0] - 100) < 1e-9 && qAbs(lab[1]) < 1e-9 && qAbs(lab[2]) < 1e-9);
    // Without a usable white the preset -1 stays, which is how callers see the failure.
    dvo::LabColor untouched(-1, -1, -1);
    // XYZBlack as the white would make every ratio divide by zero.
    dvo::XYZ2Lab(dvo::XYZColor(0.5, 0.5, 0.5), untouched, dvo::XYZBlack);
    QCOMPARE(untouched[0], -1.0);
}

void TestVetrixColour::spectralToXyz_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Published chromaticities of the CIE illuminants, 2-degree observer.
    QTest::newRow("D65") << int(CieData::Table::IlluminantD65) << 0.31271 << 0.32902;
    QTest::newRow("A") << int(CieData::Table::IlluminantA) << 0.44757 << 0.40745;
}

void TestVetrixColour::spectralToXyz()
{
    QFETCH(int, table);
    QFETCH(double, x);
    QFETCH(double, y);
    const auto spectrum = spectrum36(CieData::Table(table));
    int status = -1;
    // The 36 is the band count; other counts are refused below.
    ColorHandle xyz(VnxConvertSpectralToXyz(spectrum.data(), 0, 0, 36, &status));
    QCOMPARE(status, int(kVnxNoErr));
    const auto v = coordinates(xyz.color);
    // Chromaticity is a ratio, so the luminance scale of the integration does not affect x and y.
    const double sum = v[0] + v[1] + v[2];
    // The 36-band grid stops at 730 nm and samples every 10 nm: a small, known loss.
    QVERIFY2(qAbs(v[0] / sum - x) < 0.0015, qPrintable(QString::number(v[0] / sum)));
    QVERIFY2(qAbs(v[1] / sum - y) < 0.0015, qPrintable(QString::number(v[1] / sum)));

    // The dvo path gives the same colour, and the spectral colour converts the same way.
    double direct[3];
    // The dvo integration with two-degree weights must match the Vnx result within 1e-9 of Y.
    QCOMPARE(
        dvo::Emission2XYZ(spectrum.data(), dvo::NormWeightsTwoDegrees, direct), std::int16_t(0));
    for (int c = 0; c < 3; ++c)
        QVERIFY(qAbs(direct[c] - v[c]) < 1e-9 * v[1]);
    // The same spectrum as a Spectral colour must reach XYZ through VnxConvertColor with the
    // identical Y.
    ColorHandle spectral(
        VnxColorCreate(spectrum.data(), 36, kVnxColorSpaceSpectral, nullptr, &status));
    ColorHandle viaConvert(VnxConvertColor(spectral.color, kVnxColorSpaceXYZ, &status));
    QCOMPARE(coordinates(viaConvert.color)[1], v[1]);

    // Other band counts are refused.
    QVERIFY(!VnxConvertSpectralToXyz(spectrum.data(), 0, 0, 35, &status));
    QCOMPARE(status, int(kVnxErrParam));
}

void TestVetrixColour::spectralLuminanceScale()
{
    // One W/(sr m2 nm) in the 560 nm band alone: 683 lm/W x ybar(560) x 10 nm.
    std::vector<double> spectrum(36, 0.0);
    // Band index (560 − 380) / 10 = 18.
    spectrum[(560 - 380) / 10] = 1.0;
    int status = -1;
    ColorHandle xyz(VnxConvertSpectralToXyz(spectrum.data(), 0, 0, 36, &status));
    const double ybar560 = CieData::values(CieData::Table::ObserverY, CieData::Grid::Bands36)[18];
    QVERIFY(qAbs(ybar560 - 0.995) < 0.001);
    // The expected Y is 683 · ≈0.995 · 10 ≈ 6796; the 10 is the band width in nm.
    QVERIFY(qAbs(coordinates(xyz.color)[1] - 683.0 * ybar560 * 10.0) < 1e-9);
    // The ambient value is five units per lux, the lux being the same luminous integral.
    QVERIFY(qAbs(VnxGetLUXFromSpectral(spectrum.data(), &status) / 5.0 - coordinates(xyz.color)[1])
        < 1e-9);
    // The overload without a count reads the full 36-band grid, the same as passing 36.
    QCOMPARE(VnxGetLUXFromSpectral(spectrum.data(), 36, &status),
        VnxGetLUXFromSpectral(spectrum.data(), &status));
    QCOMPARE(VnxGetLUXFromSpectral(nullptr, &status), -1.0);
    QCOMPARE(status, int(kVnxErrParam));
    // A spectrum shorter than the grid is refused, not read past its end.
    QCOMPARE(VnxGetLUXFromSpectral(spectrum.data(), 20, &status), -1.0);
    QCOMPARE(status, int(kVnxErrParam));
}

void TestVetrixColour::spectralToLabAgainstWhite()
{
    // A reading of half the white's spectrum: Lab of 0.5 relative luminance, neutral.
    auto white = spectrum36(CieData::Table::IlluminantD65);
    for (double &v : white)
        v *= 0.2;
    int status = -1;
    ColorHandle whiteXyz(VnxConvertSpectralToXyz(white.data(), 0, 0, 36, &status));
    auto w = coordinates(whiteXyz.color);
    // The reference white is the integrated white XYZ divided by 100. The test then expects
    // relative luminance 0.5 for the half spectrum, which gives L = 116·cbrt(0.5) − 16 ≈ 76.07.
    ColorHandle whiteIn100(make(kVnxColorSpaceXYZ, w[0] / 100, w[1] / 100, w[2] / 100));
    std::vector<double> half(white);
    for (double &v : half)
        v *= 0.5;
    ColorHandle lab(VnxConvertSpectralToLab(half.data(), 0, 0, 36, whiteIn100.color, &status));
    QCOMPARE(status, int(kVnxNoErr));
    const auto v = coordinates(lab.color);
    QVERIFY(qAbs(v[0] - (116.0 * std::cbrt(0.5) - 16.0)) < 1e-9);
    // Halving every band keeps the white's chromaticity, so all three ratios are 0.5 and a and b
    // vanish.
    QVERIFY(qAbs(v[1]) < 1e-9 && qAbs(v[2]) < 1e-9);

    double cie[3];
    // This dvo path measures against D50White scaled to Y 100, not against the spectral white. The
    // expected Lab is therefore built from half the integrated XYZ against that same D50 white.
    QCOMPARE(dvo::Emission2CIE(half.data(), dvo::NormWeightsTwoDegrees, dvo::kTargetLab, cie),
        std::int16_t(0));
    dvo::LabColor expected(-1, -1, -1);
    dvo::XYZ2Lab(dvo::XYZColor(w[0] / 2, w[1] / 2, w[2] / 2), expected,
        dvo::XYZColor(dvo::D50White[0] * 100, 100, dvo::D50White[2] * 100));
    for (int c = 0; c < 3; ++c)
        QVERIFY(qAbs(cie[c] - expected[c]) < 1e-9);
    // A target code that Emission2CIE does not accept makes it return nonzero.
    QVERIFY(dvo::Emission2CIE(half.data(), dvo::NormWeightsTwoDegrees, 0x41424344, cie) != 0);
}

void TestVetrixColour::illuminantWhites_data()
{
    QTest::addColumn<dvo::XYZColor>("white");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Published chromaticities, 2-degree observer.
    QTest::newRow("D50") << dvo::D50White << 0.34567 << 0.35850;
    QTest::newRow("D55") << dvo::D55White << 0.33242 << 0.34743;
    QTest::newRow("D65") << dvo::D65White << 0.31271 << 0.32902;
    QTest::newRow("A") << dvo::AWhite << 0.44757 << 0.40745;
    QTest::newRow("F2") << dvo::F2White << 0.37208 << 0.37529;
}

void TestVetrixColour::illuminantWhites()
{
    QFETCH(dvo::XYZColor, white);
    QFETCH(double, x);
    QFETCH(double, y);
    // Every preset white is normalised to Y exactly 1, so X and Z carry the chromaticity.
    QCOMPARE(white[1], 1.0);
    const double sum = white[0] + white[1] + white[2];
    QVERIFY2(qAbs(white[0] / sum - x) < 0.0002, qPrintable(QString::number(white[0] / sum)));
    QVERIFY2(qAbs(white[1] / sum - y) < 0.0002, qPrintable(QString::number(white[1] / sum)));
}

void TestVetrixColour::daylight_data()
{
    QTest::addColumn<double>("kelvin");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Points on the CIE daylight locus.
    QTest::newRow("5000 K") << 5000.0 << 0.3457 << 0.3587;
    QTest::newRow("7500 K") << 7500.0 << 0.2990 << 0.3149;
}

void TestVetrixColour::daylight()
{
    QFETCH(double, kelvin);
    QFETCH(double, x);
    QFETCH(double, y);
    dvo::XYZColor xyz;
    // Returns the daylight white for the given temperature, normalised to Y = 1.
    QCOMPARE(dvo::CalcDaylightXYZNorms(xyz, kelvin), std::int16_t(0));
    QVERIFY(qAbs(xyz[1] - 1.0) < 1e-12);
    const double sum = xyz[0] + xyz[1] + xyz[2];
    QVERIFY2(qAbs(xyz[0] / sum - x) < 0.0003, qPrintable(QString::number(xyz[0] / sum, 'f', 5)));
    QVERIFY2(qAbs(xyz[1] / sum - y) < 0.0003, qPrintable(QString::number(xyz[1] / sum, 'f', 5)));

    // Outside the daylight locus there is no answer and the output stays.
    dvo::XYZColor untouched(7, 7, 7);
    // 3000 K lies below the range the CIE daylight locus covers, so the call fails and leaves the
    // preset 7s in place.
    QVERIFY(dvo::CalcDaylightXYZNorms(untouched, 3000.0) != 0);
    QCOMPARE(untouched[0], 7.0);
}

void TestVetrixColour::createRejectsBadInput_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withNaN");
    QTest::addColumn<bool>("ok");
    // The accepted rows show the coordinate count each space needs: XYZ 3, CMYK 4, Device6 6 and
    // Spectral 36. Spectral counts of 0 and 100000 are refused.
    QTest::newRow("XYZ 3") << int(kVnxColorSpaceXYZ) << 3 << false << true;
    QTest::newRow("CMYK 4") << int(kVnxColorSpaceCMYK) << 4 << false << true;
    QTest::newRow("device 6 channels") << int(kVnxColorSpaceDevice6) << 6 << false << true;
    QTest::newRow("spectral 36") << int(kVnxColorSpaceSpectral) << 36 << false << true;
    QTest::newRow("XYZ 4") << int(kVnxColorSpaceXYZ) << 4 << false << false;
    QTest::newRow("CMYK 3") << int(kVnxColorSpaceCMYK) << 3 << false << false;
    QTest::newRow("spectral 0") << int(kVnxColorSpaceSpectral) << 0 << false << false;
    QTest::newRow("spectral huge") << int(kVnxColorSpaceSpectral) << 100000 << false << false;
    QTest::newRow("unknown space") << 7 << 3 << false << false;
    QTest::newRow("Lab with NaN") << int(kVnxColorSpaceLab) << 3 << true << false;
}

void TestVetrixColour::createRejectsBadInput()
{
    QFETCH(int, space);
    QFETCH(int, count);
    QFETCH(bool, withNaN);
    QFETCH(bool, ok);
    // The vector always has at least one element, so values.data() points at real storage even
    // when count is 0. Only the three-value Lab row sets a NaN at index 1.
    std::vector<double> values(size_t(qMax(count, 1)), 1.5);
    if (withNaN)
        values[1] = std::nan("");
    int status = -1;
    ColorHandle color(VnxColorCreate(values.data(), count, space, nullptr, &status));
    QCOMPARE(color.color != nullptr, ok);
    // Every refusal in the table reports kVnxErrParam, whatever the cause.
    QCOMPARE(status, ok ? int(kVnxNoErr) : int(kVnxErrParam));
    if (ok) {
        QCOMPARE(VnxColorGetNumberOfCoordinates(color.color, &status), count);
        // The stored coordinates are exactly the values given, here all 1.5.
        QCOMPARE(coordinates(color.color), std::vector<double>(values.begin(), values.end()));
        // A copy must keep both the coordinates and the colour space.
        ColorHandle copy(VnxColorCopy(color.color, &status));
        QCOMPARE(coordinates(copy.color), coordinates(color.color));
        QCOMPARE(VnxColorGetColorSpace(copy.color, &status), space);
    }
}

void TestVetrixColour::invertMatrix()
{
    // This is the linear sRGB to XYZ (D65) matrix; multiplying it by its inverse must give the
    // identity within 1e-12.
    const double m[3][3]
        = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
    double inv[3][3];
    QCOMPARE(InvertMatrix3D(m, inv), 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += m[r][k] * inv[k][c];
            QVERIFY(qAbs(sum - (r == c ? 1.0 : 0.0)) < 1e-12);
        }
    // Row 2 is twice row 1, so the determinant is zero. The call must fail and leave out[0][0] at
    // its preset 9.
    const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    double out[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    QVERIFY(InvertMatrix3D(singular, out) != 0);
    QCOMPARE(out[0][0], 9.0);
}

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestVetrixColour)
#include "tst_vetrix_colour.moc"
