/*
 * Models the sensors as the CIE observer curves shifted and tilted, reads a radiance into raw
 * sensor values, and fits per technology the matrix that maps the raw values of its three
 * primaries exactly onto their tristimulus values. measure refits that matrix on every call before
 * applying it.
 */
#include "ColorimeterResponse.h"

#include "DisplayTechnology.h"

namespace {

// Samples a 5 nm table at wavelength `nm` by linear interpolation; zero outside the table.
double sampleFine(const double *fine, double nm)
{
    // Position in table steps from the first wavelength; a wavelength beyond either end reads 0.
    const double pos = (nm - CieData::kStartNm) / CieData::kStep81;
    if (pos < 0.0 || pos > CieData::kBands81 - 1)
        return 0.0;
    const int i = int(pos);
    // Only reached at exactly the last entry, where i + 1 would lie past the table's end.
    if (i >= CieData::kBands81 - 1)
        return fine[CieData::kBands81 - 1];
    const double f = pos - i;
    return fine[i] * (1.0 - f) + fine[i + 1] * f;
}

} // namespace

ColorimeterResponse::ColorimeterResponse()
{
    using CieData::Grid;
    using CieData::Table;
    // The filters are the observer moved by a few nanometres and tilted a little.
    const Table tables[3] = {Table::ObserverX, Table::ObserverY, Table::ObserverZ};
    const double shiftNm[3] = {8.0, -5.0, 6.0};
    const double tiltPer100Nm[3] = {0.06, -0.04, 0.05};
    for (int s = 0; s < 3; ++s) {
        const double *fine = CieData::values(tables[s], Grid::Bands81);
        for (int i = 0; i < Spectrum::kBands; ++i) {
            const double nm = Spectrum::wavelength(i);
            // Each filter is the observer read at nm minus the shift, so its curve moves up by the
            // shift, times a tilt that is 1 at 555 nm; a tilt of 0.06 gives 1.06 at 655 nm.
            m_sensitivity[s][i] = sampleFine(fine, nm - shiftNm[s])
                * (1.0 + tiltPer100Nm[s] * (nm - 555.0) / 100.0);
        }
    }
}

ColorMath::Xyz ColorimeterResponse::raw(const Spectrum &radiance) const
{
    return {Spectrum::kLuminousEfficacy * radiance.weightedSum(m_sensitivity[0].data()),
        Spectrum::kLuminousEfficacy * radiance.weightedSum(m_sensitivity[1].data()),
        Spectrum::kLuminousEfficacy * radiance.weightedSum(m_sensitivity[2].data())};
}

ColorMath::Matrix3 ColorimeterResponse::correctionMatrix(int technology) const
{
    using namespace ColorMath;
    const std::array<Spectrum, 3> basis = DisplayTechnology::basis(technology);
    const Matrix3 truth
        = fromColumns(basis[0].tristimulus(), basis[1].tristimulus(), basis[2].tristimulus());
    const Matrix3 sensed = fromColumns(raw(basis[0]), raw(basis[1]), raw(basis[2]));
    Matrix3 inverse;
    // A singular sensed matrix falls back to the identity, so measure then returns the raw values.
    if (!invert(sensed, inverse))
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // truth = M * sensed, so M = truth * inverse of sensed; being linear, it is exact for any
    // mixture of these primaries.
    return multiply(truth, inverse);
}

ColorMath::Xyz ColorimeterResponse::measure(const Spectrum &radiance, int technology) const
{
    return ColorMath::transform(correctionMatrix(technology), raw(radiance));
}
