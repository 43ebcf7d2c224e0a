/*
 * Qt Test suite for a display and instrument simulation. Each test builds a panel from a JSON
 * section, usually the published sRGB primaries with some keys replaced, and parses it through
 * PanelModel::fromJson. It wraps the panel in a DisplaySimulation with optional controls, a LUT
 * and room light, reads radiance(...).tristimulus(), and checks the results against published
 * colorimetry or hand-worked numbers. Most checks subtract the black level first, so only
 * drive-dependent light is compared. Other slots cover RoomLight, ColorimeterResponse,
 * ReadingNoise, MonitorControls and the Lab output of InstrumentReading.
 */
#include "ColorimeterResponse.h"
#include "DisplaySimulation.h"
#include "DisplayTechnology.h"
#include "InstrumentReading.h"
#include "MonitorControls.h"
#include "PanelModel.h"
#include "ReadingNoise.h"
#include "RoomLight.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>

using namespace ColorMath;

namespace {

// QJsonDocument::fromJson gives a null document on a parse error, and object() then returns an
// empty object, so a malformed literal here silently becomes an empty section.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// sRGB primaries and white, as published.
QJsonObject srgbPanel(int technology, const QJsonValue &toneResponse = QStringLiteral("sRGB"))
{
    // A valid base panel: peak white 120 and black 0.12 in luminance units. Technology and tone
    // response are inserted afterwards so callers can choose them, and badPanelsAreRejected
    // overwrites single keys of this object.
    QJsonObject panel = json(R"({"primaries": {"red": [0.64, 0.33], "green": [0.30, 0.60],
                                               "blue": [0.15, 0.06]},
                                 "white": [0.3127, 0.3290], "maxLuminance": 120,
                                 "blackLuminance": 0.12})");
    panel.insert(QStringLiteral("technology"), technology);
    panel.insert(QStringLiteral("toneResponse"), toneResponse);
    return panel;
}

PanelModel makePanel(const QJsonObject &section);

// Full white's luminance with nothing between the pixel and the panel.
double makeWhite(const PanelModel &panel)
{
    // Uses default controls, an empty LUT and default room light, so the result is the panel's own
    // full white, black level included. pixelsBetweenStepsFollowTheLut relies on this to get white
    // while its own display carries a LUT that stops short of full scale.
    return DisplaySimulation(panel, {}, {}, RoomLight()).radiance(255, 255, 255).tristimulus().Y;
}

PanelModel makePanel(const QJsonObject &section)
{
    PanelModel panel;
    QString error;
    // qFatal aborts the whole run, so a fixture panel that fails validation stops every test
    // instead of failing one check.
    if (!PanelModel::fromJson(section, panel, &error))
        qFatal("panel rejected: %s", qPrintable(error));
    return panel;
}

Xyz minus(const Xyz &a, const Xyz &b)
{
    // Component-wise difference, used to strip the black-level offset from a patch before
    // comparing it.
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

double xyDistance(const Xyz &a, double x, double y)
{
    // Distance in CIE xy chromaticity only, ignoring luminance. The 0.002 limits used below are in
    // these units.
    const Yxy v = toYxy(a);
    return std::hypot(v.x - x, v.y - y);
}

} // namespace

// Each private slot is one test, and a slot named with a _data suffix supplies the rows its
// namesake fetches.
class TestSimulation : public QObject
{
    Q_OBJECT

private slots:
    void roomLightGivesItsWhitePointAndLux_data()
    {
        QTest::addColumn<QString>("illuminant");
        QTest::addColumn<double>("lux");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // Published chromaticities of the CIE illuminants (2-degree observer).
        QTest::newRow("D65 office") << "D65" << 500.0 << 0.31271 << 0.32902;
        QTest::newRow("A dim") << "A" << 35.0 << 0.44757 << 0.40745;
        QTest::newRow("D50 bright") << "D50" << 2000.0 << 0.34567 << 0.35850;
    }

