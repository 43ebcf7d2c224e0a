/*
 * Process-wide state shared by the DDC code: the platform whose clock does the sleeping, and the
 * stop and refusal flags that long waits poll.
 */
#include "IDdcPlatform.h"

#include <algorithm>
#include <atomic>

namespace {
IDdcPlatform *g_platform = nullptr;
std::atomic<int> g_stopRequested {0};
std::atomic<bool> g_runRefused {false};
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
    // With no platform set, nothing sleeps and the call returns at once.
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
    // Raises the level only: on a failed exchange, current is reloaded, and the loop ends once it
    // is at or above level.
    while (level > current && !g_stopRequested.compare_exchange_weak(current, level)) { }
}

void setDdcRunRefused(bool refused)
{
    g_runRefused = refused;
}

bool ddcRunRefused()
{
    return g_runRefused;
}

bool ddcStopRequested()
{
    return g_stopRequested > 0 || g_runRefused;
}

bool ddcHaltRequested()
{
    return g_stopRequested > 1;
}

void ddcSettleMilliseconds(unsigned long milliseconds)
{
    while (milliseconds > 0 && !ddcStopRequested()) {
        // E.g. 120 ms sleeps 50, 50 and 20, and a stop ends the wait before the next slice.
        const unsigned long slice = std::min(milliseconds, kSettleSliceMs);
        ddcSleepMilliseconds(slice);
        milliseconds -= slice;
    }
}
