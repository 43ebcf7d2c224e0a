/*
 * Builds spectra on the 36-band grid from CIE tables or Gaussian bells, combines them band by
 * band, and integrates them against the observer functions to get absolute XYZ.
 */
#include "Spectrum.h"

#include <cmath>

Spectrum Spectrum::fromTable(CieData::Table table)
{
    // Reads kBands values from the table on the 36-band grid, starting at its first entry.
    const double *v = CieData::values(table, CieData::Grid::Bands36);
    Spectrum s;
    for (int i = 0; i < kBands; ++i)
        s.m_values[i] = v[i];
    return s;
}

Spectrum Spectrum::gaussian(double peakNm, double fullWidthNm)
{
    // Converts the full width at half maximum to sigma, since FWHM = 2·sqrt(2·ln 2)·sigma ≈
    // 2.355·sigma. A 30 nm width gives sigma ≈ 12.7 nm.
    const double sigma = fullWidthNm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    Spectrum s;
    for (int i = 0; i < kBands; ++i) {
        const double d = (wavelength(i) - peakNm) / sigma;
        s.m_values[i] = std::exp(-0.5 * d * d);
    }
    return s;
}

Spectrum &Spectrum::operator+=(const Spectrum &other)
{
    for (int i = 0; i < kBands; ++i)
        m_values[i] += other.m_values[i];
    return *this;
}

Spectrum Spectrum::operator+(const Spectrum &other) const
{
    Spectrum s = *this;
    s += other;
    return s;
}

Spectrum Spectrum::operator*(double factor) const
{
    Spectrum s = *this;
    for (double &v : s.m_values)
        v *= factor;
    return s;
}

double Spectrum::weightedSum(const double *weights) const
{
    double sum = 0.0;
    for (int i = 0; i < kBands; ++i)
        sum += m_values[i] * weights[i];
    // A rectangle-rule integral: each band counts for its 10 nm width.
    return sum * kStepNm;
}

ColorMath::Xyz Spectrum::tristimulus() const
{
    using CieData::Grid;
    using CieData::Table;
    // The factor of 683 makes Y come out in cd/m2 for a radiance and in lux for an irradiance.
    return {kLuminousEfficacy * weightedSum(CieData::values(Table::ObserverX, Grid::Bands36)),
        kLuminousEfficacy * weightedSum(CieData::values(Table::ObserverY, Grid::Bands36)),
        kLuminousEfficacy * weightedSum(CieData::values(Table::ObserverZ, Grid::Bands36))};
}
