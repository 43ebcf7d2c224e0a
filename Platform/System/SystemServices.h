#pragma once

#include <memory>

class IBacklight;
class IDisplayList;
class IGammaTables;
class IProcesses;
class IProfileStore;
class ISleepInhibitor;
class IUsbDevices;

// The operating-system services the programs use, from one backend chosen once at start-up:
// TINTORO_PLATFORM=sim (the default: the simulated world) or TINTORO_PLATFORM=linux.
class SystemServices
{
public:
    enum class Backend { Simulated, Linux };

    static SystemServices &instance();
    // Replaces the services (tests); the previous ones are destroyed.
    static void install(std::unique_ptr<SystemServices> services);
    static Backend backendFromEnvironment();
    static std::unique_ptr<SystemServices> create(Backend backend);

    virtual ~SystemServices();
    virtual Backend backend() const = 0;

    virtual IDisplayList &displayList() = 0;
    virtual IGammaTables &gammaTables() = 0;
    virtual IProfileStore &profileStore() = 0;
    virtual ISleepInhibitor &sleepInhibitor() = 0;
    virtual IBacklight &backlight() = 0;
    virtual IUsbDevices &usbDevices() = 0;
    virtual IProcesses &processes() = 0;
};
