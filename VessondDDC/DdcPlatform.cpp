#include "IDdcPlatform.h"

namespace {
IDdcPlatform *g_platform = nullptr;
}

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
