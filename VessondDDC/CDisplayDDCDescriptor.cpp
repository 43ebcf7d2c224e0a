/*
 * Discovers how a monitor's DDC/CI controls answer and how its screen responds to them. It shows
 * patches on the target display and reads them with the calibrator, then writes the result as a
 * raw binary record named after the EDID name and serial. DiscoverAll drives the work: it reuses a
 * stored record whose EDID fingerprint matches, or else resets the record and runs the
 * colour-temperature, reset, luminance, contrast, additivity and gamma steps before saving
 * controls and the file. A failed reading sets m_aborted, and every later patch honours it.
 * Records read back are range-checked before use.
 */
#include "CDisplayDDCDescriptor.h"

#include "CCalTargetDisplayBase.h"
#include "CVesaMonitorBase.h"
#include "ColourPresets.h"
#include "ControlMap.h"
#include "ControlsLeaveScreenDark.h"
#include "DataFileLocations.h"
#include "DdcDecimals.h"
#include "DdcMath.h"
#include "IDdcPlatform.h"
#include "MccsMessages.h"
#include "QvLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Wait after each 0x10 write before measuring, and after restoring controls. A full 256-step sweep
// therefore spends 256 × 5 s = 1280 s, over 21 minutes, waiting.
const unsigned long kLuminanceStepWaitMs = 5000;
// Wait after each of the eight 0x12 writes in the contrast sweep, 32 s in all.
const unsigned long kContrastStepWaitMs = 4000;

// The controls a record saves, by their place in savedControls.
const int kSavedControlCount = 6;
// Positions 0 to 2 are the RGB gains, which are skipped when the monitor lacks them. Bit i of
// savedControlsRead stands for position i.
const int kSavedControlCodes[kSavedControlCount] = {0x16, 0x18, 0x1A, 0x10, 0x12, 0x13};

// A zero denominator gives 0. An additivity ratio taken against a zero reading therefore falls
// outside 0.95 to 1.05 and fails.
double safeRatio(double numerator, double denominator)
{
    return denominator != 0.0 ? numerator / denominator : 0.0;
}

} // namespace

// Every field starts at zero. Each unknown method and VCP field is then set to -1, and each saved
// control to 50. A record fresh from here passes DescriptorRecordUsable. Its fingerprint stays 0,
// and EdidFingerprint never returns 0, so it never matches a monitor.
void InitDisplayDDCDescriptor(DisplayDDCDescriptor &record)
{
    std::memset(&record, 0, sizeof record);
    record.version = kDisplayDDCDescriptorVersion;
    record.gammaMethod = -1;
    record.colourTemperatureMethod = -1;
    record.saturationGate = -1;
    record.luminanceControlType = -1;
    record.videoBrightnessType = -1;
    record.luminanceVcp = -1;
    record.saturationVcp = -1;
    record.saturationValue = kNoSaturationValue;
    record.videoBrightnessVcp = -1;
    std::fill(record.savedControls, record.savedControls + 6, uint16_t(50));
}

namespace {

// NaN and infinities fail, and so does any value outside the closed range.
bool inRange(double value, double lowest, double highest)
{
    return std::isfinite(value) && value >= lowest && value <= highest;
}

// Only finiteness is checked here, not range, so an all-zero reading is accepted.
bool readingUsable(const DescriptorReading &r)
{
    return std::isfinite(r.Y) && std::isfinite(r.x) && std::isfinite(r.y);
}

} // namespace

