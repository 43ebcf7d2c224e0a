/*
 * Exposes the library's entry points over one static VessondDDC_data holding the monitor world,
 * the stored descriptor record and the calibration methods. VessondDDCInit must run first: it
 * picks the platform, records the target display and calibrator, enumerates the monitors and loads
 * the stored descriptor file. Every later call finds its monitor by a desktop point. Discovery
 * fills the descriptor and writes it to disk, and pre-calibration runs on that record.
 * WritesReported wraps both runs, and their internal results are mapped to public codes by
 * TranslateStatus.
 */
#include "VessondDDC.h"

#include "CDDC_CalMethods.h"
#include "CDigitalController.h"
#include "CVesaMonitorBase.h"
#include "DataFileLocations.h"
#include "IDdcPlatform.h"
#include "LinuxDdcPlatform.h"
#include "QvLog.h"
#include "VessondDDC_data.h"

#include <algorithm>

#include <SimulatedDdcPlatform.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

VessondDDC_data myVessondDDCData;

// The platform the library chose itself, by TINTORO_PLATFORM like the other OS services.
std::unique_ptr<IDdcPlatform> g_ownPlatform;

// A platform already set is kept. Otherwise only the exact value "linux" selects the Linux
// platform, and anything else, unset included, gives the simulated one. g_ownPlatform owns the
// chosen one for the rest of the process.
void choosePlatform()
{
    if (currentDdcPlatform())
        return;
    const char *choice = std::getenv("TINTORO_PLATFORM");
    if (choice && std::strcmp(choice, "linux") == 0)
        g_ownPlatform = std::make_unique<LinuxDdcPlatform>();
    else
        g_ownPlatform = std::make_unique<SimulatedDdcPlatform>();
    setCurrentDdcPlatform(g_ownPlatform.get());
}

// Every control value a discovery or pre-calibration run writes goes to the run's calibrator
// too, which may refuse it; the write-back's own writes do not.
class WritesReported
{
public:
    // The constructor sends the monitor's writes to the calibrator and clears the refused flag,
    // and the destructor detaches it. It must outlive the run it wraps, so callers keep it as a
    // named local.
    WritesReported(CVesaMonitorBase *monitor, CGenericCalibrator *calibrator)
        : m_monitor(monitor)
    {
        m_monitor->m_writeObserver = calibrator;
        setDdcRunRefused(false);
    }
    ~WritesReported()
    {
        m_monitor->m_writeObserver = nullptr;
        setDdcRunRefused(false);
    }
    // A write of the run was refused: the run failed, whatever its steps gave.
    static int status(int internalStatus)
    {
        return ddcRunRefused() ? DDC_RESULT_OTHER : internalStatus;
    }
    WritesReported(const WritesReported &) = delete;
    WritesReported &operator=(const WritesReported &) = delete;

private:
    CVesaMonitorBase *m_monitor;
};

std::string descriptorPath()
{
    char path[kDdcPathSize];
    return getTintoroFilePath(path, sizeof path, "ddc_descriptor.dat");
}

// The tests shared by the check and the supported test: 1 when all pass.
int supportTests(CVesaMonitorBase *monitor, bool checkVersion)
{
    if (!monitor->GetCapabilitiesString())
        return DDC_STATUS_NO_CAPABILITIES;
    // Written as a negated >= so that a version of -1 (none named) or NaN fails, while 2.2 passes.
    if (checkVersion && !(monitor->GetMCCSVersion() >= 2.0f))
        return DDC_STATUS_MCCS_TOO_OLD;
    CDigitalController *controller = monitor->GetController();
    // A monitor the inventory found without its brightness stays unadjusted until the next.
    if (!controller || monitor->m_bForcedNonDigital
        || controller->SupportsDDC(monitor->m_monitorContext) != 1)
        return DDC_STATUS_NOT_SUPPORTED;
    if (!monitor->m_bSoftDDCSupported)
        return DDC_STATUS_DDC_DISABLED;
    if (monitor->m_dsdb.block.technology != 1)
        return DDC_STATUS_NOT_LCD;
    return DDC_STATUS_OK;
}

} // namespace

// DDC_RESULT_OTHER, which also stands for a stop request or a refused write, is reported as
// NO_MONITOR. Any code not listed becomes UNKNOWN.
int TranslateStatus(int internalStatus)
{
    switch (internalStatus) {
    case DDC_RESULT_OK:
        return DDC_STATUS_OK;
    case DDC_RESULT_SENSOR_OFF_SCREEN:
        return DDC_STATUS_SENSOR_OFF_SCREEN;
    case DDC_RESULT_NOT_SUPPORTED:
        return DDC_STATUS_NOT_SUPPORTED;
    case DDC_RESULT_TOO_BRIGHT:
        return DDC_STATUS_TOO_BRIGHT;
    case DDC_RESULT_LUMINANCE_UNREACHABLE:
        return DDC_STATUS_LUMINANCE_UNREACHABLE;
    case DDC_RESULT_NO_LUMINANCE_CONTROL:
        return DDC_STATUS_NO_LUMINANCE_CONTROL;
    case DDC_RESULT_OTHER:
        return DDC_STATUS_NO_MONITOR;
    default:
        return DDC_STATUS_UNKNOWN;
    }
}

