/*
 * Reports DDC support without asking the monitor. The hardware-LUT query reads VCP code 0x73,
 * marks the check done in m_hardwareLutChecked and reports 0, while LUT reads and writes return 0.
 */
#include "CMCCSController.h"

int CMCCSController::SupportsDDC(VESAMonitorContext)
{
    return 1;
}

int CMCCSController::SupportsDisplayHardwareLUT(VESAMonitorContext context)
{
    uint16_t maximum = 0;
    uint16_t current = 0;
    short resultCode = 0;
    GetVCPFeatureEx(context, 0x73, &maximum, &current, &resultCode);
    m_hardwareLutChecked = 1;
    return 0;
}

int CMCCSController::GetDisplayHardwareLUT(
    unsigned short *, unsigned short *, unsigned short *, int)
{
    return 0;
}

int CMCCSController::SetDisplayHardwareLUT(
    unsigned short *, unsigned short *, unsigned short *, int)
{
    return 0;
}
