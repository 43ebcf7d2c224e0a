#pragma once

#include "DisplaySystemDescriptorBlock.h"
#include "MccsTypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDigitalController;
class CDisplayAdapter;
class CGenericCalibrator;

// One display the monitor world found: its identity (E-EDID, name, desktop bounds, display id),
// the controller through which its MCCS controls are read and written, its capabilities string
// and the per-monitor record with the settings of its definition file.
class CVesaMonitorBase
{
public:
    // What a read of one control came to: its value, a monitor that does not give the control
    // (it answers "unsupported", or its capabilities leave it out), or no good answer this time
    // (no reply, a bad or drifting reply, a halt).
    enum class ControlReading { Read, NotOffered, Unreadable };

    // One extended control of the definition file.
    struct VcpEx
    {
        int16_t code;
        char name[32];
        int32_t controlType;
    };
    // The gain and bias limits of one colour preset of the definition file.
    struct MAX_GAIN_BIAS_DATA
    {
        int16_t code;
        int16_t MaxGainRed, MaxBiasRed, LimitGainRed, LimitBiasRed;
        int16_t MaxGainGreen, MaxBiasGreen, LimitGainGreen, LimitBiasGreen;
        int16_t MaxGainBlue, MaxBiasBlue, LimitGainBlue, LimitBiasBlue;
        int16_t MaxGainAll, MaxBiasAll, LimitGainAll, LimitBiasAll;
    };

    CVesaMonitorBase();
    virtual ~CVesaMonitorBase();
    CVesaMonitorBase(const CVesaMonitorBase &) = delete;
    CVesaMonitorBase &operator=(const CVesaMonitorBase &) = delete;

    virtual char *ReturnAliasedName(char **name);
    virtual const char *GetSerialNumberFromEDID();
    virtual int LoadMonitorAliasList();
    virtual int ClearMonitorAliasList();
    virtual void SetController(CDigitalController *controller);
    virtual CDigitalController *GetController();
    virtual CDisplayAdapter *GetDisplayAdapter();
    virtual void SetDisplayAdapter(CDisplayAdapter *adapter);
    // `name` has room for kNameSize bytes. 1 with the name, 0 when it is empty.
    virtual int GetNameFromEDID(char *name);
    virtual int GetOSDControls();
    virtual int GetCapabilitiesString();
    virtual int GetPhotometry();
    // Control values are unsigned 16-bit. 1 when the control reads steadily.
    virtual int GetControlVal(DMC_CONTROL code, uint16_t *current, uint16_t *maximum);
    // 1 when the monitor took the value (it reads back what was written; a write-only command,
    // when it went out). 0 also when the monitor's capabilities do not list the code, and when
    // the write observer refused it: it did not go out, and the run under way ends as a stopped
    // one.
    virtual int SetControlVal(DMC_CONTROL code, uint16_t value);
    virtual int SetEDIDExternally(const char *edid);
    virtual void Cleanup() { }
    virtual int BuildMDFFileNameFromEDID(char *out, int size);
    virtual int ProcessMonitorProfileFile();
    virtual void SetDefaultBlackPoint(double value) { m_defaultBlackPoint = value; }
    virtual void SetDefaultWhitePoint(double value) { m_defaultWhitePoint = value; }
    virtual short GetPreferredMonitorPreset() { return m_dsdb.block.preferredPreset; }
    virtual void SetPreferredMonitorPreset(short preset) { m_dsdb.block.preferredPreset = preset; }
    virtual const char *GetCapabilitiesStringBuffer() { return m_capabilities; }
    virtual int16_t GetCapabilitiesStringLength() { return m_capabilitiesLength; }
    virtual float GetMCCSVersion();
    virtual int RunningDigital() { return DigitallyEnabled() ? 1 : 0; }
    virtual int DigitallyEnabled();
    virtual int DiscoverDMCControl(DMC_CONTROL code);
    virtual void DiscoverContrastAndBrightness();

    // Reads a control as GetControlVal does, telling why it could not be read.
    ControlReading ReadControl(DMC_CONTROL code, uint16_t *current, uint16_t *maximum);

    const char *GetDisplayableName();
    void SetForcedNonDigitalReason(const char *reason);
    int MDFValid() const { return m_bMDFValid; }
    const char *LookupMonitorAlias(const char *name) const;

    enum { kNameSize = 40 };

    std::vector<std::pair<std::string, std::string>> m_aliasList;
    int32_t m_rcLeft = 0, m_rcRight = 0, m_rcTop = 0, m_rcBottom = 0;
    int32_t m_bEDIDValid = 0;
    int32_t m_bCapabilitiesValid = 0;
    int32_t m_bPhotometryValid = 0;
    int32_t m_bOnDesktop = 0;
    int32_t m_bMDFValid = 0;
    int32_t m_bSoftDDCSupported = 1;
    VESAMonitorContext m_monitorContext;
    CDSDB m_dsdb;
    CDisplayAdapter *m_displayAdapter = nullptr;
    EDIDInfo m_parsedEDID;
    MonitorCapabilities m_parsedCapabilities;
    DigitalMonitorMCCS *m_vcpControls = nullptr;
    int16_t m_sDarkGreyPoint = 60;
    int16_t m_vcpExCount = 0;
    VcpEx m_vcpEx[20];
    int16_t m_colorPresetCount = 0;
    MAX_GAIN_BIAS_DATA m_colorPresets[10];
    char m_capabilities[32768];
    int16_t m_capabilitiesLength = 0;
    int32_t m_bBrightnessEnabled = 0;
    int32_t m_bContrastEnabled = 0;
    double m_defaultBlackPoint = 0.15;
    double m_defaultWhitePoint = 80.0;
    char *m_forcedNonDigitalReason = nullptr;
    int32_t m_bForcedNonDigital = 0;
    int32_t m_bEnableDesaturation = 0;
    int32_t m_bOSDControlsRead = 0;
    int32_t m_prologueType = 0;
    int32_t m_epilogueType = 0;
    uint32_t m_displayID = 0;
    // The display's output as the system names it (DdcDisplay::outputName).
    std::string m_outputName;
    // While set (a discovery or pre-calibration run), every value written is reported to it:
    // before the write, which it may refuse, and as the monitor reads it back after.
    CGenericCalibrator *m_writeObserver = nullptr;

private:
    void reportWritten(DMC_CONTROL code, uint16_t value, bool took);
    // Asks the write observer; a refusal is asked again with the value the monitor has now.
    bool writeAllowed(DMC_CONTROL code, uint16_t value);
    bool capabilitiesOffer(DMC_CONTROL code) const;
    int readDDCControl(DMC_CONTROL code, uint16_t *maximum, uint16_t *current, short *status);
};
