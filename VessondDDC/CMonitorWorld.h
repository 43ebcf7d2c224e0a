#pragma once

#include <cstdint>
#include <list>

class CCalTargetDisplayBase;
class CDisplayAdapter;
class CGenericCalibrator;
class CVesaMonitor;
class CVesaMonitorBase;
class IDdcPlatform;

// The library's inventory of what is attached: one adapter and one monitor per active display,
// with the controller each monitor is driven through. Built once, at initialisation.
class CMonitorWorldBase
{
public:
    virtual ~CMonitorWorldBase() = default;

    // The first monitor whose bounds hold the point (edges included), else null.
    CVesaMonitorBase *GetMonitorFromPoint(long x, long y);
    // The one monitor on the output `output` with the E-EDID base block of `edid` (or, for an
    // `edid` shorter than a base block, without an E-EDID); null when none or several are.
    CVesaMonitorBase *GetMonitorFromIdentity(const char *output, const uint8_t *edid, int length);
    // A point whose lookup gives `monitor`; false when the monitors listed before it cover it
    // whole (a mirrored display), so that no point leads to it.
    bool GetPointOfMonitor(const CVesaMonitorBase *monitor, long &x, long &y) const;

    std::list<CDisplayAdapter *> m_adapters; // owned
    std::list<CVesaMonitorBase *> m_monitors; // owned by their adapters

private:
    CVesaMonitorBase *monitorAt(long x, long y) const;
};

class CMonitorWorld : public CMonitorWorldBase
{
public:
    CMonitorWorld() = default;
    ~CMonitorWorld() override;
    CMonitorWorld(const CMonitorWorld &) = delete;
    CMonitorWorld &operator=(const CMonitorWorld &) = delete;

    virtual int Init();
    virtual void Cleanup();
    virtual void GetMonitorsOnDesktop();
    virtual std::list<CVesaMonitorBase *> &GetListOfMonitorsOnDesktop() { return m_monitors; }
    // Writes the display report; 0 when a monitor has no controller or no adapter.
    virtual int GenerateDisplayDiagnostics(const char *fileName);

    // Forgets the inventory so that a later Init takes it again (a test's fresh library).
    void reset();

    uint32_t m_displayIds[8] = {};
    int32_t m_inventoried = 0;
    CCalTargetDisplayBase *m_targetDisplay = nullptr;
    CGenericCalibrator *m_calibrator = nullptr;

private:
    void InventoryMonitors(IDdcPlatform &platform);
};