// Checks a record read from disk field by field. It stops at the first refusal and, when refused
// is given, writes the field's name and value there. Saved-control bits must fit the six
// positions, the marker must be 0 or 1, and an unmarked record must have no bits set. It returns
// true only if every check passes.
bool DescriptorRecordUsable(const DisplayDDCDescriptor &r, std::string *refused)
{
    // Always returns false, so each check can return its result. The message is cut to the 96-byte
    // buffer.
    auto refuse = [refused](const char *field, double value) {
        if (refused) {
            char text[96];
            DdcSNPrintf(text, sizeof text, "%s %g", field, value);
            *refused = text;
        }
        return false;
    };
    if (r.version != kDisplayDDCDescriptorVersion)
        return refuse("version", r.version);
    // Each flag must be exactly 0 or 1, and any other integer refuses the record.
    const std::pair<const char *, int32_t> flags[] = {{"userPreset1Present", r.userPreset1Present},
        {"colourResetPresent", r.colourResetPresent},
        {"factoryResetPresent", r.factoryResetPresent}, {"saturationCapable", r.saturationCapable},
        {"explicitWhitePointCapable", r.explicitWhitePointCapable},
        {"colorimetricallyAdditive", r.colorimetricallyAdditive},
        {"blackPointAdjustmentCapable", r.blackPointAdjustmentCapable},
        {"rgbGainsPresent", r.rgbGainsPresent}, {"rgbBiasPresent", r.rgbBiasPresent},
        {"colourTempIncrementPresent", r.colourTempIncrementPresent},
        {"gammaAdjustmentPresent", r.gammaAdjustmentPresent},
        {"internalLutPresent", r.internalLutPresent}};
    for (const auto &flag : flags) {
        if (flag.second != 0 && flag.second != 1)
            return refuse(flag.first, flag.second);
    }
    if (!inRange(r.gammaMethod, -1, 2))
        return refuse("gammaMethod", r.gammaMethod);
    if (!inRange(r.colourTemperatureMethod, -1, 2))
        return refuse("colourTemperatureMethod", r.colourTemperatureMethod);
    // Pre-calibration writes the controls the record names: only those discovery can name are
    // taken, so that a damaged file cannot reach another control (a factory reset, the input
    // source, the power mode). Luminance is VCP 0x10 or the backlight 0x13, video brightness
    // 0x10; discovery names no saturation control and leaves its gate shut.
    if (r.luminanceVcp != -1 && r.luminanceVcp != 0x10 && r.luminanceVcp != 0x13)
        return refuse("luminanceVcp", r.luminanceVcp);
    // The type must match the VCP as discovery pairs them: none gives -1, 0x10 gives 0 and 0x13
    // gives 2. For example, VCP 0x13 with type 0 is refused.
    if (r.luminanceControlType != (r.luminanceVcp == -1 ? -1 : r.luminanceVcp == 0x10 ? 0 : 2))
        return refuse("luminanceControlType", r.luminanceControlType);
    if (r.videoBrightnessVcp != -1 && r.videoBrightnessVcp != 0x10)
        return refuse("videoBrightnessVcp", r.videoBrightnessVcp);
    if (r.videoBrightnessType != (r.videoBrightnessVcp == -1 ? -1 : 0))
        return refuse("videoBrightnessType", r.videoBrightnessType);
    if (r.saturationCapable != 0)
        return refuse("saturationCapable", r.saturationCapable);
    if (r.saturationVcp != -1)
        return refuse("saturationVcp", r.saturationVcp);
    if (r.saturationGate != -1)
        return refuse("saturationGate", r.saturationGate);
    // The saturation value and the saved controls (by position 0x16, 0x18, 0x1A, 0x10, 0x12,
    // 0x13) are 16-bit control values as the monitor gave them: any the fields hold is one
    // discovery may have kept. At most 20 colour-preset values are listed in the capabilities.
    if (r.savedControlsMarked > 1 || r.savedControlsRead >= (1u << kSavedControlCount)
        || (!r.savedControlsMarked && r.savedControlsRead))
        return refuse("savedControlsRead", r.savedControlsRead);
    // Each listed preset must give a kelvin between 1000 and 100000 and a value that fits in one
    // byte.
    if (!inRange(r.presetCount, 0, 20))
        return refuse("presetCount", r.presetCount);
    for (int i = 0; i < r.presetCount; ++i) {
        if (!inRange(r.presets[i].kelvin, 1000.0, 100000.0))
            return refuse("preset kelvin", r.presets[i].kelvin);
        if (!inRange(r.presets[i].value, 0, 255))
            return refuse("preset value", r.presets[i].value);
    }
    // Every entry of these arrays is checked, whether or not discovery filled it. Only NaN or an
    // infinity refuses one.
    for (const DescriptorReading &reading : r.colours) {
        if (!readingUsable(reading))
            return refuse("colour reading", reading.Y);
    }
    for (const DescriptorReading &reading : r.greyRamp) {
        if (!readingUsable(reading))
            return refuse("grey reading", reading.Y);
    }
    for (double ratio : r.additivityRatios) {
        if (!std::isfinite(ratio))
            return refuse("additivity ratio", ratio);
    }
    const MonitorCapabilities &caps = r.capabilities;
    // The name text must end inside its buffer: strnlen reaching the buffer size means there is no
    // terminator.
    if (!inRange(caps.commandCount, 0, 128) || !inRange(caps.vcpCount, 0, 128)
        || !inRange(caps.colourPresetCount, 0, 20)
        || strnlen(caps.nameText, sizeof caps.nameText) >= sizeof caps.nameText
        || !std::isfinite(caps.mccsVersion))
        return refuse("capabilities", 0);
    return true;
}

// Overwrites both reset flags from the capabilities' code list, whatever the record held before. A
// listed 0x08 makes ResetToKnownState also restore colour defaults.
void FindResetControls(DisplayDDCDescriptor &record)
{
    // Only the list of codes tells: the same digits turn up in the colour preset's values, the
    // model's name or the MCCS version.
    record.factoryResetPresent = CapabilitiesListCode(record.capabilities, 0x04) ? 1 : 0;
    record.colourResetPresent = CapabilitiesListCode(record.capabilities, 0x08) ? 1 : 0;
}

