#pragma once

#include <array>

// Small colour conversions the simulation needs. The simulation is the measuring stick for the
// colour library, so it keeps its own arithmetic instead of borrowing the library's.
namespace ColorMath {

struct Xyz
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

struct Yxy
{
    double Y = 0.0;
    double x = 0.0;
    double y = 0.0;
};

struct Lab
{
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

// x and y are 0 for black, which has no chromaticity.
Yxy toYxy(const Xyz &xyz);
Xyz fromYxy(double Y, double x, double y);
// CIE 1976 L*a*b* against the reference white `white`.
Lab toLab(const Xyz &xyz, const Xyz &white);

Xyz transform(const Matrix3 &m, const Xyz &v);
Matrix3 multiply(const Matrix3 &a, const Matrix3 &b);
// False (and `out` untouched) when the matrix is singular.
bool invert(const Matrix3 &m, Matrix3 &out);
// The matrix whose columns are the three vectors.
Matrix3 fromColumns(const Xyz &c0, const Xyz &c1, const Xyz &c2);
Xyz column(const Matrix3 &m, int index);

} // namespace ColorMath
