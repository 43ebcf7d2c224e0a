#pragma once

#include "IBroltDriver.h"

#include <QList>

// Which dial positions of the instrument let the user leave a measuring page.
class IDeviceDialModel
{
public:
    virtual ~IDeviceDialModel() = default;
    virtual QList<DeviceDialPosition> getCalibrationAllowedExitPositions() = 0;
    virtual DeviceDialPosition getAmbientAllowedExitPosition() = 0;
};
