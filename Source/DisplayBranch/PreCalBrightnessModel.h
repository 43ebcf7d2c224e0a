#pragma once

#include "IPreCalBrightness.h"

class DisplayBranchData;
class IDisplayUtility;

// Brightness patches and indicator for one display run; shared by the brightness page and the
// automatic adjustment.
class PreCalBrightnessModel : public IPreCalBrightness
{
public:
    // One indicator step of 0.1 is this many cd/m2 of white.
    static constexpr double INDICATOR_PER_CANDELA = 0.05;

    PreCalBrightnessModel(DisplayBranchData *branchData, IDisplayUtility &displayUtility);

    PatchInfo getWhitePatch() override;
    QList<PatchInfo> getPrimaryPatches() override;
    QList<PatchInfo> getExtraPatches() override;
    bool calculateIndicator(
        double &indicator, double &luminance, PatchInfo white, QList<PatchInfo> primaries) override;

private:
    // The factor by which the white's luminance exceeds that of the brightest white of the
    // target colour this setting gives; false when the target white cannot be named.
    bool whitePointFactor(
        const PatchMeasurementData &white, const QList<PatchInfo> &primaries, double &factor);

    DisplayBranchData *branchData;
    IDisplayUtility &displayUtility;
};
