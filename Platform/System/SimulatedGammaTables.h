#pragma once

#include "IGammaTables.h"

class SimulatedDisplayList;
class WorldState;

// Each display's gamma table lives in the world state, where the panel model applies it.
// Faults for tests: while the state's "gammaDriver" section holds "refuseChanges": n > 0, the
// next n changes are refused; with "ignoreChanges": n > 0, the next n are reported done and
// leave the table as it was.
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
