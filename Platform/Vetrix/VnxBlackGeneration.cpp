/*
 * Checks black-generation settings, builds the handle object from them and works out how much
 * black a colour gets from its lightness and chroma. Create checks every argument before it
 * allocates, then turns -1 into the defaults for start and black ink limit; a totalInkLimit of -1
 * is kept as -1. Release deletes the object.
 */
#include "VnxBlackGeneration.h"

#include "StatusOut.h"
#include "VnxBlackGenerationObject.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double kDefaultStart = 0.2;
constexpr double kUcrChromaEnd = 40.0;
// Indexed by `amount`, which Create keeps within 0..3; each entry is the share of the black ink
// limit reached at the darkest point.
constexpr double kAmountShare[] = {0.0, 0.5, 0.75, 1.0};

} // namespace

double _VnxBlackGeneration::black(double lightness, double chroma) const
{
    if (amount <= 0 || lightness <= start)
        return 0.0;
    // The max keeps the divisor positive. With start 0.2 and lightness 0.6, rise = 0.4 / 0.8 =
    // 0.5; curve 1 makes it 0.25, and amount 2 with limit 100 then gives k = 0.25 x 0.75 = 0.1875.
    double rise = std::min(1.0, (lightness - start) / std::max(1e-6, 1.0 - start));
    if (curve == 1)
        rise *= rise;
    double k = rise * kAmountShare[amount] * blackInkLimit / 100.0;
    // Chroma 20 halves k, and chroma 40 or more removes it.
    if (type == 1)
        k *= std::max(0.0, 1.0 - chroma / kUcrChromaEnd);
    return k;
}

VnxBlackGeneration *VnxBlackGenerationCreate(int type, int amount, double start, int curve,
    int reserved, int totalInkLimit, int blackInkLimit, int *status)
{
    const bool startOk = start == -1.0 || (std::isfinite(start) && start >= 0.0 && start < 1.0);
    const bool ok = (type == 0 || type == 1) && amount >= 0 && amount <= 3 && startOk
        && (curve == 0 || curve == 1) && reserved == 0
        && (totalInkLimit == -1 || (totalInkLimit >= 100 && totalInkLimit <= 400))
        && (blackInkLimit == -1 || (blackInkLimit >= 1 && blackInkLimit <= 100));
    if (!ok) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    auto *generation = new (std::nothrow) _VnxBlackGeneration;
    if (!generation) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    generation->type = type;
    generation->amount = amount;
    // The exact compare with -1.0 is intended, since any other negative start has already been
    // refused.
    generation->start = start == -1.0 ? kDefaultStart : start;
    generation->curve = curve;
    generation->totalInkLimit = totalInkLimit;
    generation->blackInkLimit = blackInkLimit == -1 ? 100 : blackInkLimit;
    setStatus(status, kVnxNoErr);
    return generation;
}

void VnxBlackGenerationRelease(VnxBlackGeneration *blackGeneration)
{
    delete blackGeneration;
}
