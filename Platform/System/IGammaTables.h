#pragma once

#include "GammaTable.h"

// The video-card gamma table of each display, by display ID.
class IGammaTables
{
public:
    virtual ~IGammaTables() = default;
    virtual bool gammaTable(int displayId, GammaTable &table) const = 0;
    virtual bool setGammaTable(int displayId, const GammaTable &table) = 0;
};
