#pragma once

#include "ColourTypes.h"
#include "Matrix3.h"

#include <QVector>

#include <random>

// A display computed from known primaries, tone curves and black: the truth the engine's
// fit is checked against. Optional channel interaction makes it non-additive; optional
// seeded noise makes its readings imperfect.
class SyntheticDisplay
{
public:
    struct Description
    {
        double primaries[3][2]; // xy of red, green, blue
        double whiteLuminance; // cd/m2 with all channels full
        double whiteXy[2];
        double gamma[3];
        double blackLuminance; // cd/m2, at the white's chromaticity
        double interaction = 0.0; // share of light lost when other channels are on
        double bump[3] = {0.0, 0.0, 0.0}; // a rise off the power law between drives 0.5 and 0.75
    };

    explicit SyntheticDisplay(const Description &description);

    // XYZ (cd/m2) for drives 0..1 straight into the panel.
    Xyz emit(const double drive[3]) const;
    // The light for a device colour with the video-card tables (256 entries each) loaded, or
    // none when tables is null.
    Xyz trueColour(const DeviceRgb &rgb, const QVector<quint16> *tables = nullptr) const;
    // The same as an instrument reads it, noise included.
    Xyz read(const DeviceRgb &rgb, const QVector<quint16> *tables = nullptr);
    void setNoise(double relative, unsigned seed);

private:
    Description m_d;
    Matrix3 m_primaries;
    Xyz m_black;
    double m_noise = 0.0;
    std::mt19937 m_random;
};
