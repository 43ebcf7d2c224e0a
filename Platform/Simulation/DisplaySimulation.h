#pragma once

#include "MonitorControls.h"
#include "PanelModel.h"
#include "RoomLight.h"

#include <QVector>

// One display as light leaves it: the pixel value goes through the video card's LUT, the
// monitor's controls and the panel; the room light the screen reflects is added.
class DisplaySimulation
{
public:
    DisplaySimulation() = default;
    DisplaySimulation(const PanelModel &panel, const PanelControls &controls,
        const QVector<quint16> &lut, const RoomLight &room);

    const PanelModel &panel() const { return m_panel; }
    const PanelControls &controls() const { return m_controls; }

    // The video card's output for an 8-bit pixel value, 0..1. An empty LUT, or one that is
    // not 3 x 256 entries, passes the value through.
    double lutOutput(int channel, int value) const;
    // The radiance at the screen's surface for an 8-bit RGB pixel.
    Spectrum radiance(int red, int green, int blue) const;
    // The same for pixel values between the 8-bit steps (0..255), as a deeper frame buffer
    // sends them: the LUT is interpolated between its entries.
    Spectrum radiance(const std::array<double, 3> &pixel) const;

private:
    PanelModel m_panel;
    PanelControls m_controls;
    QVector<quint16> m_lut;
    Spectrum m_flare;
};
