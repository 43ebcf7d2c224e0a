/*
 * Implements the reading record. -1.0 marks each numeric value absent, the availability checks
 * test one element of a triple, and setMeasuredColor fills the triple that matches a
 * colour-library colour's space.
 */
#include "PatchMeasurementData.h"

#include "VnxColor.h"

#include <vector>

namespace {
const double kAbsent = -1.0;
}

PatchMeasurementData::PatchMeasurementData()
{
    reset();
}

bool PatchMeasurementData::isLabDataAvailable() const
{
    // Only the first element is tested, so a triple counts as present whenever lab[0] is not -1.0.
    return lab[0] != kAbsent;
}

bool PatchMeasurementData::isXYZDataAvailable() const
{
    return xyz[0] != kAbsent;
}

bool PatchMeasurementData::isYxyValueAvailable() const
{
    // Tests index 1 (x), not Y.
    return yxy[1] != kAbsent;
}

bool PatchMeasurementData::isLuxValueAvailable() const
{
    return lux != kAbsent;
}

bool PatchMeasurementData::isSpectralDataAvailable() const
{
    return !spectral.isEmpty();
}

void PatchMeasurementData::reset()
{
    for (int i = 0; i < 3; ++i) {
        lab[i] = kAbsent;
        xyz[i] = kAbsent;
        yxy[i] = kAbsent;
    }
    lux = kAbsent;
}

bool PatchMeasurementData::operator==(const PatchMeasurementData &other) const
{
    const double *const mine[] = {lab, xyz, yxy};
    const double *const theirs[] = {other.lab, other.xyz, other.yxy};
    for (int triple = 0; triple < 3; ++triple) {
        for (int i = 0; i < 3; ++i) {
            if (mine[triple][i] != theirs[triple][i])
                return false;
        }
    }
    // Exact double comparison: values match only when identical, and absent (-1.0) matches absent.
    return lux == other.lux;
}

bool PatchMeasurementData::operator!=(const PatchMeasurementData &other) const
{
    return !(*this == other);
}

bool PatchMeasurementData::setMeasuredColor(const VnxColor *color)
{
    int status = kVnxNoErr;
    const VnxColorSpace space = VnxColorGetColorSpace(color, &status);
    if (status != kVnxNoErr)
        return false;
    const int count = VnxColorGetNumberOfCoordinates(color, &status);
    // A negative count is refused before it would turn into a huge size_t vector length.
    if (status != kVnxNoErr || count < 0)
        return false;
    std::vector<double> coords(size_t(count), 0.0);
    VnxColorGetCoordinates(color, coords.data(), &status);
    if (status != kVnxNoErr)
        return false;

    // Copies at most three coordinates; with fewer, the rest of the triple keeps its earlier
    // values.
    const auto storeTriple = [&coords](double *target) {
        for (size_t i = 0; i < 3 && i < coords.size(); ++i)
            target[i] = coords[i];
    };
    switch (space) {
    case kVnxColorSpaceXYZ:
        storeTriple(xyz);
        break;
    case kVnxColorSpaceLab:
        storeTriple(lab);
        break;
    case kVnxColorSpaceYxy:
        storeTriple(yxy);
        break;
    case kVnxColorSpaceSpectral:
        spectral.clear();
        // Spectral takes every coordinate, whatever their count.
        for (double value : coords)
            spectral.append(value);
        break;
    // Still returns true though nothing was stored.
    default:
        break;
    }
    return true;
}
