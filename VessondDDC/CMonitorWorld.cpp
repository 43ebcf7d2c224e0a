/*
 * Keeps the inventory of displays and their monitors and answers lookups on it. InventoryMonitors
 * runs once until reset: it builds one adapter and one monitor per active display, fills in each
 * monitor's EDID, rectangle and output, and collects the desktop monitors into m_monitors. Each of
 * those then gets a DDC/CI controller, a null controller or none, depending on how the monitor
 * answers. The base class finds a monitor by point, or by output and EDID, and finds a point for a
 * monitor; GenerateDisplayDiagnostics writes a report through the same controllers.
 */
#include "CMonitorWorld.h"

#include "CDisplayAdapter.h"
#include "CMacDDCCIController.h"
#include "CNullController.h"
#include "CVesaMonitor.h"
#include "DataFileLocations.h"
#include "EnableCable.h"
#include "IDdcPlatform.h"
#include "QvLog.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool holds(const CVesaMonitorBase *m, long x, long y)
{
    // Edges are inclusive on all sides, and a null monitor holds nothing.
    return m && m->m_rcLeft <= x && x <= m->m_rcRight && m->m_rcTop <= y && y <= m->m_rcBottom;
}

} // namespace

CVesaMonitorBase *CMonitorWorldBase::monitorAt(long x, long y) const
{
    // The first monitor in list order wins a point that several rectangles share.
    for (CVesaMonitorBase *m : m_monitors) {
        if (holds(m, x, y))
            return m;
    }
    return nullptr;
}

CVesaMonitorBase *CMonitorWorldBase::GetMonitorFromPoint(long x, long y)
{
    if (CVesaMonitorBase *m = monitorAt(x, y))
        return m;
    QvLogWarnFPrintf(
        QvDiagnosticsFile(), "WARNING: Could not find a monitor for point (%ld,%ld)\n", x, y);
    return nullptr;
}

CVesaMonitorBase *CMonitorWorldBase::GetMonitorFromIdentity(
    const char *output, const uint8_t *edid, int length)
{
    if (!output || !*output)
        return nullptr;
    // An EDID shorter than 128 bytes counts as none, and then only monitors without a valid EDID
    // match; with an EDID, the 128 base-block bytes must be identical.
    const bool withEdid = edid && length >= 128;
    CVesaMonitorBase *found = nullptr;
    for (CVesaMonitorBase *m : m_monitors) {
        if (!m || m->m_outputName != output || bool(m->m_bEDIDValid) != withEdid)
            continue;
        if (withEdid && std::memcmp(m->m_dsdb.block.rawEdid, edid, 128) != 0)
            continue;
        // A second match makes the identity ambiguous, so neither monitor is returned.
        if (found) {
            QvLogWarnFPrintf(QvDiagnosticsFile(),
                "WARNING: Two monitors on output %s with the same E-EDID\n", output);
            return nullptr;
        }
        found = m;
    }
    if (!found)
        QvLogWarnFPrintf(QvDiagnosticsFile(), "WARNING: No monitor on output %s with %s\n", output,
            withEdid ? "that E-EDID" : "no E-EDID");
    return found;
}

bool CMonitorWorldBase::GetPointOfMonitor(const CVesaMonitorBase *monitor, long &x, long &y) const
{
    if (!monitor || monitor->m_rcLeft > monitor->m_rcRight
        || monitor->m_rcTop > monitor->m_rcBottom)
        return false;
    // Where a point is free of the monitors before this one, one lies on this monitor's own
    // edges or just past the edge of one of those.
    std::vector<long> xs {monitor->m_rcLeft, monitor->m_rcRight};
    std::vector<long> ys {monitor->m_rcTop, monitor->m_rcBottom};
    // Only monitors before this one matter: monitorAt returns the first holder, so a later monitor
    // can never take a point from this one.
    for (const CVesaMonitorBase *m : m_monitors) {
        if (m == monitor)
            break;
        if (!m)
            continue;
        // For A at 0..1920 listed before B at 1920..3840, B's left edge 1920 belongs to A, and A's
        // right + 1, which is 1921, is the candidate that reaches B.
        xs.insert(xs.end(), {long(m->m_rcLeft) - 1, long(m->m_rcRight) + 1});
        ys.insert(ys.end(), {long(m->m_rcTop) - 1, long(m->m_rcBottom) + 1});
    }
    // The middle first: a point well inside the monitor, away from a shared edge.
    const long middleX = (long(monitor->m_rcLeft) + monitor->m_rcRight) / 2;
    const long middleY = (long(monitor->m_rcTop) + monitor->m_rcBottom) / 2;
    xs.insert(xs.begin(), middleX);
    ys.insert(ys.begin(), middleY);
    // Every x is tried with every y, middle first. When every candidate is taken by an earlier
    // monitor, as with two monitors sharing the same rectangle, the result is false.
    for (long cx : xs) {
        for (long cy : ys) {
            if (holds(monitor, cx, cy) && monitorAt(cx, cy) == monitor) {
                x = cx;
                y = cy;
                return true;
            }
        }
    }
    return false;
}