// Returns 0 when the file cannot be opened. It returns 1, with record filled, for exactly one
// record that passes the checks. Otherwise it returns -1 with the reason in refused. record is
// changed only when 1 is returned.
int ReadDescriptorFile(const char *path, DisplayDDCDescriptor &record, std::string *refused)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return 0;
    // One byte more than a record is asked for: a longer file is not one record either.
    DisplayDDCDescriptor stored;
    char bytes[sizeof stored + 1];
    // For example, a file five bytes longer than a record fills all sizeof stored + 1 bytes and is
    // refused as longer.
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    std::string why;
    if (read == sizeof stored) {
        std::memcpy(&stored, bytes, sizeof stored);
        if (DescriptorRecordUsable(stored, &why)) {
            // The reset flags are derived afresh from the stored capabilities rather than taken
            // from the file.
            FindResetControls(stored);
            record = stored;
            return 1;
        }
    } else {
        char text[96];
        if (read > sizeof stored)
            std::snprintf(text, sizeof text, "longer than one record of %zu bytes", sizeof stored);
        else
            std::snprintf(text, sizeof text, "%zu bytes, shorter than one record of %zu", read,
                sizeof stored);
        why = text;
    }
    if (refused)
        *refused = why;
    return -1;
}

uint64_t EdidFingerprint(const uint8_t *edid, std::size_t size)
{
    // FNV-1a.
    uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= edid[i];
        hash *= 1099511628211ull;
    }
    // Zero is mapped to 1, so a fingerprint never equals the 0 an initialised record holds.
    return hash ? hash : 1;
}

CDisplayDDCDescriptor::CDisplayDDCDescriptor()
{
    InitDisplayDDCDescriptor(m_record);
}

// Shows one patch on the target display and takes a single Yxy reading. If a stop was requested,
// m_aborted is set, or the display or calibrator is missing, it shows nothing and returns zeros.
// PuckOnScreen treats those zeros as off screen.
dYxy CDisplayDDCDescriptor::showAndRead(int red, int green, int blue)
{
    dYxy reading {0.0, 0.0, 0.0};
    if (ddcStopRequested())
        m_aborted = true;
    if (m_aborted || !m_targetDisplay || !m_calibrator)
        return reading;
    // The patch colour is stored before DisplayPatchColor shows it.
    m_targetDisplay->m_sPatchRed = static_cast<short>(red);
    m_targetDisplay->m_sPatchGreen = static_cast<short>(green);
    m_targetDisplay->m_sPatchBlue = static_cast<short>(blue);
    m_targetDisplay->DisplayPatchColor(false);
    if (!m_calibrator->MeasureYxy(&reading, 1)) {
        // No reading (the user stopped the measurement, the instrument is gone): discovery ends
        // here instead of stepping on through its waits on readings of nothing.
        m_aborted = true;
        reading = dYxy {0.0, 0.0, 0.0};
    }
    return reading;
}

// True only when ReadControl reports Read. current and maximum receive the values read, or 0
// without a monitor, and either may be null.
bool CDisplayDDCDescriptor::readable(int code, uint16_t *current, uint16_t *maximum)
{
    uint16_t c = 0;
    uint16_t m = 0;
    // A control the monitor's capabilities leave out counts as missing: it is never written.
    const bool ok = m_monitor
        && m_monitor->ReadControl(code, &c, &m) == CVesaMonitorBase::ControlReading::Read;
    if (current)
        *current = c;
    if (maximum)
        *maximum = m;
    return ok;
}

// Names a log file after the cleaned displayable name plus the suffix, inside the data-file
// directory. The name is only meaningful after DiscoverAll has copied it.
std::string CDisplayDDCDescriptor::logPath(const char *suffix) const
{
    char path[kDdcPathSize];
    const std::string name = CleanFileNamePart(m_displayableName) + suffix;
    getTintoroFilePath(path, sizeof path, name.c_str());
    return path;
}

// Returns a DDC_RESULT value. Targets count only when both are positive. With targets, the monitor
// is put in user preset 1, and for a stored record its saved controls are then written back.
int CDisplayDDCDescriptor::DiscoverAll(float xTarget, float yTarget)
{
    if (!m_monitor)
        return DDC_RESULT_OTHER;
    // Cleared on each run, because an abort from an earlier run would otherwise blank every
    // reading.
    m_aborted = false;
    std::snprintf(
        m_displayableName, sizeof m_displayableName, "%s", m_monitor->GetDisplayableName());
    const bool targets = xTarget > 0 && yTarget > 0;
    // A stored record is reused only if it passes the range checks and its EDID fingerprint
    // matches.
    if (ReadDDCDiscovery(&m_record)) {
        if (!targets)
            return DDC_RESULT_OK;
        const int status = ResetToKnownState();
        if (status != DDC_RESULT_OK)
            return status;
        RestoreControls();
        return DDC_RESULT_OK;
    }
    // A fresh discovery starts from the constructed record, not from another monitor's.
    const MonitorCapabilities capabilities = m_record.capabilities;
    InitDisplayDDCDescriptor(m_record);
    m_record.capabilities = capabilities;

    DiscoverColorTemperatureAdjustMethod();
    // Without user preset 1 there is no known state to return to, so discovery stops and nothing
    // is saved.
    if (!m_record.userPreset1Present)
        return DDC_RESULT_NOT_SUPPORTED;
    DiscoverResetControls();
    // Its status can be ignored here: with user preset 1 present it always returns OK.
    if (targets)
        ResetToKnownState();
    // The three measuring steps run in order. An abort or an off-screen sensor ends discovery
    // before anything is saved. Any other result goes on to the next step.
    for (int (CDisplayDDCDescriptor::*step)() : {&CDisplayDDCDescriptor::DiscoverLuminanceControl,
             &CDisplayDDCDescriptor::DiscoverSaturationValue,
             &CDisplayDDCDescriptor::DiscoverColorAdditivity}) {
        const int status = (this->*step)();
        if (m_aborted)
            return DDC_RESULT_OTHER;
        if (status == DDC_RESULT_SENSOR_OFF_SCREEN)
            return status;
    }
    DiscoverGammaMethod();
    // Controls are read after the measuring steps, which have written 0x10 and 0x12 back to their
    // earlier values.
    SaveControls();
    // The fingerprint is set before writing, so ReadDDCDiscovery can match it on the next run.
    m_record.edidFingerprint = monitorFingerprint();
    SaveDDCDiscovery();
    return DDC_RESULT_OK;
}

