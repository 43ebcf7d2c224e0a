#pragma once

#include "VnxTypes.h"

// Black generation: how much black ink a CMYK printer profile puts into each colour, and how
// much ink it may lay down in all.
//
// VnxBlackGenerationCreate (type, amount, start, curve, reserved, totalInkLimit,
// blackInkLimit, status):
// - type 0 grey component replacement: black grows with darkness in every colour;
//   type 1 under-colour removal: the same black, faded out as chroma rises (gone at C* 40).
// - amount 0 no black beyond what a colour needs to be reached, 1 medium, 2 heavy,
//   3 maximum: the black at the darkest point is 50 %, 75 % or 100 % of the black ink limit.
// - start: where black begins, as a fraction (0..1) of the lightness range from the paper
//   to the darkest printable colour; -1.0 gives 0.2.
// - curve 0 a straight rise from the start to the darkest point, 1 a slow (squared) rise.
// - reserved must be 0.
// - totalInkLimit: the most ink (C + M + Y + K, percent, 100..400); -1 takes the largest
//   total of the chart the profile is built from, so a profile never asks for more ink than
//   the printer was seen to hold.
// - blackInkLimit: the most black (percent, 1..100); -1 gives 100.
// Arguments out of range fail with kVnxErrParam and null.

struct _VnxBlackGeneration;
typedef struct _VnxBlackGeneration VnxBlackGeneration;

VnxBlackGeneration *VnxBlackGenerationCreate(int type, int amount, double start, int curve,
    int reserved, int totalInkLimit, int blackInkLimit, int *status);
void VnxBlackGenerationRelease(VnxBlackGeneration *blackGeneration);
