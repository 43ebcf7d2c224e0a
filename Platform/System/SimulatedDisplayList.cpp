#include "SimulatedDisplayList.h"

#include <QGuiApplication>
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
    // A plain QCoreApplication (the install tool, the shim's callers) has no screens to map.
    const bool hasScreens = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const QList<QScreen *> screens = hasScreens ? QGuiApplication::screens() : QList<QScreen *>();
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
        // A display whose screen the application does not have keeps the world's geometry and
        // no screen: nothing can be painted on it.
        if (display.screen >= 0 && display.screen < screens.size()) {
            const QScreen *screen = screens.at(display.screen);
            d.geometry = screen->geometry();
            d.screenName = screen->name();
            d.screenIndex = display.screen;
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