// Returns the static state to how it is on a fresh load. The platform chosen by choosePlatform is
// not touched.
void VessondDDCResetState()
{
    myVessondDDCData.m_monitorWorld.reset();
    InitDisplayDDCDescriptor(myVessondDDCData.m_descriptor.m_record);
    myVessondDDCData.m_descriptor.m_monitor = nullptr;
    myVessondDDCData.m_calMethods = CDDC_CalMethods();
    setDdcStopRequested(false);
    QvLoggingReset();
}

// Always returns 1: a descriptor that can't be read is only logged. Logging is enabled at ALL
// first, so the diagnostics file exists before anything else writes to it. The calibrator is
// initialised before the monitors are enumerated.
int VessondDDCInit(CCalTargetDisplayBase *patchDisplay, CGenericCalibrator *instrument)
{
    char folder[kDdcPathSize];
    getVarnexFolder(folder, sizeof folder);
    QvLoggingEnable(QvDiagnosticsFile(), QvLOG_ALL);
    QvLogMsgFPrintf(QvDiagnosticsFile(), "\nVessondDDCInit\n");
    choosePlatform();

    CMonitorWorld &world = myVessondDDCData.m_monitorWorld;
    world.m_targetDisplay = patchDisplay;
    world.m_calibrator = instrument;
    myVessondDDCData.m_descriptor.m_targetDisplay = patchDisplay;
    myVessondDDCData.m_descriptor.m_calibrator = instrument;
    if (instrument)
        instrument->InitializeCalibrator(nullptr);

    world.Init();
    world.GetMonitorsOnDesktop();
    world.GenerateDisplayDiagnostics("DisplayDiagnostics.txt");

    // A file of another size, a foreign one or one with values out of range leaves the record
    // as it was.
    std::string refused;
    const int read = ReadDescriptorFile(
        descriptorPath().c_str(), myVessondDDCData.m_descriptor.m_record, &refused);
    if (read < 0)
        QvLogErrorFPrintf(
            QvDiagnosticsFile(), "ddc_descriptor.dat refused (%s)\n", refused.c_str());
    else if (read == 0)
        // Normal before the first discovery on this machine; the diagnostics file says so.
        QvLogMsgFPrintf(QvDiagnosticsFile(), "Can't read ddc_descriptor.dat\n");
    return 1;
}

int VessondDDCCheckMonitor(int x, int y)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor)
        return DDC_STATUS_NO_MONITOR;
    return supportTests(monitor, true);
}

int VessondDDCIsMonitorSupported(int x, int y)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor)
        return DDC_STATUS_NO_MONITOR;
    return supportTests(monitor, false);
}

// Copies the monitor's parsed capabilities into the record before discovery runs.
int VessondDiscoverMonitor(int x, int y, double xTarget, double yTarget)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor)
        return DDC_STATUS_NO_MONITOR;
    if (ddcStopRequested())
        return TranslateStatus(DDC_RESULT_OTHER);
    CDisplayDDCDescriptor &descriptor = myVessondDDCData.m_descriptor;
    descriptor.m_record.capabilities = monitor->m_parsedCapabilities;
    descriptor.m_monitor = monitor;
    // Stays alive until the function returns, so the refused flag is read by status before the
    // destructor clears it.
    const WritesReported reported(monitor, myVessondDDCData.m_monitorWorld.m_calibrator);
    const int status = WritesReported::status(
        descriptor.DiscoverAll(static_cast<float>(xTarget), static_cast<float>(yTarget)));
    descriptor.PrintDescriptorReport();
    // The record is written whether discovery succeeded or not, as its raw bytes. If the file
    // can't be opened the result is UNKNOWN even after a successful discovery.
    FILE *file = std::fopen(descriptorPath().c_str(), "wb");
    if (!file) {
        QvLogErrorFPrintf(QvDiagnosticsFile(), "can't open ddc_descriptor.dat\n");
        return DDC_STATUS_UNKNOWN;
    }
    std::fwrite(&descriptor.m_record, sizeof descriptor.m_record, 1, file);
    std::fclose(file);
    return TranslateStatus(status);
}

