#pragma once

#include "VnxTypes.h"

#include <QList>
#include <QMetaType>

// One reading of the instrument, or a colour worked out from one. -1.0 marks an absent value.
class PatchMeasurementData
{
public:
    PatchMeasurementData();

    bool isLabDataAvailable() const;
    bool isXYZDataAvailable() const;
    bool isYxyValueAvailable() const;
    bool isLuxValueAvailable() const;
    bool isSpectralDataAvailable() const;

    // Marks every numeric value absent; the spectral values stay.
    void reset();

    // Compares the numeric values only, not the spectral lists.
    bool operator==(const PatchMeasurementData &other) const;
    bool operator!=(const PatchMeasurementData &other) const;

    // Stores a colour of the colour library by its space: XYZ, Lab, Yxy or spectral; other
    // spaces store nothing. False, leaving the record unchanged, when the colour cannot be read.
    bool setMeasuredColor(const VnxColor *color);

    double lab[3];
    QList<double> spectral;
    double xyz[3];
    double lux;
    double yxy[3]; // Y, x, y
};

Q_DECLARE_METATYPE(PatchMeasurementData)
