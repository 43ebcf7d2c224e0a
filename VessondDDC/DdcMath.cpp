/*
 * Colour arithmetic for a monitor's photometry: chromaticities become XYZ, a white point becomes a
 * correlated colour temperature through a table of isotemperature lines, and small row-major
 * matrices are multiplied, inverted and fitted by least squares. FindMonitorXYZFromDefaults fills
 * a record's primary and white XYZ from chromaticities alone. FindControlXYZ2ControlMatrix reads
 * those XYZ to fit the matrices between control values and XYZ, so it needs them first.
 */
#include "DdcMath.h"

#include "DisplaySystemDescriptorBlock.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// One row per temperature t: a point u, v on its isotemperature line and the line's slope, rows
// ordered from highest temperature to lowest.
struct Isotemperature
{
    double t, u, v, slope;
};

const Isotemperature kIsotemperature[31] = {{100000000, 0.18006, 0.2635, -0.24341},
    {100000, 0.18066, 0.26589, -0.25479}, {50000, 0.18133, 0.26846, -0.26876},
    {33333, 0.18208, 0.27119, -0.28539}, {25000, 0.18293, 0.27407, -0.3074},
    {20000, 0.18388, 0.27709, -0.32675}, {16667, 0.18494, 0.28021, -0.35156},
    {14286, 0.18611, 0.28342, -0.37915}, {12500, 0.1874, 0.28668, -0.40955},
    {11111, 0.1888, 0.28997, -0.44278}, {10000, 0.19032, 0.29326, -0.47888},
    {8000, 0.19462, 0.30141, -0.58204}, {6667, 0.19962, 0.30921, -0.70471},
    {5714, 0.20525, 0.31647, -0.84901}, {5000, 0.21142, 0.32312, -1.0182},
    {4444, 0.21807, 0.32909, -1.2168}, {4000, 0.22511, 0.33439, -1.4512},
    {3636, 0.23247, 0.33904, -1.7298}, {3333, 0.2401, 0.34308, -2.0637},
    {3077, 0.24702, 0.34655, -2.4681}, {2857, 0.25591, 0.34951, -2.9641},
    {2667, 0.264, 0.352, -3.5814}, {2500, 0.27218, 0.35407, -4.3633},
    {2353, 0.28039, 0.35577, -5.3762}, {2222, 0.28863, 0.35714, -6.7262},
    {2105, 0.29685, 0.35823, -8.5955}, {2000, 0.30505, 0.35907, -11.324},
    {1905, 0.3132, 0.35968, -15.628}, {1818, 0.32129, 0.36011, -23.325},
    {1739, 0.32931, 0.36038, -40.77}, {1667, 0.33724, 0.36051, -116.45}};

} // namespace

void Yxy2XYZ(const dYxy *in, double *xyz)
{
    // A zero y would divide by zero, so it gives black.
    if (in->y == 0.0) {
        xyz[0] = xyz[1] = xyz[2] = 0.0;
        return;
    }
    xyz[0] = in->x * in->Y / in->y;
    xyz[1] = in->Y;
    xyz[2] = (1.0 - in->x - in->y) * in->Y / in->y;
}

double Pxy2Kelvin(double x, double y)
{
    // Converts x, y to CIE 1960 u, v.
    const double denominator = 6.0 * y - x + 1.5;
    if (denominator == 0.0)
        return 0.0;
    const double u = 2.0 * x / denominator;
    const double v = 3.0 * y / denominator;
    double d[31];
    for (int i = 0; i < 31; ++i) {
        const Isotemperature &r = kIsotemperature[i];
        // Signed distance from u, v to each row's line.
        d[i] = ((v - r.v) - r.slope * (u - r.u)) / std::sqrt(1.0 + r.slope * r.slope);
    }
    for (int i = 0; i < 30; ++i) {
        // The point lies between rows i and i+1 where the distances change sign or the next one is
        // zero; interpolation is linear in 1/t.
        if (d[i + 1] != 0.0 && d[i] / d[i + 1] > 0.0)
            continue;
        const double f = d[i] / (d[i] - d[i + 1]);
        const double reciprocal = 1.0 / kIsotemperature[i].t
            + f * (1.0 / kIsotemperature[i + 1].t - 1.0 / kIsotemperature[i].t);
        const double t = 1.0 / reciprocal;
        // Also catches NaN; a chromaticity beyond the table's ends finds no sign change and
        // returns 0.0 below.
        if (!(t < 32767.0))
            return 0.0;
        const int16_t whole = static_cast<int16_t>(static_cast<long>(t));
        // Truncated, then rounded down to a multiple of 5: 6503.7 K gives 6503, then 6500.
        return static_cast<double>(whole / 5 * 5);
    }
    return 0.0;
}

