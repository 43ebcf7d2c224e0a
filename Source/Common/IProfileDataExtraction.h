#pragma once

#include "PatchInfo.h"
#include "PatchMeasurementData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// Readings and device patches from files, and the measurements and video-card table stored in a
// profile.
class IProfileDataExtraction
{
public:
    virtual ~IProfileDataExtraction() = default;

    virtual QList<PatchMeasurementData> getMeasuredPatchesFromFile(const QString &path, bool xyz)
        = 0;
    virtual QList<PatchInfo> getInkPatchesFromFile(const QString &path, bool rgb) = 0;
    virtual QList<PatchInfo> extractMeasuredData(const QString &profilePath, bool rgb) = 0;
    virtual bool extractVideoLuts(const QString &profilePath, QVector<unsigned short> &lut) = 0;
};

Q_DECLARE_INTERFACE(IProfileDataExtraction, "IProfileDataExtraction")
