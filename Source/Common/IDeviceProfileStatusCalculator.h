/*
 * Abstract seam that maps a profile's creation time to a DeviceProfileStatus.
 */
#pragma once

#include "DeviceProfileTypes.h"

#include <QDateTime>

class IDeviceProfileStatusCalculator
{
public:
    virtual ~IDeviceProfileStatusCalculator() = default;
    virtual DeviceProfileStatus getDeviceProfileStatus(const QDateTime &created) = 0;
};
