#pragma once

#include "ChannelCurve.h"
#include "ColourTypes.h"
#include "Matrix3.h"
#include "MeasuredPair.h"

#include <QVector>

// A model of the display fitted to its readings: black, the three primaries, a tone curve
// per channel and, for displays whose channels interact, product terms of the channels'
// linear outputs. Drives are normalised (0..1); XYZ is absolute (cd/m2).
class DisplayModel
{
public:
    enum class FitResult {
        Ok,
        MissingPrimaries, // no usable full red, green, blue or white reading
        SingularPrimaries,
    };
    enum class Curves {
        Smoothed, // as far as the readings' spread calls for
        AsRead, // through the readings: a first look that must show where they leave a smooth curve
    };

    // flare is removed from every reading first (zero when flare correction is off).
    FitResult fit(
        const QVector<MeasuredPair> &pairs, const Xyz &flare, Curves curves = Curves::Smoothed);

    bool isAdditive() const { return m_additive; }
    // Mean colour difference between mixtures and the sum of their channels' readings.
    double additivityError() const { return m_additivityError; }
    // Typical difference between repeated readings of one patch (CIEDE2000).
    double noiseEstimate() const { return m_noise; }
    // The readings' relative spread of luminance, pooled over every repeated patch.
    double relativeNoise() const { return m_relativeNoise; }
    // Mean squared z-score of the mixtures against the sum of their channels: near 1 when
    // the channels add up and the miss is the instrument's noise.
    double additivityScore() const { return m_additivityScore; }
    // How far the mixtures miss product terms fitted on all the other mixtures
    // (leave-one-out), as a share of how far they miss the sum of their channels; below one
    // where the product terms predict better. Negative when the mixtures are too few to tell.
    double heldOutShare() const { return m_heldOutShare; }

    Xyz black() const { return m_black; }
    Xyz primary(int channel) const { return m_primaries.column(channel); }
    const ChannelCurve &curve(int channel) const { return m_curves[channel]; }

    // XYZ for linear channel outputs (0..1 each).
    Xyz fromLinear(const double t[3]) const;
    // XYZ for normalised drives.
    Xyz fromDrive(const double drive[3]) const;
    // Linear outputs that give the XYZ; may fall outside 0..1 when the display cannot show it.
    // `start`, when given, is a guess near the answer (a neighbouring colour's outputs).
    void toLinear(const Xyz &xyz, double t[3], const double *start = nullptr) const;
    Xyz white() const;

    // Mean CIEDE2000 between the model and the (averaged) readings of the given pairs.
    double meanError(const QVector<MeasuredPair> &pairs, const Xyz &flare) const;

private:
    // Product terms from the averaged readings of mixtures of two or three channels.
    void fitInteraction(const QVector<MeasuredPair> &mixtures);
    // Newton's method on the product terms from t; false when it does not settle in the
    // given number of steps.
    bool newton(const Xyz &xyz, double t[3], int iterations) const;
    // Scales the driven light (not the black) in X, Y and Z each.
    void scaleLight(const double scale[3]);

    Xyz m_black;
    Matrix3 m_primaries;
    Matrix3 m_inverse;
    ChannelCurve m_curves[3];
    // Product terms: red*green, green*blue, red*blue, red*green*blue.
    Xyz m_interaction[4];
    bool m_additive = true;
    double m_additivityError = 0.0;
    double m_noise = 0.0;
    double m_relativeNoise = 0.0;
    double m_additivityScore = 0.0;
    double m_heldOutShare = -1.0;
};
