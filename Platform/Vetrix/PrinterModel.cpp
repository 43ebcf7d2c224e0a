/*
 * Predicts Lab for a device colour from scattered chart readings and samples that prediction onto
 * a regular grid. fit only checks and stores the readings. predict weights the nearest patches by
 * distance and fits a quadratic by least squares, falling back to a linear fit and then to a
 * weighted mean. DeviceGrid calls predict once per node and then interpolates multilinearly
 * between nodes, with channel 0 varying slowest.
 */
#include "PrinterModel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Terms of a full quadratic in n variables: 1, x_i, x_i x_j (i <= j).
int quadraticTerms(int n)
{
    // For n = 4 this is 1 + 4 + 10 = 15 terms, and for n = 3 it is 10, so predict's 16-entry row
    // always fits.
    return 1 + n + n * (n + 1) / 2;
}

int linearTerms(int n)
{
    return 1 + n;
}

// When count is linearTerms(n), t already equals count after the linear terms, so the product loop
// writes nothing.
void terms(const double *d, int n, int count, double *row)
{
    int t = 0;
    row[t++] = 1.0;
    for (int i = 0; i < n; ++i)
        row[t++] = d[i];
    for (int i = 0; i < n && t < count; ++i)
        for (int j = i; j < n; ++j)
            row[t++] = d[i] * d[j];
}

// Solves the symmetric positive system a x = b (three right-hand sides) by Cholesky; false
// when it is not positive definite.
bool solve(std::vector<double> &a, int n, std::vector<ColorMath::Triple> &b)
{
    // Factors a in place as L L^T using only the diagonal and lower triangle; a pivot not above
    // 1e-14, NaN included, means a is not positive definite.
    for (int j = 0; j < n; ++j) {
        double d = a[size_t(j * n + j)];
        for (int k = 0; k < j; ++k)
            d -= a[size_t(j * n + k)] * a[size_t(j * n + k)];
        if (!(d > 1e-14))
            return false;
        d = std::sqrt(d);
        a[size_t(j * n + j)] = d;
        for (int i = j + 1; i < n; ++i) {
            double s = a[size_t(i * n + j)];
            for (int k = 0; k < j; ++k)
                s -= a[size_t(i * n + k)] * a[size_t(j * n + k)];
            a[size_t(i * n + j)] = s / d;
        }
    }
    // Forward, then back substitution for each Lab column, leaving the solution in b.
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < n; ++i) {
            double s = b[size_t(i)][size_t(c)];
            for (int k = 0; k < i; ++k)
                s -= a[size_t(i * n + k)] * b[size_t(k)][size_t(c)];
            b[size_t(i)][size_t(c)] = s / a[size_t(i * n + i)];
        }
        for (int i = n - 1; i >= 0; --i) {
            double s = b[size_t(i)][size_t(c)];
            for (int k = i + 1; k < n; ++k)
                s -= a[size_t(k * n + i)] * b[size_t(k)][size_t(c)];
            b[size_t(i)][size_t(c)] = s / a[size_t(i * n + i)];
        }
    }
    return true;
}

} // namespace

bool PrinterModel::fit(
    VnxColorSpace space, const std::vector<double> &unit, const std::vector<ColorMath::Triple> &lab)
{
    const int n = space == kVnxColorSpaceCMYK ? 4 : space == kVnxColorSpaceRGB ? 3 : 0;
    // One patch beyond the quadratic's terms (16 for CMYK, 11 for RGB) leaves predict enough
    // patches when one is left out.
    if (n == 0 || unit.size() != lab.size() * size_t(n) || int(lab.size()) < quadraticTerms(n) + 1)
        return false;
    m_space = space;
    m_channels = n;
    m_unit = unit;
    m_lab = lab;
    return true;
}

ColorMath::Triple PrinterModel::predict(const double *unit, int leaveOut) const
{
    Scratch scratch;
    return predict(unit, leaveOut, scratch);
}

