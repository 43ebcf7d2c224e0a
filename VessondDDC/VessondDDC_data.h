#pragma once

#include "CDDC_CalMethods.h"
#include "CDisplayDDCDescriptor.h"
#include "CMonitorWorld.h"

// The library's one global state: the monitor inventory, the discovery object with its record
// and the pre-calibration object.
class VessondDDC_data
{
public:
    CMonitorWorld m_monitorWorld;
    CDisplayDDCDescriptor m_descriptor;
    CDDC_CalMethods m_calMethods;
};

// The public status for an internal one.
int TranslateStatus(int internalStatus);

// Starts the library afresh, as if just loaded (tests run several worlds in one process).
void VessondDDCResetState();
