#include "IDdcPlatform.h"

#include <algorithm>
#include <atomic>

namespace {
IDdcPlatform *g_platform = nullptr;
std::atomic<bool> g_stopRequested {false};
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

void setDdcStopRequested(bool stop)
{
    g_stopRequested = stop;
}

bool ddcStopRequested()
{
    return g_stopRequested;
}

void ddcSettleMilliseconds(unsigned long milliseconds)
{
    while (milliseconds > 0 && !ddcStopRequested()) {
        const unsigned long slice = std::min(milliseconds, kSettleSliceMs);
        ddcSleepMilliseconds(slice);
        milliseconds -= slice;
    }
}