// Returns 1 when the reading follows the patch, meaning a level-31 grey reads under half of white.
// For example, white 180 with grey 4 passes. White 0, as after an abort, fails, and so does grey
// 120 against white 200.
int CDisplayDDCDescriptor::PuckOnScreen()
{
    const dYxy white = showAndRead(255, 255, 255);
    const dYxy grey = showAndRead(31, 31, 31);
    if (white.Y <= 0)
        return 0;
    return grey.Y < 0.5 * white.Y ? 1 : 0;
}

void CDisplayDDCDescriptor::DiscoverColorTemperatureAdjustMethod()
{
    // The monitor's parsed capabilities replace those in the record before presets are looked up.
    if (m_monitor)
        m_record.capabilities = m_monitor->m_parsedCapabilities;
    DiscoverColorTemperaturePresets();
    uint16_t current = 0;
    // An answering 0x0B marks colour temperature as set in increments, and its current value is
    // kept.
    if (readable(0x0B, &current)) {
        m_record.colourTempIncrementPresent = 1;
        m_record.colourTempIncrementValue = current;
    } else {
        m_record.colourTempIncrementPresent = 0;
        m_record.colourTempIncrementValue = 0;
    }
    DiscoverRGBGains();
    DiscoverRGBBiasControls();
    // Method 0 when RGB gains give an explicit white point, 2 when a colour-temperature increment
    // exists, and 1 otherwise.
    m_record.colourTemperatureMethod = m_record.explicitWhitePointCapable ? 0
        : m_record.colourTempIncrementPresent                             ? 2
                                                                          : 1;
}

// Looks up each listed preset value in the kelvin table. A value matching several entries adds one
// preset per match. User preset 1 is flagged when it is listed.
void CDisplayDDCDescriptor::DiscoverColorTemperaturePresets()
{
    const MonitorCapabilities &caps = m_record.capabilities;
    int count = 0;
    m_record.userPreset1Present = 0;
    // Clamping to 0 to 20 keeps the loop to at most 20 listed values, whatever the count holds.
    const int listed = std::clamp<int>(caps.colourPresetCount, 0, 20);
    for (int i = 0; i < listed; ++i) {
        const int value = caps.colourPresetValues[i];
        if (value == kUserColourPreset1)
            m_record.userPreset1Present = 1;
        for (const ColourPresetKelvin &p : kColourPresetKelvin) {
            if (p.value == value && count < 25) {
                m_record.presets[count].kelvin = p.kelvin;
                m_record.presets[count].value = value;
                ++count;
            }
        }
    }
    m_record.presetCount = static_cast<int16_t>(count);
}

void CDisplayDDCDescriptor::DiscoverRGBGains()
{
    // All three gains (0x16, 0x18, 0x1A) must answer. explicitWhitePointCapable is only ever set
    // here, never cleared, so its value relies on the record starting at 0.
    m_record.rgbGainsPresent = readable(0x16) && readable(0x18) && readable(0x1A) ? 1 : 0;
    if (m_record.rgbGainsPresent)
        m_record.explicitWhitePointCapable = 1;
}

void CDisplayDDCDescriptor::DiscoverRGBBiasControls()
{
    // RGB bias needs 0x6C, 0x6E and 0x70 all answering.
    m_record.rgbBiasPresent = readable(0x6C) && readable(0x6E) && readable(0x70) ? 1 : 0;
}

void CDisplayDDCDescriptor::DiscoverResetControls()
{
    FindResetControls(m_record);
}

// Selects user preset 1 through 0x14, then restores colour defaults through 0x08 when that code is
// listed. If preset 1 is absent, it returns NOT_SUPPORTED without writing anything.
int CDisplayDDCDescriptor::ResetToKnownState()
{
    if (!m_record.userPreset1Present)
        return DDC_RESULT_NOT_SUPPORTED;
    m_monitor->SetControlVal(0x14, kUserColourPreset1);
    if (m_record.colourResetPresent)
        m_monitor->SetControlVal(0x08, 1);
    return DDC_RESULT_OK;
}

// Divides white by level-31 grey. Gives 0 when grey reads 0 or less, as after an abort.
double CDisplayDDCDescriptor::MeasureContrastRatio()
{
    const dYxy white = showAndRead(255, 255, 255);
    const dYxy grey = showAndRead(31, 31, 31);
    return grey.Y > 0 ? white.Y / grey.Y : 0.0;
}

