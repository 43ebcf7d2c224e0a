/*
 * Maps display ids to world displays through the display list. Each backlight level is kept in the
 * world state under the display's key. Ids the list does not know, and displays without a
 * backlight, answer false.
 */
#include "SimulatedBacklight.h"

#include "SimulatedDisplayList.h"
#include "WorldState.h"

SimulatedBacklight::SimulatedBacklight(const SimulatedDisplayList &displays, WorldState &state)
    : m_displays(displays)
    , m_state(state)
{ }

bool SimulatedBacklight::hasBacklight(int displayId) const
{
    const World::Display *display = m_displays.worldDisplay(displayId);
    return display && display->backlight;
}

bool SimulatedBacklight::brightness(int displayId, double &level) const
{
    if (!hasBacklight(displayId))
        return false;
    // hasBacklight has already checked the id, so worldDisplay is not null here.
    return m_state.backlight(m_displays.worldDisplay(displayId)->key, level);
}

bool SimulatedBacklight::setBrightness(int displayId, double level)
{
    if (!hasBacklight(displayId)) {
        qWarning("Backlight: display %d has none", displayId);
        return false;
    }
    return m_state.setBacklight(m_displays.worldDisplay(displayId)->key, level);
}
