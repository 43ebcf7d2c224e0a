/*
 * Implements one monitor: its name and serial from the parsed E-EDID, its capabilities string, its
 * photometry, and the reading and writing of its MCCS controls through its controller. Reads are
 * repeated until two in a row agree, so a drifting reply is not taken as a value. Writes pass
 * three gates in order: the parsed capabilities must list the code, the write observer must allow
 * it, and then the observer is told what the monitor reads back. Once GetCapabilitiesString has
 * succeeded, reads and writes of codes the capabilities omit are filtered out.
 */
#include "CVesaMonitorBase.h"

#include "CDigitalController.h"
#include "CGenericCalibrator.h"
#include "CNullController.h"
#include "DataFileLocations.h"
#include "DdcMath.h"
#include "EdidParser.h"
#include "IDdcPlatform.h"
#include "MccsMessages.h"
#include "QvLog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A failed capabilities request is retried, so the loop makes at most six requests (attempts 0 to
// 5).
const int kCapabilitiesRetries = 5;

} // namespace

CVesaMonitorBase::CVesaMonitorBase()
{
    std::memset(&m_parsedEDID, 0, sizeof m_parsedEDID);
    std::memset(&m_parsedCapabilities, 0, sizeof m_parsedCapabilities);
    std::memset(m_vcpEx, 0, sizeof m_vcpEx);
    std::memset(m_colorPresets, 0, sizeof m_colorPresets);
    std::memset(m_capabilities, 0, sizeof m_capabilities);
    // Points into this monitor's own m_dsdb, so it stays valid for the monitor's whole life.
    m_vcpControls = &m_dsdb.block.controls;
    // Starting on the shared null controller keeps GetController non-null until SetController
    // installs another.
    m_monitorContext.controller = sharedNullController();
    LoadMonitorAliasList();
}

CVesaMonitorBase::~CVesaMonitorBase()
{
    // The device is closed on whichever controller is installed. Only a controller of this
    // monitor's own is deleted, because the shared null controller is held by every monitor that
    // has no other.
    CDigitalController *controller = m_monitorContext.controller;
    if (controller) {
        controller->CloseDevice(&m_monitorContext, 0);
        if (controller != sharedNullController())
            delete controller;
    }
    m_monitorContext.controller = sharedNullController();
    std::free(m_forcedNonDigitalReason);
    ClearMonitorAliasList();
}

int CVesaMonitorBase::SetEDIDExternally(const char *edid)
{
    // Copies a full rawEdid block, so `edid` must hold at least that many bytes. The monitor is
    // marked valid and 1 is returned whatever the parse found.
    std::memcpy(m_dsdb.block.rawEdid, edid, sizeof m_dsdb.block.rawEdid);
    ParseEDIDV13(m_dsdb.block.rawEdid, &m_parsedEDID);
    m_bEDIDValid = 1;
    return 1;
}

int CVesaMonitorBase::GetNameFromEDID(char *name)
{
    std::string text;
    // Joins the text of every 0xFC descriptor, at most 13 bytes each and stopping at a zero byte.
    // Example: "AB-12 C\n" is trimmed to "AB-12 C" and becomes "AB_12 C".
    for (const EDIDDescriptorBlock &d : m_parsedEDID.descriptors) {
        if (d.tag != 0xFC)
            continue;
        for (int i = 0; i < 13 && d.data[i]; ++i)
            text += static_cast<char>(d.data[i]);
    }
    // The default is applied before trimming, so an empty result (and 0) only comes from
    // descriptor text made only of spaces and line breaks.
    if (text.empty())
        text = "Unnamed Monitor";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char &c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ')
            c = '_';
    }
    // Keeps at most 39 characters, which leaves room for the terminator in the 40-byte buffer.
    text.resize(std::min<std::size_t>(text.size(), kNameSize - 1));
    std::memcpy(name, text.c_str(), text.size() + 1);
    if (text.empty())
        return 0;
    char *aliased = name;
    // The pointer this call returns is not used here.
    ReturnAliasedName(&aliased);
    return 1;
}

const char *CVesaMonitorBase::GetSerialNumberFromEDID()
{
    return m_parsedEDID.serialText;
}

