#pragma once

#include "CMCCSController.h"

#include <cstdint>
#include <memory>

class II2cBus;

// DDC/CI over the I2C bus behind one display: frames and checksums the MCCS messages (Get VCP
// Feature, Set VCP Feature, Capabilities Request), applies the waits, attempts and read-back
// checks (none for a write-only command), and gathers the capabilities string.
class CMacDDCCIController : public CMCCSController
{
public:
    using CDigitalController::CloseDevice;
    using CDigitalController::OpenDevice;

    explicit CMacDDCCIController(IDdcPlatform *platform = nullptr);
    ~CMacDDCCIController() override;

    const char *GetControllerType() override { return "Mac DDC/CI Interface"; }
    int SetVCPFeature(VESAMonitorContext context, DMC_CONTROL code, uint16_t value) override;
    int GetVCPFeatureEx(VESAMonitorContext context, DMC_CONTROL code, uint16_t *maximum,
        uint16_t *current, short *resultCode) override;
    // `*length` holds the room of `text` on entry (at least kCapabilitiesRoom + 2 bytes) and the
    // length of the string on return.
    int GetCapabilities(VESAMonitorContext context, char *text, unsigned short *length) override;
    int IsDigitallyEnabled() override { return 1; }
    int IsSoftwareDDC() override { return 1; }
    int SupportsDDC(VESAMonitorContext context) override;

    // 1 opened, 0 not. Needs the display id first.
    virtual int OpenDevice(VESAMonitorContext context, short flags);
    // 0 when it closed an open connection, 1 when nothing was open.
    virtual int CloseDevice(VESAMonitorContext context, short flags);
    virtual int SetVCPFeatureUtil(VESAMonitorContext context, DMC_CONTROL code, uint16_t value);
    virtual int LoGetVCPFeatureUtil(VESAMonitorContext *context, DMC_CONTROL code,
        uint16_t *maximum, uint16_t *current, short *resultCode);
    virtual int LoGetVCPFeatureEx(VESAMonitorContext *context, DMC_CONTROL code, uint16_t *maximum,
        uint16_t *current, short *resultCode);

    void SetDisplayID(uint32_t displayId) { m_displayId = displayId; }
    bool isOpen() const { return m_open; }

    // 0 written, -1 failed.
    int SendI2CMessage(VESAMonitorContext *context, const uint8_t *message, int length);
    // The bus call's code; the reply, never more than `room` bytes, lands in `buffer`.
    int GetAB_I2CMessage(VESAMonitorContext *context, uint8_t *buffer, int room, int *length);

    enum { kCapabilitiesRoom = 4096, kMaxCapabilityFragments = 51 };

private:
    std::unique_ptr<II2cBus> m_bus;
    uint32_t m_displayId = 0;
    bool m_open = false;
};
