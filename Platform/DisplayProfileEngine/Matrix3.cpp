/*
 * Plain 3x3 arithmetic on a row-major double array: identity and column construction, products
 * with a vector or matrix, and an inverse by adjugate over determinant that reports singular
 * input.
 */
#include "Matrix3.h"

#include <cmath>

// Starts all zero; identity and the matrix product both build on this zeroed state.
Matrix3::Matrix3()
    : m {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}
{ }

Matrix3 Matrix3::identity()
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        r.m[i][i] = 1.0;
    return r;
}

Matrix3 Matrix3::fromColumns(const Xyz &c0, const Xyz &c1, const Xyz &c2)
{
    Matrix3 r;
    // Each vector becomes a column: c0 = (1, 2, 3) puts 1, 2, 3 into m[0][0], m[1][0], m[2][0].
    const Xyz cols[3] = {c0, c1, c2};
    for (int c = 0; c < 3; ++c) {
        r.m[0][c] = cols[c].X;
        r.m[1][c] = cols[c].Y;
        r.m[2][c] = cols[c].Z;
    }
    return r;
}

Xyz Matrix3::column(int c) const
{
    return {m[0][c], m[1][c], m[2][c]};
}

Xyz Matrix3::operator*(const Xyz &v) const
{
    return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z,
        m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
        m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
}

Matrix3 Matrix3::operator*(const Matrix3 &o) const
{
    Matrix3 r;
    // Sums into r, which relies on the constructor's zeros.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.m[i][j] += m[i][k] * o.m[k][j];
    return r;
}

double Matrix3::determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool Matrix3::inverted(Matrix3 &result) const
{
    const double det = determinant();
    // Rejects NaN, infinite and near-zero determinants, so the divisions below never produce
    // infinities.
    if (!std::isfinite(det) || std::fabs(det) < 1e-300)
        return false;
    Matrix3 r;
    // Each entry is a cofactor taken from the transposed position, divided by the determinant; the
    // identity, with det 1, comes back unchanged.
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    result = r;
    return true;
}