bool Invert(double *matrix, int n)
{
    std::vector<double> a(matrix, matrix + n * n);
    std::vector<double> inverse(static_cast<std::size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        inverse[i * n + i] = 1.0;
    // The pivot threshold is relative: with a largest entry of 2, a pivot of 2e-12 or less counts
    // as singular.
    double largest = 0.0;
    for (double v : a)
        largest = std::max(largest, std::fabs(v));
    const double tiny = largest * 1e-12;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int i = k + 1; i < n; ++i) {
            if (std::fabs(a[i * n + k]) > std::fabs(a[pivot * n + k]))
                pivot = i;
        }
        if (!(std::fabs(a[pivot * n + k]) > tiny))
            return false;
        for (int j = 0; j < n; ++j) {
            std::swap(a[k * n + j], a[pivot * n + j]);
            std::swap(inverse[k * n + j], inverse[pivot * n + j]);
        }
        const double p = a[k * n + k];
        for (int j = 0; j < n; ++j) {
            a[k * n + j] /= p;
            inverse[k * n + j] /= p;
        }
        // Clears column k in every other row, above as well as below, so no back substitution is
        // needed.
        for (int i = 0; i < n; ++i) {
            if (i == k)
                continue;
            const double factor = a[i * n + k];
            for (int j = 0; j < n; ++j) {
                a[i * n + j] -= factor * a[k * n + j];
                inverse[i * n + j] -= factor * inverse[k * n + j];
            }
        }
    }
    std::memcpy(matrix, inverse.data(), sizeof(double) * static_cast<std::size_t>(n * n));
    return true;
}

int MatMult(
    const double *a, int rowsA, int colsA, const double *b, int rowsB, int colsB, double *out)
{
    if (colsA != rowsB)
        return -1;
    // out must not share storage with a or b, because it is written while they are still read.
    for (int i = 0; i < rowsA; ++i) {
        for (int j = 0; j < colsB; ++j) {
            double sum = 0.0;
            for (int k = 0; k < colsA; ++k)
                sum += a[i * colsA + k] * b[k * colsB + j];
            out[i * colsB + j] = sum;
        }
    }
    return 0;
}

int A_solve(
    const double *a, int rowsA, int colsA, const double *b, int rowsB, int colsB, double *out)
{
    std::vector<double> bt(static_cast<std::size_t>(colsB * rowsB));
    for (int i = 0; i < rowsB; ++i) {
        for (int j = 0; j < colsB; ++j)
            bt[j * rowsB + i] = b[i * colsB + j];
    }
    std::vector<double> p(static_cast<std::size_t>(rowsA * rowsB));
    std::vector<double> q(static_cast<std::size_t>(rowsB * rowsB));
    // p = a . bT and q = b . bT; the first needs colsA equal to colsB.
    if (MatMult(a, rowsA, colsA, bt.data(), colsB, rowsB, p.data()) != 0
        || MatMult(b, rowsB, colsB, bt.data(), colsB, rowsB, q.data()) != 0
        || !Invert(q.data(), rowsB))
        return -1;
    return MatMult(p.data(), rowsA, rowsB, q.data(), rowsB, rowsB, out);
}

bool FindMonitorXYZFromDefaults(PhotometryRecord *record)
{
    ChromaticityYxyz *colours[4] = {&record->red, &record->green, &record->blue, &record->white};
    // White is normalised to Y = 1, so the primaries' Y found below are their shares of the
    // white's luminance.
    record->white.Y = 1.0;
    for (ChromaticityYxyz *c : colours) {
        c->z = 1.0 - c->x - c->y;
        if (c->y == 0.0)
            return false;
    }
    const ChromaticityYxyz &r = record->red, &g = record->green, &b = record->blue,
                           &w = record->white;
    // Columns are blue, green and red, each as XYZ per unit Y; solving m . s = white gives each
    // primary's Y, and since the middle row is all ones the three add up to 1.
    double m[9] = {b.x / b.y, g.x / g.y, r.x / r.y, 1.0, 1.0, 1.0, b.z / b.y, g.z / g.y, r.z / r.y};
    const double white[3] = {w.x / w.y, 1.0, w.z / w.y};
    if (!Invert(m, 3))
        return false;
    double s[3];
    MatMult(m, 3, 3, white, 3, 1, s);
    ChromaticityYxyz *primaries[3] = {&record->red, &record->green, &record->blue};
    // s is in blue, green, red order, reversed here to red, green, blue.
    const double share[3] = {s[2], s[1], s[0]};
    for (int i = 0; i < 3; ++i) {
        ChromaticityYxyz &c = *primaries[i];
        c.Y = share[i];
        record->XYZ[i][0] = share[i] * c.x / c.y;
        record->XYZ[i][1] = share[i];
        record->XYZ[i][2] = share[i] * c.z / c.y;
    }
    for (int k = 0; k < 3; ++k) {
        record->XYZ[3][k] = white[k];
        // sums is red, green and blue together, equal to the white's XYZ up to rounding.
        record->sums[k] = record->XYZ[0][k] + record->XYZ[1][k] + record->XYZ[2][k];
    }
    record->colourTemperature = Pxy2Kelvin(w.x, w.y);
    return true;
}

bool FindControlXYZ2ControlMatrix(PhotometryRecord *record)
{
    // Columns: white, red, green, blue.
    double a[12];
    const int order[4] = {3, 0, 1, 2};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            a[row * 4 + col] = record->XYZ[order[col]][row];
    }
    // Control values per column: white has all three at 1, and red, green and blue each have one
    // alone, so the fit x maps a control triple to XYZ.
    const double b[12] = {1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1};
    double x[9];
    if (A_solve(a, 3, 4, b, 3, 4, x) != 0)
        return false;
    std::memcpy(record->controlToXyz, x, sizeof x);
    // controlToXyz is already written when the inversion fails; xyzToControl then keeps its old
    // value.
    if (!Invert(x, 3))
        return false;
    std::memcpy(record->xyzToControl, x, sizeof x);
    return true;
}
