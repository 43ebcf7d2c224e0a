#pragma once

#include "CGenericCalibrator.h"

struct PhotometryRecord;

// Small numeric routines of the DDC library: Yxy to XYZ, correlated colour temperature, 3 x 3
// and small matrix work. Matrices are row-major arrays of doubles.

void Yxy2XYZ(const dYxy *in, double *xyz);
// Correlated colour temperature (Robertson), a multiple of 5 K at or below the exact value; 0.0
// when the chromaticity lies outside the table.
double Pxy2Kelvin(double x, double y);
// Inverts an n x n matrix in place (Gauss-Jordan with partial pivoting). False, and the matrix
// left as it was, when it is singular.
bool Invert(double *matrix, int n);
// out (rowsA x colsB) = a . b; 0, or -1 when colsA != rowsB (nothing written).
int MatMult(
    const double *a, int rowsA, int colsA, const double *b, int rowsB, int colsB, double *out);
// out (rowsA x rowsB) = a . bT . (b . bT)^-1; 0, or -1 when b . bT is singular.
int A_solve(
    const double *a, int rowsA, int colsA, const double *b, int rowsB, int colsB, double *out);
// The monitor's primaries' XYZ from their chromaticities and the white's; false when the
// primaries are degenerate.
bool FindMonitorXYZFromDefaults(PhotometryRecord *record);
bool FindControlXYZ2ControlMatrix(PhotometryRecord *record);
