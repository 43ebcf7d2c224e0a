#pragma once

#include "VnxTypes.h"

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
