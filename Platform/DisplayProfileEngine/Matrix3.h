#pragma once

#include "ColourTypes.h"

// A 3x3 matrix of doubles, row major, for primaries and chromatic adaptation.
class Matrix3
{
public:
    Matrix3();
    static Matrix3 identity();
    // The matrix whose columns are the three given vectors.
    static Matrix3 fromColumns(const Xyz &c0, const Xyz &c1, const Xyz &c2);

    double &at(int row, int column) { return m[row][column]; }
    double at(int row, int column) const { return m[row][column]; }
    Xyz column(int column) const;

    Xyz operator*(const Xyz &v) const;
    Matrix3 operator*(const Matrix3 &o) const;
    // False when the matrix is singular; the result is then left untouched.
    bool inverted(Matrix3 &result) const;
    double determinant() const;

private:
    double m[3][3];
};
