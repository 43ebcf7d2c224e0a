#pragma once

#include <QMap>
#include <QObject>
#include <QString>

enum DisplayProfileReminderPeriod {
    ReminderOneWeek = 0,
    ReminderTwoWeeks = 1,
    ReminderThreeWeeks = 2,
    ReminderFourWeeks = 3
};
Q_DECLARE_METATYPE(DisplayProfileReminderPeriod)

// The re-profile reminder periods with the texts the preferences dialog offers. The map is
// built on first use, in the language of that moment, and kept.
class DisplayProfileReminderPeriodMapper : public QObject
{
    Q_OBJECT
public:
    static const QMap<DisplayProfileReminderPeriod, QString> &getMap();

private:
    static QMap<DisplayProfileReminderPeriod, QString> buildMap();
};
