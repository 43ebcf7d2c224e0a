#include "IDdcPlatform.h"

#include <algorithm>
#include <atomic>

namespace {
IDdcPlatform *g_platform = nullptr;
std::atomic<int> g_stopRequested {0};
// How often a settle wait looks for a stop.
const unsigned long kSettleSliceMs = 50;
} // namespace

IDdcPlatform *currentDdcPlatform()
{
    return g_platform;
}

void setCurrentDdcPlatform(IDdcPlatform *platform)
{
    g_platform = platform;
}

void ddcSleepMilliseconds(unsigned long milliseconds)
{
    if (g_platform)
        g_platform->clock().sleepMicroseconds(milliseconds * 1000);
}

void setDdcStopRequested(int level)
{
    // Only 0 lowers it: a stop asked for later does not undo a halt.
    if (level == 0) {
        g_stopRequested = 0;
        return;
    }
    int current = g_stopRequested;
    while (level > current && !g_stopRequested.compare_exchange_weak(current, level)) { }
}

bool ddcStopRequested()
{
    return g_stopRequested > 0;
}

bool ddcHaltRequested()
{
    return g_stopRequested > 1;
}

void ddcSettleMilliseconds(unsigned long milliseconds)
{
    while (milliseconds > 0 && !ddcStopRequested()) {
        const unsigned long slice = std::min(milliseconds, kSettleSliceMs);
        ddcSleepMilliseconds(slice);
        milliseconds -= slice;
    }
}
