/*
 * Bundles the simulated version of each OS service around one world and one state folder, and
 * hands them out through the SystemServices interface. All services share the same WorldState. The
 * gamma, profile and backlight services map display ids through the single display list.
 */
#pragma once

#include "SystemServices.h"

#include "SimulatedBacklight.h"
#include "SimulatedDisplayList.h"
#include "SimulatedGammaTables.h"
#include "SimulatedProcesses.h"
#include "SimulatedProfileStore.h"
#include "SimulatedSleepInhibitor.h"
#include "SimulatedUsbDevices.h"
#include "World.h"
#include "WorldState.h"

// The OS services of the simulated world: the world file named by TINTORO_SIM_WORLD (or the
// default world) and the state folder named by TINTORO_SIM_STATE.
class SimulatedServices : public SystemServices
{
public:
    // Loads the world from World::worldFilePath() and takes the state folder from
    // World::stateFolderPath().
    SimulatedServices();
    SimulatedServices(const World &world, const QString &stateFolder);

    Backend backend() const override { return Backend::Simulated; }
    const World &world() const { return m_world; }
    WorldState &state() { return m_state; }

    IDisplayList &displayList() override { return m_displayList; }
    IGammaTables &gammaTables() override { return m_gammaTables; }
    IProfileStore &profileStore() override { return m_profileStore; }
    ISleepInhibitor &sleepInhibitor() override { return m_sleepInhibitor; }
    IBacklight &backlight() override { return m_backlight; }
    IUsbDevices &usbDevices() override { return m_usbDevices; }
    IProcesses &processes() override { return m_processes; }

private:
    static World loadWorld();

    // Members are built in declaration order. m_world and m_state must stay above the services
    // that keep references to them. The display list copies the world's displays when it is built.
    World m_world;
    WorldState m_state;
    SimulatedDisplayList m_displayList;
    SimulatedGammaTables m_gammaTables;
    SimulatedProfileStore m_profileStore;
    SimulatedSleepInhibitor m_sleepInhibitor;
    SimulatedBacklight m_backlight;
    SimulatedUsbDevices m_usbDevices;
    SimulatedProcesses m_processes;
};
