#include "SurroundAdaptation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// CIECAM02 surround exponents: dark, dim and average surround, reached at surround ratios
// 0, 0.1 and 0.2 and beyond.
constexpr double kDarkC = 0.525;
constexpr double kDimC = 0.59;
constexpr double kAverageC = 0.69;

double surroundExponent(double ratio)
{
    if (ratio <= 0.0)
        return kDarkC;
    if (ratio < 0.1)
        return kDarkC + (kDimC - kDarkC) * ratio / 0.1;
    if (ratio < 0.2)
        return kDimC + (kAverageC - kDimC) * (ratio - 0.1) / 0.1;
    return kAverageC;
}

} // namespace

SurroundAdaptation::SurroundAdaptation(double whiteLuminance, double ambientLux)
{
    const double white = std::max(whiteLuminance, 1e-3);
    // Adapting to a mid grey of the display (20 % of its white).
    const double la = 0.2 * white;
    const double k = 1.0 / (5.0 * la + 1.0);
    const double k4 = k * k * k * k;
    m_fl = 0.2 * k4 * (5.0 * la) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);
    // The surround's white luminance against the display's white.
    const double surround = std::max(ambientLux, 0.0) / kPi;
    m_c = surroundExponent(surround / white);
}

double SurroundAdaptation::referenceC()
{
    return kDimC;
}

double SurroundAdaptation::achromatic(double relativeY) const
{
    // Post-adaptation response of a grey (Y on the 0..100 scale); the background factor
    // cancels in the ratio to white.
    const double p = std::pow(m_fl * relativeY, 0.42);
    const double ra = 400.0 * p / (27.13 + p) + 0.1;
    return 2.05 * ra - 0.305;
}

double SurroundAdaptation::fromAchromatic(double a) const
{
    const double q = (a + 0.305) / 2.05 - 0.1;
    if (q <= 0.0)
        return 0.0;
    const double p = 27.13 * q / (400.0 - q);
    return std::pow(p, 1.0 / 0.42) / m_fl;
}

double SurroundAdaptation::adapt(double relativeY) const
{
    if (relativeY <= 0.0 || relativeY >= 1.0)
        return std::clamp(relativeY, 0.0, 1.0);
    const double a = achromatic(relativeY);
    const double aw = achromatic(1.0);
    if (a <= 0.0)
        return relativeY;
    // J = 100 (A/Aw)^(c z): equal J in both surrounds fixes A in the room.
    const double adapted = aw * std::pow(a / aw, referenceC() / m_c);
    return std::clamp(fromAchromatic(adapted), 0.0, 1.0);
}
