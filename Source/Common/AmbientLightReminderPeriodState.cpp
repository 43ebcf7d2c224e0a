#include "AmbientLightReminderPeriodState.h"

#include <QMetaType>

QMap<AmbientLightReminderPeriod, QString> AmbientLightReminderPeriodState::ambientLightPeriod;
QMap<AmbientLightReminderPeriod, QString>
    AmbientLightReminderPeriodState::ambientLightPeriodForProfiler;

QMap<AmbientLightReminderPeriod, QString> AmbientLightReminderPeriodState::getAmbientLightPeriod()
{
    if (ambientLightPeriod.isEmpty()) {
        qRegisterMetaType<AmbientLightReminderPeriod>("AmbientMonitorIntervals");
        QMap<AmbientLightReminderPeriod, QString> periods;
        periods.insert(AmbientPeriodFiveMinutes, QObject::tr("5 minutes"));
        periods.insert(AmbientPeriodTenMinutes, QObject::tr("10 minutes"));
        periods.insert(AmbientPeriodThirtyMinutes, QObject::tr("30 minutes"));
        periods.insert(AmbientPeriodSixtyMinutes, QObject::tr("60 minutes"));
        ambientLightPeriod = periods;
    }
    return ambientLightPeriod;
}

QMap<AmbientLightReminderPeriod, QString>
AmbientLightReminderPeriodState::getAmbientLightPeriodForProfiler()
{
    if (ambientLightPeriodForProfiler.isEmpty()) {
        qRegisterMetaType<AmbientLightReminderPeriod>("AmbientMonitorIntervals");
        QMap<AmbientLightReminderPeriod, QString> periods;
        periods.insert(AmbientPeriodTenMinutes, QObject::tr("10 minutes"));
        periods.insert(AmbientPeriodThirtyMinutes, QObject::tr("30 minutes"));
        periods.insert(AmbientPeriodSixtyMinutes, QObject::tr("60 minutes"));
        ambientLightPeriodForProfiler = periods;
    }
    return ambientLightPeriodForProfiler;
}
