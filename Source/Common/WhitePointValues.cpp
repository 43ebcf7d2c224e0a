/*
 * Maps a white point name to its XYZ: fixed constants for most names, and for D75 the daylight
 * white computed at 7500 K.
 */
#include "WhitePointValues.h"

bool getWhitepoint(const QString &name, dvo::XYZColor &xyz)
{
    if (name == QLatin1String("Native"))
        xyz = dvo::XYZBlack;
    else if (name == QLatin1String("D50"))
        xyz = dvo::D50White;
    else if (name == QLatin1String("D55"))
        xyz = dvo::D55White;
    else if (name == QLatin1String("D65"))
        xyz = dvo::D65White;
    else if (name == QLatin1String("D75")) {
        // Computed into a local, so a failing calculation, signalled by a non-zero result, leaves
        // xyz unchanged.
        dvo::XYZColor daylight;
        if (dvo::CalcDaylightXYZNorms(daylight, 7500.0) != 0)
            return false;
        xyz = daylight;
    } else if (name == QLatin1String("A"))
        xyz = dvo::AWhite;
    else if (name == QLatin1String("F2"))
        xyz = dvo::F2White;
    else
        return false;
    return true;
}
