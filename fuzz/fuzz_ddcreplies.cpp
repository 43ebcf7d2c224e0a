// A monitor's answers over DDC/CI, as a hostile monitor would give them: the input is the bytes
// the bus returns, one read after another (a length byte, then the reply: DDC/CI frames, VCP
// replies, capabilities fragments), with the monitor's E-EDID block taken from it first.
#include "DdcFuzzSupport.h"

#include <CMacDDCCIController.h>
#include <CVesaMonitor.h>
#include <EdidParser.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    DdcFuzz::useScratchFolders();
    DdcFuzz::StreamPlatform platform(data, size);
    setCurrentDdcPlatform(&platform);
    {
        std::vector<char> edid(256, 0);
        const std::vector<uint8_t> block = platform.take(128);
        std::copy(block.begin(), block.end(), edid.begin());
        EDIDInfo info;
        ParseEDIDV13(reinterpret_cast<const uint8_t *>(edid.data()), &info);

        CVesaMonitor monitor;
        monitor.SetEDIDExternally(edid.data());
        char name[CVesaMonitorBase::kNameSize];
        monitor.GetNameFromEDID(name);
        monitor.GetSerialNumberFromEDID();
        auto *controller = new CMacDDCCIController(&platform);
        controller->SetDisplayID(1);
        monitor.SetController(controller);
        if (controller->OpenDevice(VESAMonitorContext(), 0)) {
            controller->SupportsDDC(monitor.m_monitorContext);
            monitor.GetCapabilitiesString();
            monitor.GetPhotometry();
            // What the control table hands on lies within the control's range.
            for (const DigitalMonitorControl &c : monitor.m_vcpControls->controls) {
                if (c.enabled && (c.value < 0 || c.value > 1000))
                    std::abort();
            }
            uint16_t current = 0;
            uint16_t maximum = 0;
            monitor.GetControlVal(0x10, &current, &maximum);
            monitor.SetControlVal(0x12, 40);
        }
    }
    setCurrentDdcPlatform(nullptr);
    return 0;
}
