#pragma once

#include "VnxTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Renders a picture through a display profile, for showing it as the display would.
//
// The picture must be a TIFF, in strips or in tiles, of 8-bit RGB samples, an alpha channel
// carried along unchanged, with an embedded ICC profile; it is converted from that profile to the
// display profile (perceptual intent) and written as an 8-bit RGB strip TIFF with the display
// profile embedded.
// The output is written to a temporary file beside it and renamed over it, so a failure never
// leaves a half-written picture. A new output gets the permissions of any new file (0666 less
// the umask); one that is replaced keeps its permissions. Pictures over 64 million pixels are
// refused (kVnxErrLimit).
//
// Status: kVnxErrNoEmbeddedProfile (100) without an embedded profile, kVnxErr16BitImage (46)
// for 16-bit samples, kVnxErrColorSpace for a picture that is not RGB or a profile that is not
// RGB, kVnxErrFile / kVnxErrProfile / kVnxErrWrite for unreadable input and failed output.
void VnxImageTransform(const VnxUniString *imagePath, const VnxUniString *profilePath,
    const VnxUniString *outputPath, int *status);

// A picture as rendered for showing: upright as its orientation says, rows top first, `channels`
// 8-bit samples a pixel (red, green, blue, and alpha when there are 4), no padding.
struct VnxRenderedImage
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;
};

// Renders a picture through display profiles for showing it at most `fitWidth` x `fitHeight`
// pixels large; nothing is written. The picture is read once, as VnxImageTransform reads it, and
// reduced while it is read (each pixel the mean of those it covers, weighted by their alpha); one
// that fits, or a fit of zero, keeps its size. A picture stored turned is fitted as it is seen.
// Each display profile then gets the picture converted as VnxImageTransform converts it, so the
// colours are the same.
//
// `images` and `statuses` hold `count` entries, one per display profile: the picture through it
// and its status, the one VnxImageTransform gives for this picture and that profile; a picture is
// empty unless its status is kVnxNoErr. `stop`, when given, is looked at while the picture is
// read: once it is set, every status is kVnxErrCancelled. Any thread may call this.
void VnxImageTransformToFit(const VnxUniString *imagePath, const VnxUniString *const *profilePaths,
    int count, int fitWidth, int fitHeight, const std::atomic<bool> *stop, VnxRenderedImage *images,
    int *statuses, int *status);
