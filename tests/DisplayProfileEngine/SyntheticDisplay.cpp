/*
 * Models a display from known primaries, tone curves and black level. The constructor scales the
 * primaries into a matrix whose full drive sums to the described white. emit maps drives through
 * per-channel power curves, an optional bump and channel interaction, then through that matrix
 * plus black. trueColour turns device values into drives, through video-card tables when given,
 * and read adds seeded relative noise on top.
 */
#include "SyntheticDisplay.h"

#include "ColourMath.h"

#include <cmath>

SyntheticDisplay::SyntheticDisplay(const Description &d)
    : m_d(d)
{
    // Scale the primaries so that together they give the white.
    Xyz columns[3];
    for (int c = 0; c < 3; ++c)
        columns[c] = ColourMath::yxyToXyz({1.0, d.primaries[c][0], d.primaries[c][1]});
    const Matrix3 unscaled = Matrix3::fromColumns(columns[0], columns[1], columns[2]);
    Matrix3 inverse;
    unscaled.inverted(inverse);
    const Xyz white = ColourMath::yxyToXyz({d.whiteLuminance, d.whiteXy[0], d.whiteXy[1]});
    // Solving inverse * white gives one factor per primary, so that the scaled columns, all driven
    // at 1, add up to the white's XYZ.
    const Xyz scale = inverse * white;
    m_primaries
        = Matrix3::fromColumns(columns[0] * scale.X, columns[1] * scale.Y, columns[2] * scale.Z);
    // Black has the white's chromaticity, at the black luminance.
    m_black = ColourMath::yxyToXyz({d.blackLuminance, d.whiteXy[0], d.whiteXy[1]});
}

Xyz SyntheticDisplay::emit(const double drive[3]) const
{
    double t[3];
    for (int c = 0; c < 3; ++c) {
        t[c] = std::pow(std::max(drive[c], 0.0), m_d.gamma[c]);
        // The bump is sin² over drives 0.5 to 0.75: at 0.625 the angle is π/2, so the full bump is
        // added, and it falls to zero at both ends.
        if (drive[c] > 0.5 && drive[c] < 0.75) {
            const double s = std::sin(3.14159265358979 * (drive[c] - 0.5) / 0.25);
            t[c] += m_d.bump[c] * s * s;
        }
    }
    double s[3];
    for (int c = 0; c < 3; ++c)
        s[c] = t[c] * (1.0 - m_d.interaction * (t[(c + 1) % 3] + t[(c + 2) % 3]) / 2.0);
    return m_black + m_primaries * Xyz {s[0], s[1], s[2]};
}

Xyz SyntheticDisplay::trueColour(const DeviceRgb &rgb, const QVector<quint16> *tables) const
{
    const double in[3] = {rgb.r, rgb.g, rgb.b};
    double drive[3];
    for (int c = 0; c < 3; ++c) {
        const int i = int(std::lround(in[c]));
        // The device value is rounded to an index; through a table, an entry of 65535 gives drive
        // 1.0, otherwise 255 gives 1.0.
        drive[c] = tables ? tables[c].at(i) / 65535.0 : i / 255.0;
    }
    return emit(drive);
}

Xyz SyntheticDisplay::read(const DeviceRgb &rgb, const QVector<quint16> *tables)
{
    Xyz xyz = trueColour(rgb, tables);
    if (m_noise > 0.0) {
        std::normal_distribution<double> n(0.0, m_noise);
        xyz = {
            xyz.X * (1.0 + n(m_random)), xyz.Y * (1.0 + n(m_random)), xyz.Z * (1.0 + n(m_random))};
    }
    return xyz;
}

void SyntheticDisplay::setNoise(double relative, unsigned seed)
{
    m_noise = relative;
    m_random.seed(seed);
}
