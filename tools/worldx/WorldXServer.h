#pragma once

#include "World.h"

#include <QSize>
#include <QString>
#include <QVector>

#include <sys/types.h>

// A virtual X server (Xvfb) with one X screen per screen number the world's displays are painted
// through, each the size of its display, so that a window on display N shows on screen N only.
class WorldXServer
{
public:
    ~WorldXServer();

    // The X screens' sizes, in screen order; empty with `error` set when the world cannot have
    // them (no displays, or two displays of different sizes on one screen).
    static QVector<QSize> screenSizes(const World &world, QString *error);

    bool start(const QVector<QSize> &screens, QString *error);
    // A system tray (trayer) on the first screen, as a desktop has; true once it owns the tray.
    bool startTrayHost(QString *error);
    void stop();
    // ":N", valid after start().
    QString display() const { return m_display; }

private:
    pid_t m_pid = -1;
    pid_t m_trayHost = -1;
    QString m_display;
};
