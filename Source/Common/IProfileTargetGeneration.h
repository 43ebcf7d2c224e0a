#pragma once

#include "PatchInfo.h"
#include "PatchMeasurementData.h"

#include <QList>
#include <QObject>
#include <QString>

// The patches to measure: the short chart, the optimized second chart, spot-colour clusters, and
// the main colours of a picture.
class IProfileTargetGeneration
{
public:
    virtual ~IProfileTargetGeneration() = default;

    virtual QList<PatchInfo> getReferenceValues(int *count, bool cmyk) = 0;
    virtual QList<PatchInfo> getOptimizedReferenceValues(QList<PatchInfo> measured, bool cmyk) = 0;
    virtual QList<PatchInfo> generateSpotColorCorrecionPatches(const QString &printerProfilePath,
        const QString &labProfilePath, const QList<PatchMeasurementData> &spots, bool rgb,
        int *count)
        = 0;
    virtual QList<PatchMeasurementData> extractColorsFromImage(const QString &imagePath, int count)
        = 0;
};

Q_DECLARE_INTERFACE(IProfileTargetGeneration, "IProfileTargetGeneration")
