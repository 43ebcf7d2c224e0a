#pragma once

#include "ColorMath.h"
#include "VnxTypes.h"

#include <cstddef>
#include <utility>
#include <vector>

// A printer as its chart shows it: device values (CMYK or RGB, on the unit cube) to Lab.
// Internal to the library.
//
// The chart may be any scattered set (a grid, a grid with an optimized second chart, a
// measured file), so the model is a local regression rather than a lookup: the Lab of a
// device colour is the value at that colour of a quadratic fitted by weighted least squares
// to its nearest chart patches (Gaussian weights over the distance to the farthest of them).
// It passes close to every reading, follows the curvature between them, and evens out some
// of the instrument's noise.
class PrinterModel
{
public:
    // `unit` holds channels values per patch. False for a space other than CMYK or RGB, or
    // fewer patches than a quadratic of the space needs.
    bool fit(VnxColorSpace space, const std::vector<double> &unit,
        const std::vector<ColorMath::Triple> &lab);

    VnxColorSpace space() const { return m_space; }
    int channels() const { return m_channels; }
    int size() const { return int(m_lab.size()); }
    const double *device(int patch) const { return m_unit.data() + size_t(patch) * m_channels; }
    const ColorMath::Triple &lab(int patch) const { return m_lab[size_t(patch)]; }

    // Working room of predict(), for a caller that predicts many colours in a row.
    struct Scratch
    {
        std::vector<std::pair<double, int>> near;
        std::vector<double> normal;
        std::vector<ColorMath::Triple> right;
    };

    // Lab at a device colour; `leaveOut` names a patch to fit without (-1: none), which
    // shows how well the model predicts a reading it has not seen.
    ColorMath::Triple predict(const double *unit, int leaveOut = -1) const;
    ColorMath::Triple predict(const double *unit, int leaveOut, Scratch &scratch) const;

private:
    VnxColorSpace m_space = kVnxColorSpaceCMYK;
    int m_channels = 0;
    std::vector<double> m_unit;
    std::vector<ColorMath::Triple> m_lab;
};

// The model sampled on a regular grid of the unit cube, for fast evaluation by multilinear
// interpolation; the same grid becomes the profile's device-to-Lab table.
class DeviceGrid
{
public:
    DeviceGrid(const PrinterModel &model, int nodes);

    int channels() const { return m_channels; }
    int nodes() const { return m_nodes; }
    // Value at node indices (channel 0 varies slowest, as in an ICC table).
    const ColorMath::Triple &node(const int *index) const;
    ColorMath::Triple at(const double *unit) const;

private:
    // The cell that holds `unit`: the offset of its first corner and the fraction along each
    // channel.
    size_t cell(const double *unit, double *frac) const;

    int m_channels;
    int m_nodes;
    std::vector<ColorMath::Triple> m_values;
    // Offset of each corner of a cell from its first corner.
    size_t m_corner[16] = {};
};
