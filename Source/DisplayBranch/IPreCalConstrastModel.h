#pragma once

#include "PatchInfo.h"

#include <QList>

// The patches of the contrast work, the contrast indicator from the L* of white and a 95% grey,
// and the qualification of the contrast clip test.
class IPreCalConstrastModel
{
public:
    virtual ~IPreCalConstrastModel() = default;
    virtual QList<PatchInfo> getPatches() = 0;
    virtual QList<PatchInfo> getPatchesForClipTest() = 0;
    virtual bool calculateIndicator(double &indicator, QList<PatchInfo> patches) = 0;
    virtual bool qualifyClipTest(double &indicator, QList<PatchInfo> patches) = 0;
    virtual void reset() = 0;
};
