#include "VnxDisplayVideoLuts.h"

#include "CalibrationCurves.h"
#include "DisplayModel.h"
#include "DisplayProfileObject.h"
#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxColorObject.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kEntries = 256;

// The display fitted to a chart of the layout in the header, and its curves; a status code.
int curvesFor(VnxColor *const *measured, int count, const VnxProfileParams *params,
    double targetLuminance, bool setTarget, CalibrationCurves &curves)
{
    DisplayProfileSettings settings;
    if (!measured || count < 8 || count % 4 != 0
        || !DisplayProfileObject::settingsFrom(params, settings))
        return kVnxErrParam;
    if (setTarget)
        settings.targetLuminance = targetLuminance;
    const int levels = count / 4;
    QVector<MeasuredPair> pairs;
    for (int i = 0; i < count; ++i) {
        if (!measured[i])
            return kVnxErrParam;
        int status = kVnxErrParam;
        std::unique_ptr<_VnxColor> xyz(VnxConvertColor(measured[i], kVnxColorSpaceXYZ, &status));
        if (status != kVnxNoErr || !xyz)
            return kVnxErrColorSpace;
        const double v = 255.0 * (i / 4) / (levels - 1);
        const int kind = i % 4;
        MeasuredPair pair;
        pair.target = {kind == 0 || kind == 1 ? v : 0.0, kind == 0 || kind == 2 ? v : 0.0,
            kind == 0 || kind == 3 ? v : 0.0};
        pair.reading = {xyz->coords[0], xyz->coords[1], xyz->coords[2]};
        pairs.append(pair);
    }
    DisplayModel model;
    if (model.fit(pairs, Xyz()) != DisplayModel::FitResult::Ok)
        return kVnxErrConversion;
    curves.compute(model, settings);
    return kVnxNoErr;
}

} // namespace

void VnxDisplayProfileGetVideoLuts(VnxColor *const *measured, int count,
    const VnxProfileParams *params, unsigned short **red, unsigned short **green,
    unsigned short **blue, int *size, int *status)
{
    if (!red || !green || !blue || !*red || !*green || !*blue || !size) {
        setStatus(status, kVnxErrParam);
        return;
    }
    CalibrationCurves curves;
    const int result = curvesFor(measured, count, params, 0.0, false, curves);
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return;
    }
    unsigned short *tables[3] = {*red, *green, *blue};
    for (int channel = 0; channel < 3; ++channel) {
        const QVector<quint16> &table = curves.table(channel);
        std::copy(table.cbegin(), table.cbegin() + std::min(kEntries, int(table.size())),
            tables[channel]);
    }
    *size = kEntries;
    setStatus(status, kVnxNoErr);
}

void VnxDisplayGetTargetLuminance(VnxColor *const *measured, int count,
    const VnxProfileParams *params, double luminance, double *result, int *status)
{
    if (!result) {
        setStatus(status, kVnxErrParam);
        return;
    }
    CalibrationCurves curves;
    const int code = curvesFor(measured, count, params, luminance, true, curves);
    if (code == kVnxNoErr)
        *result = curves.targetWhite().Y;
    setStatus(status, code);
}
