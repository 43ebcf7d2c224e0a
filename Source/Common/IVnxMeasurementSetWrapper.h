#pragma once

#include <QList>

// One measurement set of an instrument response, read as lists of numbers.
class IVnxMeasurementSetWrapper
{
public:
    virtual ~IVnxMeasurementSetWrapper() = default;

    virtual long getNumberOfMeasurements() = 0;
    virtual QList<double> getLabMeasurementValues(long index) = 0;
    virtual QList<double> getXYZMeasurementValues(long index) = 0;
    virtual QList<double> getSpectralMeasurementValues(long index) = 0;
    // The "Lux" value, else the illuminance of the spectral values; -1.0 without
    // either.
    virtual double getLuxMeasurementValue(long index) = 0;
    // The instrument's own "LUX" value; -1.0 without one.
    virtual double getLuxMeasurementValueFromKelo(long index) = 0;
};