ColorMath::Triple PrinterModel::predict(const double *unit, int leaveOut, Scratch &scratch) const
{
    const int n = m_channels;
    const int patches = size();
    const int quadratic = quadraticTerms(n);
    // Three neighbours per quadratic term where the chart has them: 45 for CMYK, 30 for RGB.
    const int wanted = std::min(patches - (leaveOut >= 0 ? 1 : 0), 3 * quadratic);

    std::vector<std::pair<double, int>> &near = scratch.near;
    near.clear();
    near.reserve(size_t(patches));
    for (int p = 0; p < patches; ++p) {
        if (p == leaveOut)
            continue;
        double d2 = 0.0;
        const double *d = device(p);
        for (int i = 0; i < n; ++i)
            d2 += (d[i] - unit[i]) * (d[i] - unit[i]);
        near.emplace_back(d2, p);
    }
    std::nth_element(near.begin(), near.begin() + (wanted - 1), near.end());
    near.resize(size_t(wanted));
    // The bandwidth is the farthest neighbour's squared distance, so weights run from 1 down to
    // exp(-1), about 0.37. The floor keeps the division defined when every neighbour sits on the
    // query point.
    double h2 = 0.0;
    for (const auto &entry : near)
        h2 = std::max(h2, entry.first);
    h2 = std::max(h2, 1e-12);

    double offset[4];
    double row[16];
    // Offsets from the query point make b[0] the prediction itself. The linear fit is tried only
    // when the quadratic system fails to factor.
    for (int count : {quadratic, linearTerms(n)}) {
        std::vector<double> &a = scratch.normal;
        a.assign(size_t(count * count), 0.0);
        std::vector<ColorMath::Triple> &b = scratch.right;
        b.assign(size_t(count), ColorMath::Triple {0.0, 0.0, 0.0});
        for (const auto &entry : near) {
            const double w = std::exp(-entry.first / h2);
            const double *d = device(entry.second);
            for (int i = 0; i < n; ++i)
                offset[i] = d[i] - unit[i];
            terms(offset, n, count, row);
            const ColorMath::Triple &value = m_lab[size_t(entry.second)];
            for (int r = 0; r < count; ++r) {
                for (int c = 0; c <= r; ++c)
                    a[size_t(r * count + c)] += w * row[r] * row[c];
                for (int k = 0; k < 3; ++k)
                    b[size_t(r)][size_t(k)] += w * row[r] * value[size_t(k)];
            }
        }
        // A touch of ridge keeps flat neighbourhoods (patches on a plane) solvable.
        const double ridge = 1e-9 * a[0];
        // a[0] is the sum of the weights, so the ridge scales with it; the constant term gets
        // none.
        for (int r = 1; r < count; ++r)
            a[size_t(r * count + r)] += ridge;
        for (int r = 0; r < count; ++r)
            for (int c = r + 1; c < count; ++c)
                a[size_t(r * count + c)] = a[size_t(c * count + r)];
        if (solve(a, count, b))
            return b[0];
    }
    // Degenerate neighbourhood: the weighted mean.
    ColorMath::Triple mean {0.0, 0.0, 0.0};
    // Every weight is at least exp(-1), so total is above zero whenever a neighbour was chosen.
    double total = 0.0;
    for (const auto &entry : near) {
        const double w = std::exp(-entry.first / h2);
        total += w;
        for (int k = 0; k < 3; ++k)
            mean[size_t(k)] += w * m_lab[size_t(entry.second)][size_t(k)];
    }
    for (double &v : mean)
        v /= total;
    return mean;
}

DeviceGrid::DeviceGrid(const PrinterModel &model, int nodes)
    : m_channels(model.channels())
    , m_nodes(nodes)
{
    size_t total = 1;
    for (int i = 0; i < m_channels; ++i)
        total *= size_t(nodes);
    m_values.resize(total);
    // Bit i of a corner number stands for channel i. For CMYK with 17 nodes, corner 1 lies 17^3 =
    // 4913 entries from the first corner, and corner 8 lies 1 entry away.
    for (int corner = 0; corner < (1 << m_channels); ++corner) {
        size_t offset = 0;
        for (int i = 0; i < m_channels; ++i)
            offset = offset * size_t(m_nodes) + ((corner & (1 << i)) ? 1 : 0);
        m_corner[corner] = offset;
    }
    int index[4] = {0, 0, 0, 0};
    double unit[4];
    PrinterModel::Scratch scratch;
    // Splits the flat index with the last channel fastest, the order node() and cell() use.
    for (size_t flat = 0; flat < total; ++flat) {
        size_t rest = flat;
        for (int i = m_channels - 1; i >= 0; --i) {
            index[i] = int(rest % size_t(nodes));
            rest /= size_t(nodes);
            unit[i] = double(index[i]) / (nodes - 1);
        }
        ColorMath::Triple lab = model.predict(unit, -1, scratch);
        lab[0] = std::clamp(lab[0], 0.0, 100.0);
        lab[1] = std::clamp(lab[1], -128.0, 127.0);
        lab[2] = std::clamp(lab[2], -128.0, 127.0);
        m_values[flat] = lab;
    }
}

const ColorMath::Triple &DeviceGrid::node(const int *index) const
{
    size_t flat = 0;
    for (int i = 0; i < m_channels; ++i)
        flat = flat * size_t(m_nodes) + size_t(index[i]);
    return m_values[flat];
}

size_t DeviceGrid::cell(const double *unit, double *frac) const
{
    size_t first = 0;
    for (int i = 0; i < m_channels; ++i) {
        // Capping base at nodes - 2 puts unit 1.0 in the last cell with fraction 1; with 17 nodes,
        // x = 16 gives base 15. This needs at least 2 nodes.
        const double x = std::clamp(unit[i], 0.0, 1.0) * (m_nodes - 1);
        const int base = std::min(int(x), m_nodes - 2);
        frac[i] = x - base;
        first = first * size_t(m_nodes) + size_t(base);
    }
    return first;
}

ColorMath::Triple DeviceGrid::at(const double *unit) const
{
    double frac[4];
    const ColorMath::Triple *first = m_values.data() + cell(unit, frac);
    // Each corner's weight is the product of its channels' factors in channel order; corners
    // alike in their first channels share that part of the product.
    double weight[16];
    // With fractions 0.25 and 0.5, the passes give 0.75, 0.25 and then 0.375, 0.125, 0.375, 0.125
    // for corners 0 to 3.
    weight[0] = 1.0;
    int corners = 1;
    for (int i = 0; i < m_channels; ++i, corners *= 2) {
        for (int corner = 0; corner < corners; ++corner) {
            weight[corner + corners] = weight[corner] * frac[i];
            weight[corner] *= 1.0 - frac[i];
        }
    }
    ColorMath::Triple out {0.0, 0.0, 0.0};
    for (int corner = 0; corner < corners; ++corner) {
        const double w = weight[corner];
        if (w == 0.0)
            continue;
        const ColorMath::Triple &v = first[m_corner[corner]];
        for (int k = 0; k < 3; ++k)
            out[size_t(k)] += w * v[size_t(k)];
    }
    return out;
}
