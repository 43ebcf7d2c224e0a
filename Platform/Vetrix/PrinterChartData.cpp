/*
 * Gathers a measured chart pair by pair. Each device target must be a CMYK or RGB printer colour
 * in one space throughout; its measurement is converted to Lab, its device values are put on the
 * unit cube, and the largest total ink seen is tracked.
 */
#include "PrinterChartData.h"

#include "PrinterInk.h"
#include "VnxColor.h"
#include "VnxColorObject.h"

#include <algorithm>
#include <memory>

bool readingToLab(const VnxColor *color, ColorMath::Triple &lab)
{
    int status = kVnxErrParam;
    // The converted colour is owned here and deleted on return; a status other than kVnxNoErr, or
    // a result without exactly three coordinates, means no Lab reading.
    std::unique_ptr<_VnxColor> converted(VnxConvertColor(color, kVnxColorSpaceLab, &status));
    if (status != kVnxNoErr || !converted || converted->coords.size() != 3)
        return false;
    lab = {converted->coords[0], converted->coords[1], converted->coords[2]};
    return true;
}

int PrinterChartData::append(VnxColor *const *targets, VnxColor *const *measured, int count)
{
    // A count of zero is accepted with null arrays and appends nothing.
    if (count < 0 || (count > 0 && (!targets || !measured)))
        return kVnxErrParam;
    for (int i = 0; i < count; ++i) {
        const _VnxColor *target = targets[i];
        if (!target || !measured[i])
            return kVnxErrParam;
        const int channels = PrinterInk::channels(target->space);
        if (channels == 0 || int(target->coords.size()) != channels)
            return kVnxErrColorSpace;
        // Pairs appended before a failing pair are kept.
        if (space != -1 && target->space != space)
            return kVnxErrParam;
        space = target->space;
        ColorMath::Triple reading;
        if (!readingToLab(measured[i], reading))
            return kVnxErrColorSpace;
        double values[4];
        PrinterInk::toUnit(target->coords.data(), space, values);
        for (int c = 0; c < channels; ++c)
            unit.push_back(std::clamp(values[c], 0.0, 1.0));
        lab.push_back(reading);
        // Ink is counted from the unclamped device values, for example CMYK 100, 100, 0, 50 counts
        // 250.
        largestInk = std::max(largestInk, PrinterInk::totalInk(target->coords.data(), space));
    }
    return kVnxNoErr;
}
