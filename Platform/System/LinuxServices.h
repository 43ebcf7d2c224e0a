/*
 * Bundles the Linux implementation of each system service behind SystemServices; each accessor
 * hands out a reference to a member this object owns, so those references are valid only while it
 * lives. The profile store and backlight keep references to the display list member.
 */
#pragma once

#include "SystemServices.h"

#include "LinuxBacklight.h"
#include "LinuxDisplayList.h"
#include "LinuxGammaTables.h"
#include "LinuxProcesses.h"
#include "LinuxProfileStore.h"
#include "LinuxSleepInhibitor.h"
#include "LinuxUsbDevices.h"

// The OS services of the Linux desktop this program runs on: X11 with XRandR, the session
// bus and sysfs.
class LinuxServices : public SystemServices
{
public:
    LinuxServices();

    Backend backend() const override { return Backend::Linux; }

    IDisplayList &displayList() override { return m_displayList; }
    IGammaTables &gammaTables() override { return m_gammaTables; }
    IProfileStore &profileStore() override { return m_profileStore; }
    ISleepInhibitor &sleepInhibitor() override { return m_sleepInhibitor; }
    IBacklight &backlight() override { return m_backlight; }
    IUsbDevices &usbDevices() override { return m_usbDevices; }
    IProcesses &processes() override { return m_processes; }

private:
    // Declared before m_profileStore and m_backlight, which hold a reference to it; members are
    // built in declaration order, so it must stay first.
    LinuxDisplayList m_displayList;
    LinuxGammaTables m_gammaTables;
    LinuxProfileStore m_profileStore;
    LinuxSleepInhibitor m_sleepInhibitor;
    LinuxBacklight m_backlight;
    LinuxUsbDevices m_usbDevices;
    LinuxProcesses m_processes;
};
