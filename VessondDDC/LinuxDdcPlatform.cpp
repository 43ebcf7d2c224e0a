/*
 * Builds the display list from sysfs. Each connected DRM connector gets its E-EDID from its edid
 * file, or from its i2c-dev bus when that file is empty. It is then matched to exactly one X
 * output by base block, and that output supplies its name and desktop place. Display ids are
 * 1-based positions in the matched list, recomputed on every call, so openBus must see the same
 * connectors and outputs that activeDisplays saw. USB devices are found through their sysfs id
 * files and opened through usbfs.
 */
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

// Names in a folder, without dot entries, sorted so that connector order and USB order (and with
// them display ids and device indexes) stay stable. A folder that cannot be opened gives an empty
// list.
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

// The first line without its newline; empty when the file cannot be read.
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

// Only the first 128 bytes are compared. An E-EDID shorter than that matches nothing, so a
// connector without one is never matched.
bool sameBaseBlock(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    return a.size() >= 128 && b.size() >= 128 && std::equal(a.begin(), a.begin() + 128, b.begin());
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
        // The timeout is in milliseconds; a failed ioctl returns the negated errno.
        transfer.timeout = 1000;
        transfer.data = data;
        return ::ioctl(m_fd, USBDEVFS_CONTROL, &transfer) < 0 ? -errno : 0;
    }

private:
    int m_fd;
};

} // namespace

LinuxDdcPlatform::LinuxDdcPlatform(std::string drmRoot, std::string deviceRoot, std::string usbRoot,
    LinuxI2cBus::Transfer transfer, OutputSource outputs)
    : m_drmRoot(std::move(drmRoot))
    , m_deviceRoot(std::move(deviceRoot))
    , m_usbRoot(std::move(usbRoot))
    , m_transfer(transfer)
    , m_outputs(outputs ? outputs : readXrandrOutputs)
{ }

std::string LinuxDdcPlatform::busDeviceOf(const std::string &connectorFolder) const
{
    char target[512];
    // The connector's ddc link names its bus: a target ending in i2c-5 gives the device root plus
    // "/i2c-5". One byte is held back for the terminator.
    const ssize_t n = ::readlink((connectorFolder + "/ddc").c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = '\0';
        std::string link(target);
        const std::string name = link.substr(link.find_last_of('/') + 1);
        if (isBusName(name))
            return m_deviceRoot + "/" + name;
    }
    // Without a usable link, the first i2c-N entry inside the connector folder is taken, in sorted
    // order.
    for (const std::string &name : entries(connectorFolder)) {
        if (isBusName(name))
            return m_deviceRoot + "/" + name;
    }
    return std::string();
}

std::vector<LinuxDdcPlatform::Connector> LinuxDdcPlatform::connectedConnectors() const
{
    // Connector folders are named like card0-DP-1, so card0 itself is skipped; only those whose
    // status reads "connected" are kept.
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

std::vector<std::pair<LinuxDdcPlatform::Connector, DdcDisplay>>
LinuxDdcPlatform::matchedConnectors() const
{
    const std::vector<XrandrOutput> outputs = m_outputs();
    std::vector<std::pair<Connector, DdcDisplay>> candidates;
    std::vector<int> taken(outputs.size(), 0);
    std::vector<int> outputOf;
    for (const Connector &c : connectedConnectors()) {
        DdcDisplay d;
        d.edid = fileBytes(c.folder + "/edid");
        d.adapterName = c.folder.substr(c.folder.find_last_of('/') + 1);
        // The bus is read only when sysfs gives no E-EDID.
        if (d.edid.empty() && !c.busDevice.empty()) {
            if (auto bus = LinuxI2cBus::open(c.busDevice, m_transfer))
                bus->readEdid(d.edid);
        }
        // The output showing the same E-EDID base block; among monitors alike, the output named
        // like the connector ("card0-DP-1" and "DP-1").
        std::vector<int> same;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (sameBaseBlock(d.edid, outputs[i].edid))
                same.push_back(static_cast<int>(i));
        }
        if (same.size() > 1) {
            // card0-DP-1 gives DP-1, the text after the first '-'.
            const std::string plain = d.adapterName.substr(d.adapterName.find('-') + 1);
            same.erase(std::remove_if(same.begin(), same.end(),
                           [&](int i) { return outputs[std::size_t(i)].name != plain; }),
                same.end());
        }
        // With no output, or with several still left after the name check, the connector is
        // skipped.
        if (same.size() != 1)
            continue;
        const XrandrOutput &o = outputs[std::size_t(same[0])];
        d.outputName = o.name;
        d.x = o.x;
        d.y = o.y;
        d.width = o.width;
        d.height = o.height;
        ++taken[std::size_t(same[0])];
        outputOf.push_back(same[0]);
        candidates.emplace_back(c, d);
    }
    // Two connectors on one output cannot be told apart: neither is taken.
    std::vector<std::pair<Connector, DdcDisplay>> matched;
    // taken counts candidates per output, and outputOf runs parallel to candidates. Two connectors
    // both matched to one output give taken 2, and both are dropped.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (taken[std::size_t(outputOf[i])] == 1)
            matched.push_back(candidates[i]);
    }
    return matched;
}

std::vector<DdcDisplay> LinuxDdcPlatform::activeDisplays()
{
    std::vector<DdcDisplay> displays;
    uint32_t id = 1;
    for (auto &m : matchedConnectors()) {
        // Ids start at 1, in matched order.
        m.second.displayId = id++;
        displays.push_back(m.second);
    }
    return displays;
}

std::unique_ptr<II2cBus> LinuxDdcPlatform::openBus(uint32_t displayId)
{
    // The matching is recomputed here, so id N means the Nth matched connector at this moment; a
    // change in connectors or outputs since activeDisplays can shift it.
    const auto matched = matchedConnectors();
    if (displayId < 1 || displayId > matched.size())
        return nullptr;
    const std::string &device = matched[displayId - 1].first.busDevice;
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
        // idVendor and idProduct are hexadecimal text; folders without them are skipped.
        if (std::sscanf(firstLine(folder + "/idVendor").c_str(), "%x", &vendor) != 1
            || std::sscanf(firstLine(folder + "/idProduct").c_str(), "%x", &product) != 1)
            continue;
        // seen counts only devices with matching ids, so `index` picks the index-th such device in
        // sorted folder order.
        if (vendor != vendorId || product != productId || seen++ != index)
            continue;
        int bus = 0;
        int device = 0;
        if (std::sscanf(firstLine(folder + "/busnum").c_str(), "%d", &bus) != 1
            || std::sscanf(firstLine(folder + "/devnum").c_str(), "%d", &device) != 1)
            return nullptr;
        char path[64];
        // The usbfs node: bus 1, device 7 opens the device root plus "/bus/usb/001/007".
        std::snprintf(path, sizeof path, "/bus/usb/%03d/%03d", bus, device);
        const int fd = ::open((m_deviceRoot + path).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        return std::make_unique<LinuxUsbDevice>(fd);
    }
    return nullptr;
}
