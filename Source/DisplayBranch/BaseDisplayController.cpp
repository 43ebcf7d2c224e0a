/*
 * Raises sgDeviceOffScreen when the driver reports a device-state change and the branch's
 * instrument is disconnected or shows calibration status 0.
 */
#include "BaseDisplayController.h"

#include "DisplayBranchData.h"
#include "MeasuringPageSupport.h"

#include <BroltDriver.h>

BaseDisplayController::BaseDisplayController(DisplayBranchData &branchData, IBroltDriver *driver)
    : branchData(branchData)
    , driver(driver)
{
    // Only a BroltDriver gives the state signal; with any other driver the state is never watched.
    if (auto *object = dynamic_cast<BroltDriver *>(driver))
        connect(object, &BroltDriver::sgDeviceState, this, &BaseDisplayController::onDeviceState);
}

void BaseDisplayController::onDeviceState()
{
    const MeasurementDevice device = MeasuringPageSupport::measurementDevice(branchData);
    if (!driver->isDeviceConnected(device) || driver->getCalibrationStatus(device) == 0)
        emit sgDeviceOffScreen();
}
