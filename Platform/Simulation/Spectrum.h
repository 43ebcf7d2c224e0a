#pragma once

#include "ColorMath.h"

#include <CieTables.h>

#include <array>

// A spectral power distribution on the instrument's grid: 36 bands, 380 to 730 nm in 10 nm steps.
// Display light is a radiance in W/(sr m2 nm), room light an irradiance in W/(m2 nm).
class Spectrum
{
public:
    static constexpr int kBands = CieData::kBands36;
    static constexpr int kStartNm = CieData::kStartNm;
    static constexpr int kStepNm = CieData::kStep36;
    // Maximum luminous efficacy of radiation (lm/W), so tristimulus values come out in cd/m2
    // for a radiance and in lux for an irradiance.
    static constexpr double kLuminousEfficacy = 683.0;

    Spectrum() { m_values.fill(0.0); }
    explicit Spectrum(const std::array<double, kBands> &values)
        : m_values(values)
    { }

    static Spectrum fromTable(CieData::Table table);
    // A normalised bell of the given peak wavelength and full width at half maximum.
    static Spectrum gaussian(double peakNm, double fullWidthNm);

    static int wavelength(int band) { return kStartNm + band * kStepNm; }

    double operator[](int band) const { return m_values[band]; }
    double &operator[](int band) { return m_values[band]; }
    const std::array<double, kBands> &values() const { return m_values; }

    Spectrum &operator+=(const Spectrum &other);
    Spectrum operator+(const Spectrum &other) const;
    Spectrum operator*(double factor) const;

    // CIE 1931 2-degree tristimulus values, absolute (times kLuminousEfficacy and the band width).
    ColorMath::Xyz tristimulus() const;
    // The sum of value times weight times band width over the grid.
    double weightedSum(const double *weights) const;

private:
    std::array<double, kBands> m_values;
};
