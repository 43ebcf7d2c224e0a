/*
 * Builds printer test charts as flat device values. Nested loops run over the levels of each
 * channel, each patch is fitted to an optional ink limit, and it is kept only if its rounded key
 * is new. The patches are then packed into a chart array, and the same packing serves the fixed
 * Lab correction colours.
 */
#include "VnxPrinterChart.h"

#include "ChartArray.h"
#include "PrinterInk.h"
#include "StatusOut.h"

#include <QSet>
#include <QVector>

#include <cmath>
#include <new>

struct _VnxInkLimit
{
    VnxColorSpace space = kVnxColorSpaceCMYK;
    // Defaults are CMYK at 400 %; VnxInkLimitCreate sets both fields.
    int limit = 400;
};

namespace {

const double kCmyLevels[] = {0, 10, 25, 45, 70, 100};
const double kBlackLevels[] = {0, 20, 40, 60, 80, 100};
const double kRgbLevels[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

using Device = QVector<double>;

// A key that tells equal device values apart from rounding noise.
QString keyOf(const Device &values)
{
    // Rounds to 1/1000 of a device unit.
    QString key;
    for (double v : values)
        key += QString::number(std::lround(v * 1000.0)) + QLatin1Char(',');
    return key;
}

// Appends `values`, brought within `limit` (null: none), unless the chart holds it already.
void addPatch(QVector<Device> &chart, QSet<QString> &seen, Device values, VnxColorSpace space,
    const _VnxInkLimit *limit)
{
    // A patch for which the limit cannot be met is dropped, and with no limit the values pass
    // unchanged. The key is taken after fitting, so grid points scaled onto the same values
    // collapse into one patch.
    if (limit && !PrinterInk::fitToLimit(values.data(), space, limit->limit))
        return;
    if (!seen.contains(keyOf(values))) {
        seen.insert(keyOf(values));
        chart.append(values);
    }
}

VnxColor **toChartArray(const QVector<Device> &chart, VnxColorSpace space, int *count, int *status)
{
    std::vector<double> values;
    for (const Device &patch : chart)
        values.insert(values.end(), patch.cbegin(), patch.cend());
    // A space without printer channels, such as Lab here, is packed three values a patch.
    return ChartArray::make(values, PrinterInk::channels(space) ? PrinterInk::channels(space) : 3,
        space, count, status);
}

} // namespace

VnxInkLimit *VnxInkLimitCreate(VnxColorSpace space, int limit, int *status)
{
    if (space != kVnxColorSpaceCMYK && space != kVnxColorSpaceRGB) {
        setStatus(status, kVnxErrColorSpace);
        return nullptr;
    }
    // The upper bound is 100 % per channel: 400 for four inks, 300 for three.
    const int most = space == kVnxColorSpaceCMYK ? 400 : 300;
    if (limit < 100 || limit > most) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    auto *inkLimit = new (std::nothrow) _VnxInkLimit {space, limit};
    setStatus(status, inkLimit ? kVnxNoErr : kVnxErrMemory);
    return inkLimit;
}

void VnxInkLimitRelease(VnxInkLimit *inkLimit)
{
    delete inkLimit;
}

VnxColor **VnxChartCreate(int kind, const VnxInkLimit *inkLimit, int *count, int *status)
{
    if (count)
        *count = 0;
    // An invalid kind maps to RGB here but is rejected just below.
    const VnxColorSpace space = kind == 0 ? kVnxColorSpaceCMYK : kVnxColorSpaceRGB;
    if (!count || (kind != 0 && kind != 1) || (inkLimit && inkLimit->space != space)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    QVector<Device> chart;
    QSet<QString> seen;
    if (kind == 0) {
        // Black is the outermost loop, then cyan, magenta and yellow, so patches come out grouped
        // by black level with yellow varying fastest.
        for (double k : kBlackLevels)
            for (double c : kCmyLevels)
                for (double m : kCmyLevels)
                    for (double y : kCmyLevels)
                        addPatch(chart, seen, {c, m, y, k}, space, inkLimit);
    } else {
        for (double r : kRgbLevels)
            for (double g : kRgbLevels)
                for (double b : kRgbLevels)
                    addPatch(chart, seen, {r, g, b}, space, inkLimit);
    }
    return toChartArray(chart, space, count, status);
}

VnxColor **VnxColorCorrectionValuesLabCreate(int *count, int *status)
{
    if (count)
        *count = 0;
    if (!count) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    QVector<Device> colors;
    // 9 grey steps, L 10 to 90, plus 3 rings of 12 hues: 45 colours in all.
    for (double l = 10.0; l <= 90.0; l += 10.0)
        colors.append({l, 0.0, 0.0});
    // Hue rings: dark and saturated, middle, light and pale.
    const double rings[][2] = {{35.0, 35.0}, {55.0, 45.0}, {75.0, 25.0}};
    for (const auto &ring : rings) {
        for (int hue = 0; hue < 360; hue += 30) {
            const double angle = hue * M_PI / 180.0;
            // Hue 90 on the middle ring gives L 55, a about 0 and b 45.
            colors.append({ring[0], ring[1] * std::cos(angle), ring[1] * std::sin(angle)});
        }
    }
    return toChartArray(colors, kVnxColorSpaceLab, count, status);
}
