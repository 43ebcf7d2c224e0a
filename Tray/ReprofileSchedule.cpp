#include "ReprofileSchedule.h"

#include "SettingsStore.h"

namespace {
QDateTime &nextReprofileBalloon()
{
    static QDateTime next;
    return next;
}

int storedInt(const QString &key, int defaultValue)
{
    bool ok = false;
    const int value = SettingsStore::open()->value(key, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}
} // namespace

int initialCheckDelay()
{
    return storedInt(QStringLiteral("MenuIconShowDelay"), 30) * 60000;
}

qint64 reprofileCheckInterval()
{
    return qint64(storedInt(QStringLiteral("MenuCheckIntervall"), 14400)) * 1000;
}

QDateTime reprofileReminderDate(const QDateTime &created, int days)
{
    return created.addDays(days);
}

bool isReprofileBalloonDue()
{
    const QDateTime &next = nextReprofileBalloon();
    return !next.isValid() || QDateTime::currentDateTime() >= next;
}

void scheduleNextReprofileBalloon()
{
    nextReprofileBalloon() = QDateTime::currentDateTime().addMSecs(reprofileCheckInterval());
}

void setNextReprofileBalloonTime(const QDateTime &time)
{
    nextReprofileBalloon() = time;
}
