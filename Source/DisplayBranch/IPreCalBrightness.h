#pragma once

#include "PatchInfo.h"

#include <QList>

// The patches of the brightness work and the brightness indicator: how far the white of the
// screen is from the target luminance once its white point is corrected.
class IPreCalBrightness
{
public:
    virtual ~IPreCalBrightness() = default;
    virtual PatchInfo getWhitePatch() = 0;
    virtual QList<PatchInfo> getPrimaryPatches() = 0;
    virtual QList<PatchInfo> getExtraPatches() = 0;
    // False, leaving the outputs alone, without a white XYZ or three primaries.
    virtual bool calculateIndicator(
        double &indicator, double &luminance, PatchInfo white, QList<PatchInfo> primaries)
        = 0;
};
