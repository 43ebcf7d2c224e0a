/*
 * Declares a graphics adapter that owns its monitors as raw pointers and deletes them in Cleanup,
 * which the destructor runs. The base returns fixed defaults. CDisplayAdapter returns a name set
 * at runtime, or null until one is set, and stores a service value.
 */
#pragma once

#include <list>
#include <string>

class CVesaMonitor;

// A graphics output and the monitors on it (it owns them).
class CDisplayAdapterBase
{
public:
    CDisplayAdapterBase() = default;
    virtual ~CDisplayAdapterBase();
    // Copies are refused because two adapters holding the same pointers would each delete the same
    // monitors.
    CDisplayAdapterBase(const CDisplayAdapterBase &) = delete;
    CDisplayAdapterBase &operator=(const CDisplayAdapterBase &) = delete;

    virtual int Init() { return 1; }
    virtual void Cleanup();
    virtual const char *GetDeviceName() { return "<adapter name not supported>"; }
    virtual const char *GetDeviceNameForPrinting() { return GetDeviceName(); }
    virtual const char *GetDeviceString() { return GetDeviceName(); }
    virtual int SupportsVideoOverlay() { return 0; }

    std::list<CVesaMonitor *> m_monitors;
};

class CDisplayAdapter : public CDisplayAdapterBase
{
public:
    const char *GetDeviceName() override { return m_hasName ? m_name.c_str() : nullptr; }
    virtual void SetDeviceName(const char *name);
    virtual void SetDeviceService(long service) { m_service = service; }

private:
    long m_service = -1;
    std::string m_name;
    bool m_hasName = false;
};
