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
