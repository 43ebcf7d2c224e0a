#pragma once

#include "IBacklight.h"

class SimulatedDisplayList;
class WorldState;

// The backlight of the world's displays that have one, kept in the world state.
class SimulatedBacklight : public IBacklight
{
public:
    SimulatedBacklight(const SimulatedDisplayList &displays, WorldState &state);

    bool hasBacklight(int displayId) const override;
    bool brightness(int displayId, double &level) const override;
    bool setBrightness(int displayId, double level) override;

private:
    const SimulatedDisplayList &m_displays;
    WorldState &m_state;
};
