#pragma once

#include "CDigitalController.h"

// A controller that speaks MCCS: it reports DDC support and can look for a hardware LUT.
class CMCCSController : public CDigitalController
{
public:
    using CDigitalController::CDigitalController;

    int SupportsDDC(VESAMonitorContext context) override;
    int SupportsDisplayHardwareLUT(VESAMonitorContext context) override;
    int GetDisplayHardwareLUT(
        unsigned short *red, unsigned short *green, unsigned short *blue, int count) override;
    int SetDisplayHardwareLUT(
        unsigned short *red, unsigned short *green, unsigned short *blue, int count) override;

protected:
    int32_t m_hardwareLutChecked = 0;
    int32_t m_hardwareLutSupported = 0;
};
