/*
 * Gives the reminder periods paired with their display texts, which are translated under the
 * "QObject" context.
 */
#include "DisplayProfileReminderPeriodMapper.h"

#include <QCoreApplication>

const QMap<DisplayProfileReminderPeriod, QString> &DisplayProfileReminderPeriodMapper::getMap()
{
    // A function-local static, so the map is built only on the first call, thread-safely under
    // C++11, and every caller receives a reference to the same map.
    static const QMap<DisplayProfileReminderPeriod, QString> map = buildMap();
    return map;
}

QMap<DisplayProfileReminderPeriod, QString> DisplayProfileReminderPeriodMapper::buildMap()
{
    QMap<DisplayProfileReminderPeriod, QString> map;
    // The keys are the enum values 0 to 3, and only the texts name the weeks.
    map.insert(ReminderOneWeek, QCoreApplication::translate("QObject", "week"));
    map.insert(ReminderTwoWeeks, QCoreApplication::translate("QObject", "2 weeks"));
    map.insert(ReminderThreeWeeks, QCoreApplication::translate("QObject", "3 weeks"));
    map.insert(ReminderFourWeeks, QCoreApplication::translate("QObject", "4 weeks"));
    return map;
}
