#pragma once

#include "IPreCalConstrastModel.h"
#include "PatchMeasurementData.h"

class DisplayBranchData;
class IColorTransform;

// Contrast patches and indicator for one display run, shared by the clip-test page and the
// contrast page. The reference white and grey follow the white upwards; the clip test starts
// them over. It also keeps the white first measured in the run, the reference for the L* of
// every later reading, apart from the preset's own white target.
class PreCalConstrastModel : public IPreCalConstrastModel
{
public:
    // A white this much (L*) above the reference starts a new reference.
    static constexpr double WHITE_RISE = 0.1;

    QList<PatchInfo> getPatches() override;
    QList<PatchInfo> getPatchesForClipTest() override;
    bool calculateIndicator(double &indicator, QList<PatchInfo> patches) override;
    bool qualifyClipTest(double &indicator, QList<PatchInfo> patches) override;
    void reset() override;

    // The first white of the run's forward pass; no XYZ until one is kept.
    const PatchMeasurementData &measuredWhite() const { return _measuredWhite; }
    void setMeasuredWhite(const PatchMeasurementData &white) { _measuredWhite = white; }
    void clearMeasuredWhite() { _measuredWhite.reset(); }

    // Keeps the pass's first reading as the measured white (and, unless the preset has a white
    // target of its own, as the preset's white point value), then gives the reading its L*
    // against that white. False, with the Lab cleared, when there is no white to compare with.
    bool labAgainstFirstWhite(PatchMeasurementData &reading, bool &firstWhiteKept,
        DisplayBranchData &branchData, IColorTransform *colorTransform);

    const PatchMeasurementData &referenceWhite() const { return _referenceWhite; }
    const PatchMeasurementData &referenceGrey() const { return _referenceGrey; }

private:
    static double indicatorOf(double white, double grey, double referenceGrey);

    PatchMeasurementData _referenceWhite;
    PatchMeasurementData _referenceGrey;
    PatchMeasurementData _measuredWhite;
};
