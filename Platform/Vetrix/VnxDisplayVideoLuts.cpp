/*
 * Computes calibration curves and the reachable white luminance straight from one chart of
 * measurements, without a profile object. curvesFor checks the chart layout and the parameters and
 * converts each reading to XYZ. It then turns the chart into measured pairs: a ramp chart
 * directly, the nine-patch short chart through shortChart's derived channel ramps. Finally it fits
 * a DisplayModel to the pairs and lets CalibrationCurves compute from the fit and the settings.
 * The two public calls differ only in whether a target luminance is imposed and which result they
 * copy out.
 */
#include "VnxDisplayVideoLuts.h"

#include "CalibrationCurves.h"
#include "DisplayModel.h"
#include "DisplayProfileObject.h"
#include "Matrix3.h"
#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxColorObject.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

constexpr int kEntries = 256;
constexpr int kShortChartCount = 9;
// Positions of the primaries and of the grey steps (black to white) in the short chart.
constexpr int kShortPrimaries[3] = {0, 2, 4};
constexpr int kShortGreys[6] = {1, 3, 5, 6, 7, 8};

// The readings as XYZ; a status code.
int readingsOf(VnxColor *const *measured, int count, QVector<Xyz> &readings)
{
    for (int i = 0; i < count; ++i) {
        if (!measured[i])
            return kVnxErrParam;
        int status = kVnxErrParam;
        // The converted colour is owned here and freed at the end of each pass; a failed
        // conversion gives kVnxErrColorSpace whatever status it reported.
        std::unique_ptr<_VnxColor> xyz(VnxConvertColor(measured[i], kVnxColorSpaceXYZ, &status));
        if (status != kVnxNoErr || !xyz)
            return kVnxErrColorSpace;
        // Appended after any readings already in the vector; curvesFor passes an empty one.
        readings.append({xyz->coords[0], xyz->coords[1], xyz->coords[2]});
    }
    return kVnxNoErr;
}

QVector<MeasuredPair> rampChart(const QVector<Xyz> &readings)
{
    // curvesFor only sends counts of 8 or more that divide by 4, so levels is at least 2 and the
    // divisor below is never zero.
    const int levels = readings.size() / 4;
    QVector<MeasuredPair> pairs;
    for (int i = 0; i < readings.size(); ++i) {
        // Each level takes four patches in turn: grey, red, green, blue. With 8 readings, levels
        // is 2, so patches 0 to 3 sit at 0 and patches 4 to 7 at 255.
        const double v = 255.0 * (i / 4) / (levels - 1);
        const int kind = i % 4;
        MeasuredPair pair;
        pair.target = {kind == 0 || kind == 1 ? v : 0.0, kind == 0 || kind == 2 ? v : 0.0,
            kind == 0 || kind == 3 ? v : 0.0};
        pair.reading = readings.at(i);
        pairs.append(pair);
    }
    return pairs;
}

// The short chart read as primaries and greys; each grey step between black and white also
// gives each channel's share of it, split by the primaries, as the channel ramps the model
// fits its tone curves to. False when the primaries do not span a space.
bool shortChart(const QVector<Xyz> &readings, QVector<MeasuredPair> &pairs)
{
    const int greySteps = int(std::size(kShortGreys));
    const Xyz black = readings.at(kShortGreys[0]);
    Xyz primaries[3];
    for (int c = 0; c < 3; ++c) {
        // Black is subtracted so each primary column holds only that channel's own light.
        primaries[c] = readings.at(kShortPrimaries[c]) - black;
        DeviceRgb full {0.0, 0.0, 0.0};
        (c == 0 ? full.r : c == 1 ? full.g : full.b) = 255.0;
        // The primary pairs keep their raw readings, black included.
        pairs.append({full, readings.at(kShortPrimaries[c])});
    }
    Matrix3 inverse;
    // Columns that do not span a space have no inverse; pairs then hold only the three primaries,
    // and curvesFor drops them.
    if (!Matrix3::fromColumns(primaries[0], primaries[1], primaries[2]).inverted(inverse))
        return false;
    for (int step = 0; step < greySteps; ++step) {
        // The six steps give grey levels 0, 51, 102, 153, 204 and 255.
        const double v = 255.0 * step / (greySteps - 1);
        const Xyz grey = readings.at(kShortGreys[step]);
        pairs.append({{v, v, v}, grey});
        if (step == 0 || step == greySteps - 1)
            continue;
        // Solves for how much of each primary, added to black, makes this grey. Black and white
        // are skipped because their shares are the known ends.
        const Xyz share = inverse * (grey - black);
        const double t[3] = {share.X, share.Y, share.Z};
        for (int c = 0; c < 3; ++c) {
            DeviceRgb target {0.0, 0.0, 0.0};
            (c == 0 ? target.r : c == 1 ? target.g : target.b) = v;
            // A derived single-channel pair: channel c at level v is taken to give black plus
            // share t[c] of its primary. For example, a red share of 0.2 at step 1 gives a red
            // pair at 51 whose reading is black + 0.2 × the red primary.
            pairs.append({target, black + primaries[c] * t[c]});
        }
    }
    return true;
}

// The display fitted to a chart of a layout in the header, and its curves; a status code.
int curvesFor(VnxColor *const *measured, int count, const VnxProfileParams *params,
    double targetLuminance, bool setTarget, CalibrationCurves &curves)
{
    DisplayProfileSettings settings;
    // Nine is not a multiple of four, so the two layouts never overlap.
    const bool rampLayout = count >= 8 && count % 4 == 0;
    if (!measured || !(rampLayout || count == kShortChartCount)
        || !DisplayProfileObject::settingsFrom(params, settings))
        return kVnxErrParam;
    // Only VnxDisplayGetTargetLuminance imposes a luminance; the video LUT call keeps what the
    // parameters give.
    if (setTarget)
        settings.targetLuminance = targetLuminance;
    QVector<Xyz> readings;
    const int read = readingsOf(measured, count, readings);
    if (read != kVnxNoErr)
        return read;
    QVector<MeasuredPair> pairs;
    if (rampLayout)
        pairs = rampChart(readings);
    else if (!shortChart(readings, pairs))
        return kVnxErrConversion;
    DisplayModel model;
    // Any fit result other than Ok is reported as kVnxErrConversion.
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
    // All three caller buffers must already exist and hold 256 entries, since the tables are
    // written into them.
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
        // At most 256 values per channel are copied; a shorter table leaves the rest of the
        // caller's buffer as it was.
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
    // result is written only on success, while status is set on every path.
    if (code == kVnxNoErr)
        *result = curves.targetWhite().Y;
    setStatus(status, code);
}
