/*
 * Makes a printer profile from one chart or two, writes it to disk and returns a handle that
 * describes it. Both public creators fill two-slot arrays, the second slot empty for a single
 * chart, and call build. build merges the charts' data, fits the printer model, samples it on a
 * device grid and derives the inverse under the ink limit and black generation. It then serialises
 * the profile with the charts' CxF3 record embedded. The handle keeps only the path, device space
 * and profile version.
 */
#include "VnxPrinterProfile.h"

#include "AtomicFile.h"
#include "PrinterChartData.h"
#include "PrinterInverse.h"
#include "PrinterModel.h"
#include "PrinterProfileWriter.h"
#include "StatusOut.h"
#include "VnxBlackGenerationObject.h"
#include "VnxCxf3.h"
#include "VnxProfileParamsObject.h"
#include "VnxUniString.h"
#include "VnxUniStringObject.h"

#include <QFileInfo>

#include <memory>
#include <new>

struct _VnxDeviceProfile
{
    QString path;
    VnxColorSpace space = kVnxColorSpaceCMYK;
    int version = 4;
};

namespace {

// Device-to-Lab table nodes per channel: 11 for CMYK (14641 entries), 17 for RGB.
constexpr int kCmykNodes = 11;
// 17 nodes per channel give 4913 entries.
constexpr int kRgbNodes = 17;

struct CxfCloser
{
    // Deleter for the stream's unique_ptr; the close status is discarded.
    void operator()(VnxCxf3Stream *stream) const
    {
        int ignored = 0;
        VnxCxf3CloseStream(stream, &ignored);
    }
};

bool addGroup(VnxCxf3Stream *stream, const char *name, VnxColor *const *colors, int count)
{
    std::unique_ptr<_VnxUniString> group(VnxUniStringObject::make(QString::fromLatin1(name)));
    VnxUniString *error = nullptr;
    // Preset to an error so that a call which leaves status unset counts as a failure.
    int status = kVnxErrParam;
    VnxCxf3AddColors(stream, group.get(), colors, count, nullptr, &error, &status);
    // Any error text is dropped; only the status decides the result.
    VnxUniStringRelease(error);
    return status == kVnxNoErr;
}

// The chart and its readings as a CxF3 text ("Targets" and "Measurements"), so the profile
// carries the data it was made from.
QByteArray recordText(
    VnxColor *const *targets[2], VnxColor *const *measured[2], const int counts[2])
{
    int status = kVnxErrParam;
    std::unique_ptr<VnxCxf3Stream, CxfCloser> stream(VnxCxf3OpenStream(&status));
    if (!stream)
        return {};
    for (int chart = 0; chart < 2; ++chart) {
        // An empty second slot adds no groups; each chart adds its targets, then its readings.
        if (counts[chart] == 0)
            continue;
        if (!addGroup(stream.get(), "Targets", targets[chart], counts[chart])
            || !addGroup(stream.get(), "Measurements", measured[chart], counts[chart]))
            return {};
    }
    const char *text = nullptr;
    int length = 0;
    VnxCxf3WriteStream(stream.get(), &text, &length, &status);
    // Copied while the stream is still open, since it is closed only when `stream` leaves scope.
    // Any failure above gives an empty record.
    return status == kVnxNoErr && text ? QByteArray(text, length) : QByteArray();
}

VnxDeviceProfile *build(VnxColor *const *targets[2], VnxColor *const *measured[2],
    const int counts[2], const VnxUniString *path, const VnxProfileParams *params, int *status)
{
    if (!path || !params || params->kind != _VnxProfileParams::Kind::Printer) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    PrinterChartData chart;
    for (int i = 0; i < 2; ++i) {
        // Both slots go through append, an empty second slot with null arrays and count 0
        // included; the first failing status is returned.
        const int result = chart.append(targets[i], measured[i], counts[i]);
        if (result != kVnxNoErr) {
            setStatus(status, result);
            return nullptr;
        }
    }
    PrinterModel model;
    if (!model.fit(chart.space, chart.unit, chart.lab)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    const _VnxBlackGeneration &black = params->blackGeneration;
    // A positive total ink limit is used for either space here; otherwise the largest ink found in
    // the charts is the limit.
    const double limit = black.totalInkLimit > 0 ? black.totalInkLimit : chart.largestInk;
    const DeviceGrid grid(model, chart.space == kVnxColorSpaceCMYK ? kCmykNodes : kRgbNodes);
    const PrinterInverse inverse(grid, limit, black);

    const QString file = VnxUniStringObject::text(path);
    QByteArray bytes;
    // The profile is named after the file's complete base name: for "prints/Matte.v2.icc" that is
    // "Matte.v2".
    if (!PrinterProfileWriter::make(grid, inverse, params->profileVersion,
            QFileInfo(file).completeBaseName(), recordText(targets, measured, counts), bytes)) {
        setStatus(status, kVnxErrProfile);
        return nullptr;
    }
    // A failed write gives kVnxErrWrite and no handle.
    if (!AtomicFile::write(file, bytes)) {
        setStatus(status, kVnxErrWrite);
        return nullptr;
    }
    // The handle keeps its own copy of the path text, so the caller's string may be released.
    auto *profile
        = new (std::nothrow) _VnxDeviceProfile {file, chart.space, params->profileVersion};
    setStatus(status, profile ? kVnxNoErr : kVnxErrMemory);
    return profile;
}

} // namespace

void VnxProfilePrinterParamsSetBlackGeneration(
    VnxProfileParams *params, const VnxBlackGeneration *blackGeneration, int *status)
{
    if (!params || !blackGeneration || params->kind != _VnxProfileParams::Kind::Printer) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // Copied by value, so later changes to blackGeneration do not reach params.
    params->blackGeneration = *blackGeneration;
    setStatus(status, kVnxNoErr);
}

VnxDeviceProfile *VnxProfileCreate(VnxColor *const *targets, VnxColor *const *measured,
    const VnxUniString *path, int count, const VnxProfileParams *params, int *status)
{
    VnxColor *const *t[2] = {targets, nullptr};
    VnxColor *const *m[2] = {measured, nullptr};
    const int counts[2] = {count, 0};
    return build(t, m, counts, path, params, status);
}

VnxDeviceProfile *VnxProfileCreateOptimizedFromPatches(VnxColor *const *targets1,
    VnxColor *const *measured1, VnxColor *const *targets2, VnxColor *const *measured2,
    const VnxUniString *path, int count1, int count2, const VnxProfileParams *params, int *status)
{
    VnxColor *const *t[2] = {targets1, targets2};
    VnxColor *const *m[2] = {measured1, measured2};
    const int counts[2] = {count1, count2};
    return build(t, m, counts, path, params, status);
}

void VnxDeviceProfileRelease(VnxDeviceProfile *profile)
{
    delete profile;
}
