/*
 * Abstract builder of printer profiles. It takes measured patch lists by value and the path of the
 * profile file to write.
 */
#pragma once

#include "PatchInfo.h"

#include <QList>
#include <QString>

// Builds printer profiles from measured charts.
class IProfileCreation
{
public:
    virtual ~IProfileCreation() = default;

    virtual bool createCMYKProfile(QList<PatchInfo> patches, const QString &path) = 0;
    virtual bool createRGBProfile(QList<PatchInfo> patches, const QString &path) = 0;
    // The optimized variants take two patch lists where the plain ones take one, with the same
    // kind of output path.
    virtual bool createOptimizedCMYKProfile(
        QList<PatchInfo> first, QList<PatchInfo> second, const QString &path)
        = 0;
    virtual bool createOptimizedRGBProfile(
        QList<PatchInfo> first, QList<PatchInfo> second, const QString &path)
        = 0;
};
