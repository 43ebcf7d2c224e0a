#pragma once

#include "IDdcPlatform.h"
#include "LinuxI2cBus.h"
#include "SleepingClock.h"
#include "XrandrOutputs.h"

#include <string>

// The machine's displays and buses: the connected DRM connectors in sysfs with their E-EDID and
// the i2c-dev bus of each, USB devices from sysfs. The desktop has no place in sysfs: each
// connector takes the place of the X output showing the same E-EDID, and a connector that
// cannot be told apart that way is left out (a monitor would be adjusted while the instrument
// measures another).
class LinuxDdcPlatform : public IDdcPlatform
{
public:
    // The outputs of the X server; readXrandrOutputs by default, a fixture in tests.
    using OutputSource = std::vector<XrandrOutput> (*)();

    explicit LinuxDdcPlatform(std::string drmRoot = "/sys/class/drm",
        std::string deviceRoot = "/dev", std::string usbRoot = "/sys/bus/usb/devices",
        LinuxI2cBus::Transfer transfer = nullptr, OutputSource outputs = nullptr);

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
    // The connectors matched to an X output, in connector order, with the output's place.
    std::vector<std::pair<Connector, DdcDisplay>> matchedConnectors() const;

    std::string m_drmRoot;
    std::string m_deviceRoot;
    std::string m_usbRoot;
    LinuxI2cBus::Transfer m_transfer = nullptr;
    OutputSource m_outputs = nullptr;
    SleepingClock m_clock;
};
