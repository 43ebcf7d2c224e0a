#include "InstrumentReading.h"

ColorMath::Xyz InstrumentReading::labWhite()
{
    const ColorMath::Xyz d50 = Spectrum::fromTable(CieData::Table::IlluminantD50).tristimulus();
    const double scale = 100.0 / d50.Y;
    return {d50.X * scale, 100.0, d50.Z * scale};
}

InstrumentReading InstrumentReading::emissive(const Spectrum &radiance, const ColorMath::Xyz &xyz)
{
    InstrumentReading r;
    r.spectral = radiance;
    r.xyz = xyz;
    r.yxy = ColorMath::toYxy(xyz);
    r.lab = ColorMath::toLab(xyz, labWhite());
    r.hasLab = true;
    return r;
}

InstrumentReading InstrumentReading::ambient(const Spectrum &irradiance)
{
    InstrumentReading r;
    r.spectral = irradiance;
    r.xyz = irradiance.tristimulus();
    r.yxy = ColorMath::toYxy(r.xyz);
    r.lux = r.xyz.Y;
    return r;
}
