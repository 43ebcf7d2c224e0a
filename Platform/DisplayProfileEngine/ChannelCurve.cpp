#include "ChannelCurve.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double kFullDriveTolerance = 1.02;
// Light too weak to tell from the black's own noise, relative to full drive.
constexpr double kNoiseFloor = 1e-3;
constexpr int kSmoothingSteps = 25;
// Halvings in the search for a drive: far finer than a 16-bit table.
constexpr int kInverseSteps = 48;
// Exact readings are smoothed only when there are this many along the curve.
constexpr int kExactSmoothingPoints = 16;
// How far above its minimum the cross-validation score may lie for a smoother curve. Chosen on
// the profile benchmark: smaller undersmooths power-law panels at 0.5 % noise, larger starts
// to flatten S-shaped curves at 0.1 %.
constexpr double kScoreTolerance = 2.0;

// A symmetric matrix with two bands either side of its diagonal, as the smoother's system is:
// band[i][k] holds the element (i, i + k), k = 0..2.
using Band = QVector<std::array<double, 3>>;

// LDL' of a positive definite banded matrix: the diagonal d and the two sub-diagonals of the
// unit lower factor (l[i][k] = L(i + k + 1, i)). False when the matrix is not positive definite.
bool factorBand(const Band &a, QVector<double> &d, QVector<std::array<double, 2>> &l)
{
    const int n = a.size();
    d.fill(0.0, n);
    l.fill({0.0, 0.0}, n);
    for (int j = 0; j < n; ++j) {
        double pivot = a[j][0];
        for (int k = std::max(0, j - 2); k < j; ++k)
            pivot -= l[k][j - k - 1] * l[k][j - k - 1] * d[k];
        if (!(pivot > 0.0))
            return false;
        d[j] = pivot;
        for (int i = j + 1; i <= std::min(n - 1, j + 2); ++i) {
            double v = a[j][i - j];
            for (int k = std::max(0, i - 2); k < j; ++k)
                v -= l[k][i - k - 1] * l[k][j - k - 1] * d[k];
            l[j][i - j - 1] = v / d[j];
        }
    }
    return true;
}

QVector<double> solveBand(
    const QVector<double> &d, const QVector<std::array<double, 2>> &l, QVector<double> b)
{
    const int n = b.size();
    for (int i = 0; i < n; ++i)
        for (int k = std::max(0, i - 2); k < i; ++k)
            b[i] -= l[k][i - k - 1] * b[k];
    for (int i = 0; i < n; ++i)
        b[i] /= d[i];
    for (int i = n - 1; i >= 0; --i)
        for (int k = i + 1; k <= std::min(n - 1, i + 2); ++k)
            b[i] -= l[i][k - i - 1] * b[k];
    return b;
}

// The diagonal of the inverse from the factors (Takahashi's recursion): only the inverse's
// elements within the band are needed, from the last row up.
QVector<double> inverseDiagonal(const QVector<double> &d, const QVector<std::array<double, 2>> &l)
{
    const int n = d.size();
    Band z(n, {0.0, 0.0, 0.0}); // z[i][k] = inverse(i, i + k)
    const auto at = [&](int i, int j) { return i <= j ? z[i][j - i] : z[j][i - j]; };
    for (int i = n - 1; i >= 0; --i) {
        for (int j = std::min(n - 1, i + 2); j >= i; --j) {
            double v = i == j ? 1.0 / d[i] : 0.0;
            for (int k = i + 1; k <= std::min(n - 1, i + 2); ++k)
                v -= l[i][k - i - 1] * at(k, j);
            z[i][j - i] = v;
        }
    }
    QVector<double> diagonal(n);
    for (int i = 0; i < n; ++i)
        diagonal[i] = z[i][0];
    return diagonal;
}

