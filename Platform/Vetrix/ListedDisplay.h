#pragma once

#include "IDisplayList.h"
#include "SystemServices.h"

// Whether a display index names a display of the current list (IDs are list positions).
inline bool isListedDisplay(int displayIndex)
{
    return displayIndex >= 0
        && displayIndex < SystemServices::instance().displayList().displays().size();
}
