/*
 * Implements the base controller. The device and VCP calls answer with fixed values, while the
 * shared logic reads groups of controls into a DigitalMonitorMCCS table and keeps per-code offsets
 * and substitute codes. Each Find method calls its FindDDC counterpart, which walks a fixed code
 * list through readGroup and DDC_GetControl. Because these are virtual, a subclass that supplies
 * GetVCPFeatureEx reuses the reading and retries. The constructor and OpenDevice both reset the
 * tables through InitLocalData.
 */
#include "CDigitalController.h"

#include "IDdcPlatform.h"

#include <cstring>

namespace {

// The codes each Find method reads, in order; a code that DMC_GetIndexForControl does not know is
// skipped.
const DMC_CONTROL kPhotometryControls[] = {0x10, 0x12, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70, 0x54};
const DMC_CONTROL kGeometryControls[]
    = {0x20, 0x30, 0x22, 0x32, 0x26, 0x24, 0x40, 0x41, 0x42, 0x43, 0x44};
const DMC_CONTROL kImageControls[]
    = {0x38, 0x39, 0x28, 0x29, 0x3A, 0x3C, 0x46, 0x48, 0x4A, 0x4C, 0x56};

// Guards every index into the 256-entry offset and substitute tables.
bool inTable(DMC_CONTROL code)
{
    return code >= 0 && code < 256;
}

} // namespace

CDigitalController::CDigitalController(IDdcPlatform *platform)
    : m_platform(platform ? platform : currentDdcPlatform())
{
    // Needed because the two tables are plain arrays that no member initializer fills.
    InitLocalData();
}

CDigitalController::~CDigitalController() = default;

const char *CDigitalController::GetControllerType()
{
    return "<<Base Class>>";
}

int CDigitalController::OpenDevice(VESAMonitorContext *, short)
{
    // Reopening a device drops any offsets and substitutes set earlier.
    InitLocalData();
    return 1;
}

int CDigitalController::CloseDevice(VESAMonitorContext *, short)
{
    return 1;
}

int CDigitalController::SetVCPFeature(VESAMonitorContext, DMC_CONTROL, uint16_t)
{
    return 1;
}

int CDigitalController::GetVCPFeatureEx(
    VESAMonitorContext, DMC_CONTROL, uint16_t *, uint16_t *, short *)
{
    return 1;
}

int CDigitalController::FindPhotometry(VESAMonitorContext context, DigitalMonitorMCCS *controls)
{
    return FindDDCPhotometry(context, controls);
}

int CDigitalController::FindGeometry(VESAMonitorContext context, DigitalMonitorMCCS *controls)
{
    return FindDDCGeometry(context, controls);
}

int CDigitalController::FindImage(VESAMonitorContext context, DigitalMonitorMCCS *controls)
{
    return FindDDCImage(context, controls);
}

int CDigitalController::GetEDIDBlock(VESAMonitorContext, int, unsigned char *)
{
    return 0;
}

void CDigitalController::SetMonitorObject(void *monitor)
{
    m_monitor = monitor;
}

int CDigitalController::GetCapabilities(VESAMonitorContext, char *, unsigned short *)
{
    return -1;
}

int CDigitalController::IsDigitallyEnabled()
{
    return 1;
}

int CDigitalController::InitLocalData()
{
    // Offsets start at 0 and every code substitutes itself, so GetMappedControl returns its
    // argument until SetMappedControl changes it.
    for (int i = 0; i < 256; ++i) {
        m_offsets[i] = 0;
        m_substitutes[i] = i;
    }
    m_internalLutDepth = 0;
    m_internalLutChannels = 0;
    return 1;
}

int CDigitalController::readGroup(
    VESAMonitorContext context, DigitalMonitorMCCS *controls, const DMC_CONTROL *codes, int count)
{
    for (int i = 0; i < count; ++i) {
        const DMC_CONTROL_INDEX row = DMC_GetIndexForControl(codes[i]);
        // Unknown codes and a null table are skipped, and the result is 1 whatever happened.
        if (row >= 0 && controls)
            DDC_GetControl(context, codes[i], &controls->controls[row]);
    }
    return 1;
}

int CDigitalController::FindDDCPhotometry(VESAMonitorContext context, DigitalMonitorMCCS *controls)
{
    return readGroup(context, controls, kPhotometryControls,
        sizeof kPhotometryControls / sizeof kPhotometryControls[0]);
}