    void roomLightGivesItsWhitePointAndLux()
    {
        QFETCH(QString, illuminant);
        QFETCH(double, lux);
        QFETCH(double, x);
        QFETCH(double, y);
        QJsonObject section {{"illuminant", illuminant}, {"lux", lux}};
        RoomLight room;
        QVERIFY(RoomLight::fromJson(section, room, nullptr));
        // QCOMPARE on doubles is a relative fuzzy comparison, so the illuminance's Y must equal
        // the requested lux to near full precision, not only roughly.
        const Xyz e = room.irradiance().tristimulus();
        QVERIFY2(xyDistance(e, x, y) < 0.002, qPrintable(QString::number(xyDistance(e, x, y))));
        QCOMPARE(e.Y, lux);
        // An ambient reading reports the lux taken from the irradiance and carries no Lab values.
        const InstrumentReading r = InstrumentReading::ambient(room.irradiance());
        QCOMPARE(r.lux, lux);
        QVERIFY(!r.hasLab);
    }

    void srgbPanelGivesTheSrgbMatrix_data()
    {
        QTest::addColumn<int>("technology");
        QTest::newRow("white LED") << 9;
        QTest::newRow("RGB LED") << 12;
        QTest::newRow("OLED") << 15;
    }

    void srgbPanelGivesTheSrgbMatrix()
    {
        QFETCH(int, technology);
        // With a tone curve that reaches 0 and 1, full drive of one channel minus black gives that
        // primary's XYZ, so the three columns form the panel's RGB-to-XYZ matrix.
        const DisplaySimulation display(makePanel(srgbPanel(technology)), {}, {}, RoomLight());
        const Xyz black = display.radiance(0, 0, 0).tristimulus();
        const Xyz white = minus(display.radiance(255, 255, 255).tristimulus(), black);
        const Xyz columns[3] = {minus(display.radiance(255, 0, 0).tristimulus(), black),
            minus(display.radiance(0, 255, 0).tristimulus(), black),
            minus(display.radiance(0, 0, 255).tristimulus(), black)};
        // The published sRGB to XYZ matrix (D65, white Y = 1).
        const double srgb[3][3]
            = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
        const double primaryXy[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
        for (int c = 0; c < 3; ++c) {
            QVERIFY2(xyDistance(columns[c], primaryXy[c][0], primaryXy[c][1]) < 0.002,
                qPrintable(QStringLiteral("primary %1").arg(c)));
            // Dividing by white's Y normalises to white Y = 1, matching the published matrix: for
            // red, Y / white.Y should come out near 0.2126.
            const double got[3]
                = {columns[c].X / white.Y, columns[c].Y / white.Y, columns[c].Z / white.Y};
            for (int row = 0; row < 3; ++row)
                QVERIFY2(qAbs(got[row] - srgb[row][c]) < 0.002,
                    qPrintable(QStringLiteral("m[%1][%2] = %3").arg(row).arg(c).arg(got[row])));
        }
        QVERIFY(xyDistance(white, 0.3127, 0.3290) < 0.002);
        // The stated peak of 120 includes the black level: full white is 120 to within 0.0005 and
        // black is 0.12, so the drive-dependent range is 119.88.
        QCOMPARE(qRound(display.radiance(255, 255, 255).tristimulus().Y * 1000), 120000);
        QCOMPARE(qRound(black.Y * 1000), 120);
    }

    void toneResponseFollowsTheCurve_data()
    {
        QTest::addColumn<QJsonValue>("toneResponse");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("expected"); // relative luminance above black
        // (128/255 + 0.055) / 1.055 ≈ 0.5279, and raised to 2.4 that gives about 0.2158 of the
        // range.
        QTest::newRow("sRGB mid") << QJsonValue("sRGB") << 128
                                  << std::pow((128 / 255.0 + 0.055) / 1.055, 2.4);
        // 8/255 ≈ 0.0314 lies below the sRGB threshold of 0.04045, so the linear segment applies:
        // 0.0314 / 12.92 ≈ 0.00243.
        QTest::newRow("sRGB toe") << QJsonValue("sRGB") << 8 << 8 / 255.0 / 12.92;
        QTest::newRow("gamma 2.2") << QJsonValue(2.2) << 64 << std::pow(64 / 255.0, 2.2);
        QTest::newRow("gamma 1.8") << QJsonValue(1.8) << 200 << std::pow(200 / 255.0, 1.8);
        // Tables interpolate between evenly spaced drives: 128/255 lies halfway past 1/3.
        QTest::newRow("S-shaped table")
            << QJsonValue(QJsonObject {{"table", QJsonArray {0.0, 0.1, 0.9, 1.0}}}) << 128
            << 0.1 + (128 / 255.0 * 3 - 1) * 0.8;
        // Per-channel tables of two points are straight lines, so the ratio equals the drive
        // fraction 64/255.
        QTest::newRow("table per channel")
            << QJsonValue(QJsonObject {{"red", QJsonArray {0.0, 1.0}},
                   {"green", QJsonArray {0.0, 1.0}}, {"blue", QJsonArray {0.0, 1.0}}})
            << 64 << 64 / 255.0;
    }

    void toneResponseFollowsTheCurve()
    {
        QFETCH(QJsonValue, toneResponse);
        QFETCH(int, level);
        QFETCH(double, expected);
        const DisplaySimulation display(makePanel(srgbPanel(9, toneResponse)), {}, {}, RoomLight());
        const double black = display.radiance(0, 0, 0).tristimulus().Y;
        const double white = display.radiance(255, 255, 255).tristimulus().Y - black;
        const double grey = display.radiance(level, level, level).tristimulus().Y - black;
        // The 1e-9 tolerance means the curves must be evaluated exactly, with no coarse lookup in
        // between.
        QVERIFY2(qAbs(grey / white - expected) < 1e-9, qPrintable(QString::number(grey / white)));
    }

    void lutControlsAndFlareChangeTheLight()
    {
        const PanelModel panel = makePanel(srgbPanel(9, 2.2));
        const DisplaySimulation plain(panel, {}, {}, RoomLight());
        const Xyz plainWhite = plain.radiance(255, 255, 255).tristimulus();

        // A LUT that sends every entry to half scale turns white into the 50 % grey.
        QVector<quint16> halfLut(3 * 256, 32768);
        const DisplaySimulation halved(panel, {}, halfLut, RoomLight());
        const double black = plain.radiance(0, 0, 0).tristimulus().Y;
        const double expected = black + (plainWhite.Y - black) * std::pow(32768 / 65535.0, 2.2);
        QVERIFY(qAbs(halved.radiance(255, 255, 255).tristimulus().Y - expected) < 1e-9);

        // Halving the backlight halves all light, black included.
        PanelControls dim;
        dim.backlight = 0.5;
        const DisplaySimulation dimmed(panel, dim, {}, RoomLight());
        // Backlight scales the total light, so full white and black both halve.
        QVERIFY(qAbs(dimmed.radiance(255, 255, 255).tristimulus().Y - plainWhite.Y / 2) < 1e-9);
        QVERIFY(qAbs(dimmed.radiance(0, 0, 0).tristimulus().Y - black / 2) < 1e-12);

        // Twice the contrast clips the upper half of the range.
        PanelControls contrasty;
        // Contrast 2 doubles the drive before clipping. At 128 the drive is 2 × 128/255 > 1, so it
        // clips to white, while 127 gives ≈ 0.996 and 100 gives ≈ 0.784, both still below the
        // clip.
        contrasty.contrast = 2.0;
        const DisplaySimulation clipped(panel, contrasty, {}, RoomLight());
        QCOMPARE(clipped.radiance(128, 128, 128).tristimulus().Y,
            clipped.radiance(255, 255, 255).tristimulus().Y);
        QVERIFY(clipped.radiance(100, 100, 100).tristimulus().Y
            < clipped.radiance(127, 127, 127).tristimulus().Y);

        // A lower blue gain moves white towards yellow.
        PanelControls warm;
        // gain index 2 is the blue channel here. Less blue raises the y chromaticity of white.
        warm.gain[2] = 0.8;
        const DisplaySimulation warmed(panel, warm, {}, RoomLight());
        QVERIFY(toYxy(warmed.radiance(255, 255, 255).tristimulus()).y > toYxy(plainWhite).y);

        // The screen reflects a share of the room light as a matte surface does.
        RoomLight room;
        // 314.159265 ≈ 100π lux. A matte surface has luminance E × ρ / π, so 100π × 0.02 / π adds
        // exactly 2.0 to black.
        QVERIFY(RoomLight::fromJson(json(R"({"illuminant": "D50", "lux": 314.159265,
                                            "screenReflectance": 0.02})"),
            room, nullptr));
        const DisplaySimulation lit(panel, {}, {}, room);
        QVERIFY(qAbs(lit.radiance(0, 0, 0).tristimulus().Y - black - 2.0) < 1e-6);
    }

