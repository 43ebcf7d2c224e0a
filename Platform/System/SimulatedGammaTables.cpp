#include "SimulatedGammaTables.h"

#include "SimulatedDisplayList.h"
#include "WorldState.h"

SimulatedGammaTables::SimulatedGammaTables(const SimulatedDisplayList &displays, WorldState &state)
    : m_displays(displays)
    , m_state(state)
{ }

bool SimulatedGammaTables::gammaTable(int displayId, GammaTable &table) const
{
    const World::Display *display = m_displays.worldDisplay(displayId);
    if (!display) {
        qWarning("Gamma table: there is no display %d", displayId);
        return false;
    }
    return m_state.gammaTable(display->key, table);
}

bool SimulatedGammaTables::setGammaTable(int displayId, const GammaTable &table)
{
    const World::Display *display = m_displays.worldDisplay(displayId);
    if (!display) {
        qWarning("Gamma table: there is no display %d", displayId);
        return false;
    }
    return m_state.setGammaTable(display->key, table);
}
