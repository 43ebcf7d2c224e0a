#pragma once

#include "ColorMath.h"
#include "VnxBlackGenerationObject.h"

#include <array>
#include <cstdint>
#include <map>

class DeviceGrid;

// The way back from Lab to device values through a printer's device grid, within an ink
// limit and, for CMYK, with black chosen by a black generation. Internal to the library.
//
// For CMYK the black of a colour comes first, from its lightness between the paper and the
// darkest colour the limit allows (and its chroma, for under-colour removal); cyan, magenta
// and yellow are then solved with that black held. A colour too colourful for that black
// (black dulls colours) gets the most black that still reaches it; one that no less black
// reaches either gets the black that comes closest, up to the black limit. Device values are found
// by damped Gauss-Newton steps from the best point of a coarse search, kept inside the unit cube
// and the ink limit at every step, so a colour outside the gamut comes back as the nearest
// printable one (in Lab distance). One thread at a time: it keeps what it has worked out of the
// grid for the next colour.
class PrinterInverse
{
public:
    // `inkLimit` in percent; `blackGeneration` is used for CMYK only.
    PrinterInverse(
        const DeviceGrid &grid, double inkLimit, const _VnxBlackGeneration &blackGeneration);

    // Device values on the unit cube (channels of the grid) for `lab`; returns the Lab
    // distance left between `lab` and what the values print. `unit` may hold a start (the
    // answer for a nearby colour) when `warm` is set.
    double solve(const ColorMath::Triple &lab, double *unit, bool warm = false) const;

    double paperLightness() const { return m_paperL; }
    double darkestLightness() const { return m_darkL; }

private:
    static constexpr int kCoarseSteps = 3; // per colour channel

    // A start of the coarse search, brought within the limits, with what the grid gives there.
    struct CoarsePoint
    {
        double unit[4];
        ColorMath::Triple value;
    };
    using CoarsePoints = std::array<CoarsePoint, kCoarseSteps * kCoarseSteps * kCoarseSteps>;

    // The coarse search's starts at a black: the same for every colour solved with it, and a
    // table solves colour after colour with the same few blacks (none at all, the steps of the
    // search over black).
    const CoarsePoints &coarsePoints(double black) const;
    double solveColour(const ColorMath::Triple &lab, double black, double *unit, bool warm) const;
    void project(double *unit, double black) const;
    double distance(const ColorMath::Triple &lab, const double *unit) const;

    const DeviceGrid &m_grid;
    int m_channels;
    double m_limit; // unit total ink
    _VnxBlackGeneration m_black;
    double m_paperL = 100.0;
    double m_darkL = 0.0;
    // By the bits of the black.
    mutable std::map<std::uint64_t, CoarsePoints> m_coarse;
};
