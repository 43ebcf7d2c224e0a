#pragma once

// Adapts the grey axis to the room with the achromatic part of CIECAM02: a grey keeps the
// lightness it has in a dim surround when the surround is darker or brighter. A brighter
// room makes mid-tones look darker, so they are raised, and the other way round.
class SurroundAdaptation
{
public:
    // whiteLuminance: the display's white in cd/m2; ambientLux: illuminance of the room.
    SurroundAdaptation(double whiteLuminance, double ambientLux);

    // Relative luminance (0..1 of the white) to show for the given one.
    double adapt(double relativeY) const;
    // The surround exponent c of the room and of the dim reference.
    double surroundC() const { return m_c; }
    static double referenceC();

private:
    double achromatic(double relativeY) const;
    double fromAchromatic(double a) const;

    double m_fl = 1.0;
    double m_c = 0.59;
};
