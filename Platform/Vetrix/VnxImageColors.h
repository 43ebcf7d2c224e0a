#pragma once

#include "VnxTypes.h"

// The main colours of a picture.
//
// The picture (any format Qt reads: PNG, JPEG, TIFF, ...) is taken as sRGB unless it embeds
// an ICC profile of its own, its pixels (an even sample of at most 65536 of them, fully
// transparent ones skipped) go to Lab (D50), and k-means clustering in Lab, seeded
// deterministically, groups them into at most the maximum colour count of clusters. The
// colours are the clusters' mean Lab, largest cluster first.

// The most colours VnxExtractColorsFromImage gives (1..256, 8 at the start); other values are
// ignored. The setting is the library's, shared by every thread.
void VnxSetMaximumColorCountForImageExtraction(int maxColors);

// Writes L, a, b of each colour into `lab`, which holds 3 x the maximum colour count values.
// A picture with fewer distinct colours than that gives fewer; the slots left over are set
// to -1.0. kVnxErrParam for null arguments, kVnxErrFile for a picture that cannot be read,
// kVnxErrConversion for one without a visible pixel or with an unusable profile.
void VnxExtractColorsFromImage(const VnxUniString *imagePath, double *lab, int *status);
