#pragma once

#include "ColourTypes.h"
#include "DisplayModel.h"
#include "DisplayProfileSettings.h"

#include <QVector>

// The video-card curves that bring a display to the target white point, luminance,
// contrast and tone response, computed on its fitted model.
class CalibrationCurves
{
public:
    static constexpr int kEntries = 256;

    void compute(const DisplayModel &model, const DisplayProfileSettings &settings);

    // The 16-bit table of a channel (256 entries), as loaded into the video card.
    const QVector<quint16> &table(int channel) const { return m_tables[channel]; }
    // The drive the loaded table gives for a normalised input (linear between entries).
    double drive(int channel, double input) const;

    // Targets the curves aim at (absolute XYZ).
    Xyz targetWhite() const { return m_targetWhite; }
    Xyz targetBlack() const { return m_targetBlack; }
    // Relative tone of the grey axis (0 at the target black, 1 at the target white).
    double targetTone(double input) const;

    // The brightest white the display gives at the target chromaticity.
    double maximumLuminance() const { return m_maximumLuminance; }

private:
    Xyz targetChromaticity(const DisplayModel &model, const DisplayProfileSettings &settings) const;
    double brightestAt(const DisplayModel &model, const Xyz &chromaticity) const;

    QVector<quint16> m_tables[3];
    Xyz m_targetWhite;
    Xyz m_targetBlack;
    double m_maximumLuminance = 0.0;
    DisplayProfileSettings::ToneCurve m_toneCurve = DisplayProfileSettings::ToneCurve::Gamma;
    double m_gamma = 2.2;
    bool m_surround = false;
    double m_ambientLux = 0.0;
};
