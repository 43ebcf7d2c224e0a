#include "ReprofileSchedule.h"

#include "SettingsStore.h"

#include <limits>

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
    const int defaultMinutes = 30;
    // Beyond this many minutes the delay no longer fits a timer's interval; a negative one
    // never fires. Either way the first check, and every reminder after it, would never run.
    const int longestMinutes = std::numeric_limits<int>::max() / 60000;
    int minutes = storedInt(QStringLiteral("MenuIconShowDelay"), defaultMinutes);
    if (minutes < 0 || minutes > longestMinutes)
        minutes = defaultMinutes;
    return minutes * 60000;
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
