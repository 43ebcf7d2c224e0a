/*
 * Builds, for each spot colour, a small cluster of printer device colours around the spot's
 * printed value. The spot is taken to Lab, sent through a Lab-to-printer transform, and then
 * stepped down and up on each channel in turn. All clusters go into one flat vector, and
 * ChartArray::make turns it into the returned colour array. Profiles and the transform are held by
 * unique_ptrs with release deleters, so every early return frees whatever has been opened so far.
 */
#include "VnxSpotColors.h"

#include "ChartArray.h"
#include "PrinterChartData.h"
#include "PrinterInk.h"
#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxColorObject.h"
#include "VnxProfile.h"
#include "VnxTransform.h"

#include <algorithm>
#include <memory>

namespace {

// Lets unique_ptr free profiles through the library's own release call instead of delete.
struct ProfileRelease
{
    void operator()(VnxProfile *profile) const { VnxProfileRelease(profile); }
};
struct TransformRelease
{
    void operator()(VnxTransform *transform) const { VnxTransformRelease(transform); }
};

} // namespace

VnxColor **VnxSpotClusterCreate(const VnxUniString *printerProfilePath,
    const VnxUniString *labProfilePath, VnxColor *const *spots, int spotCount, int *count,
    int *status)
{
    // Zeroed before the argument checks, so a caller that reads `count` after a failure sees 0.
    if (count)
        *count = 0;
    if (!printerProfilePath || !labProfilePath || !spots || spotCount <= 0 || !count) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    int result = kVnxErrParam;
    std::unique_ptr<VnxProfile, ProfileRelease> printer(
        VnxProfileFromPathCreate(printerProfilePath, &result));
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    std::unique_ptr<VnxProfile, ProfileRelease> lab(
        VnxProfileFromPathCreate(labProfilePath, &result));
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    // The status of the space queries is not read; the spaces themselves are tested just below.
    int ignored = 0;
    const VnxColorSpace space = VnxProfileGetColorSpace(printer.get(), &ignored);
    const int channels = PrinterInk::channels(space);
    if (channels == 0 || VnxProfileGetColorSpace(lab.get(), &ignored) != kVnxColorSpaceLab) {
        setStatus(status, kVnxErrColorSpace);
        return nullptr;
    }
    // Lab comes first so the transform takes Lab in and gives printer device values out. The
    // single intent code 1 (relative colorimetric) covers the one link.
    VnxProfile *chain[2] = {lab.get(), printer.get()};
    const int intent = 1;
    std::unique_ptr<VnxTransform, TransformRelease> transform(
        VnxTransformCreate(chain, 2, &intent, &result));
    if (result != kVnxNoErr) {
        setStatus(status, result);
        return nullptr;
    }
    // Steps are in device units: 5 ink percent on CMYK's 0..100 scale, 12 on RGB's 0..255. For
    // example, a CMYK centre with C = 98 gives variants 93 and 100, since 103 is clipped to `top`.
    const double step = space == kVnxColorSpaceCMYK ? 5.0 : 12.0;
    const double top = PrinterInk::fullScale(space);
    std::vector<double> device;
    for (int s = 0; s < spotCount; ++s) {
        ColorMath::Triple value;
        if (!spots[s] || !readingToLab(spots[s], value)) {
            setStatus(status, kVnxErrColorSpace);
            return nullptr;
        }
        // Both colours are freed at the end of each pass, so only the coordinates copied into
        // `device` outlive the loop.
        std::unique_ptr<_VnxColor> spotLab(
            VnxColorObject::make(value.data(), 3, kVnxColorSpaceLab));
        std::unique_ptr<_VnxColor> centre(
            VnxTransformDoTransform(transform.get(), spotLab.get(), &result));
        if (result != kVnxNoErr || !centre) {
            setStatus(status, result != kVnxNoErr ? result : kVnxErrConversion);
            return nullptr;
        }
        // Per spot, the centre comes first, then for each channel c its minus and plus variants,
        // so CMYK gives 1 + 2 x 4 = 9 colours per spot.
        device.insert(device.end(), centre->coords.cbegin(), centre->coords.cend());
        for (int c = 0; c < channels; ++c) {
            for (double sign : {-1.0, 1.0}) {
                std::vector<double> variant = centre->coords;
                variant[size_t(c)] = std::clamp(variant[size_t(c)] + sign * step, 0.0, top);
                device.insert(device.end(), variant.cbegin(), variant.cend());
            }
        }
    }
    // `device` is flat, `channels` values per colour, spot after spot.
    return ChartArray::make(device, channels, space, count, status);
}
