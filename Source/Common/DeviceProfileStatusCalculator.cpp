/*
 * Sorts a creation time by its age on an injectable clock: current when newer than 21 days, due
 * from 21 to under 28 days, and expired at 28 days or more.
 */
#include "DeviceProfileStatusCalculator.h"

DeviceProfileStatusCalculator::DeviceProfileStatusCalculator(Clock clock)
    : _clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime))
{ }

DeviceProfileStatus DeviceProfileStatusCalculator::getDeviceProfileStatus(const QDateTime &created)
{
    // A profile without a readable date counts as expired.
    if (!created.isValid())
        return ProfileStatusExpired;
    const QDateTime now = _clock();
    // At exactly 28 days old, now minus 28 is not before created, so the status is expired. At 25
    // days it passes this test, fails the next, and is due.
    if (!(now.addDays(-BAD_DAYS_THRESHOLD) < created))
        return ProfileStatusExpired;
    if (now.addDays(-WARN_DAYS_THRESHOLD) < created)
        return ProfileStatusCurrent;
    return ProfileStatusDue;
}