    void pixelsBetweenStepsFollowTheLut()
    {
        const PanelModel panel = makePanel(srgbPanel(9, 2.2));
        QVector<quint16> lut(3 * 256);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                lut[c * 256 + i] = quint16(i * 200); // a ramp that ends short of full scale
        const DisplaySimulation display(panel, {}, lut, RoomLight());
        const double onStep = display.radiance(100, 100, 100).tristimulus().Y;
        // An integral double drive must give the same light as the integer overload at that step.
        QCOMPARE(display.radiance(std::array<double, 3> {{100, 100, 100}}).tristimulus().Y, onStep);
        // Halfway between two entries the signal is halfway between theirs.
        const double black = display.radiance(0, 0, 0).tristimulus().Y;
        const double white = makeWhite(panel) - black;
        // Drive 100.5 interpolates to 20100, and 20100/65535 ≈ 0.3067 then goes through the 2.2
        // curve.
        const double expected = black + white * std::pow(100.5 * 200 / 65535.0, 2.2);
        QVERIFY(qAbs(display.radiance(std::array<double, 3> {{100.5, 100.5, 100.5}}).tristimulus().Y
                    - expected)
            < 1e-9);
    }

    void channelInteraction_data()
    {
        QTest::addColumn<double>("interaction");
        QTest::addColumn<double>("sag");
        QTest::addColumn<double>("whiteShare"); // white against the sum of the primaries
        QTest::newRow("additive") << 0.0 << 0.0 << 1.0;
        // With interaction 0.1 the three channels lit together lose a tenth, so white is 0.9 of
        // the primaries' sum.
        QTest::newRow("channels dim each other") << 0.1 << 0.0 << 0.9;
        // A primary alone drives a third of the panel, white all of it.
        QTest::newRow("supply sags") << 0.0 << 0.3 << 0.7 / 0.9;
    }

