#pragma once

#include "ColorMath.h"
#include "Spectrum.h"

#include <array>

// The colorimeter's three sensors. Their filters follow the CIE observer only roughly, as real
// filters do, so raw readings are turned into XYZ by a correction matrix made for one display
// technology: exact for light of that technology, a little off for any other.
class ColorimeterResponse
{
public:
    ColorimeterResponse();

    // The sensors' signal for a radiance, in the units of tristimulus values.
    ColorMath::Xyz raw(const Spectrum &radiance) const;
    // The correction matrix of a generic display technology (1..22), fitted on its primaries.
    ColorMath::Matrix3 correctionMatrix(int technology) const;
    // XYZ as the instrument reports it with the matrix of `technology`.
    ColorMath::Xyz measure(const Spectrum &radiance, int technology) const;

private:
    std::array<std::array<double, Spectrum::kBands>, 3> m_sensitivity;
};