CMonitorWorld::~CMonitorWorld()
{
    Cleanup();
}

int CMonitorWorld::Init()
{
    // Without a platform nothing is inventoried, yet the result is still 1.
    if (IDdcPlatform *platform = currentDdcPlatform())
        InventoryMonitors(*platform);
    return 1;
}

void CMonitorWorld::reset()
{
    Cleanup();
    // Clearing the flag lets the next InventoryMonitors build the inventory again.
    m_inventoried = 0;
}

void CMonitorWorld::Cleanup()
{
    if (!m_adapters.empty())
        QvLogMsgFPrintf(QvDiagnosticsFile(), "Cleaning up Monitors and Display Adapters\n");
    // m_monitors holds entries taken from the adapters' own lists, so it is emptied before the
    // adapters are cleaned up and deleted.
    m_monitors.clear();
    while (!m_adapters.empty()) {
        CDisplayAdapter *adapter = m_adapters.front();
        adapter->Cleanup();
        m_adapters.pop_front();
        delete adapter;
    }
}

void CMonitorWorld::GetMonitorsOnDesktop()
{
    // A filled list is kept as it is; only after Cleanup does this collect again.
    if (!m_monitors.empty())
        return;
    QvLogMsgFPrintf(QvDiagnosticsFile(), "Finding Monitors on Desktop\n");
    for (CDisplayAdapter *adapter : m_adapters) {
        for (CVesaMonitor *monitor : adapter->m_monitors) {
            // Every monitor gets its adapter link, including those not on the desktop, which stay
            // out of m_monitors.
            monitor->SetDisplayAdapter(adapter);
            if (monitor->m_bOnDesktop)
                m_monitors.push_back(monitor);
        }
    }
    QvLogMsgFPrintf(
        QvDiagnosticsFile(), "Found %d Monitors on desktop\n", static_cast<int>(m_monitors.size()));
}

