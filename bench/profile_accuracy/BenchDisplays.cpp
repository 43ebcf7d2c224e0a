/*
 * Builds the fixed list of simulated panels for the profile benchmark, each as a key, a title, an
 * additive flag and a JSON panel description. panel assembles the JSON fields, xy makes
 * chromaticity pairs, and table samples a curve into a 256-entry tone table. The tone response is
 * given as one exponent, three per-channel exponents, the string "sRGB", per-channel tables or one
 * shared table. The additive flag is false for exactly the three panels with non-zero sag or
 * interaction.
 */
#include "BenchDisplays.h"

#include <QJsonArray>

#include <cmath>
#include <functional>

namespace {

QJsonArray xy(double x, double y)
{
    return QJsonArray {x, y};
}

// sag defaults to 0, so only the panel that sags passes it.
QJsonObject panel(int technology, const QJsonArray &red, const QJsonArray &green,
    const QJsonArray &blue, const QJsonArray &white, double maxLuminance, double blackLuminance,
    const QJsonValue &tone, double interaction, double sag = 0.0)
{
    return QJsonObject {{QStringLiteral("technology"), technology},
        {QStringLiteral("primaries"),
            QJsonObject {{QStringLiteral("red"), red}, {QStringLiteral("green"), green},
                {QStringLiteral("blue"), blue}}},
        {QStringLiteral("white"), white}, {QStringLiteral("maxLuminance"), maxLuminance},
        {QStringLiteral("blackLuminance"), blackLuminance}, {QStringLiteral("toneResponse"), tone},
        {QStringLiteral("interaction"), interaction}, {QStringLiteral("sag"), sag}};
}

// A tone table of 256 outputs from a curve that rises from 0 to 1.
QJsonArray table(const std::function<double(double)> &curve)
{
    // Each sample is rescaled by the curve's values at 0 and 1, so curves that do not start at 0
    // or end at 1 still span the full range; the end entries are set to exactly 0 and 1 and the
    // others clamped, in case a curve over- or undershoots between them.
    const double top = curve(1.0);
    const double bottom = curve(0.0);
    QJsonArray values;
    for (int i = 0; i < 256; ++i) {
        const double v = (curve(i / 255.0) - bottom) / (top - bottom);
        values.append(i == 0 ? 0.0 : i == 255 ? 1.0 : std::clamp(v, 0.0, 1.0));
    }
    return values;
}

// Steep in the mid-tones, flat at both ends, as an overdriven panel is.
double sShaped(double x, double steepness, double centre)
{
    // The logistic alone is still positive at 0 (about 0.02 for steepness 7 centred at 0.55), so
    // the x^1.2 factor pins the curve to 0 there.
    const double logistic = 1.0 / (1.0 + std::exp(-steepness * (x - centre)));
    return logistic * std::pow(x, 1.2);
}

// A linear toe near black, a power law above it and a shoulder that compresses the highlights.
double toeAndShoulder(double x, double gamma, double toe, double shoulder)
{
    // Below the toe the line has slope toe^(gamma-1), which meets the power law at x = toe, so the
    // curve is continuous. The shoulder factor is 1 - shoulder at full drive (0.8 for 0.2) but
    // barely acts lower down: at x = 0.5, x^6 is about 0.016.
    const double body = x < toe ? x * std::pow(toe, gamma - 1.0) : std::pow(x, gamma);
    return body * (1.0 - shoulder * std::pow(x, 6.0));
}

// A panel that shows only 64 levels per channel: the 8-bit input is cut to 6 bits before a
// 2.2 power law, so the tone curve climbs in steps four input levels wide.
double sixBitSteps(double x)
{
    // For example, inputs 0 to 3 all give 0, inputs 4 to 7 share the level 4/252, and 252 to 255
    // give 1, since 255/4 floors to 63 and 63 x 4 is 252.
    return std::pow(std::floor(x * 255.0 / 4.0) * 4.0 / 252.0, 2.2);
}

} // namespace

QVector<BenchDisplay> benchDisplays()
{
    // Each channel gets its own steepness and centre, so the three curves do not track one
    // another.
    const QJsonObject sShapedTables {
        {QStringLiteral("red"), table([](double x) { return sShaped(x, 7.0, 0.55); })},
        {QStringLiteral("green"), table([](double x) { return sShaped(x, 6.0, 0.5); })},
        {QStringLiteral("blue"), table([](double x) { return sShaped(x, 8.0, 0.6); })}};
    const QJsonObject toeShoulderTables {
        {QStringLiteral("red"), table([](double x) { return toeAndShoulder(x, 2.4, 0.06, 0.2); })},
        {QStringLiteral("green"),
            table([](double x) { return toeAndShoulder(x, 2.3, 0.05, 0.25); })},
        {QStringLiteral("blue"),
            table([](double x) { return toeAndShoulder(x, 2.5, 0.08, 0.15); })}};
    // The keys are what profile_accuracy's --display option matches; the titles head the rows of
    // its table.
    return {
        {QStringLiteral("srgb-lcd"), QStringLiteral("sRGB-like LCD, gamma 2.2"), true,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 250, 0.25,
                2.2, 0.0)},
        {QStringLiteral("wide-lcd"), QStringLiteral("wide-gamut LCD, uneven channels"), true,
            panel(6, xy(0.66, 0.325), xy(0.22, 0.71), xy(0.16, 0.05), xy(0.3100, 0.3260), 300, 0.3,
                QJsonArray {2.05, 2.3, 2.55}, 0.0)},
        {QStringLiteral("projector"), QStringLiteral("projector, raised black"), true,
            panel(22, xy(0.63, 0.345), xy(0.375, 0.59), xy(0.142, 0.08), xy(0.3150, 0.3350), 60,
                1.2, 2.4, 0.0)},
        {QStringLiteral("srgb-curve"), QStringLiteral("LCD with the sRGB tone curve"), true,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 180, 0.2,
                QStringLiteral("sRGB"), 0.0)},
        {QStringLiteral("s-shaped"), QStringLiteral("LCD with S-shaped channel curves"), true,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 220, 0.22,
                sShapedTables, 0.0)},
        {QStringLiteral("toe-shoulder"), QStringLiteral("LCD with toe and shoulder"), true,
            panel(6, xy(0.655, 0.33), xy(0.24, 0.69), xy(0.16, 0.05), xy(0.3127, 0.3290), 280, 0.28,
                toeShoulderTables, 0.0)},
        {QStringLiteral("six-bit"), QStringLiteral("6-bit panel, 8-bit input"), true,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 250, 0.25,
                QJsonObject {{QStringLiteral("table"), table(sixBitSteps)}}, 0.0)},
        {QStringLiteral("sagging"), QStringLiteral("light that sags with total drive 5 %"), false,
            panel(9, xy(0.64, 0.33), xy(0.30, 0.60), xy(0.15, 0.06), xy(0.3127, 0.3290), 250, 0.25,
                2.2, 0.0, 0.05)},
        {QStringLiteral("interacting"), QStringLiteral("channel interaction 3 %"), false,
            panel(10, xy(0.60, 0.345), xy(0.32, 0.56), xy(0.155, 0.11), xy(0.3135, 0.3291), 300,
                0.4, 2.3, 0.03)},
        {QStringLiteral("interacting-laptop"), QStringLiteral("channel interaction 1 % (laptop)"),
            false,
            panel(10, xy(0.5898, 0.3496), xy(0.3301, 0.5547), xy(0.1553, 0.1201),
                xy(0.3135, 0.3291), 300, 0.4, 2.3, 0.01)},
    };
}
