#pragma once

#include "PatchMeasurementData.h"

#include <QColor>
#include <QList>
#include <QMetaType>

// A patch colour to show or print, with the reading taken of it.
class PatchInfo
{
public:
    PatchInfo();
    explicit PatchInfo(const QColor &color);

    // Makes patches and lists of patches fit for queued signals.
    static void registerMetaType();

    // Takes the colour values of a reading; the patch's own lux stays.
    void setMeasuredColor(const PatchMeasurementData &reading);

    // Identity: a copy is another patch.
    bool operator==(const PatchInfo &other) const { return this == &other; }
    bool operator!=(const PatchInfo &other) const { return this != &other; }

    QColor color;
    PatchMeasurementData measurement;
    int marker = 0;
};

Q_DECLARE_METATYPE(PatchInfo)