void CMonitorWorld::InventoryMonitors(IDdcPlatform &platform)
{
    if (m_inventoried)
        return;
    const char *log = QvDiagnosticsFile();
    QvLogMsgFPrintf(log, "Fault tolerant - closing any ecables in passthrough mode\n");
    SweepEnableCables(platform);

    std::vector<DdcDisplay> displays = platform.activeDisplays();
    // Only the first eight displays are kept, and each one's index picks its slot in m_displayIds.
    if (displays.size() > 8)
        displays.resize(8);
    QvLogMsgFPrintf(log, "MonitorWorld - Discovering information about %d displays\n",
        static_cast<int>(displays.size()));
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const DdcDisplay &display = displays[i];
        m_displayIds[i] = display.displayId;
        auto *adapter = new CDisplayAdapter;
        auto *monitor = new CVesaMonitor;
        m_adapters.push_back(adapter);
        adapter->m_monitors.push_back(monitor);

        // An E-EDID with extension blocks still has its base block first.
        const bool haveEdid = display.edid.size() >= 128;
        if (haveEdid) {
            // Only the 128-byte base block is passed on, in a zeroed 256-byte buffer.
            char edid[256] = {};
            std::memcpy(edid, display.edid.data(), 128);
            monitor->SetEDIDExternally(edid);
            QvLogMsgFPrintf(log, "Found EDID:\n");
            QvLogMsgMemDump(log, edid, 128);
        }
        char name[CVesaMonitorBase::kNameSize];
        monitor->GetNameFromEDID(name);
        QvLogErrorFPrintf(log, "\nProcessing Display: %s\n", name);
        QvLogMsgFPrintf(log, "Set Monitor Dimensions - (%dx%d) running %dx%d\n", display.x,
            display.y, display.width, display.height);
        monitor->m_rcLeft = display.x;
        // right is x + width, so this edge is shared with a neighbour starting there: x 0 with
        // width 1920 gives 0..1920, and a next monitor at 1920 also holds 1920.
        monitor->m_rcRight = display.x + display.width;
        monitor->m_rcTop = display.y;
        monitor->m_rcBottom = display.y + display.height;
        monitor->m_displayID = display.displayId;
        monitor->m_outputName = display.outputName;
        monitor->m_bOnDesktop = 1;
        // The adapter is named only when an EDID came; without one, the adapter stays unnamed and
        // the monitor's m_bEDIDValid is left as it was.
        if (haveEdid) {
            adapter->SetDeviceName(display.adapterName.c_str());
            QvLogMsgFPrintf(
                log, "Matched Adapter Name for EDID: %s\n", display.adapterName.c_str());
            monitor->m_bEDIDValid = 1;
        } else {
            QvLogErrorFPrintf(log, "Error: Failed to get the EDID from the OS\n");
        }
        QvLogMsgFPrintf(log, "\n");
    }
    GetMonitorsOnDesktop();

    // Each desktop monitor ends in one of four states: no controller set here when the bus cannot
    // be opened; a null controller and forced non-digital when no capabilities string comes; the
    // DDC/CI controller with contrast and brightness discovered; or the DDC/CI controller with a
    // forced non-digital reason.
    for (CVesaMonitorBase *monitor : m_monitors) {
        auto *controller = new CMacDDCCIController(&platform);
        controller->SetDisplayID(monitor->m_displayID);
        if (!controller->OpenDevice(monitor->m_monitorContext, 0)) {
            delete controller;
            continue;
        }
        monitor->SetController(controller);
        if (!monitor->GetCapabilitiesString()) {
            delete controller;
            monitor->SetController(new CNullController(&platform));
            QvLogWarnFPrintf(log, "SOFT DDC NOT SUPPORTED - NO CAPABILITIES STRING\n");
            monitor->SetForcedNonDigitalReason(
                "Failed Getting/Parsing Monitor Capabilities String");
            continue;
        }
        // SupportsDDC is a fresh read of code 0x10; only an answer of 1 leads to discovery.
        if (controller->SupportsDDC(monitor->m_monitorContext) == 1) {
            QvLogMsgFPrintf(log, "Matched SoftDDC to screen\n");
            monitor->DiscoverContrastAndBrightness();
        } else {
            // It speaks DDC/CI (its capabilities came) but gave no brightness now: it is not
            // adjusted, yet its other controls are still read and written back through it.
            monitor->SetForcedNonDigitalReason("Incomplete DDC Support necessary for calibration");
            QvLogWarnFPrintf(log, "SOFT DDC NOT SUPPORTED - INCOMPLETE SUPPORT\n");
        }
    }
    m_inventoried = 1;
}

