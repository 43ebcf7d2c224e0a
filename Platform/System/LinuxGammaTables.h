#pragma once

#include "IGammaTables.h"

// The CRTC gamma ramp of each display's first output through XRandR, resampled between the
// 256 entries the callers use and the hardware's ramp size.
class LinuxGammaTables : public IGammaTables
{
public:
    bool gammaTable(int displayId, GammaTable &table) const override;
    bool setGammaTable(int displayId, const GammaTable &table) override;
};
