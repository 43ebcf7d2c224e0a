#include "ChannelCurve.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFullDriveTolerance = 1.02;

} // namespace

QVector<ChannelCurve::Point> ChannelCurve::screen(const QVector<Point> &points)
{
    // Average repeated drives (the same patch read twice).
    QMap<double, QPair<double, int>> byDrive;
    for (const Point &p : points) {
        if (!std::isfinite(p.drive) || !std::isfinite(p.output) || p.drive <= 0.0 || p.drive > 1.0)
            continue;
        auto &slot = byDrive[p.drive];
        slot.first += p.output;
        slot.second += 1;
    }
    QVector<Point> sorted;
    for (auto it = byDrive.cbegin(); it != byDrive.cend(); ++it)
        sorted.append({it.key(), it.value().first / it.value().second});

    // Walk from the bright end down; a reading must stay below every brighter one kept.
    QVector<Point> kept;
    double ceiling = kFullDriveTolerance;
    for (int i = sorted.size() - 1; i >= 0; --i) {
        const Point &p = sorted.at(i);
        if (p.drive >= 1.0) {
            continue; // full drive is the normalisation anchor
        }
        if (p.output <= 0.0 || p.output >= ceiling)
            continue;
        kept.prepend(p);
        ceiling = p.output;
    }
    return kept;
}

void ChannelCurve::fit(const QVector<Point> &points)
{
    // Gamma estimate from the log-log slope of the usable mid-range points.
    double sxx = 0, sxy = 0;
    int n = 0;
    for (const Point &p : points) {
        if (p.drive < 0.05 || p.drive > 0.95 || p.output < 1e-4 || p.output >= 1.0)
            continue;
        const double lx = std::log(p.drive);
        const double ly = std::log(p.output);
        sxx += lx * lx;
        sxy += lx * ly;
        ++n;
    }
    // Through the origin in log space, since the curve passes through (1, 1).
    m_gamma = n >= 1 && sxx > 0 ? sxy / sxx : 1.0;
    if (!std::isfinite(m_gamma))
        m_gamma = 1.0;
    m_gamma = std::clamp(m_gamma, 0.3, 5.0);

    m_x = {0.0};
    m_u = {0.0};
    for (const Point &p : points) {
        if (p.drive <= m_x.last() || p.drive >= 1.0)
            continue;
        const double u = std::pow(std::clamp(p.output, 0.0, 1.0), 1.0 / m_gamma);
        if (u < m_u.last())
            continue;
        m_x.append(p.drive);
        m_u.append(u);
    }
    m_x.append(1.0);
    m_u.append(1.0);

    // Slopes: three-point estimate, then the Fritsch-Carlson limits for monotonicity.
    const int count = m_x.size();
    QVector<double> secant(count - 1);
    for (int k = 0; k < count - 1; ++k)
        secant[k] = (m_u[k + 1] - m_u[k]) / (m_x[k + 1] - m_x[k]);
    m_slope.fill(0.0, count);
    m_slope[0] = secant[0];
    m_slope[count - 1] = secant[count - 2];
    for (int k = 1; k < count - 1; ++k) {
        const double h0 = m_x[k] - m_x[k - 1];
        const double h1 = m_x[k + 1] - m_x[k];
        if (secant[k - 1] <= 0.0 || secant[k] <= 0.0)
            m_slope[k] = 0.0;
        else
            m_slope[k] = (h1 * secant[k - 1] + h0 * secant[k]) / (h0 + h1);
    }
    if (count > 2) {
        // One-sided three-point ends, kept within the monotone range.
        const double h0 = m_x[1] - m_x[0];
        const double h1 = m_x[2] - m_x[1];
        double s0 = ((2 * h0 + h1) * secant[0] - h0 * secant[1]) / (h0 + h1);
        if (s0 < 0.0)
            s0 = 0.0;
        m_slope[0] = s0;
        const double g0 = m_x[count - 1] - m_x[count - 2];
        const double g1 = m_x[count - 2] - m_x[count - 3];
        double sn = ((2 * g0 + g1) * secant[count - 2] - g0 * secant[count - 3]) / (g0 + g1);
        if (sn < 0.0)
            sn = 0.0;
        m_slope[count - 1] = sn;
    }
    for (int k = 0; k < count - 1; ++k) {
        if (secant[k] <= 0.0) {
            m_slope[k] = 0.0;
            m_slope[k + 1] = 0.0;
            continue;
        }
        const double a = m_slope[k] / secant[k];
        const double b = m_slope[k + 1] / secant[k];
        const double s = a * a + b * b;
        if (s > 9.0) {
            const double tau = 3.0 / std::sqrt(s);
            m_slope[k] = tau * a * secant[k];
            m_slope[k + 1] = tau * b * secant[k];
        }
    }
}

double ChannelCurve::interpolate(double x) const
{
    if (m_x.isEmpty())
        return x;
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    const int k = int(std::upper_bound(m_x.cbegin(), m_x.cend(), x) - m_x.cbegin()) - 1;
    const double h = m_x[k + 1] - m_x[k];
    const double t = (x - m_x[k]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * m_u[k] + (t3 - 2 * t2 + t) * h * m_slope[k]
        + (-2 * t3 + 3 * t2) * m_u[k + 1] + (t3 - t2) * h * m_slope[k + 1];
}

double ChannelCurve::value(double drive) const
{
    const double u = std::clamp(interpolate(drive), 0.0, 1.0);
    return std::pow(u, m_gamma);
}

double ChannelCurve::inverse(double output) const
{
    if (output <= 0.0)
        return 0.0;
    if (output >= 1.0)
        return 1.0;
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (value(mid) < output)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}