const char *CVesaMonitorBase::GetDisplayableName()
{
    // The name is built on the first call and reused afterwards, so aliasing and sanitising happen
    // only once.
    if (!m_dsdb.block.displayableName[0]) {
        char name[kNameSize];
        GetNameFromEDID(name);
        std::strncpy(m_dsdb.block.displayableName, name, sizeof m_dsdb.block.displayableName - 1);
    }
    return m_dsdb.block.displayableName;
}

void CVesaMonitorBase::SetController(CDigitalController *controller)
{
    m_monitorContext.controller = controller;
}

CDigitalController *CVesaMonitorBase::GetController()
{
    return m_monitorContext.controller;
}

CDisplayAdapter *CVesaMonitorBase::GetDisplayAdapter()
{
    return m_displayAdapter;
}

void CVesaMonitorBase::SetDisplayAdapter(CDisplayAdapter *adapter)
{
    m_displayAdapter = adapter;
}

float CVesaMonitorBase::GetMCCSVersion()
{
    return m_parsedCapabilities.mccsVersion;
}

int CVesaMonitorBase::DigitallyEnabled()
{
    return GetController() ? GetController()->IsDigitallyEnabled() : 0;
}

int CVesaMonitorBase::GetCapabilitiesString()
{
    if (m_bCapabilitiesValid)
        return 1;
    CDigitalController *controller = GetController();
    // A request that fails is retried. A request that succeeds ends the loop whether or not its
    // text parses, so a parse failure is never retried.
    for (int attempt = 0; controller && attempt <= kCapabilitiesRetries; ++attempt) {
        unsigned short length = sizeof m_capabilities;
        if (controller->GetCapabilities(m_monitorContext, m_capabilities, &length) != 0)
            continue;
        if (ParseCapabilities(m_capabilities, length, &m_parsedCapabilities) == 0) {
            m_bCapabilitiesValid = 1;
            m_capabilitiesLength = static_cast<int16_t>(length);
        } else {
            m_bCapabilitiesValid = 0;
        }
        break;
    }
    if (!m_bCapabilitiesValid)
        return 0;

    // Uses the first "type" in the string. Spaces and '(' are skipped, then the next three letters
    // are compared case-blind: "type(LCD)" gives technology 1. Any other word leaves technology
    // unchanged.
    const char *type = std::strstr(m_capabilities, "type");
    const char *open = type ? std::strchr(type, '(') : nullptr;
    if (open) {
        while (*open == ' ' || *open == '(')
            ++open;
        char word[10] = {};
        for (int i = 0; i < 9 && open[i]; ++i)
            word[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(open[i])));
        if (std::strncmp(word, "crt", 3) == 0)
            m_dsdb.block.technology = 0;
        else if (std::strncmp(word, "lcd", 3) == 0)
            m_dsdb.block.technology = 1;
    }
    return m_bCapabilitiesValid;
}

int CVesaMonitorBase::GetPhotometry()
{
    // With no controller, or when FindPhotometry returns 0, the earlier validity is returned
    // unchanged.
    if (!GetController() || GetController()->FindPhotometry(m_monitorContext, m_vcpControls) == 0)
        return m_bPhotometryValid;
    m_bPhotometryValid = 1;
    if (m_bEDIDValid) {
        PhotometryRecord &p = m_dsdb.block.photometry;
        ChromaticityYxyz *colours[4] = {&p.red, &p.green, &p.blue, &p.white};
        for (int i = 0; i < 4; ++i) {
            // The EDID chromaticity holds x,y pairs in the order red, green, blue, white, so eight
            // values fill the four records.
            colours[i]->x = m_parsedEDID.chromaticity[2 * i];
            colours[i]->y = m_parsedEDID.chromaticity[2 * i + 1];
        }
        // Gamma is stored in hundredths: 220 becomes 2.2.
        p.gamma = m_parsedEDID.gamma / 100.0;
        p.colourTemperature = Pxy2Kelvin(p.white.x, p.white.y);
        p.currentColourTemperature = p.colourTemperature;
        p.currentGamma = p.gamma;
        // The control matrix is derived only when the monitor's XYZ could be found from the
        // defaults.
        if (FindMonitorXYZFromDefaults(&p))
            FindControlXYZ2ControlMatrix(&p);
    }
    return m_bPhotometryValid;
}

