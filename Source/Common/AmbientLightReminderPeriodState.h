#pragma once

#include "DeviceProfileTypes.h"

#include <QMap>
#include <QObject>
#include <QString>

// The ambient measuring intervals offered to the user, with their labels. Each map is filled on
// first use and keeps the language of that moment.
class AmbientLightReminderPeriodState : public QObject
{
    Q_OBJECT
public:
    static QMap<AmbientLightReminderPeriod, QString> getAmbientLightPeriod();
    static QMap<AmbientLightReminderPeriod, QString> getAmbientLightPeriodForProfiler();

private:
    static QMap<AmbientLightReminderPeriod, QString> ambientLightPeriod;
    static QMap<AmbientLightReminderPeriod, QString> ambientLightPeriodForProfiler;
};
