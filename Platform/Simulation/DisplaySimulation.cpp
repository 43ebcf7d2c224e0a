/*
 * Turns pixel values into light at the screen: each channel passes through the LUT, the panel
 * turns the three signals and the controls into emitted light, and the room's flare is added.
 */
#include "DisplaySimulation.h"

#include <algorithm>

DisplaySimulation::DisplaySimulation(const PanelModel &panel, const PanelControls &controls,
    const QVector<quint16> &lut, const RoomLight &room)
    : m_panel(panel)
    , m_controls(controls)
    , m_lut(lut.size() == 3 * 256 ? lut : QVector<quint16>())
    , m_flare(room.flare())
{ }

double DisplaySimulation::lutOutput(int channel, int value) const
{
    value = std::clamp(value, 0, 255);
    if (m_lut.isEmpty())
        return value / 255.0;
    return m_lut[channel * 256 + value] / 65535.0;
}

Spectrum DisplaySimulation::radiance(int red, int green, int blue) const
{
    const std::array<double, 3> signal {
        {lutOutput(0, red), lutOutput(1, green), lutOutput(2, blue)}};
    return m_panel.emission(signal, m_controls) + m_flare;
}

Spectrum DisplaySimulation::radiance(const std::array<double, 3> &pixel) const
{
    std::array<double, 3> signal;
    for (int c = 0; c < 3; ++c) {
        const double value = std::clamp(pixel[c], 0.0, 255.0);
        // Capped at 254 so below + 1 stays in the table; 255 gives below 254 and above 1, which is
        // entry 255. 127.25 mixes 0.75 of entry 127 with 0.25 of 128.
        const int below = std::min(int(value), 254);
        const double above = value - below;
        signal[c] = lutOutput(c, below) * (1.0 - above) + lutOutput(c, below + 1) * above;
    }
    return m_panel.emission(signal, m_controls) + m_flare;
}
