#include "ReadingNoise.h"

#include <algorithm>

ReadingNoise::ReadingNoise(double relativeSigma, quint32 seed)
    : m_sigma(std::max(0.0, relativeSigma))
    , m_engine(seed)
{ }

Spectrum ReadingNoise::apply(const Spectrum &light)
{
    if (m_sigma <= 0.0)
        return light;
    // Most of Y's spread is common to all bands; the per-band part averages down over the
    // roughly ten bands a display primary covers.
    const double common = 1.0 + 0.9 * m_sigma * m_normal(m_engine);
    Spectrum noisy;
    for (int i = 0; i < Spectrum::kBands; ++i)
        noisy[i] = std::max(0.0, light[i] * common * (1.0 + 1.4 * m_sigma * m_normal(m_engine)));
    return noisy;
}
