#pragma once

#include "DeviceProfileTypes.h"

#include <functional>

// The intervals of the tray's ambient monitoring, in one place so that tests can run a whole
// cycle in seconds. The program uses the defaults.
struct TrayIntervals
{
    // Between two reading requests while a display is measuring.
    int pacerMs = 500;
    // Before a check that found the sensor unready tries again.
    int retryMs = 5000;
    // Between two looks at whether the calibration program still runs.
    int statusPollMs = 5000;
    // How long a requested reading may take before the next one is asked for.
    int readingTimeoutMs = 20000;
    // A display's check interval for its period.
    std::function<int(AmbientLightReminderPeriod)> ambientPeriodMs;

    static TrayIntervals &instance();
    int ambientPeriod(AmbientLightReminderPeriod period) const;
};

// The check interval the user chose, in milliseconds; five minutes for an unknown period.
int ambientPeriodToMSecs(AmbientLightReminderPeriod period);
