/*
 * Holds the one shared TrayIntervals object and turns an ambient reminder period into
 * milliseconds. An installed override replaces the fixed table.
 */
#include "TrayIntervals.h"

TrayIntervals &TrayIntervals::instance()
{
    static TrayIntervals intervals;
    return intervals;
}

int TrayIntervals::ambientPeriod(AmbientLightReminderPeriod period) const
{
    // An empty std::function falls back to the table below.
    return ambientPeriodMs ? ambientPeriodMs(period) : ambientPeriodToMSecs(period);
}

int ambientPeriodToMSecs(AmbientLightReminderPeriod period)
{
    switch (period) {
    case AmbientPeriodOneMinute:
        return 60000;
    case AmbientPeriodFiveMinutes:
        return 300000;
    case AmbientPeriodTenMinutes:
        return 600000;
    case AmbientPeriodThirtyMinutes:
        return 1800000;
    case AmbientPeriodSixtyMinutes:
        return 3600000;
    case AmbientPeriodOneDay:
        return 86400000;
    }
    return 300000;
}
