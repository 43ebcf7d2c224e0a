/*
 * Presents the loaded world to the DDC library. Each world display becomes a DdcDisplay numbered
 * from 1 in world order. A bus opened on that number is a SimulatedMccsMonitor over the same
 * display entry and the shared state folder. USB lookups match world devices by vendor, product
 * and occurrence. The constructor picks the clock and loads the world, and isValid() reports
 * whether that loading succeeded.
 */
#include "SimulatedDdcPlatform.h"

#include "SimulatedMccsMonitor.h"

namespace {

// A USB device of the world: it takes vendor requests and answers nothing.
class SimulatedUsbDevice : public IUsbControlDevice
{
public:
    // Zero-fills the whole reply buffer and returns 0 whatever the request, so a reader always
    // gets length zero bytes.
    int controlRequest(
        uint8_t, uint8_t, uint16_t, uint16_t, uint8_t *data, uint16_t length) override
    {
        std::fill(data, data + length, 0);
        return 0;
    }
};

} // namespace

const char *const SimulatedDdcPlatform::kClockVariable = "TINTORO_SIM_DDC_CLOCK";

SimulatedDdcPlatform::SimulatedDdcPlatform(
    IDdcClock *clock, const QString &worldPath, const QString &stateFolder)
    : m_stateFolder(stateFolder)
    , m_clock(clock)
{
    // A clock passed in always wins, and the environment variable is consulted only when none was
    // given. The owned VirtualClock lives as long as the platform, so m_clock stays valid;
    // otherwise m_clock stays null and clock() falls back to the sleeping clock.
    if (!m_clock && qgetenv(kClockVariable) == "virtual") {
        m_ownClock = std::make_unique<VirtualClock>();
        m_clock = m_ownClock.get();
    }
    QString error;
    m_valid = World::load(worldPath, m_world, &error);
    if (!m_valid)
        qWarning("Simulated DDC: %s", qPrintable(error));
}

std::vector<DdcDisplay> SimulatedDdcPlatform::activeDisplays()
{
    std::vector<DdcDisplay> displays;
    // Ids are 1-based positions in m_world.displays(), and openBus relies on the same order:
    // display id 3 is the third world display.
    uint32_t id = 1;
    for (const World::Display &d : m_world.displays()) {
        DdcDisplay out;
        out.displayId = id++;
        out.x = d.geometry.x();
        out.y = d.geometry.y();
        out.width = d.geometry.width();
        out.height = d.geometry.height();
        out.edid.assign(d.edid.cbegin(), d.edid.cend());
        out.adapterName = QStringLiteral("Simulated graphics (%1)").arg(d.key).toStdString();
        out.outputName = d.key.toStdString();
        displays.push_back(out);
    }
    return displays;
}

std::unique_ptr<II2cBus> SimulatedDdcPlatform::openBus(uint32_t displayId)
{
    const QList<World::Display> &displays = m_world.displays();
    // Reverses the numbering in activeDisplays. Id 0 or an id past the list gives null, as does a
    // display whose ddc flag is false.
    if (displayId < 1 || displayId > static_cast<uint32_t>(displays.size()))
        return nullptr;
    const World::Display &display = displays.at(static_cast<int>(displayId - 1));
    if (!display.ddc)
        return nullptr;
    // Each call makes a new monitor. Controls and state faults live in the state folder and are
    // shared, but the staged reply, EDID offset and world faults belong to each object.
    return std::make_unique<SimulatedMccsMonitor>(display, m_stateFolder);
}

std::unique_ptr<IUsbControlDevice> SimulatedDdcPlatform::openUsbDevice(
    uint16_t vendorId, uint16_t productId, int index)
{
    int seen = 0;
    for (const World::UsbDevice &d : m_world.usbDevices()) {
        // seen increments only after vendor and product already match, because && short-circuits,
        // so index counts matching devices only: with two matches, index 1 is the second.
        if (d.vendorId == vendorId && d.productId == productId && seen++ == index)
            return std::make_unique<SimulatedUsbDevice>();
    }
    return nullptr;
}
