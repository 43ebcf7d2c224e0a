/*
 * Assembles colorimeter readings. Emissive readings keep the sensors' XYZ, reshape the radiance to
 * agree with it and add Yxy and Lab against a D50 white scaled to Y 100; ambient readings report
 * the irradiance as it is, with its Y as lux.
 */
#include "InstrumentReading.h"

#include <algorithm>

ColorMath::Xyz InstrumentReading::labWhite()
{
    const ColorMath::Xyz d50 = Spectrum::fromTable(CieData::Table::IlluminantD50).tristimulus();
    // Only the scale changes: X and Z keep their ratio to Y.
    const double scale = 100.0 / d50.Y;
    return {d50.X * scale, 100.0, d50.Z * scale};
}

namespace {

// The light reshaped, smoothly and by little, so that its tristimulus values are the ones the
// sensors reported: what the instrument answers must agree with itself.
Spectrum agreeing(const Spectrum &light, const ColorMath::Xyz &target)
{
    using namespace ColorMath;
    using CieData::Grid;
    using CieData::Table;
    const Table observer[3] = {Table::ObserverX, Table::ObserverY, Table::ObserverZ};
    Spectrum shaped[3];
    for (int k = 0; k < 3; ++k) {
        const double *w = CieData::values(observer[k], Grid::Bands36);
        double peak = 0.0;
        for (int i = 0; i < Spectrum::kBands; ++i)
            peak = std::max(peak, w[i]);
        for (int i = 0; i < Spectrum::kBands; ++i)
            shaped[k][i] = light[i] * w[i] / peak;
    }
    Matrix3 toCoefficients;
    // The matrix gives the XYZ change per unit of each shape; its inverse turns the missing XYZ
    // into the three coefficients. If it is singular, the light is kept as it is.
    if (!invert(
            fromColumns(shaped[0].tristimulus(), shaped[1].tristimulus(), shaped[2].tristimulus()),
            toCoefficients))
        return light;
    const Xyz now = light.tristimulus();
    const Xyz c = transform(toCoefficients, {target.X - now.X, target.Y - now.Y, target.Z - now.Z});
    Spectrum out = light + shaped[0] * c.X + shaped[1] * c.Y + shaped[2] * c.Z;
    // Negative bands are clipped to 0, so after a large correction the tristimulus values can
    // differ from the target.
    for (int i = 0; i < Spectrum::kBands; ++i)
        out[i] = std::max(0.0, out[i]);
    return out;
}

} // namespace

InstrumentReading InstrumentReading::emissive(const Spectrum &radiance, const ColorMath::Xyz &xyz)
{
    InstrumentReading r;
    r.spectral = agreeing(radiance, xyz);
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