int CVesaMonitorBase::GetOSDControls()
{
    // A monitor that is not digital reports success without reading, and m_bOSDControlsRead stays
    // unset.
    if (!DigitallyEnabled())
        return 1;
    GetPhotometry();
    const DMC_CONTROL_INDEX brightness = DMC_GetIndexForControl(0x10);
    // Photometry is tried at most four times in all, stopping as soon as brightness shows as
    // enabled. The result is 1 either way.
    for (int i = 0; i < 3 && !m_vcpControls->controls[brightness].enabled; ++i)
        GetPhotometry();
    m_bOSDControlsRead = 1;
    return 1;
}

int CVesaMonitorBase::readDDCControl(
    DMC_CONTROL code, uint16_t *maximum, uint16_t *current, short *status)
{
    CDigitalController *controller = GetController();
    if (!controller)
        return -1;
    return controller->GetVCPFeatureEx(m_monitorContext, code, maximum, current, status);
}

int CVesaMonitorBase::GetControlVal(DMC_CONTROL code, uint16_t *current, uint16_t *maximum)
{
    short status = 1;
    uint16_t spare = 0;
    // All reads share one status, so it holds whatever the last read left. Example: 50 then 52
    // disagree, so two more reads are made, and 52, 52 gives 52.
    readDDCControl(code, maximum, current, &status);
    readDDCControl(code, maximum, &spare, &status);
    if (*current == spare)
        return status == 0 ? 1 : 0;
    uint16_t third = 0;
    uint16_t fourth = 0;
    readDDCControl(code, maximum, &third, &status);
    const int last = readDDCControl(code, maximum, &fourth, &status);
    // Disagreement, or a failure of the fourth read, leaves 128 in `current` and returns 0.
    if (third != fourth || last != 0) {
        *current = 128;
        return 0;
    }
    *current = fourth;
    return status == 0 ? 1 : 0;
}

CVesaMonitorBase::ControlReading CVesaMonitorBase::ReadControl(
    DMC_CONTROL code, uint16_t *current, uint16_t *maximum)
{
    // Only the first read can yield NotOffered. An "unsupported" answer on a later read counts as
    // Unreadable.
    if (m_bCapabilitiesValid && !capabilitiesOffer(code))
        return ControlReading::NotOffered;
    auto readOnce = [&](uint16_t *value) {
        short status = 1;
        if (readDDCControl(code, maximum, value, &status) != 0)
            return ControlReading::Unreadable;
        if (status == kMccsUnsupportedCode)
            return ControlReading::NotOffered;
        return status == 0 ? ControlReading::Read : ControlReading::Unreadable;
    };
    uint16_t first = 0;
    const ControlReading reading = readOnce(&first);
    if (reading != ControlReading::Read)
        return reading;
    // As GetControlVal: two reads agree, or else the next two.
    uint16_t second = 0;
    if (readOnce(&second) != ControlReading::Read)
        return ControlReading::Unreadable;
    if (second != first) {
        uint16_t third = 0;
        // The fourth read overwrites `second`, so the value returned comes from the agreeing third
        // and fourth reads.
        if (readOnce(&third) != ControlReading::Read || readOnce(&second) != ControlReading::Read
            || third != second)
            return ControlReading::Unreadable;
    }
    *current = second;
    return ControlReading::Read;
}

bool CVesaMonitorBase::capabilitiesOffer(DMC_CONTROL code) const
{
    return CapabilitiesListCode(m_parsedCapabilities, code);
}

bool CVesaMonitorBase::writeAllowed(DMC_CONTROL code, uint16_t value)
{
    // The observer is first asked with -1 as the current value. Only if it refuses is the monitor
    // read and the observer asked again with the real value.
    if (m_writeObserver->MonitorControlWriteAllowed(code, value, -1))
        return true;
    // Once the run is refused it ends: no further read for the asking.
    uint16_t current = 0;
    uint16_t maximum = 0;
    const ControlReading reading
        = ddcRunRefused() ? ControlReading::Unreadable : ReadControl(code, &current, &maximum);
    if (reading == ControlReading::Read
        && m_writeObserver->MonitorControlWriteAllowed(code, value, current))
        return true;
    QvLogErrorFPrintf(QvDiagnosticsFile(),
        "SetControlVal(%s): the program refused writing %u, as it could not keep the control "
        "(%s); the run ends\n",
        DM_ReturnStringNameFromControl(code), unsigned(value),
        reading == ControlReading::NotOffered ? "the monitor does not offer it"
            : reading == ControlReading::Read ? "the record was not written"
                                              : "it could not be read");
    // Marks the run refused, which gates the read above on every later refused write.
    setDdcRunRefused(true);
    return false;
}

