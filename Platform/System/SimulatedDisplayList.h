#pragma once

#include "IDisplayList.h"

#include "World.h"

// The world's displays, primary first and then in the order of the world file, each shown
// through the Qt screen the world maps it onto when the application has that screen.
class SimulatedDisplayList : public IDisplayList
{
public:
    explicit SimulatedDisplayList(const World &world);

    QList<DisplayDescription> displays() const override;

    // The world's display behind `displayId`, or nullptr when there is none.
    const World::Display *worldDisplay(int displayId) const;

private:
    QList<World::Display> m_ordered;
};
