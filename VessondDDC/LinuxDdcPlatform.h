#pragma once

#include "IDdcPlatform.h"
#include "LinuxI2cBus.h"
#include "SleepingClock.h"

#include <string>

// The machine's displays and buses: the connected DRM connectors in sysfs with their E-EDID and
// the i2c-dev bus of each, USB devices from sysfs. The desktop has no place in sysfs, so the
// displays are laid out left to right in connector order, each as large as its first mode.
class LinuxDdcPlatform : public IDdcPlatform
{
public:
    explicit LinuxDdcPlatform(std::string drmRoot = "/sys/class/drm",
        std::string deviceRoot = "/dev", std::string usbRoot = "/sys/bus/usb/devices",
        LinuxI2cBus::Transfer transfer = nullptr);

    std::vector<DdcDisplay> activeDisplays() override;
    std::unique_ptr<II2cBus> openBus(uint32_t displayId) override;
    std::unique_ptr<IUsbControlDevice> openUsbDevice(
        uint16_t vendorId, uint16_t productId, int index) override;
    IDdcClock &clock() override { return m_clock; }

    // The i2c-dev device of a connector folder, or empty.
    std::string busDeviceOf(const std::string &connectorFolder) const;

private:
    struct Connector
    {
        std::string folder;
        std::string busDevice;
    };
    std::vector<Connector> connectedConnectors() const;

    std::string m_drmRoot;
    std::string m_deviceRoot;
    std::string m_usbRoot;
    LinuxI2cBus::Transfer m_transfer = nullptr;
    SleepingClock m_clock;
};
