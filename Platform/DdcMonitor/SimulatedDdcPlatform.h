#pragma once

#include <IDdcPlatform.h>
#include <SleepingClock.h>
#include <VirtualClock.h>
#include <World.h>

#include <memory>

// The DDC library's platform on the simulated world: the world's displays with their desktop
// place and E-EDID, an MCCS monitor on the bus of each display that speaks DDC/CI, and the
// world's USB devices. Sleeps go to the given clock (a virtual one in tests); without one, to a
// virtual clock of its own when TINTORO_SIM_DDC_CLOCK is "virtual" (so that a program's tests
// on the simulated monitor do not sit through its waits), else really.
class SimulatedDdcPlatform : public IDdcPlatform
{
public:
    explicit SimulatedDdcPlatform(IDdcClock *clock = nullptr,
        const QString &worldPath = World::worldFilePath(),
        const QString &stateFolder = World::stateFolderPath());

    bool isValid() const { return m_valid; }
    const World &world() const { return m_world; }

    std::vector<DdcDisplay> activeDisplays() override;
    std::unique_ptr<II2cBus> openBus(uint32_t displayId) override;
    std::unique_ptr<IUsbControlDevice> openUsbDevice(
        uint16_t vendorId, uint16_t productId, int index) override;
    IDdcClock &clock() override { return m_clock ? *m_clock : m_sleepingClock; }

    static const char *const kClockVariable; // "TINTORO_SIM_DDC_CLOCK"

private:
    World m_world;
    QString m_stateFolder;
    bool m_valid = false;
    IDdcClock *m_clock = nullptr;
    SleepingClock m_sleepingClock;
    std::unique_ptr<VirtualClock> m_ownClock;
};
