/*
 * Reads one measurement set from the device framework. It gives the count and, for a given index,
 * the values of a named colour space, each parsed from the framework's strings into doubles. A
 * missing set, index, measurement or value list gives an empty list. The lux readers turn an empty
 * list into DEFAULT_DOUBLE_VALUE.
 */
#include "VnxMeasurementSetWrapper.h"

#include "ColorTransform.h"

VnxMeasurementSetWrapper::VnxMeasurementSetWrapper(VnxMeasurementSetRef set)
    : _set(set)
{ }

VnxMeasurementSetWrapper::~VnxMeasurementSetWrapper()
{
    // A wrapper made with a null set releases nothing.
    if (_set)
        VnxRelease(_set);
}

long VnxMeasurementSetWrapper::getNumberOfMeasurements()
{
    return _set ? VnxMeasurementSetGetCount(_set) : 0;
}

QList<double> VnxMeasurementSetWrapper::values(long index, const char *colorSpace) const
{
    QList<double> out;
    // The index must lie in 0..count-1; with 3 measurements, for example, index 3 or -1 gives an
    // empty list.
    if (!_set || index < 0 || index >= VnxMeasurementSetGetCount(_set))
        return out;
    VnxMeasurementRef measurement = VnxMeasurementSetGetMeasurementAtIndex(_set, index);
    if (!measurement)
        return out;
    // The copied list is this method's to release, which it does once every entry has been read.
    VnxArrayRef list = VnxMeasurementCopyColorValuesForColorSpace(
        measurement, VnxConstStringCreateWithCString(colorSpace));
    if (!list)
        return out;
    for (long i = 0; i < VnxArrayGetCount(list); ++i)
        out.append(
            VnxStringGetDoubleValue(static_cast<VnxStringRef>(VnxArrayGetValueAtIndex(list, i))));
    VnxRelease(list);
    return out;
}

QList<double> VnxMeasurementSetWrapper::getLabMeasurementValues(long index)
{
    return values(index, "Lab");
}

QList<double> VnxMeasurementSetWrapper::getXYZMeasurementValues(long index)
{
    return values(index, "XYZ");
}

QList<double> VnxMeasurementSetWrapper::getSpectralMeasurementValues(long index)
{
    return values(index, "Spectral");
}

double VnxMeasurementSetWrapper::getLuxMeasurementValue(long index)
{
    const QList<double> lux = values(index, "Lux");
    if (!lux.isEmpty())
        return lux.first();
    // Without a stored lux value, lux is derived from the spectrum; with neither, the answer is
    // -1.
    const QList<double> spectral = values(index, "Spectral");
    if (!spectral.isEmpty())
        return ColorTransform().convertSpectralToLux(spectral);
    return DEFAULT_DOUBLE_VALUE;
}

double VnxMeasurementSetWrapper::getLuxMeasurementValueFromKelo(long index)
{
    // Looks up "LUX" in capitals, a separate key from "Lux", and has no spectral fallback.
    const QList<double> lux = values(index, "LUX");
    return lux.isEmpty() ? DEFAULT_DOUBLE_VALUE : lux.first();
}
