#pragma once

#include "ColorMath.h"
#include "Spectrum.h"

// Everything one reading of the colorimeter answers. Emissive readings carry no lux, ambient
// readings no Lab; absent values are flagged.
struct InstrumentReading
{
    ColorMath::Xyz xyz;
    ColorMath::Yxy yxy;
    ColorMath::Lab lab;
    bool hasLab = false;
    Spectrum spectral;
    double lux = -1.0; // -1 when the reading has none

    // Lab of emissive readings is taken against a D50 white of 100 cd/m2.
    static ColorMath::Xyz labWhite();

    // A display reading: the XYZ the sensors made of a radiance, with the radiance as the
    // instrument reports it, nudged to agree with that XYZ.
    static InstrumentReading emissive(const Spectrum &radiance, const ColorMath::Xyz &xyz);
    // A reading through the diffuser: the irradiance, its tristimulus values and lux.
    static InstrumentReading ambient(const Spectrum &irradiance);
};