// Sweeps 0x10 upward from 0, measuring the contrast ratio at each setting, then restores it. If
// the largest ratio is within 1.1 of the smallest, 0x10 becomes the luminance control. Otherwise
// 0x10 is recorded as video brightness, and luminance stays with 0x13 if that answered.
int CDisplayDDCDescriptor::DiscoverLuminanceControl()
{
    if (!PuckOnScreen())
        return DDC_RESULT_SENSOR_OFF_SCREEN;
    // The backlight is taken first; a flat sweep below replaces it with 0x10.
    if (readable(0x13)) {
        m_record.luminanceControlType = 2;
        m_record.luminanceVcp = 0x13;
    }
    uint16_t current = 0;
    uint16_t maximum = 0;
    // Without a readable 0x10, luminance stays with 0x13 or none, and no video brightness is
    // recorded.
    if (!readable(0x10, &current, &maximum))
        return DDC_RESULT_OK;
    FILE *log = std::fopen(logPath("_ContrastRatio.txt").c_str(), "wt");
    // No more than 256 ratios are kept: a long range is sampled in larger steps.
    const int wanted = maximum / 19;
    // For example, maximum 380 gives 20 steps at 0, 20, ..., 380. Maximum 10000 gives 526 wanted,
    // so 256 steps at i × 10000 / 256, that is 0, 39, ..., 9960. A maximum below 19 gives no
    // steps.
    const int steps = std::min(wanted, 256);
    const int divisor = wanted > 256 ? steps : 19;
    int measured = 0;
    for (int i = 0; i < steps && !m_aborted; ++i) {
        // i * maximum / 19 passes the maximum from the 20th step on: never set beyond it.
        const int value = std::min(i * static_cast<int>(maximum) / divisor, int(maximum));
        m_monitor->SetControlVal(0x10, static_cast<uint16_t>(value));
        ddcSettleMilliseconds(kLuminanceStepWaitMs);
        const double ratio = MeasureContrastRatio();
        if (m_aborted)
            break;
        m_contrastRatios[measured++] = ratio;
        if (log)
            DdcFPrintf(log, "%8.4f\n", ratio);
    }
    // The value read before the sweep is written back even after an abort.
    m_monitor->SetControlVal(0x10, current);
    if (log)
        std::fclose(log);
    if (m_aborted)
        return DDC_RESULT_OTHER;
    // One more wait after restoring, so later steps measure a settled screen.
    ddcSettleMilliseconds(kLuminanceStepWaitMs);
    double largest = 0.0;
    double smallest = 1e8;
    for (int i = 0; i < steps; ++i) {
        largest = std::max(largest, m_contrastRatios[i]);
        smallest = std::min(smallest, m_contrastRatios[i]);
    }
    // With no steps the spread is 0, so 0x10 counts as luminance. A smallest ratio of 0 gives 1e8,
    // so 0x10 counts as video brightness.
    const double spread = steps == 0 ? 0.0 : smallest > 0.0 ? largest / smallest : 1e8;
    // For example, ratios from 900 to 950 give 1.056, a luminance control. Ratios from 200 to 1000
    // give 5, video brightness.
    if (spread <= 1.1) {
        m_record.luminanceControlType = 0;
        m_record.luminanceVcp = 0x10;
        m_record.videoBrightnessType = -1;
        m_record.videoBrightnessVcp = -1;
    } else {
        m_record.videoBrightnessType = 0;
        m_record.videoBrightnessVcp = 0x10;
    }
    return DDC_RESULT_OK;
}

