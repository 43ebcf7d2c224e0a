/*
 * Tears down an adapter's owned monitors and keeps its device name.
 */
#include "CDisplayAdapter.h"

#include "CVesaMonitor.h"

CDisplayAdapterBase::~CDisplayAdapterBase()
{
    Cleanup();
}

void CDisplayAdapterBase::Cleanup()
{
    while (!m_monitors.empty()) {
        CVesaMonitor *monitor = m_monitors.front();
        monitor->Cleanup();
        m_monitors.pop_front();
        delete monitor;
    }
}

void CDisplayAdapter::SetDeviceName(const char *name)
{
    m_hasName = name != nullptr;
    // A null name makes GetDeviceName return null; a longer name keeps its first 254 characters.
    m_name = name ? std::string(name).substr(0, 254) : std::string();
}
