#pragma once

#include "DvoColor.h"

#include <QString>

// XYZ of a named white point: "Native" (black), "D50", "D55", "D65", "D75", "A", "F2", matched
// with case. False, leaving `xyz` unchanged, for any other name.
bool getWhitepoint(const QString &name, dvo::XYZColor &xyz);
