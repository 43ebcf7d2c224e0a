#pragma once

#include "IDeviceProfileStatusCalculator.h"

#include <functional>

// Turns a profile's creation time into its age state.
class DeviceProfileStatusCalculator : public IDeviceProfileStatusCalculator
{
public:
    static const int WARN_DAYS_THRESHOLD = 21;
    static const int BAD_DAYS_THRESHOLD = 28;

    using Clock = std::function<QDateTime()>;

    // Without a clock the current local time is used.
    explicit DeviceProfileStatusCalculator(Clock clock = Clock());

    DeviceProfileStatus getDeviceProfileStatus(const QDateTime &created) override;

private:
    Clock _clock;
};
