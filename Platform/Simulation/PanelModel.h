#pragma once

#include "ColorMath.h"
#include "PanelControls.h"
#include "Spectrum.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <array>

// The light a display panel emits for a drive level per channel, in the spectral domain.
//
// Read from a display's "panel" section:
//   "technology"     generic display technology 1..22 (shapes of the primaries' spectra)
//   "primaries"      {"red": [x, y], "green": [x, y], "blue": [x, y]}
//   "white"          [x, y] of full white
//   "maxLuminance"   cd/m2 of full white with the controls at their nominal values
//   "blackLuminance" cd/m2 of black (light leaking through a closed panel), below maxLuminance
//   "toneResponse"   "sRGB", one exponent, three exponents (red, green, blue), or tables:
//                    {"table": [...]} for all channels or {"red": [...], "green": [...],
//                    "blue": [...]}, each the output (0 at black, 1 at full drive, never
//                    falling) at evenly spaced drives, at least two values
//   "interaction"    0..0.5: how much the other channels dim a channel (0 = additive)
//   "sag"            0..0.5: how much the whole panel dims as the total drive rises, as a
//                    power supply that cannot keep up does (0 = none)
class PanelModel
{
public:
    enum class Curve { Power, SRgb, Table };

    // False with `error` set when the section is incomplete or describes no possible panel
    // (a primary the technology cannot produce, a white outside the primaries' triangle).
    static bool fromJson(const QJsonObject &panel, PanelModel &model, QString *error);

    int technology() const { return m_technology; }
    double maxLuminance() const { return m_maxLuminance; }
    // The spectrum of one primary at full drive, and of black.
    const Spectrum &primary(int channel) const { return m_primaries[channel]; }
    const Spectrum &black() const { return m_black; }

    // The tone response of `channel` for a drive 0..1.
    double toneResponse(int channel, double drive) const;
    // Radiance for the video signal 0..1 per channel (after the video card's LUT), passed
    // through the controls and the panel.
    Spectrum emission(
        const std::array<double, 3> &signal, const PanelControls &controls = {}) const;

private:
    int m_technology = 1;
    double m_maxLuminance = 0.0;
    Curve m_curve = Curve::Power;
    std::array<double, 3> m_gamma {{2.2, 2.2, 2.2}};
    std::array<QVector<double>, 3> m_tables;
    double m_interaction = 0.0;
    double m_sag = 0.0;
    std::array<Spectrum, 3> m_primaries;
    Spectrum m_black;
};