    void channelInteraction()
    {
        QFETCH(double, interaction);
        QFETCH(double, sag);
        QFETCH(double, whiteShare);
        QJsonObject section = srgbPanel(9, 2.2);
        section.insert(QStringLiteral("interaction"), interaction);
        section.insert(QStringLiteral("sag"), sag);
        const DisplaySimulation display(makePanel(section), {}, {}, RoomLight());
        const double black = display.radiance(0, 0, 0).tristimulus().Y;
        double sum = 0.0;
        for (int c = 0; c < 3; ++c)
            sum += display.radiance(c == 0 ? 255 : 0, c == 1 ? 255 : 0, c == 2 ? 255 : 0)
                       .tristimulus()
                       .Y
                - black;
        const double white = display.radiance(255, 255, 255).tristimulus().Y - black;
        QVERIFY2(qAbs(white / sum - whiteShare) < 1e-9, qPrintable(QString::number(white / sum)));
    }

    // Each row gives a JSON patch merged over a valid panel, and a substring the rejection message
    // must contain.
    void badPanelsAreRejected_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("fault");
        QTest::newRow("no technology") << R"({"technology": 0})"
                                       << "technology";
        QTest::newRow("primary missing") << R"({"primaries": {"red": [0.64, 0.33]}})"
                                         << "green";
        QTest::newRow("black above white") << R"({"blackLuminance": 200})"
                                           << "blackLuminance";
        QTest::newRow("bad curve") << R"({"toneResponse": "log"})"
                                   << "toneResponse";
        QTest::newRow("falling table") << R"({"toneResponse": {"table": [0, 0.6, 0.5, 1]}})"
                                       << "tone table";
        QTest::newRow("table short of full output")
            << R"({"toneResponse": {"red": [0, 0.9], "green": [0, 1], "blue": [0, 1]}})"
            << "tone table";
        QTest::newRow("sag too deep") << R"({"sag": 0.8})"
                                      << "sag";
        QTest::newRow("white outside") << R"({"white": [0.05, 0.9]})"
                                       << "outside";
        QTest::newRow("too saturated for the technology")
            << R"({"technology": 9, "primaries": {"red": [0.71, 0.285], "green": [0.30, 0.60],
                                                  "blue": [0.15, 0.06]}})"
            << "cannot produce the red";
    }

    void badPanelsAreRejected()
    {
        QFETCH(QString, change);
        QFETCH(QString, fault);
        QJsonObject section = srgbPanel(9);
        const QJsonObject patch = QJsonDocument::fromJson(change.toUtf8()).object();
        // Keys are replaced whole, so the primaries patch with only red also removes green and
        // blue.
        for (auto it = patch.begin(); it != patch.end(); ++it)
            section.insert(it.key(), it.value());
        PanelModel panel;
        QString error;
        QVERIFY(!PanelModel::fromJson(section, panel, &error));
        QVERIFY2(error.contains(fault), qPrintable(error));
    }

    void matchingMatrixIsExactOtherMatricesAreNot_data()
    {
        QTest::addColumn<int>("technology");
        // One row per technology from kFirstType to kLastType, each named with
        // DisplayTechnology::name.
        for (int t = DisplayTechnology::kFirstType; t <= DisplayTechnology::kLastType; ++t)
            QTest::newRow(qPrintable(DisplayTechnology::name(t))) << t;
    }

    void matchingMatrixIsExactOtherMatricesAreNot()
    {
        QFETCH(int, technology);
        const ColorimeterResponse sensors;
        const std::array<Spectrum, 3> basis = DisplayTechnology::basis(technology);
        // An arbitrary mixture of the three basis spectra, with weights 0.7, 0.2 and 0.4, so the
        // check does not depend on a single primary.
        const Spectrum mixture = basis[0] * 0.7 + basis[1] * 0.2 + basis[2] * 0.4;
        const Xyz truth = mixture.tristimulus();
        // With the matrix of the matching technology, the instrument's XYZ equals the true XYZ to
        // a relative 1e-9.
        const Xyz right = sensors.measure(mixture, technology);
        QVERIFY(qAbs(right.X / truth.X - 1) < 1e-9 && qAbs(right.Y / truth.Y - 1) < 1e-9
            && qAbs(right.Z / truth.Z - 1) < 1e-9);
        // The matrix of a different family of emitters misses by more than instrument noise.
        const int other = technology == 9 ? 22 : 9;
        const Xyz wrong = sensors.measure(mixture, other);
        const double miss = xyDistance(wrong, toYxy(truth).x, toYxy(truth).y);
        QVERIFY2(miss > 0.002, qPrintable(QString::number(miss)));
        // Whatever the matrix, the reported spectrum agrees with the reported XYZ.
        const Xyz reported = InstrumentReading::emissive(mixture, wrong).spectral.tristimulus();
        QVERIFY(qAbs(reported.X / wrong.X - 1) < 1e-9 && qAbs(reported.Y / wrong.Y - 1) < 1e-9
            && qAbs(reported.Z / wrong.Z - 1) < 1e-9);
    }

    void noiseIsSeededAndOfTheGivenSize()
    {
        const Spectrum light = DisplayTechnology::basis(9)[1] * 0.01;
        ReadingNoise off(0.0, 7);
        // Zero noise must leave every spectral value unchanged.
        QCOMPARE(off.apply(light).values(), light.values());

        // Same seed, same sequence; a different seed must give different values.
        ReadingNoise a(0.001, 42), b(0.001, 42), c(0.001, 43);
        const Spectrum fromA = a.apply(light);
        QCOMPARE(fromA.values(), b.apply(light).values());
        QVERIFY(fromA.values() != c.apply(light).values());

        const double truth = light.tristimulus().Y;
        double sum = 0.0, sumSquares = 0.0;
        // 4000 draws of relative Y error. sigma must fall within 20 % of 0.001, and the mean
        // within 0.0001, about six times the expected standard error of 0.001/√4000 ≈ 1.6e-5.
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            const double r = a.apply(light).tristimulus().Y / truth - 1.0;
            sum += r;
            sumSquares += r * r;
        }
        const double mean = sum / n;
        const double sigma = std::sqrt(sumSquares / n - mean * mean);
        QVERIFY2(sigma > 0.0008 && sigma < 0.0012, qPrintable(QString::number(sigma)));
        QVERIFY(qAbs(mean) < 0.0001);
    }

    void monitorControlsDriveThePanel()
    {
        MonitorControls controls;
        QString error;
        QVERIFY2(MonitorControls::fromJson(
                     json(R"({"brightness": 50, "contrast": 50, "gains": [100, 90, 80],
                             "presets": {"6500K": [100, 100, 100], "5000K": [100, 85, 65]},
                             "backlightRange": [0.2, 1.0], "contrastNominal": 50})"),
                     controls, &error),
            qPrintable(error));
        PanelControls p = controls.panelControls(0.5);
        // Brightness 50 places the backlight halfway through [0.2, 1.0], giving 0.6, and the 0.5
        // argument then scales that to 0.3. Contrast 50 against a nominal 50 gives 1.0, and a gain
        // of 80 gives 0.8.
        QCOMPARE(p.backlight, 0.3); // (0.2 + 0.5 * 0.8) * 0.5
        QCOMPARE(p.contrast, 1.0);
        QCOMPARE(p.gain[2], 0.8);

        // Settings change the current state in place. Contrast 75/50 gives 1.5, the 5000K preset
        // sets green to 0.85, and brightness stays at 50, so the backlight is 0.6 with the default
        // argument.
        controls.applySettings(json(R"({"preset": "5000K", "contrast": 75, "brightness": 140})"));
        p = controls.panelControls();
        QCOMPARE(p.gain[1], 0.85);
        QCOMPARE(p.contrast, 1.5);
        QCOMPARE(p.backlight, 0.6); // the out-of-range brightness was ignored

        // applySettings ignores an unknown preset and keeps the previous one, while fromJson
        // rejects the same preset below.
        controls.applySettings(json(R"({"preset": "9300K"})"));
        QCOMPARE(controls.preset(), QStringLiteral("5000K"));

        // The monitor's own backlight control dims on top of what brightness gives.
        controls.applySettings(json(R"({"backlight": 50})"));
        // A backlight of 50 multiplies the 0.6 from brightness by 0.5.
        QCOMPARE(controls.panelControls().backlight, 0.3);

        QVERIFY(!MonitorControls::fromJson(json(R"({"preset": "9300K"})"), controls, &error));
        QVERIFY(error.contains(QLatin1String("preset")));
        QVERIFY(!MonitorControls::fromJson(json(R"({"gains": [100, 100]})"), controls, &error));
        QVERIFY(error.contains(QLatin1String("gains")));
        QVERIFY(!MonitorControls::fromJson(json(R"({"contrastNominal": 0.5})"), controls, &error));
        QVERIFY(error.contains(QLatin1String("contrastNominal")));

        // When brightness acts on offset, 75 maps into [-0.1, 0.1] as -0.1 + 0.75 × 0.2 = 0.05,
        // and the backlight stays at full.
        MonitorControls lift;
        QVERIFY(MonitorControls::fromJson(
            json(R"({"brightnessActsOn": "offset", "offsetRange": [-0.1, 0.1], "brightness": 75})"),
            lift, nullptr));
        QCOMPARE(lift.panelControls().offset, 0.05);
        QCOMPARE(lift.panelControls().backlight, 1.0);
    }

    void labOfTheReferenceWhiteIsNeutral()
    {
        const Xyz white = InstrumentReading::labWhite();
        // Only the XYZ argument feeds Lab here, so an empty spectrum is enough.
        const InstrumentReading r = InstrumentReading::emissive(Spectrum(), white);
        QCOMPARE(r.lab.L, 100.0);
        QVERIFY(qAbs(r.lab.a) < 1e-9 && qAbs(r.lab.b) < 1e-9);
        // L* = 116 × (Y/Yn)^(1/3) − 16 = 50 needs (Y/Yn)^(1/3) = 66/116, whose cube is 0.184186….
        // The Y component is written as 18.418…, which equals white.Y times that factor only when
        // labWhite's Y is 100.
        const InstrumentReading half = InstrumentReading::emissive(Spectrum(),
            {white.X * 0.18418651851244416, 18.418651851244416, white.Z * 0.18418651851244416});
        QVERIFY(qAbs(half.lab.L - 50.0) < 1e-9);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