int CMonitorWorld::GenerateDisplayDiagnostics(const char *)
{
    const char *report = MonDiagnosticsFile();
    QvLogMsgFPrintf(QvDiagnosticsFile(), "\nGenerating Display Diagnostics file\n");
    QvLoggingEnable(report, QvLOG_ALL);
    QvLogMsgFPrintf(report, "  Displays Found:          %d\n", static_cast<int>(m_monitors.size()));
    QvLogMsgFPrintf(report, "  Displays Adapters Found: %d\n", static_cast<int>(m_adapters.size()));
    int index = 0;
    for (CVesaMonitorBase *monitor : m_monitors) {
        // A null entry ends the report with 1, and a monitor lacking a controller or an adapter
        // ends it with 0; no monitor after that point is reported.
        if (!monitor)
            return 1;
        QvLogMsgFPrintf(report, "-------------------------------\n");
        QvLogMsgFPrintf(report, "\n   Display %d:\n", index++);
        char name[CVesaMonitorBase::kNameSize];
        // Without a name from the EDID the monitor is reported as unsupported, and no serial
        // number is printed.
        if (!monitor->GetNameFromEDID(name))
            std::strcpy(name, "Unsupported Monitor");
        QvLogMsgFPrintf(report, "   Name:           %s\n", name);
        if (std::strcmp(name, "Unsupported Monitor") != 0)
            QvLogMsgFPrintf(report, "   Serial Number:  %s\n", monitor->GetSerialNumberFromEDID());
        CDigitalController *controller = monitor->GetController();
        if (!controller)
            return 0;
        monitor->ProcessMonitorProfileFile();
        // The soft-DDC flag is read after the profile file is processed and written back at the
        // end, so whatever the steps in between do to it is undone.
        const int32_t softDdc = monitor->m_bSoftDDCSupported;
        if (!softDdc)
            QvLogMsgFPrintf(report, "   DDC not currently supported for this model.\n");
        if (monitor->RunningDigital())
            monitor->GetCapabilitiesString();
        QvLogMsgFPrintf(report, "   DDC Support:    ");
        // This asks the monitor again; the DDC/CI controller answers 1 or 4, and a 4 prints as a
        // GETRANGE failure.
        switch (controller->SupportsDDC(monitor->m_monitorContext)) {
        case 0:
            QvLogMsgFPrintf(report, "Not supported\n");
            break;
        case 1:
            QvLogMsgFPrintf(report, "Enabled\n");
            QvLogMsgFPrintf(
                report, "   DDC Connection type: %s\n", controller->GetControllerType());
            break;
        case 2:
            QvLogMsgFPrintf(report, "Disabled - Display failed GET command\n");
            break;
        case 3:
            QvLogMsgFPrintf(report, "Disabled - Display failed SET command\n");
            break;
        case 4:
            QvLogMsgFPrintf(report, "Disabled - Display failed GETRANGE command\n");
            break;
        default:
            QvLogMsgFPrintf(report, "Disabled - Unknown command failure\n");
            break;
        }
        CDisplayAdapter *adapter = monitor->GetDisplayAdapter();
        if (!adapter)
            return 0;
        if (const char *adapterName = adapter->GetDeviceName())
            QvLogMsgFPrintf(report, "   Connected on:   %s\n", adapterName);
        else
            QvLogMsgFPrintf(report, "   Connected on:   Unknown Adapter\n");
        static const char *const technologies[]
            = {" CRT\n", " LCD\n", " Projector (rear)\n", " Projector (front)\n"};
        // Technology values 0 to 3 pick a label; any other value, negative ones included, prints
        // Unknown.
        const int technology = monitor->m_dsdb.block.technology;
        QvLogMsgFPrintf(report, "   Display Technology:   %s",
            technology >= 0 && technology <= 3 ? technologies[technology] : " Unknown\n");
        QvLogMsgFPrintf(
            report, "   XML Monitor Profile Enabled: %s\n", monitor->MDFValid() ? "yes" : "no");
        if (monitor->m_bForcedNonDigital)
            QvLogMsgFPrintf(report, "   Digital Operations disabled: %s\n",
                monitor->m_forcedNonDigitalReason ? monitor->m_forcedNonDigitalReason : "");
        if (monitor->RunningDigital()) {
            monitor->GetOSDControls();
            QvLogMsgFPrintf(report, "   Digital Monitor Controls:\n");
            const struct
            {
                const char *label;
                DMC_CONTROL code;
            } controls[] = {{"Brightness", 0x10}, {"Contrast", 0x12}, {"Red Gain", 0x16},
                {"Green Gain", 0x18}, {"Blue Gain", 0x1A}, {"Red Bias", 0x6C}, {"Green Bias", 0x6E},
                {"Blue Bias", 0x70}};
            for (const auto &c : controls) {
                // Each code is turned into its slot in the monitor's control table, and its
                // current and maximum values print only when the control is enabled.
                const DigitalMonitorControl &control
                    = monitor->m_vcpControls->controls[DMC_GetIndexForControl(c.code)];
                if (control.enabled)
                    QvLogMsgFPrintf(
                        report, "     %s: %d/%d\n", c.label, control.current, control.maximum);
                else
                    QvLogMsgFPrintf(report, "     %s control not available\n", c.label);
            }
        } else {
            QvLogMsgFPrintf(report, "   DDC Support disabled, control values unknown\n");
        }
        QvLogMsgFPrintf(report, "\nExtended Information:\n");
        if (monitor->m_bEDIDValid) {
            QvLogMsgFPrintf(report, "   EDID Dump:\n");
            QvLogMsgMemDump(report, monitor->m_dsdb.block.rawEdid, 128);
        } else {
            QvLogMsgFPrintf(report, "   Error: No valid EDID information\n");
        }
        const char *capabilities = monitor->GetCapabilitiesStringBuffer();
        const int length = monitor->GetCapabilitiesStringLength();
        // A monitor forced non-digital can still hold the capabilities text it received, so a
        // non-empty buffer is dumped even when it is not marked valid.
        if (monitor->m_bCapabilitiesValid
            || (monitor->m_bForcedNonDigital && capabilities && capabilities[0])) {
            QvLogMsgFPrintf(report, "\n   Capabilities Dump:\n");
            QvLogMsgMemDump(report, capabilities, static_cast<std::size_t>(length));
        } else {
            QvLogMsgFPrintf(report, "\n   Warning: No valid Monitor Capability information\n");
        }
        monitor->m_bSoftDDCSupported = softDdc;
        if (!softDdc)
            QvLogMsgFPrintf(report, "   DDC not currently supported for this model.\n");
    }
    return 1;
}
