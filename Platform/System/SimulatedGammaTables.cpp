/*
 * Reads and writes each display's gamma table in the world state by display key, after mapping the
 * id through the display list. Before a write it may use up one count from the state's gammaDriver
 * section. That count makes the write fail or do nothing.
 */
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
    // A driver that refuses the next changes, or one that takes them without effect (as when
    // another program puts its own curves back at once), as a test asks through the state.
    const QString section = QStringLiteral("gammaDriver");
    QJsonObject driver;
    QString fault;
    if (m_state.readSection(section, driver)) {
        // refuseChanges is tried first. Once a count is taken, fault is set and the other key is
        // skipped, so each change uses at most one count. For example, refuseChanges 1 and
        // ignoreChanges 2 give one refused change, then two ignored ones, then real writes.
        for (const QString &key :
            {QStringLiteral("refuseChanges"), QStringLiteral("ignoreChanges")}) {
            if (fault.isEmpty() && driver.value(key).toInt() > 0) {
                // The count is checked again inside the update, and fault is set only if a count
                // was taken there. If the stored count is already zero, the write goes ahead.
                m_state.updateSection(section, [&fault, &key](QJsonObject &driver) {
                    const int left = driver.value(key).toInt();
                    if (left > 0) {
                        driver.insert(key, left - 1);
                        fault = key;
                    }
                });
            }
        }
    }
    if (fault == QLatin1String("refuseChanges")) {
        qWarning("Gamma table: the world refuses a change of display %d", displayId);
        return false;
    }
    if (!fault.isEmpty()) {
        qWarning("Gamma table: the world ignores a change of display %d", displayId);
        // An ignored change reports success while the stored table stays as it was.
        return true;
    }
    return m_state.setGammaTable(display->key, table);
}
