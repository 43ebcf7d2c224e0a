#pragma once

#include "IGammaTables.h"

class SimulatedDisplayList;
class WorldState;

// Each display's gamma table lives in the world state, where the panel model applies it.
class SimulatedGammaTables : public IGammaTables
{
public:
    SimulatedGammaTables(const SimulatedDisplayList &displays, WorldState &state);

    bool gammaTable(int displayId, GammaTable &table) const override;
    bool setGammaTable(int displayId, const GammaTable &table) override;

private:
    const SimulatedDisplayList &m_displays;
    WorldState &m_state;
};