int VessondDoPrecalibration(int x, int y, double luminance, double xTarget, double yTarget)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor)
        return DDC_STATUS_NO_MONITOR;
    if (ddcStopRequested())
        return TranslateStatus(DDC_RESULT_OTHER);
    // The record kept is the last monitor's: another monitor runs on its own stored record or
    // not at all.
    CDisplayDDCDescriptor &descriptor = myVessondDDCData.m_descriptor;
    // The record is reloaded when the monitor differs from the last one or the stored EDID
    // fingerprint no longer matches; if that read fails, the call ends as not supported.
    if (descriptor.m_monitor != monitor
        || descriptor.m_record.edidFingerprint != descriptor.monitorFingerprint()) {
        descriptor.m_monitor = monitor;
        if (!descriptor.ReadDDCDiscovery(&descriptor.m_record))
            return TranslateStatus(DDC_RESULT_NOT_SUPPORTED);
    }
    // The one shared CDDC_CalMethods gets every input set anew on each call, so nothing from a
    // previous monitor or target carries over.
    CDDC_CalMethods &methods = myVessondDDCData.m_calMethods;
    methods.m_descriptor = &descriptor.m_record;
    methods.m_targetDisplay = myVessondDDCData.m_monitorWorld.m_targetDisplay;
    methods.m_calibrator = myVessondDDCData.m_monitorWorld.m_calibrator;
    methods.m_monitor = monitor;
    methods.m_xTarget = xTarget;
    methods.m_yTarget = yTarget;
    methods.m_luminanceTarget = luminance;
    const WritesReported reported(monitor, methods.m_calibrator);
    return TranslateStatus(WritesReported::status(methods.DoCalibration()));
}

void VessondDDCRequestStop(int stop)
{
    // Clamped to 0..2, so for example 5 becomes 2 and -1 becomes 0.
    setDdcStopRequested(std::clamp(stop, 0, 2));
}

int VessondDDCGetMonitorName(int x, int y, char *name)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor || !name)
        return 0;
    return monitor->GetNameFromEDID(name);
}

int VessondDDCGetMonitorDirectDeviceID(int x, int y, unsigned long *id)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor || !id)
        return 0;
    *id = monitor->m_displayID;
    return 1;
}

// Finds the monitor by output name and EDID, then finds a desktop point that lands on it, so the
// point-based calls can reach it. A null x or y returns 0 before any point is searched for.
int VessondDDCFindMonitor(
    const char *output, const unsigned char *edid, int edidLength, int *x, int *y)
{
    CMonitorWorld &world = myVessondDDCData.m_monitorWorld;
    const CVesaMonitorBase *monitor = world.GetMonitorFromIdentity(output, edid, edidLength);
    long pointX = 0;
    long pointY = 0;
    if (!monitor || !x || !y)
        return 0;
    if (!world.GetPointOfMonitor(monitor, pointX, pointY)) {
        QvLogWarnFPrintf(QvDiagnosticsFile(),
            "WARNING: The monitor on output %s lies under another: no point reaches it\n", output);
        return 0;
    }
    *x = static_cast<int>(pointX);
    *y = static_cast<int>(pointY);
    return 1;
}

// A null controls reads nothing and returns 0. Otherwise up to VESSOND_DDC_MAX_CONTROLS states are
// read, and only those in state READ are copied, in order, until capacity is reached.
int VessondDDCReadMonitorControls(int x, int y, VessondDDCControl *controls, int capacity)
{
    VessondDDCControlReading readings[VESSOND_DDC_MAX_CONTROLS];
    const int read = controls
        ? VessondDDCReadMonitorControlStates(x, y, readings, VESSOND_DDC_MAX_CONTROLS)
        : 0;
    int count = 0;
    for (int i = 0; i < read && count < capacity; ++i) {
        if (readings[i].state == VESSOND_DDC_CONTROL_READ)
            controls[count++] = VessondDDCControl {readings[i].code, readings[i].value};
    }
    return count;
}

int VessondDDCReadMonitorControlStates(
    int x, int y, VessondDDCControlReading *readings, int capacity)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    if (!monitor || !readings)
        return 0;
    int count = 0;
    for (const auto &setting : CDDC_CalMethods::ReadMonitorSettings(monitor, true)) {
        if (count == capacity)
            break;
        VessondDDCControlReading &reading = readings[count++];
        // Each entry starts as UNREADABLE with value 0; only a Read setting gets its value, and
        // NotOffered is reported as NOT_OFFERED.
        reading = VessondDDCControlReading {setting.first, 0, VESSOND_DDC_CONTROL_UNREADABLE};
        if (setting.second.reading == CVesaMonitorBase::ControlReading::Read) {
            reading.value = setting.second.value;
            reading.state = VESSOND_DDC_CONTROL_READ;
        } else if (setting.second.reading == CVesaMonitorBase::ControlReading::NotOffered) {
            reading.state = VESSOND_DDC_CONTROL_NOT_OFFERED;
        }
    }
    return count;
}

int VessondDDCWriteMonitorControls(int x, int y, const VessondDDCControl *controls, int count)
{
    CVesaMonitorBase *monitor = myVessondDDCData.m_monitorWorld.GetMonitorFromPoint(x, y);
    // A null controls with count 0 is allowed and passes an empty map.
    if (!monitor || (!controls && count > 0))
        return 0;
    std::map<int, uint16_t> settings;
    // Settings are keyed by code, so a code given twice keeps its last value.
    for (int i = 0; i < count; ++i)
        settings[controls[i].code] = controls[i].value;
    return CDDC_CalMethods::WriteMonitorSettings(monitor, settings, true) ? 1 : 0;
}
