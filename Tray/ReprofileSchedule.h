#pragma once

#include <QDate>
#include <QDateTime>

// When the tray checks the displays' profiles and when it may next remind the user. The
// intervals come from the settings store, so tests shorten them there.

// "MenuIconShowDelay" minutes (default 30) in milliseconds: start-up to the first check.
int initialCheckDelay();
// "MenuCheckIntervall" seconds (default 4 hours) in milliseconds: least time between two
// re-profile notifications.
qint64 reprofileCheckInterval();
// The moment a profile made at `created` becomes due with a reminder of `days` days.
QDateTime reprofileReminderDate(const QDateTime &created, int days);
// The next notification time has come (or was never set).
bool isReprofileBalloonDue();
void scheduleNextReprofileBalloon();
void setNextReprofileBalloonTime(const QDateTime &time);

// The interval of the display check after the first one.
constexpr int DISPLAY_CHECK_INTERVAL_MS = 60000;