// Lowers 0x12 from its maximum in eighths while reading full white. It keeps in saturationValue a
// setting derived from how many steps pass before white luminance drops, then restores the
// control.
int CDisplayDDCDescriptor::DiscoverSaturationValue()
{
    FILE *log = std::fopen(logPath("_Saturation.txt").c_str(), "wt");
    uint16_t current = 0;
    uint16_t maximum = 0;
    const bool contrastReadable = readable(0x12, &current, &maximum);
    if (!PuckOnScreen()) {
        if (log)
            std::fclose(log);
        return DDC_RESULT_SENSOR_OFF_SCREEN;
    }
    if (!contrastReadable) {
        // Without a contrast control there is nothing to find.
        if (log)
            std::fclose(log);
        return DDC_RESULT_OK;
    }
    double Y[8];
    // This first reading only puts white on screen before the control changes; its value is
    // discarded.
    showAndRead(255, 255, 255);
    m_monitor->SetControlVal(0x12, maximum);
    ddcSettleMilliseconds(kContrastStepWaitMs);
    Y[0] = showAndRead(255, 255, 255).Y;
    for (int i = 1; i < 8 && !m_aborted; ++i) {
        // For example, maximum 100 gives settings 88, 75, 63, 50, 38, 25, 13.
        m_monitor->SetControlVal(0x12, static_cast<uint16_t>(maximum - maximum * i / 8));
        ddcSettleMilliseconds(kContrastStepWaitMs);
        Y[i] = showAndRead(255, 255, 255).Y;
        if (log)
            DdcFPrintf(log, "%8.4f\n", Y[i]);
    }
    m_monitor->SetControlVal(0x12, current);
    if (m_aborted) {
        if (log)
            std::fclose(log);
        return DDC_RESULT_OTHER;
    }
    double normalised[8];
    for (int i = 0; i < 8; ++i)
        normalised[i] = safeRatio(Y[i], Y[0]);
    if (log) {
        DdcFPrintf(log, "\nNormalizedLuminance\n");
        for (double n : normalised)
            DdcFPrintf(log, "%8.4f\n", n);
        DdcFPrintf(log, "Lumiance Ratio [%8.4f]\n", safeRatio(normalised[0], normalised[7]));
        DdcFPrintf(log, "\nDerivative of Luminance\n");
    }
    // leading counts the steps from the start whose drop is under 0.05 of the full-contrast
    // luminance. The first larger drop ends the count.
    int leading = 0;
    bool stillLeading = true;
    for (int k = 0; k < 7; ++k) {
        const double d = normalised[k + 1] - normalised[k];
        if (log)
            DdcFPrintf(log, "%8.4f\n", d);
        if (stillLeading && d > -0.05)
            ++leading;
        else
            stillLeading = false;
    }
    // For example, normalised 1.0, 1.0, 0.99, 0.90 gives drops 0, -0.01, -0.09, so leading is 2
    // and k is 1. With maximum 100 that is 100 - 12 = 88. All seven steps flat gives k 6 and 25. A
    // first drop of -0.2 gives k 0, the maximum.
    const int k = std::max(0, leading - 1);
    m_record.saturationValue = static_cast<uint16_t>(maximum - k * maximum / 8);
    if (log)
        std::fclose(log);
    return DDC_RESULT_OK;
}

// The additivity test runs only once the photometry has finished without an abort.
int CDisplayDDCDescriptor::DiscoverColorAdditivity()
{
    if (!PuckOnScreen())
        return DDC_RESULT_SENSOR_OFF_SCREEN;
    MeasurePhotometry();
    if (m_aborted)
        return DDC_RESULT_OTHER;
    TestAdditivity();
    return DDC_RESULT_OK;
}

void CDisplayDDCDescriptor::MeasurePhotometry()
{
    // Slots: white, red, green, blue, cyan, magenta, yellow; read in the order red, green,
    // blue, white, cyan, magenta, yellow.
    const int order[7] = {1, 2, 3, 0, 4, 5, 6};
    const int colours[7][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
        {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
    for (int slot : order) {
        const dYxy r = showAndRead(colours[slot][0], colours[slot][1], colours[slot][2]);
        m_record.colours[slot].Y = r.Y;
        m_record.colours[slot].x = r.x;
        m_record.colours[slot].y = r.y;
    }
    // Eighteen greys at 0, 15, ..., 255, since 17 × 15 = 255.
    for (int i = 0; i < 18; ++i) {
        const int level = std::min(255, i * 15);
        const dYxy r = showAndRead(level, level, level);
        m_record.greyRamp[i].Y = r.Y;
        m_record.greyRamp[i].x = r.x;
        m_record.greyRamp[i].y = r.y;
    }
}

// Converts each stored colour to XYZ. For white, cyan, magenta and yellow, it divides the sum of
// the parts by the mix in X, Y and Z. A mix passes when all three ratios lie within 0.95 to 1.05,
// and the display is additive only if all four pass. For example, red X 40, green 35 and blue 18
// against white 95 gives 0.979.
void CDisplayDDCDescriptor::TestAdditivity()
{
    FILE *log = std::fopen(logPath("_ColorAdd.txt").c_str(), "wt");
    double xyz[7][3];
    for (int slot = 0; slot < 7; ++slot) {
        const dYxy r {m_record.colours[slot].Y, m_record.colours[slot].x, m_record.colours[slot].y};
        Yxy2XYZ(&r, xyz[slot]);
    }
    // Mixed colour and its components: white = R+G+B, cyan = G+B, magenta = R+B, yellow = R+G.
    const struct
    {
        int mixed;
        // -1 marks the unused third part of a two-colour mix.
        int parts[3];
        const char *format;
    } tests[4] = {{0, {1, 2, 3}, "White Xr[%8.4f] Yr[%8.4f]  Zr[%8.4f]\n"},
        {4, {2, 3, -1}, "Cyan Xr[%8.4f] Yr[%8.4f]  Zr[%8.4f]\n"},
        {5, {1, 3, -1}, "Magenta Xr[%8.4f] Yr[%8.4f]  Zr[%8.4f]\n"},
        {6, {1, 2, -1}, "Yellow Xr[%8.4f] Yr[%8.4f]  Zr[%8.4f]\n"}};
    bool all = true;
    for (int t = 0; t < 4; ++t) {
        bool pass = true;
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int part : tests[t].parts) {
                if (part >= 0)
                    sum += xyz[part][c];
            }
            const double ratio = safeRatio(sum, xyz[tests[t].mixed][c]);
            // Ratios are stored as X, Y, Z per test: white at 0–2, cyan 3–5, magenta 6–8, yellow
            // 9–11.
            m_record.additivityRatios[t * 3 + c] = ratio;
            pass = pass && ratio >= 0.95 && ratio <= 1.05;
        }
        m_record.additivityPasses[t] = pass ? 1 : 0;
        all = all && pass;
        if (log)
            DdcFPrintf(log, tests[t].format, m_record.additivityRatios[t * 3],
                m_record.additivityRatios[t * 3 + 1], m_record.additivityRatios[t * 3 + 2]);
    }
    m_record.colorimetricallyAdditive = all ? 1 : 0;
    if (log)
        std::fclose(log);
}

