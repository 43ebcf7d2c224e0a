#pragma once

#include "ColourTypes.h"
#include "Matrix3.h"

// The published colour science the engine and its benchmark need: CIE Lab, xyY, CIEDE2000,
// Bradford adaptation and the white points of the standard illuminants.
class ColourMath
{
public:
    // Standard illuminants by the colour library's index: 0 D50, 1 D55, 2 D65, 3 D75.
    static constexpr int kIlluminantCount = 4;

    static Lab xyzToLab(const Xyz &xyz, const Xyz &white);
    static Xyz labToXyz(const Lab &lab, const Xyz &white);
    static Yxy xyzToYxy(const Xyz &xyz);
    static Xyz yxyToXyz(const Yxy &yxy);

    // CIEDE2000 with kL = kC = kH = 1.
    static double deltaE2000(const Lab &a, const Lab &b);

    // The ICC profile connection white (D50 as the ICC defines it).
    static Xyz d50();
    // Bradford adaptation from one white to another.
    static Matrix3 bradford(const Xyz &fromWhite, const Xyz &toWhite);
    // Chromaticity (Y = 1) of a standard illuminant; false for an unknown index.
    static bool illuminantWhite(int index, Xyz &white);
};
