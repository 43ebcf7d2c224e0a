/*
 * Builds a panel's emission model from JSON and evaluates it. fromJson checks technology,
 * primaries, white, luminances and tone response, then solves how much luminance each primary
 * needs for their sum to have the white's chromaticity, and writes each primary as a non-negative
 * mixture of the technology's spectral shapes; black is a dimmed copy of their sum. emission runs
 * each channel's drive through the tone response, weakens the primaries by channel interaction and
 * sag, adds black and scales all by the backlight. model is assigned only after every check has
 * passed.
 */
#include "PanelModel.h"

#include "DisplayTechnology.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

bool readXy(const QJsonValue &value, double &x, double &y)
{
    const QJsonArray a = value.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return false;
    x = a[0].toDouble();
    y = a[1].toDouble();
    // x and y strictly positive with a sum below 1 keep z positive, and fromYxy never divides by
    // zero with them.
    return x > 0.0 && y > 0.0 && x + y < 1.0;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A tone table: outputs at evenly spaced drives, from 0 at black to 1 at full drive.
bool readTable(const QJsonValue &value, QVector<double> &table)
{
    const QJsonArray a = value.toArray();
    if (a.size() < 2)
        return false;
    table.clear();
    for (const QJsonValue &v : a) {
        if (!v.isDouble())
            return false;
        const double output = v.toDouble();
        // Written as a negated range test so anything not inside 0..1 fails; each output may equal
        // the one before but not fall below it.
        if (!(output >= 0.0 && output <= 1.0) || (!table.isEmpty() && output < table.last()))
            return false;
        table.append(output);
    }
    // The table must start at 0 and end at 1 exactly.
    return table.first() == 0.0 && table.last() == 1.0;
}

} // namespace

bool PanelModel::fromJson(const QJsonObject &panel, PanelModel &model, QString *error)
{
    using namespace ColorMath;
    PanelModel m;
    // A missing or non-integer value reads as 0, which isKnown refuses.
    m.m_technology = panel.value(QStringLiteral("technology")).toInt(0);
    if (!DisplayTechnology::isKnown(m.m_technology))
        return fail(error, QStringLiteral("panel: \"technology\" must be 1..22"));

    static const char *const channelNames[3] = {"red", "green", "blue"};
    const QJsonObject primaries = panel.value(QStringLiteral("primaries")).toObject();
    double px[3], py[3];
    for (int c = 0; c < 3; ++c) {
        if (!readXy(primaries.value(QLatin1String(channelNames[c])), px[c], py[c]))
            return fail(error,
                QStringLiteral("panel: primary \"%1\" needs [x, y]")
                    .arg(QLatin1String(channelNames[c])));
    }
    double wx, wy;
    if (!readXy(panel.value(QStringLiteral("white")), wx, wy))
        return fail(error, QStringLiteral("panel: \"white\" needs [x, y]"));

    // A missing maxLuminance reads as -1 so the check below fails.
    m.m_maxLuminance = panel.value(QStringLiteral("maxLuminance")).toDouble(-1.0);
    const double blackLuminance = panel.value(QStringLiteral("blackLuminance")).toDouble(0.0);
    if (m.m_maxLuminance <= 0.0 || blackLuminance < 0.0 || blackLuminance >= m.m_maxLuminance)
        return fail(
            error, QStringLiteral("panel: need 0 <= \"blackLuminance\" < \"maxLuminance\""));

    const QJsonValue trc = panel.value(QStringLiteral("toneResponse"));
    if (trc.isString() && trc.toString() == QLatin1String("sRGB")) {
        m.m_curve = Curve::SRgb;
    } else if (trc.isDouble()) {
        // A single number is the exponent of all three channels.
        m.m_gamma.fill(trc.toDouble());
    } else if (trc.isArray() && trc.toArray().size() == 3) {
        for (int c = 0; c < 3; ++c)
            m.m_gamma[c] = trc.toArray()[c].toDouble(-1.0);
    } else if (trc.isObject()) {
        const QJsonObject tables = trc.toObject();
        m.m_curve = Curve::Table;
        for (int c = 0; c < 3; ++c) {
            // A shared "table" key takes precedence over the per-channel keys.
            const QJsonValue table = tables.contains(QStringLiteral("table"))
                ? tables.value(QStringLiteral("table"))
                : tables.value(QLatin1String(channelNames[c]));
            if (!readTable(table, m.m_tables[c]))
                return fail(error,
                    QStringLiteral("panel: a tone table needs at least two outputs rising "
                                   "from 0 to 1"));
        }
    } else {
        return fail(error,
            QStringLiteral("panel: \"toneResponse\" must be \"sRGB\", an exponent, "
                           "three exponents or tables"));
    }
    for (double g : m.m_gamma) {
        if (g < 1.0 || g > 4.0)
            return fail(error, QStringLiteral("panel: tone response exponents must be 1..4"));
    }
    m.m_interaction = panel.value(QStringLiteral("interaction")).toDouble(0.0);
    if (m.m_interaction < 0.0 || m.m_interaction > 0.5)
        return fail(error, QStringLiteral("panel: \"interaction\" must be 0..0.5"));
    m.m_sag = panel.value(QStringLiteral("sag")).toDouble(0.0);
    if (!(m.m_sag >= 0.0 && m.m_sag <= 0.5))
        return fail(error, QStringLiteral("panel: \"sag\" must be 0..0.5"));

    // Share the white's luminance among the primaries as their chromaticities demand.
    const Matrix3 unitPrimaries = fromColumns(
        fromYxy(1.0, px[0], py[0]), fromYxy(1.0, px[1], py[1]), fromYxy(1.0, px[2], py[2]));
    Matrix3 toShares;
    if (!invert(unitPrimaries, toShares))
        return fail(error, QStringLiteral("panel: the primaries lie on one line"));
    const double primariesLuminance = m.m_maxLuminance - blackLuminance;
    // The Y row of unitPrimaries is all 1, so the three shares add up to primariesLuminance: with
    // maxLuminance 120 and black 0.2 they share 119.8.
    const Xyz shares = transform(toShares, fromYxy(primariesLuminance, wx, wy));
    if (shares.X <= 0.0 || shares.Y <= 0.0 || shares.Z <= 0.0)
        return fail(error, QStringLiteral("panel: the white lies outside the primaries"));

    // Each primary is the mixture of the technology's shapes that has its tristimulus values.
    const std::array<Spectrum, 3> basis = DisplayTechnology::basis(m.m_technology);
    Matrix3 toWeights;
    if (!invert(fromColumns(basis[0].tristimulus(), basis[1].tristimulus(), basis[2].tristimulus()),
            toWeights))
        return fail(error, QStringLiteral("panel: unusable technology"));
    auto mixture = [&](const Xyz &target, Spectrum &out) {
        const Xyz w = transform(toWeights, target);
        // A tiny negative weight is rounding and is clamped to 0; anything larger means the shapes
        // cannot make this primary.
        if (w.X < -1e-12 || w.Y < -1e-12 || w.Z < -1e-12)
            return false;
        out = basis[0] * std::max(0.0, w.X) + basis[1] * std::max(0.0, w.Y)
            + basis[2] * std::max(0.0, w.Z);
        return true;
    };
    const double share[3] = {shares.X, shares.Y, shares.Z};
    for (int c = 0; c < 3; ++c) {
        if (!mixture(fromYxy(share[c], px[c], py[c]), m.m_primaries[c]))
            return fail(error,
                QStringLiteral("panel: technology %1 cannot produce the %2 primary")
                    .arg(m.m_technology)
                    .arg(QLatin1String(channelNames[c])));
    }
    // Black is the backlight leaking through all three closed filters: white's colour, dimmer.
    m.m_black = (m.m_primaries[0] + m.m_primaries[1] + m.m_primaries[2])
        * (blackLuminance / primariesLuminance);

    model = m;
    return true;
}

