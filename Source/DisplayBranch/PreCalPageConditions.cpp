/*
 * Returns false at the first condition that rules the pages out. A null settings pointer skips the
 * device check, while a missing active monitor rules the pages out.
 */
#include "PreCalPageConditions.h"

#include "DisplayBranchData.h"

#include <IBroltSettings.h>
#include <MonitorInfo.h>

bool preCalPagesApply(DisplayBranchData &branchData, IBroltSettings *settings)
{
    if (settings && settings->isNoDeviceIgnored())
        return false;
    const MonitorInfo *monitor = branchData.getActiveMonitorInfo();
    if (!monitor)
        return false;
    const MonitorType type = branchData.monitorType;
    if (type == LCD_MARSK || type == LAPTOP_MARSK || type == PROJECTOR)
        return false;
    if (branchData.patchMeasurementStarted)
        return false;
    // This check reads the monitor, so it must follow the null check above.
    if (branchData.ddcSucceeded && monitor->isEnableTavrel)
        return false;
    return !branchData.isNativeLuminance() && branchData.doPreCal() && !branchData.profileFailed;
}
