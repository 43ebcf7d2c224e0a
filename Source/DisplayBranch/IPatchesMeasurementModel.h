#pragma once

#include <PatchInfo.h>

#include <QList>

// The patch-series measurer: shows colours in turn on the display being calibrated and reads
// each, or reads what the screen shows now.
class IPatchesMeasurementModel
{
public:
    virtual ~IPatchesMeasurementModel() = default;

    virtual bool measurePatches(QList<PatchInfo> patches, bool suspendAero) = 0;
    virtual void measureSinglePatchDoNotUpdateDisplay(bool suspendAero) = 0;
    virtual void stopMeasurePatches() = 0;
    virtual void reset() = 0;
    // Ends the series or single reading now, without waiting for the reading on its way: that
    // reading is given up and nothing more is reported.
    virtual void abandonMeasurePatches() = 0;
};
