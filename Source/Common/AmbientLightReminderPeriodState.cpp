/*
 * Builds two maps from reminder period to translated label: one that may start at five minutes and
 * one for the profiler that starts at ten. Each static map is filled on its first call and
 * returned by value after that.
 */
#include "AmbientLightReminderPeriodState.h"

#include <QMetaType>

QMap<AmbientLightReminderPeriod, QString> AmbientLightReminderPeriodState::ambientLightPeriod;
QMap<AmbientLightReminderPeriod, QString>
    AmbientLightReminderPeriodState::ambientLightPeriodForProfiler;

namespace {
// The labelled periods from `shortest` up to sixty minutes, in the language of this moment.
QMap<AmbientLightReminderPeriod, QString> labelledPeriods(AmbientLightReminderPeriod shortest)
{
    // Registering the enum under this name lets Qt carry it through queued signals and QVariant.
    qRegisterMetaType<AmbientLightReminderPeriod>("AmbientMonitorIntervals");
    QMap<AmbientLightReminderPeriod, QString> periods;
    // Only the five-minute entry depends on `shortest`; the ten, thirty and sixty minute entries
    // are always added.
    if (shortest <= AmbientPeriodFiveMinutes)
        periods.insert(AmbientPeriodFiveMinutes, QObject::tr("5 minutes"));
    periods.insert(AmbientPeriodTenMinutes, QObject::tr("10 minutes"));
    periods.insert(AmbientPeriodThirtyMinutes, QObject::tr("30 minutes"));
    periods.insert(AmbientPeriodSixtyMinutes, QObject::tr("60 minutes"));
    return periods;
}
} // namespace

QMap<AmbientLightReminderPeriod, QString> AmbientLightReminderPeriodState::getAmbientLightPeriod()
{
    // Once filled, the map keeps the labels of the language active at that time; only an empty map
    // is rebuilt.
    if (ambientLightPeriod.isEmpty())
        ambientLightPeriod = labelledPeriods(AmbientPeriodFiveMinutes);
    return ambientLightPeriod;
}

QMap<AmbientLightReminderPeriod, QString>
AmbientLightReminderPeriodState::getAmbientLightPeriodForProfiler()
{
    if (ambientLightPeriodForProfiler.isEmpty())
        ambientLightPeriodForProfiler = labelledPeriods(AmbientPeriodTenMinutes);
    return ambientLightPeriodForProfiler;
}
