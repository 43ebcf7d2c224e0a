/*
 * Builds per-channel tables that make a modelled display follow a target tone curve between a
 * chosen white and black. compute() must run first: it picks the target chromaticity, finds the
 * brightest luminance the display reaches at it, and sets the target white and black. It then
 * fills kEntries 16-bit entries per channel by inverting the model. drive() interpolates those
 * tables, and targetTone() gives the tone curve compute() samples.
 */
#include "CalibrationCurves.h"

#include "ColourMath.h"
#include "SurroundAdaptation.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

double srgbCurve(double x)
{
    // The sRGB decoding curve: linear up to 0.04045 and a 2.4 power above it.
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

bool withinDisplay(const double t[3])
{
    // Linear channel values up to 1, plus a small tolerance, count as reachable; only the upper
    // bound is tested.
    return t[0] <= 1.0 + 1e-9 && t[1] <= 1.0 + 1e-9 && t[2] <= 1.0 + 1e-9;
}

} // namespace

Xyz CalibrationCurves::targetChromaticity(
    const DisplayModel &model, const DisplayProfileSettings &settings) const
{
    // The native white with black removed, scaled to Y = 1. Every invalid setting falls back to
    // it.
    const Xyz native = model.white() - model.black();
    const Xyz nativeUnit = native * (1.0 / native.Y);
    using Kind = DisplayProfileSettings::WhitePointKind;
    switch (settings.whitePointKind) {
    case Kind::Illuminant: {
        Xyz white;
        if (ColourMath::illuminantWhite(settings.illuminant, white))
            return white;
        return nativeUnit;
    }
    case Kind::XyzValue:
        // An XYZ white needs positive Y and non-negative X and Z, and is scaled to Y = 1.
        if (settings.whiteXyz.Y > 0.0 && settings.whiteXyz.X >= 0.0 && settings.whiteXyz.Z >= 0.0)
            return settings.whiteXyz * (1.0 / settings.whiteXyz.Y);
        return nativeUnit;
    case Kind::YxyValue:
        if (settings.whiteYxy.x > 0.0 && settings.whiteYxy.y > 0.0
            && settings.whiteYxy.x + settings.whiteYxy.y < 1.0)
            return ColourMath::yxyToXyz({1.0, settings.whiteYxy.x, settings.whiteYxy.y});
        return nativeUnit;
    case Kind::Native:
        break;
    }
    return nativeUnit;
}

double CalibrationCurves::brightestAt(const DisplayModel &model, const Xyz &chromaticity) const
{
    // The channel that saturates first limits the white; the outputs grow with luminance.
    double lo = 0.0;
    // Bisects luminance between 0 and twice the native white's Y. 80 halvings leave the interval
    // negligibly small, and lo stays the highest luminance found reachable.
    double hi = model.white().Y * 2.0;
    for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (lo + hi);
        double t[3];
        model.toLinear(chromaticity * mid, t);
        if (withinDisplay(t))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void CalibrationCurves::compute(const DisplayModel &model, const DisplayProfileSettings &settings)
{
    m_toneCurve = settings.toneCurve;
    m_gamma = settings.gamma > 0.0 ? settings.gamma : 2.2;
    m_surround = settings.useCiecam02;
    m_ambientLux = settings.ambientLux;

    const Xyz chromaticity = targetChromaticity(model, settings);
    m_maximumLuminance = brightestAt(model, chromaticity);
    double luminance = m_maximumLuminance;
    // A target luminance only lowers the white; it never raises it past what the display reaches.
    if (!settings.nativeLuminance && settings.hitTargetLuminance && settings.targetLuminance > 0.0)
        luminance = std::min(luminance, settings.targetLuminance);
    m_targetWhite = chromaticity * luminance;

    // Black is raised (with neutral light) only when the contrast asks for more than the
    // display's own black.
    m_targetBlack = model.black();
    if (settings.contrastRatio > 0.0) {
        // Example: a white of 120 cd/m² with contrast 1000 asks for a black of 0.12. If the
        // display's black is 0.05, 0.07 of the target chromaticity is added.
        const double blackY = luminance / settings.contrastRatio;
        if (blackY > m_targetBlack.Y)
            m_targetBlack = m_targetBlack + chromaticity * (blackY - m_targetBlack.Y);
    }

    for (int c = 0; c < 3; ++c)
        m_tables[c].fill(0, kEntries);
    double previous[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < kEntries; ++i) {
        const double x = double(i) / (kEntries - 1);
        // Each entry interpolates XYZ from black to white by the tone value, so entry 0 is the
        // target black and the last entry is the target white.
        const Xyz target = m_targetBlack + (m_targetWhite - m_targetBlack) * targetTone(x);
        double t[3];
        model.toLinear(target, t);
        for (int c = 0; c < 3; ++c) {
            // Curves never fall back: rounding noise near black must not reverse them.
            double d = model.curve(c).inverse(std::clamp(t[c], 0.0, 1.0));
            d = std::max(d, previous[c]);
            previous[c] = d;
            m_tables[c][i] = quint16(qRound(std::clamp(d, 0.0, 1.0) * 65535.0));
        }
    }
}

double CalibrationCurves::targetTone(double input) const
{
    const double x = std::clamp(input, 0.0, 1.0);
    double tone = m_toneCurve == DisplayProfileSettings::ToneCurve::Srgb ? srgbCurve(x)
                                                                         : std::pow(x, m_gamma);
    if (m_surround)
        tone = SurroundAdaptation(m_targetWhite.Y, m_ambientLux).adapt(tone);
    return tone;
}

double CalibrationCurves::drive(int channel, double input) const
{
    const QVector<quint16> &table = m_tables[channel];
    const double position = std::clamp(input, 0.0, 1.0) * (kEntries - 1);
    // i is capped, so input 1.0 uses the last pair with f = 1 and returns the last entry.
    const int i = std::min(int(position), kEntries - 2);
    const double f = position - i;
    return ((1.0 - f) * table[i] + f * table[i + 1]) / 65535.0;
}