// Penalised least squares on an uneven grid (a Whittaker-Henderson smoother): the squared
// second differences of the curve weigh against the misfit of the readings, each weighted by
// its expected spread. The smoothing weight is chosen by generalised cross-validation, which
// needs no scale of the noise, so noisier readings are smoothed more. The ends are held where
// they are.
// `tolerance`: how far above its minimum the score may lie for a smoother curve.
QVector<double> smoothed(const QVector<double> &x, const QVector<double> &y,
    const QVector<double> &variance, double tolerance)
{
    const int n = x.size();
    QVector<double> weight(n);
    for (int i = 0; i < n; ++i)
        weight[i] = (i == 0 || i == n - 1) ? 1e12 : 1.0 / variance[i];
    // Penalty matrix: sum over interior points of h_j * (second divided difference)^2.
    Band penalty(n, {0.0, 0.0, 0.0});
    for (int j = 1; j < n - 1; ++j) {
        const double h0 = x[j] - x[j - 1];
        const double h1 = x[j + 1] - x[j];
        const double span = x[j + 1] - x[j - 1];
        const double d[3] = {2.0 / (h0 * span), -2.0 / (h0 * h1), 2.0 / (h1 * span)};
        const double length = span / 2.0;
        for (int a = 0; a < 3; ++a)
            for (int b = a; b < 3; ++b)
                penalty[j - 1 + a][b - a] += length * d[a] * d[b];
    }
    double penaltyScale = 0.0;
    double weightScale = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        penaltyScale += penalty[i][0];
        weightScale += weight[i];
    }
    if (!(penaltyScale > 0.0) || !(weightScale > 0.0))
        return y;
    const double unit = weightScale / penaltyScale;

    QVector<QVector<double>> fits;
    QVector<double> scores;
    const int interior = n - 2;
    QVector<double> weighted(n);
    for (int i = 0; i < n; ++i)
        weighted[i] = weight[i] * y[i];
    for (int step = 0; step < kSmoothingSteps; ++step) {
        const double lambda = unit * std::pow(10.0, -8.0 + 10.0 * step / (kSmoothingSteps - 1));
        Band system = penalty;
        for (int i = 0; i < n; ++i) {
            for (double &v : system[i])
                v *= lambda;
            system[i][0] += weight[i];
        }
        QVector<double> d;
        QVector<std::array<double, 2>> l;
        if (!factorBand(system, d, l))
            continue;
        const QVector<double> fit = solveBand(d, l, weighted);
        // The trace of the hat matrix: the smoother's effective number of parameters.
        const QVector<double> inverse = inverseDiagonal(d, l);
        double trace = 0.0;
        for (int i = 1; i < n - 1; ++i)
            trace += weight[i] * inverse[i];
        double misfit = 0.0;
        for (int i = 1; i < n - 1; ++i)
            misfit += weight[i] * (y[i] - fit[i]) * (y[i] - fit[i]);
        // Generalised cross-validation: the readings' scale of noise need not be known.
        const double freedom = interior - trace;
        if (!(freedom > 0.5))
            continue;
        fits.append(fit);
        scores.append(interior * misfit / (freedom * freedom));
    }
    if (fits.isEmpty())
        return y;
    // Of the weights that score about as well as the best, the smoothest: the cross-validation
    // score is flat near its minimum, and there a smoother curve is the safer guess.
    const double bestScore = *std::min_element(scores.cbegin(), scores.cend());
    QVector<double> best = fits.first();
    for (int i = 0; i < fits.size(); ++i)
        if (scores[i] <= tolerance * bestScore)
            best = fits[i];
    // Smoothing can leave small wiggles: pool adjacent values that fall (weighted means).
    QVector<double> value;
    QVector<double> pooledWeight;
    QVector<int> size;
    for (int i = 0; i < n; ++i) {
        value.append(best[i]);
        pooledWeight.append(weight[i]);
        size.append(1);
        while (value.size() > 1 && value[value.size() - 2] > value.last()) {
            const int last = value.size() - 1;
            const double w = pooledWeight[last - 1] + pooledWeight[last];
            value[last - 1]
                = (value[last - 1] * pooledWeight[last - 1] + value[last] * pooledWeight[last]) / w;
            pooledWeight[last - 1] = w;
            size[last - 1] += size[last];
            value.removeLast();
            pooledWeight.removeLast();
            size.removeLast();
        }
    }
    QVector<double> monotone;
    for (int block = 0; block < value.size(); ++block)
        for (int k = 0; k < size[block]; ++k)
            monotone.append(value[block]);
    return monotone;
}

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

void ChannelCurve::fit(const QVector<Point> &points, double relativeNoise)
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

    // Readings that agree with themselves may still not lie on a smooth curve: a panel that
    // shows fewer levels than it is sent climbs in steps, and a curve through the readings
    // would carry whichever corner of a step each one caught. Cross-validation needs only the
    // shape of the spread, not its size, so it tells that misfit from exact readings of a
    // smooth curve, which it leaves alone. A handful of exact readings cannot tell a step from
    // a bend the panel really has, and is left as read.
    if (m_x.size() >= (relativeNoise > 0.0 ? 5 : kExactSmoothingPoints)) {
        const double spread = relativeNoise > 0.0 ? relativeNoise : 1.0;
        // A reading's relative spread in output, carried into the straightened space.
        QVector<double> variance(m_x.size(), 0.0);
        for (int i = 1; i < m_x.size() - 1; ++i) {
            const double t = std::max(std::pow(m_u[i], m_gamma), kNoiseFloor);
            const double slope = std::pow(t, 1.0 / m_gamma - 1.0) / m_gamma;
            variance[i] = slope * slope * spread * spread * (t * t + kNoiseFloor * kNoiseFloor);
        }
        // Without noise the misfit is the display's own, and the best score stands.
        m_u = smoothed(m_x, m_u, variance, relativeNoise > 0.0 ? kScoreTolerance : 1.0);
    }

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
    // The power after the interpolation keeps the order: search the straightened value.
    const double straightened = std::pow(output, 1.0 / m_gamma);
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < kInverseSteps; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (std::clamp(interpolate(mid), 0.0, 1.0) < straightened)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}
