#pragma once

#include "Spectrum.h"

#include <QtGlobal>

#include <random>

// Seeded instrument noise, so a run can be repeated. The noise is put on the light itself
// (a common part and a small part per band), so every value derived from one reading agrees.
class ReadingNoise
{
public:
    // `relativeSigma` is the standard deviation of Y relative to Y (0 switches noise off).
    explicit ReadingNoise(double relativeSigma = 0.0, quint32 seed = 1);

    double relativeSigma() const { return m_sigma; }
    Spectrum apply(const Spectrum &light);

private:
    double m_sigma;
    std::mt19937 m_engine;
    std::normal_distribution<double> m_normal;
};
