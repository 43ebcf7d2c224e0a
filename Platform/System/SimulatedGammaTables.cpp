#include "SimulatedGammaTables.h"

#include "SimulatedDisplayList.h"
#include "WorldState.h"

#include <QJsonObject>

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
    // A driver that refuses the next changes, as a test asks through the state.
    const QString section = QStringLiteral("gammaDriver");
    const QString key = QStringLiteral("refuseChanges");
    QJsonObject driver;
    bool refused = false;
    if (m_state.readSection(section, driver) && driver.value(key).toInt() > 0) {
        m_state.updateSection(section, [&refused, &key](QJsonObject &driver) {
            const int left = driver.value(key).toInt();
            if (left > 0) {
                driver.insert(key, left - 1);
                refused = true;
            }
        });
    }
    if (refused) {
        qWarning("Gamma table: the world refuses a change of display %d", displayId);
        return false;
    }
    return m_state.setGammaTable(display->key, table);
}