// Method 2 when 0x73 answers (internal LUT), otherwise 1 when 0x72 answers (gamma), otherwise 0.
void CDisplayDDCDescriptor::DiscoverGammaMethod()
{
    m_record.internalLutPresent = readable(0x73) ? 1 : 0;
    m_record.gammaAdjustmentPresent = readable(0x72) ? 1 : 0;
    m_record.gammaMethod = m_record.internalLutPresent ? 2
        : m_record.gammaAdjustmentPresent              ? 1
                                                       : 0;
}

// Stores each control's current value and sets its bit in savedControlsRead. The marker 1 tells
// RestoreControls the bits are meaningful. Positions that are skipped or unread keep their earlier
// value, 50 after a fresh start, with the bit clear.
void CDisplayDDCDescriptor::SaveControls()
{
    m_record.savedControlsRead = 0;
    m_record.savedControlsMarked = 1;
    for (int i = 0; i < kSavedControlCount; ++i) {
        if (i < 3 && !m_record.rgbGainsPresent)
            continue;
        const int code = kSavedControlCodes[i];
        uint16_t current = 0;
        uint16_t maximum = 0;
        // Only a value the monitor gave is ever written back: a control it does not offer, or
        // one it did not answer for now, is left out of the restore.
        const CVesaMonitorBase::ControlReading reading = m_monitor
            ? m_monitor->ReadControl(code, &current, &maximum)
            : CVesaMonitorBase::ControlReading::Unreadable;
        if (reading == CVesaMonitorBase::ControlReading::Read) {
            m_record.savedControls[i] = current;
            m_record.savedControlsRead |= uint8_t(1u << i);
        } else {
            QvLogWarnFPrintf(QvDiagnosticsFile(), "SaveControls: %s (0x%02X) %s: not saved\n",
                DM_ReturnStringNameFromControl(code), code,
                reading == CVesaMonitorBase::ControlReading::NotOffered
                    ? "is not offered by the monitor"
                    : "could not be read");
        }
    }
}

void CDisplayDDCDescriptor::RestoreControls()
{
    // Unmarked records carry no read bits, so every position is tried, and a value above the
    // control's maximum is dropped instead.
    const bool marked = m_record.savedControlsMarked == 1;
    // Per saved control: the value to write back (-1: none) and the monitor's value now.
    int restored[kSavedControlCount];
    uint16_t now[kSavedControlCount] = {};
    for (int i = 0; i < kSavedControlCount; ++i) {
        restored[i] = -1;
        if (i < 3 && !m_record.rgbGainsPresent)
            continue;
        const int code = kSavedControlCodes[i];
        if (marked && !(m_record.savedControlsRead & (1u << i)))
            continue;
        // Asked first: a control the monitor does not offer (or not now) is never written, and
        // one it does not answer for is not written blind.
        uint16_t current = 0;
        uint16_t maximum = 0;
        const CVesaMonitorBase::ControlReading reading
            = m_monitor->ReadControl(code, &current, &maximum);
        const uint16_t saved = m_record.savedControls[i];
        if (reading != CVesaMonitorBase::ControlReading::Read) {
            QvLogWarnFPrintf(QvDiagnosticsFile(), "RestoreControls: %s (0x%02X) %s: not restored\n",
                DM_ReturnStringNameFromControl(code), code,
                reading == CVesaMonitorBase::ControlReading::NotOffered
                    ? "is not offered by the monitor"
                    : "could not be read");
            continue;
        }
        // A record written before it kept which reads succeeded holds what a failed read left
        // too; a value beyond the control's range is one of those.
        if (!marked && saved > maximum) {
            QvLogWarnFPrintf(QvDiagnosticsFile(),
                "RestoreControls: %s (0x%02X) saved as %u beyond its maximum %u: not restored\n",
                DM_ReturnStringNameFromControl(code), code, unsigned(saved), unsigned(maximum));
            continue;
        }
        restored[i] = saved;
        now[i] = current;
    }
    // Maps a VCP code to its planned value, or to -1 for a code outside the six or one with no
    // planned write.
    const auto valueOf = [&restored](int code) {
        const int *end = kSavedControlCodes + kSavedControlCount;
        const int *at = std::find(kSavedControlCodes, end, code);
        return at == end ? -1 : restored[at - kSavedControlCodes];
    };
    // Records of earlier builds kept a failed read as 0: the monitor stays as it is.
    if (ControlsLeaveScreenDark(valueOf)) {
        std::string values;
        for (int i = 0; i < kSavedControlCount; ++i) {
            if (restored[i] < 0)
                continue;
            char value[64];
            std::snprintf(value, sizeof value, "%s%s (0x%02X) %d", values.empty() ? "" : ", ",
                DM_ReturnStringNameFromControl(kSavedControlCodes[i]), kSavedControlCodes[i],
                restored[i]);
            values += value;
        }
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "RestoreControls: the saved values %s would leave the screen dark: none restored\n",
            values.c_str());
        return;
    }
    for (int i = 0; i < kSavedControlCount; ++i) {
        // Only values that differ from the monitor's are written. The wait below runs even when
        // nothing was written.
        if (restored[i] >= 0 && restored[i] != now[i])
            m_monitor->SetControlVal(kSavedControlCodes[i], static_cast<uint16_t>(restored[i]));
    }
    ddcSettleMilliseconds(kLuminanceStepWaitMs);
}

