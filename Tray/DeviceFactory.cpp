#include "DeviceFactory.h"

#include "BroltSettings.h"
#include "KeloD3Driver.h"
#include "KeloD3SDKWrapper.h"
#include "Utilities.h"

namespace {
// The tray waits for no patch: its readings come seconds apart, so the framework's answers
// need not be fetched as often as during a patch series, and an idle tray rarely wakes.
const int kBusyPumpMs = 50;
const int kIdlePumpMs = 2000;
} // namespace

DeviceFactory *DeviceFactory::getInstance()
{
    static DeviceFactory *instance = new DeviceFactory;
    return instance;
}

IBroltDriver *DeviceFactory::createDriver(MeasurementDevice, SolutionEnum)
{
    auto *wrapper
        = new KeloD3SDKWrapper(BroltSettings::getInstance(), *Utilities::getInstance(), nullptr);
    wrapper->setEventPumpIntervals(kBusyPumpMs, kIdlePumpMs);
    return new KeloD3Driver(wrapper);
}