int CVesaMonitorBase::SetControlVal(DMC_CONTROL code, uint16_t value)
{
    // What the monitor does with a code it does not list is anyone's guess: it is never sent.
    if (m_bCapabilitiesValid && !capabilitiesOffer(code)) {
        QvLogWarnFPrintf(QvDiagnosticsFile(),
            "SetControlVal(%s): the monitor does not offer 0x%02X: %u not sent\n",
            DM_ReturnStringNameFromControl(code), code, unsigned(value));
        return 0;
    }
    if (m_writeObserver && !writeAllowed(code, value))
        return 0;
    CDigitalController *controller = GetController();
    // A write counts as taken only when a controller exists and SetVCPFeature returns 0.
    const bool took = controller && controller->SetVCPFeature(m_monitorContext, code, value) == 0;
    if (m_writeObserver)
        reportWritten(code, value, took);
    return took ? 1 : 0;
}

void CVesaMonitorBase::reportWritten(DMC_CONTROL code, uint16_t value, bool took)
{
    uint16_t current = value;
    uint16_t maximum = 0;
    // A value that did not take leaves what the monitor shows now; one that cannot be read is
    // not reported, nor is a command that has nothing to read.
    if (took || (!VcpCodeWriteOnly(code) && GetControlVal(code, &current, &maximum)))
        m_writeObserver->MonitorControlWritten(code, current);
    // A colour preset, and restoring the colour defaults, bring gains of their own.
    if (code != 0x08 && code != 0x14)
        return;
    // Every gain readable other than the code just written is reported, each with its own read.
    for (DMC_CONTROL changed : {0x14, 0x16, 0x18, 0x1A}) {
        if (changed != code && GetControlVal(changed, &current, &maximum))
            m_writeObserver->MonitorControlWritten(changed, current);
    }
}

int CVesaMonitorBase::DiscoverDMCControl(DMC_CONTROL code)
{
    CDigitalController *controller = GetController();
    // Without a controller, or with valid capabilities that leave the code out, the control counts
    // as absent and nothing is sent.
    if (!controller || (m_bCapabilitiesValid && !capabilitiesOffer(code)))
        return 0;
    uint16_t maximum = 0, current = 0;
    short status = 1;
    const int read
        = controller->GetVCPFeatureEx(m_monitorContext, code, &maximum, &current, &status);
    // Each exchange is followed by a 40 ms pause before the next one is sent.
    ddcSleepMilliseconds(40);
    if (read != 0 || status != 0)
        return 0;
    const uint16_t original = current;
    // The test value is one below the current value, or 1 when the current value is 0. Example: 75
    // writes 74 and expects 74 back. The original is restored even when the reread fails.
    const uint16_t test = current == 0 ? 1 : static_cast<uint16_t>(current - 1);
    controller->SetVCPFeature(m_monitorContext, code, test);
    ddcSleepMilliseconds(40);
    uint16_t again = 0;
    status = 1;
    const int reread
        = controller->GetVCPFeatureEx(m_monitorContext, code, &maximum, &again, &status);
    ddcSleepMilliseconds(40);
    controller->SetVCPFeature(m_monitorContext, code, original);
    ddcSleepMilliseconds(40);
    return reread == 0 && status == 0 && again == test ? 1 : 0;
}

void CVesaMonitorBase::DiscoverContrastAndBrightness()
{
    CDigitalController *controller = GetController();
    if (!controller)
        return;
    // Probing writes to the monitor. Controllers that do not allow it supply a default, and the
    // null controller's default is 0.
    m_bBrightnessEnabled = controller->CanProbeForBrightness()
        ? DiscoverDMCControl(0x10)
        : controller->DefaultBrightnessEnabledValue();
    m_bContrastEnabled = controller->CanProbeForContrast()
        ? DiscoverDMCControl(0x12)
        : controller->DefaultContrastEnabledValue();
}

void CVesaMonitorBase::SetForcedNonDigitalReason(const char *reason)
{
    // A null reason clears the stored text but leaves m_bForcedNonDigital as it was.
    if (reason)
        m_bForcedNonDigital = 1;
    std::free(m_forcedNonDigitalReason);
    // The monitor owns the copy, which is freed on the next call or in the destructor.
    m_forcedNonDigitalReason = reason ? strdup(reason) : nullptr;
}
