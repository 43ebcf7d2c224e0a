#include "SimulatedDisplayList.h"

#include "DisplayScreens.h"

#include <QScreen>

#include <algorithm>

SimulatedDisplayList::SimulatedDisplayList(const World &world)
    : m_ordered(world.displays())
{
    std::stable_partition(
        m_ordered.begin(), m_ordered.end(), [](const World::Display &d) { return d.primary; });
}

QList<DisplayDescription> SimulatedDisplayList::displays() const
{
    QList<DisplayDescription> list;
    for (int id = 0; id < m_ordered.size(); ++id) {
        const World::Display &display = m_ordered.at(id);
        DisplayDescription d;
        d.id = id;
        d.name = display.name;
        d.outputName = display.key;
        d.edid = display.edid;
        d.geometry = display.geometry;
        d.primary = display.primary;
        d.mirrored = !display.mirrorOf.isEmpty()
            || std::any_of(m_ordered.cbegin(), m_ordered.cend(),
                [&](const World::Display &other) { return other.mirrorOf == display.key; });
        // A display whose screen the application does not have (a plain QCoreApplication has
        // none: the install tool, the shim's callers) keeps the world's geometry and no screen:
        // nothing can be painted on it.
        if (const QScreen *screen = DisplayScreens::screen(display.screen)) {
            d.geometry = screen->geometry();
            d.screenName = screen->name();
            d.screenNumber = display.screen;
        }
        list.append(d);
    }
    return list;
}

const World::Display *SimulatedDisplayList::worldDisplay(int displayId) const
{
    if (displayId < 0 || displayId >= m_ordered.size())
        return nullptr;
    return &m_ordered.at(displayId);
}