// Hashes the whole raw EDID buffer; m_monitor must be set.
uint64_t CDisplayDDCDescriptor::monitorFingerprint() const
{
    const uint8_t *edid = m_monitor->m_dsdb.block.rawEdid;
    return EdidFingerprint(edid, sizeof m_monitor->m_dsdb.block.rawEdid);
}

// Builds "<EDID name> <EDID serial> DDC.dat" from cleaned parts inside the data-file directory.
// Monitors alike in name and serial share this file, and the fingerprint check tells their records
// apart.
void CDisplayDDCDescriptor::GetDDCDiscoveryFilename(char *path, int size)
{
    char name[CVesaMonitorBase::kNameSize] = {};
    m_monitor->GetNameFromEDID(name);
    const std::string file = CleanFileNamePart(name) + " "
        + CleanFileNamePart(m_monitor->GetSerialNumberFromEDID()) + " DDC.dat";
    getTintoroFilePath(path, size, file.c_str());
}

// Returns 1 and fills destination only for a usable record whose fingerprint equals this
// monitor's. A missing file returns 0 without logging; a refused one is logged first.
int CDisplayDDCDescriptor::ReadDDCDiscovery(DisplayDDCDescriptor *destination)
{
    char path[kDdcPathSize];
    GetDDCDiscoveryFilename(path, sizeof path);
    // A record of another monitor (names and serial numbers can read alike), of the wrong size
    // or with values out of range is discovered afresh.
    DisplayDDCDescriptor stored;
    std::string refused;
    const int read = ReadDescriptorFile(path, stored, &refused);
    if (read < 0)
        QvLogErrorFPrintf(QvDiagnosticsFile(),
            "Stored DDC record %s refused (%s): discovering afresh\n", path, refused.c_str());
    if (read <= 0 || stored.edidFingerprint != monitorFingerprint())
        return 0;
    *destination = stored;
    return 1;
}

// Writes the record's raw bytes, exactly the size ReadDescriptorFile accepts. If the file cannot
// be opened, nothing is saved or reported.
void CDisplayDDCDescriptor::SaveDDCDiscovery()
{
    char path[kDdcPathSize];
    GetDDCDiscoveryFilename(path, sizeof path);
    if (FILE *file = std::fopen(path, "wb")) {
        std::fwrite(&m_record, sizeof m_record, 1, file);
        std::fclose(file);
    }
}

// Writes the record to the _ddcDesc.txt log as true/false lines, with the luminance type by name
// and the saturation value as -1 when none was found.
void CDisplayDDCDescriptor::PrintDescriptorReport()
{
    FILE *f = std::fopen(logPath("_ddcDesc.txt").c_str(), "wt");
    if (!f) {
        QvLogErrorFPrintf(QvDiagnosticsFile(), "Can't open _ddcDesc.txt\n");
        return;
    }
    auto flag = [f](const char *label, int32_t value) {
        DdcFPrintf(f, "%s%s", label, value ? "true\n" : "false\n");
    };
    const DisplayDDCDescriptor &r = m_record;
    flag("SaturationCapable:", r.saturationCapable);
    DdcFPrintf(f, "Contrast Control:");
    if (r.luminanceControlType == 2)
        DdcFPrintf(f, "BacklightControl\n");
    else if (r.luminanceControlType == 1)
        DdcFPrintf(f, "VideoContrastControl\n");
    else if (r.luminanceControlType == 0)
        DdcFPrintf(f, "Luminance Control \n");
    DdcFPrintf(f, "Saturation Control Value[%4d]\n",
        r.saturationValue == kNoSaturationValue ? -1 : int(r.saturationValue));
    flag("ExplicitWhitePointCapable:", r.explicitWhitePointCapable);
    flag("DisplayIsColorimetricallyAdditive:", r.colorimetricallyAdditive);
    flag("BlackPointAdjustmentCapable:", r.blackPointAdjustmentCapable);
    flag("RGBGainsPresent:", r.rgbGainsPresent);
    flag("RGBBiasPresent:", r.rgbBiasPresent);
    flag("USERPreset1Present:", r.userPreset1Present);
    flag("ColorTempIncPresent:", r.colourTempIncrementPresent);
    flag("USERPreset1Present:", r.userPreset1Present);
    flag("DisplayGammaAdjustmentPresent:", r.gammaAdjustmentPresent);
    flag("DisplayInternalLutPresent:", r.internalLutPresent);
    std::fclose(f);
}