double PanelModel::toneResponse(int channel, double drive) const
{
    drive = std::clamp(drive, 0.0, 1.0);
    if (m_curve == Curve::SRgb)
        return drive <= 0.04045 ? drive / 12.92 : std::pow((drive + 0.055) / 1.055, 2.4);
    if (m_curve == Curve::Table) {
        const QVector<double> &table = m_tables[channel];
        const double position = drive * (table.size() - 1);
        // i is capped at size - 2 so i + 1 stays in the table; drive 1 lands on the last entry
        // with fraction 1. With 5 entries, drive 0.6 gives position 2.4, 0.4 of the way from entry
        // 2 to 3.
        const int i = std::min(int(position), int(table.size()) - 2);
        return table[i] + (position - i) * (table[i + 1] - table[i]);
    }
    return std::pow(drive, m_gamma[channel]);
}

Spectrum PanelModel::emission(
    const std::array<double, 3> &signal, const PanelControls &controls) const
{
    double level[3];
    for (int c = 0; c < 3; ++c) {
        // Example: offset 0, contrast 1.2, gain 0.9 and signal 0.8 give 0.864; toneResponse clamps
        // the drive to 0..1.
        const double drive = controls.offset + controls.contrast * controls.gain[c] * signal[c];
        level[c] = toneResponse(c, drive);
    }
    // The black is leakage the drive does not change; the sag dims only the driven light.
    const double sag = 1.0 - m_sag * (level[0] + level[1] + level[2]) / 3.0;
    Spectrum light = m_black;
    for (int c = 0; c < 3; ++c) {
        // Each primary loses interaction times the mean of the other two levels: interaction 0.1
        // with both others at 1 leaves 0.9.
        const double others = level[(c + 1) % 3] + level[(c + 2) % 3];
        light += m_primaries[c] * (level[c] * (1.0 - m_interaction * others / 2.0) * sag);
    }
    // The backlight scales the black as well as the driven light.
    return light * controls.backlight;
}
