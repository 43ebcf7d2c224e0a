/*
 * Declares the owner of one framework measurement set, which reads the count and per-index Lab,
 * XYZ, spectral and lux values for callers of IVnxMeasurementSetWrapper.
 */
#pragma once

#include "IVnxMeasurementSetWrapper.h"

#include <VarnexDevice.h>

#include <QString>

// Reads one framework measurement set, which it owns and releases.
class VnxMeasurementSetWrapper : public IVnxMeasurementSetWrapper
{
public:
    // -1.0, the lux getters' answer when no value can be read.
    static constexpr double DEFAULT_DOUBLE_VALUE = -1.0;

    // Takes over the caller's reference to `set`.
    explicit VnxMeasurementSetWrapper(VnxMeasurementSetRef set);
    ~VnxMeasurementSetWrapper() override;
    // Copying is deleted so that two wrappers never release the same set.
    VnxMeasurementSetWrapper(const VnxMeasurementSetWrapper &) = delete;
    VnxMeasurementSetWrapper &operator=(const VnxMeasurementSetWrapper &) = delete;

    long getNumberOfMeasurements() override;
    QList<double> getLabMeasurementValues(long index) override;
    QList<double> getXYZMeasurementValues(long index) override;
    QList<double> getSpectralMeasurementValues(long index) override;
    double getLuxMeasurementValue(long index) override;
    double getLuxMeasurementValueFromKelo(long index) override;

private:
    QList<double> values(long index, const char *colorSpace) const;

    VnxMeasurementSetRef _set;
};
