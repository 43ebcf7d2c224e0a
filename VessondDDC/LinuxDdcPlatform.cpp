#include "LinuxDdcPlatform.h"

#include "LinuxI2cBus.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/usbdevice_fs.h>
#include <regex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::vector<std::string> entries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (dirent *e = ::readdir(dir)) {
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string firstLine(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<uint8_t> fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool isBusName(const std::string &name)
{
    static const std::regex bus("i2c-[0-9]+");
    return std::regex_match(name, bus);
}

class LinuxUsbDevice : public IUsbControlDevice
{
public:
    explicit LinuxUsbDevice(int fd)
        : m_fd(fd)
    { }
    ~LinuxUsbDevice() override { ::close(m_fd); }

    int controlRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
        uint8_t *data, uint16_t length) override
    {
        usbdevfs_ctrltransfer transfer {};
        transfer.bRequestType = requestType;
        transfer.bRequest = request;
        transfer.wValue = value;
        transfer.wIndex = index;
        transfer.wLength = length;
        transfer.timeout = 1000;
        transfer.data = data;
        return ::ioctl(m_fd, USBDEVFS_CONTROL, &transfer) < 0 ? -errno : 0;
    }

private:
    int m_fd;
};

} // namespace

LinuxDdcPlatform::LinuxDdcPlatform(std::string drmRoot, std::string deviceRoot, std::string usbRoot,
    LinuxI2cBus::Transfer transfer)
    : m_drmRoot(std::move(drmRoot))
    , m_deviceRoot(std::move(deviceRoot))
    , m_usbRoot(std::move(usbRoot))
    , m_transfer(transfer)
{ }

std::string LinuxDdcPlatform::busDeviceOf(const std::string &connectorFolder) const
{
    char target[512];
    const ssize_t n = ::readlink((connectorFolder + "/ddc").c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        std::string link(target);
        const std::string name = link.substr(link.find_last_of('/') + 1);
        if (isBusName(name))
            return m_deviceRoot + "/" + name;
    }
    for (const std::string &name : entries(connectorFolder)) {
        if (isBusName(name))
            return m_deviceRoot + "/" + name;
    }
    return std::string();
}

std::vector<LinuxDdcPlatform::Connector> LinuxDdcPlatform::connectedConnectors() const
{
    static const std::regex connectorName("card[0-9]+-.+");
    std::vector<Connector> connectors;
    for (const std::string &name : entries(m_drmRoot)) {
        if (!std::regex_match(name, connectorName))
            continue;
        const std::string folder = m_drmRoot + "/" + name;
        if (firstLine(folder + "/status") != "connected")
            continue;
        connectors.push_back({folder, busDeviceOf(folder)});
    }
    return connectors;
}

std::vector<DdcDisplay> LinuxDdcPlatform::activeDisplays()
{
    std::vector<DdcDisplay> displays;
    int x = 0;
    uint32_t id = 1;
    for (const Connector &c : connectedConnectors()) {
        DdcDisplay d;
        d.displayId = id++;
        int width = 0;
        int height = 0;
        if (std::sscanf(firstLine(c.folder + "/modes").c_str(), "%dx%d", &width, &height) != 2) {
            width = 1920;
            height = 1080;
        }
        d.x = x;
        d.width = width;
        d.height = height;
        x += width;
        d.edid = fileBytes(c.folder + "/edid");
        d.adapterName = c.folder.substr(c.folder.find_last_of('/') + 1);
        if (d.edid.empty() && !c.busDevice.empty()) {
            if (auto bus = LinuxI2cBus::open(c.busDevice, m_transfer))
                bus->readEdid(d.edid);
        }
        displays.push_back(d);
    }
    return displays;
}

std::unique_ptr<II2cBus> LinuxDdcPlatform::openBus(uint32_t displayId)
{
    const std::vector<Connector> connectors = connectedConnectors();
    if (displayId < 1 || displayId > connectors.size())
        return nullptr;
    const std::string &device = connectors[displayId - 1].busDevice;
    if (device.empty())
        return nullptr;
    return LinuxI2cBus::open(device, m_transfer);
}

std::unique_ptr<IUsbControlDevice> LinuxDdcPlatform::openUsbDevice(
    uint16_t vendorId, uint16_t productId, int index)
{
    int seen = 0;
    for (const std::string &name : entries(m_usbRoot)) {
        const std::string folder = m_usbRoot + "/" + name;
        unsigned vendor = 0;
        unsigned product = 0;
        if (std::sscanf(firstLine(folder + "/idVendor").c_str(), "%x", &vendor) != 1
            || std::sscanf(firstLine(folder + "/idProduct").c_str(), "%x", &product) != 1)
            continue;
        if (vendor != vendorId || product != productId || seen++ != index)
            continue;
        int bus = 0;
        int device = 0;
        if (std::sscanf(firstLine(folder + "/busnum").c_str(), "%d", &bus) != 1
            || std::sscanf(firstLine(folder + "/devnum").c_str(), "%d", &device) != 1)
            return nullptr;
        char path[64];
        std::snprintf(path, sizeof path, "/bus/usb/%03d/%03d", bus, device);
        const int fd = ::open((m_deviceRoot + path).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        return std::make_unique<LinuxUsbDevice>(fd);
    }
    return nullptr;
}
