/*
 * Chooses the device colours of a second printer chart from a model fitted to the first chart.
 * Patches are ranked by how far the model's prediction lies from their reading, and the worst get
 * midpoints toward their nearest device-space neighbours. Reachable Lab correction colours are
 * then inverted to device values. Every candidate goes through NewChart, which fits it to the ink
 * limit and drops repeats of the first chart or of earlier candidates.
 */
#include "VnxOptimizedTarget.h"

#include "ChartArray.h"
#include "PrinterChartData.h"
#include "PrinterInk.h"
#include "PrinterInverse.h"
#include "PrinterModel.h"
#include "StatusOut.h"
#include "VnxBlackGenerationObject.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWorthRefining = 0.5; // CIEDE2000
constexpr int kLeastRefined = 8;
constexpr int kNeighbours = 2; // per channel: both sides along each axis of a grid
constexpr double kReachable = 3.0; // Lab distance
constexpr int kGridNodes[2] = {11, 17}; // CMYK, RGB

// Rounds each unit value to 1/10000, so 0.25 and 0.250004 both give "2500," and compare equal.
QString keyOf(const double *unit, int channels)
{
    QString key;
    for (int i = 0; i < channels; ++i)
        key += QString::number(std::lround(unit[i] * 10000.0)) + QLatin1Char(',');
    return key;
}

struct NewChart
{
    VnxColorSpace space;
    int channels;
    double limit;
    QSet<QString> seen;
    std::vector<double> device;

    // The key is taken after the ink limit is applied and the values are brought back to unit
    // form, so two candidates scaled onto the same point count as one.
    void add(const double *unit)
    {
        double values[4];
        PrinterInk::fromUnit(unit, space, values);
        if (!PrinterInk::fitToLimit(values, space, limit))
            return;
        double rounded[4];
        PrinterInk::toUnit(values, space, rounded);
        const QString key = keyOf(rounded, channels);
        if (seen.contains(key))
            return;
        seen.insert(key);
        device.insert(device.end(), values, values + channels);
    }
};

} // namespace

VnxColor **VnxOptimizedTargetCreate(int kind, VnxColor *const *labCorrections, int labCount,
    VnxColor *const *targets, VnxColor *const *measured, int count, int *outCount,
    const VnxBlackGeneration *blackGeneration, int *status)
{
    if (outCount)
        *outCount = 0;
    if ((kind != 0 && kind != 1) || !outCount || labCount < 0
        || (labCount > 0 && !labCorrections)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    PrinterChartData chart;
    int result = chart.append(targets, measured, count);
    const VnxColorSpace space = kind == 0 ? kVnxColorSpaceCMYK : kVnxColorSpaceRGB;
    if (result == kVnxNoErr && chart.space != -1 && chart.space != space)
        result = kVnxErrColorSpace;
    PrinterModel model;
    if (result == kVnxNoErr && !model.fit(space, chart.unit, chart.lab))
        result = kVnxErrParam;
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    // A null black generation uses the default-constructed one; its total ink limit only applies
    // to CMYK.
    const _VnxBlackGeneration black = blackGeneration ? *blackGeneration : _VnxBlackGeneration();
    const double limit
        = kind == 0 && black.totalInkLimit > 0 ? black.totalInkLimit : chart.largestInk;
    const int channels = model.channels();
    NewChart next {space, channels, limit, {}, {}};
    // Seeding with the first chart's own patches keeps new colours from repeating them.
    for (int p = 0; p < model.size(); ++p)
        next.seen.insert(keyOf(model.device(p), channels));

    // 1, 2: where the chart fits worst, patches half-way to the nearest neighbours.
    std::vector<std::pair<double, int>> misfit;
    PrinterModel::Scratch scratch;
    for (int p = 0; p < model.size(); ++p) {
        const ColorMath::Triple predicted = model.predict(model.device(p), p, scratch);
        misfit.emplace_back(ColorMath::deltaE2000(predicted, model.lab(p), 1.0, 1.0, 1.0), p);
    }
    // Sorting the pairs descending puts the worst fit first; ties go to the higher patch index.
    std::sort(misfit.begin(), misfit.end(), std::greater<>());
    // A quarter of the patches but at least 8: 100 patches give 25 and 20 give 8. The loop also
    // stops at the first fit of 0.5 or better, since every later one is no worse.
    const int refined = std::max(kLeastRefined, model.size() / 4);
    for (int r = 0;
         r < refined && r < int(misfit.size()) && misfit[size_t(r)].first > kWorthRefining; ++r) {
        const int p = misfit[size_t(r)].second;
        std::vector<std::pair<double, int>> near;
        for (int q = 0; q < model.size(); ++q) {
            if (q == p)
                continue;
            double d2 = 0.0;
            for (int i = 0; i < channels; ++i)
                d2 += std::pow(model.device(q)[i] - model.device(p)[i], 2);
            near.emplace_back(d2, q);
        }
        // Two neighbours per channel, 8 for CMYK and 6 for RGB, by squared distance in unit device
        // space; fewer when the chart is smaller.
        const int k = std::min(kNeighbours * channels, int(near.size()));
        std::partial_sort(near.begin(), near.begin() + k, near.end());
        for (int n = 0; n < k; ++n) {
            double middle[4];
            for (int i = 0; i < channels; ++i)
                middle[i] = (model.device(p)[i] + model.device(near[size_t(n)].second)[i]) / 2.0;
            next.add(middle);
        }
    }

    // 3: the device colours of the reachable correction colours.
    if (labCount > 0) {
        // kind indexes kGridNodes: 11 nodes per channel for CMYK, 17 for RGB.
        const DeviceGrid grid(model, kGridNodes[kind]);
        const PrinterInverse inverse(grid, limit, black);
        for (int i = 0; i < labCount; ++i) {
            ColorMath::Triple lab;
            // A single null or unreadable correction colour fails the whole call, and nothing is
            // returned.
            if (!labCorrections[i] || !readingToLab(labCorrections[i], lab)) {
                setStatus(status, kVnxErrColorSpace);
                return nullptr;
            }
            double unit[4] = {0.0, 0.0, 0.0, 0.0};
            // Colours whose solution stays more than 3 Lab units off are skipped without an error.
            if (inverse.solve(lab, unit) <= kReachable)
                next.add(unit);
        }
    }
    return ChartArray::make(next.device, channels, space, outCount, status);
}
