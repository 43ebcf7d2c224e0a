#include "SimulatedServices.h"

SimulatedServices::SimulatedServices()
    : SimulatedServices(loadWorld(), World::stateFolderPath())
{ }

SimulatedServices::SimulatedServices(const World &world, const QString &stateFolder)
    : m_world(world)
    , m_state(stateFolder)
    , m_displayList(m_world)
    , m_gammaTables(m_displayList, m_state)
    , m_profileStore(m_displayList, m_state)
    , m_sleepInhibitor(m_state)
    , m_backlight(m_displayList, m_state)
    , m_usbDevices(m_world)
    , m_processes(m_state)
{ }

World SimulatedServices::loadWorld()
{
    // A world that cannot be read leaves no displays; the error is logged by the loader.
    World world;
    World::load(World::worldFilePath(), world, nullptr);
    return world;
}
