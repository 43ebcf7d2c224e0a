#include "ChannelCurve.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kFullDriveTolerance = 1.02;
// Light too weak to tell from the black's own noise, relative to full drive.
constexpr double kNoiseFloor = 1e-3;
constexpr int kSmoothingSteps = 25;

// Solves a x = b in place by Gaussian elimination with partial pivoting; false when singular.
bool solveDense(QVector<QVector<double>> a, QVector<double> &b)
{
    const int n = b.size();
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        if (!(std::fabs(a[pivot][col]) > 1e-300))
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < n; ++row) {
            const double f = a[row][col] / a[col][col];
            if (f == 0.0)
                continue;
            for (int k = col; k < n; ++k)
                a[row][k] -= f * a[col][k];
            b[row] -= f * b[col];
        }
    }
    for (int row = n - 1; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < n; ++k)
            sum -= a[row][k] * b[k];
        b[row] = sum / a[row][row];
    }
    return true;
}

// Penalised least squares on an uneven grid (a Whittaker-Henderson smoother): the squared
// second differences of the curve weigh against the weighted misfit of the readings. The
// smoothing weight is the one with the least unbiased risk for readings of the given
// variances, so exact readings stay exact and noisier ones are smoothed more. The ends are
// held where they are.
QVector<double> smoothed(
    const QVector<double> &x, const QVector<double> &y, const QVector<double> &variance)
{
    const int n = x.size();
    QVector<double> weight(n);
    for (int i = 0; i < n; ++i)
        weight[i] = (i == 0 || i == n - 1) ? 1e12 : 1.0 / variance[i];
    // Penalty matrix: sum over interior points of h_j * (second divided difference)^2.
    QVector<QVector<double>> penalty(n, QVector<double>(n, 0.0));
    for (int j = 1; j < n - 1; ++j) {
        const double h0 = x[j] - x[j - 1];
        const double h1 = x[j + 1] - x[j];
        const double span = x[j + 1] - x[j - 1];
        const double d[3] = {2.0 / (h0 * span), -2.0 / (h0 * h1), 2.0 / (h1 * span)};
        const double length = span / 2.0;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                penalty[j - 1 + a][j - 1 + b] += length * d[a] * d[b];
    }
    double penaltyScale = 0.0;
    double weightScale = 0.0;
    for (int i = 1; i < n - 1; ++i) {
        penaltyScale += penalty[i][i];
        weightScale += weight[i];
    }
    if (!(penaltyScale > 0.0) || !(weightScale > 0.0))
        return y;
    const double unit = weightScale / penaltyScale;

    QVector<double> best = y;
    double bestScore = std::numeric_limits<double>::infinity();
    const int interior = n - 2;
    for (int step = 0; step < kSmoothingSteps; ++step) {
        const double lambda = unit * std::pow(10.0, -8.0 + 10.0 * step / (kSmoothingSteps - 1));
        QVector<QVector<double>> system = penalty;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k)
                system[i][k] *= lambda;
            system[i][i] += weight[i];
        }
        QVector<double> fit(n);
        for (int i = 0; i < n; ++i)
            fit[i] = weight[i] * y[i];
        if (!solveDense(system, fit))
            continue;
        // The trace of the hat matrix: the smoother's effective number of parameters.
        double trace = 0.0;
        for (int i = 1; i < n - 1; ++i) {
            QVector<double> column(n, 0.0);
            column[i] = weight[i];
            if (!solveDense(system, column))
                break;
            trace += column[i];
        }
        double misfit = 0.0;
        for (int i = 1; i < n - 1; ++i)
            misfit += weight[i] * (y[i] - fit[i]) * (y[i] - fit[i]);
        // Generalised cross-validation: the readings' scale of noise need not be known.
        const double freedom = interior - trace;
        if (!(freedom > 0.5))
            continue;
        const double score = interior * misfit / (freedom * freedom);
        if (score < bestScore) {
            bestScore = score;
            best = fit;
        }
    }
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

    if (relativeNoise > 0.0 && m_x.size() >= 5) {
        // A reading's relative spread in output, carried into the straightened space.
        QVector<double> variance(m_x.size(), 0.0);
        for (int i = 1; i < m_x.size() - 1; ++i) {
            const double t = std::max(std::pow(m_u[i], m_gamma), kNoiseFloor);
            const double slope = std::pow(t, 1.0 / m_gamma - 1.0) / m_gamma;
            variance[i] = slope * slope * relativeNoise * relativeNoise
                * (t * t + kNoiseFloor * kNoiseFloor);
        }
        m_u = smoothed(m_x, m_u, variance);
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
