/*
 * Declares the controller base class, whose virtual calls a monitor uses to open a device, read
 * and write VCP controls, read control groups into a table and reach hardware LUTs. Subclasses
 * override the calls they support.
 */
#pragma once

#include "MccsTypes.h"

class IDdcPlatform;

// The base of the controllers through which a monitor reads and sets its controls. It never
// touches hardware: reads report failure, writes report fixed values. It keeps the per-code
// value offsets and substitute codes that a monitor definition file sets.
class CDigitalController
{
public:
    // `platform` gives the clock for the waits; the current platform when null.
    explicit CDigitalController(IDdcPlatform *platform = nullptr);
    virtual ~CDigitalController();

    virtual const char *GetControllerType();
    // Both return 1 in the base class; OpenDevice also resets offsets and substitutes.
    virtual int OpenDevice(VESAMonitorContext *context, short flags);
    virtual int CloseDevice(VESAMonitorContext *context, short flags);
    // Control values are unsigned 16-bit, as MCCS carries them.
    virtual int SetVCPFeature(VESAMonitorContext context, DMC_CONTROL code, uint16_t value);
    // Fills maximum and current. DDC_GetControl accepts a reply only with a 0 return, a 0
    // resultCode and a nonzero maximum.
    virtual int GetVCPFeatureEx(VESAMonitorContext context, DMC_CONTROL code, uint16_t *maximum,
        uint16_t *current, short *resultCode);
    virtual int FindPhotometry(VESAMonitorContext context, DigitalMonitorMCCS *controls);
    virtual int FindGeometry(VESAMonitorContext context, DigitalMonitorMCCS *controls);
    virtual int FindImage(VESAMonitorContext context, DigitalMonitorMCCS *controls);
    virtual int GetEDIDBlock(VESAMonitorContext context, int block, unsigned char *bytes);
    virtual void SetMonitorObject(void *monitor);
    virtual int GetCapabilities(VESAMonitorContext context, char *text, unsigned short *length);
    virtual int IsDigitallyEnabled();
    virtual int InitLocalData();
    virtual int FindDDCPhotometry(VESAMonitorContext context, DigitalMonitorMCCS *controls);
    virtual int FindDDCGeometry(VESAMonitorContext context, DigitalMonitorMCCS *controls);
    virtual int FindDDCImage(VESAMonitorContext context, DigitalMonitorMCCS *controls);
    virtual int DDC_GetControl(
        VESAMonitorContext context, DMC_CONTROL code, DigitalMonitorControl *control);
    virtual int IsSoftwareDDC();
    // Stored only for codes 0..255; other codes read back as 0.
    virtual void SetDMCOffset(DMC_CONTROL code, short offset);
    virtual short GetDMCOffset(DMC_CONTROL code);
    // Without a substitute set, a code maps to itself.
    virtual DMC_CONTROL GetMappedControl(DMC_CONTROL code);
    virtual void SetMappedControl(DMC_CONTROL code, DMC_CONTROL substitute);
    virtual int SaveMonitorSettings(VESAMonitorContext context);
    virtual int EnableOnScreenControls(VESAMonitorContext context, bool enable);
    virtual int CanProbeForBrightness();
    virtual int CanProbeForContrast();
    virtual int DefaultBrightnessEnabledValue();
    virtual int DefaultContrastEnabledValue();
    // Depth and channels are only stored here; they start at 0 and InitLocalData resets them.
    virtual void SetInternalLUTDepth(int depth);
    virtual void SetInternalLUTChannels(int channels);
    virtual int GetInternalLUTDepth();
    virtual int GetInternalLUTChannels();
    // The base reports no DDC support and no hardware LUT, and both LUT calls return 0.
    virtual int SupportsDDC(VESAMonitorContext context);
    virtual int SupportsDisplayHardwareLUT(VESAMonitorContext context);
    virtual int GetDisplayHardwareLUT(
        unsigned short *red, unsigned short *green, unsigned short *blue, int count);
    virtual int SetDisplayHardwareLUT(
        unsigned short *red, unsigned short *green, unsigned short *blue, int count);

protected:
    // Both sleep through the platform's clock and do nothing without a platform.
    void sleepMilliseconds(unsigned long milliseconds);
    void sleepMicroseconds(unsigned long microseconds);
    IDdcPlatform *platform() const { return m_platform; }

private:
    int readGroup(VESAMonitorContext context, DigitalMonitorMCCS *controls,
        const DMC_CONTROL *codes, int count);

    // Indexed directly by control code, hence 256 entries; InitLocalData fills both tables.
    short m_offsets[256];
    // Entry i holds the code used in place of i; it is i until SetMappedControl changes it.
    int32_t m_substitutes[256];
    int32_t m_internalLutDepth = 0;
    int32_t m_internalLutChannels = 0;
    IDdcPlatform *m_platform = nullptr;
    void *m_monitor = nullptr;
};
