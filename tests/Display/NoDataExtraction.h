#pragma once

#include "IProfileDataExtraction.h"

// The display utility keeps a data extraction it never uses; this one reads nothing.
class NoDataExtraction : public IProfileDataExtraction
{
public:
    QList<PatchMeasurementData> getMeasuredPatchesFromFile(const QString &, bool) override
    {
        return {};
    }
    QList<PatchInfo> getInkPatchesFromFile(const QString &, bool) override { return {}; }
    QList<PatchInfo> extractMeasuredData(const QString &, bool) override { return {}; }
    bool extractVideoLuts(const QString &, QVector<unsigned short> &) override { return false; }
};