int CDigitalController::FindDDCGeometry(VESAMonitorContext context, DigitalMonitorMCCS *controls)
{
    return readGroup(context, controls, kGeometryControls,
        sizeof kGeometryControls / sizeof kGeometryControls[0]);
}

int CDigitalController::FindDDCImage(VESAMonitorContext context, DigitalMonitorMCCS *controls)
{
    return readGroup(
        context, controls, kImageControls, sizeof kImageControls / sizeof kImageControls[0]);
}

int CDigitalController::DDC_GetControl(
    VESAMonitorContext context, DMC_CONTROL code, DigitalMonitorControl *control)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint16_t maximum = 0;
        uint16_t current = 0;
        short resultCode = 0;
        // Up to four attempts, 100 ms apart. A nonzero return stops at once, while a reply with a
        // result code or a zero maximum is tried again.
        const int read = GetVCPFeatureEx(context, code, &maximum, &current, &resultCode);
        control->code = code;
        control->minimum = 0;
        control->maximum = maximum;
        control->current = current;
        control->name = DM_ReturnStringNameFromControl(code);
        if (read == 0 && resultCode == 0 && maximum > 0) {
            control->enabled = 1;
            // value is current rescaled to 0..1000. For example, maximum 100 and current 40 give
            // scale 10 and value 400.
            control->scale = 1000.0 / maximum;
            control->value = static_cast<int16_t>(control->scale * current);
            return 1;
        }
        // A failed attempt leaves the row disabled with value and scale 0, which is what the
        // caller sees after the last attempt.
        control->value = 0;
        control->enabled = 0;
        control->scale = 0.0;
        sleepMilliseconds(100);
        if (read != 0)
            break;
    }
    // Returns 1 even when every attempt failed; enabled carries the outcome.
    return 1;
}

int CDigitalController::IsSoftwareDDC()
{
    return 0;
}

void CDigitalController::SetDMCOffset(DMC_CONTROL code, short offset)
{
    // Codes outside 0..255 are ignored when set and read back as 0.
    if (inTable(code))
        m_offsets[code] = offset;
}

short CDigitalController::GetDMCOffset(DMC_CONTROL code)
{
    return inTable(code) ? m_offsets[code] : 0;
}

DMC_CONTROL CDigitalController::GetMappedControl(DMC_CONTROL code)
{
    // An out-of-range code maps to itself.
    return inTable(code) ? m_substitutes[code] : code;
}

void CDigitalController::SetMappedControl(DMC_CONTROL code, DMC_CONTROL substitute)
{
    // Both codes must be in range, so a substitute never points outside the table.
    if (inTable(code) && inTable(substitute))
        m_substitutes[code] = substitute;
}

int CDigitalController::SaveMonitorSettings(VESAMonitorContext)
{
    return 1;
}

int CDigitalController::EnableOnScreenControls(VESAMonitorContext, bool)
{
    return 1;
}

int CDigitalController::CanProbeForBrightness()
{
    return 0;
}

int CDigitalController::CanProbeForContrast()
{
    return 0;
}

int CDigitalController::DefaultBrightnessEnabledValue()
{
    return 1;
}

int CDigitalController::DefaultContrastEnabledValue()
{
    return 1;
}

void CDigitalController::SetInternalLUTDepth(int depth)
{
    m_internalLutDepth = depth;
}

void CDigitalController::SetInternalLUTChannels(int channels)
{
    m_internalLutChannels = channels;
}

int CDigitalController::GetInternalLUTDepth()
{
    return m_internalLutDepth;
}

int CDigitalController::GetInternalLUTChannels()
{
    return m_internalLutChannels;
}

int CDigitalController::SupportsDDC(VESAMonitorContext)
{
    return 0;
}

int CDigitalController::SupportsDisplayHardwareLUT(VESAMonitorContext)
{
    return 0;
}

int CDigitalController::GetDisplayHardwareLUT(
    unsigned short *, unsigned short *, unsigned short *, int)
{
    return 0;
}

int CDigitalController::SetDisplayHardwareLUT(
    unsigned short *, unsigned short *, unsigned short *, int)
{
    return 0;
}

void CDigitalController::sleepMilliseconds(unsigned long milliseconds)
{
    // For example, 100 ms becomes 100000 microseconds.
    sleepMicroseconds(milliseconds * 1000);
}

void CDigitalController::sleepMicroseconds(unsigned long microseconds)
{
    // Without a platform the wait is skipped and returns at once.
    if (m_platform)
        m_platform->clock().sleepMicroseconds(microseconds);
}
