/*
 * Plain colour arithmetic on XYZ triples and row-major 3x3 matrices: chromaticity both ways, CIE
 * L*a*b* against a given white, matrix products, a cofactor inverse, and packing vectors into
 * matrix columns or reading one back. The functions keep no state and can be called in any order;
 * fromColumns and column undo each other.
 */
#include "ColorMath.h"

#include <cmath>

namespace ColorMath {

Yxy toYxy(const Xyz &xyz)
{
    const double sum = xyz.X + xyz.Y + xyz.Z;
    // A sum of zero or less has no chromaticity, so x and y become 0 instead of dividing by zero,
    // and Y is kept.
    if (sum <= 0.0)
        return {xyz.Y, 0.0, 0.0};
    return {xyz.Y, xyz.X / sum, xyz.Y / sum};
}

Xyz fromYxy(double Y, double x, double y)
{
    // With y at 0 the divisions below would fail, so the result is black whatever Y and x are.
    if (y <= 0.0)
        return {0.0, 0.0, 0.0};
    // Example: Y 100, x 0.3457, y 0.3585 gives X about 96.43 and Z about 82.51.
    return {x * Y / y, Y, (1.0 - x - y) * Y / y};
}

static double labCompand(double t)
{
    // The CIE's rational constants: (6/29)^3 and the linear segment below it.
    constexpr double epsilon = (6.0 / 29.0) * (6.0 / 29.0) * (6.0 / 29.0);
    constexpr double slope = (29.0 / 6.0) * (29.0 / 6.0) / 3.0;
    // The line meets the cube root at epsilon: slope times epsilon is 2/29, plus 4/29 gives 6/29,
    // the cube root of epsilon, so the curve has no jump.
    return t > epsilon ? std::cbrt(t) : slope * t + 4.0 / 29.0;
}

Lab toLab(const Xyz &xyz, const Xyz &white)
{
    const double fx = labCompand(xyz.X / white.X);
    const double fy = labCompand(xyz.Y / white.Y);
    const double fz = labCompand(xyz.Z / white.Z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Xyz transform(const Matrix3 &m, const Xyz &v)
{
    return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z,
        m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
        m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
}

Matrix3 multiply(const Matrix3 &a, const Matrix3 &b)
{
    Matrix3 r {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

bool invert(const Matrix3 &m, Matrix3 &out)
{
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // Expansion along the first row; the cofactors c00..c02 are reused below as the inverse's
    // first column.
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (std::fabs(det) < 1e-300)
        return false;
    const double inv = 1.0 / det;
    out[0][0] = c00 * inv;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out[1][0] = c01 * inv;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out[2][0] = c02 * inv;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return true;
}

Matrix3 fromColumns(const Xyz &c0, const Xyz &c1, const Xyz &c2)
{
    return {{{c0.X, c1.X, c2.X}, {c0.Y, c1.Y, c2.Y}, {c0.Z, c1.Z, c2.Z}}};
}

Xyz column(const Matrix3 &m, int index)
{
    return {m[0][index], m[1][index], m[2][index]};
}

} // namespace ColorMath
