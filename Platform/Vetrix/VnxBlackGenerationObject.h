#pragma once

// The object behind a VnxBlackGeneration handle; a plain value, copied where it is kept.
struct _VnxBlackGeneration
{
    int type = 0;
    int amount = 1;
    double start = 0.2;
    int curve = 0;
    int totalInkLimit = -1; // percent; -1: the chart's largest total
    int blackInkLimit = 100; // percent

    // Black (0..1 of full black ink) for a colour of lightness `lightness` (0 at the paper,
    // 1 at the darkest printable colour) and chroma C*.
    double black(double lightness, double chroma) const;
};
