#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <csignal>
#include <sys/types.h>

// Starts the processes worldx runs so that none outlives it: each is sent `deathSignal` when
// worldx ends, however it ends (even killed outright).
class ChildProcess
{
public:
    struct Options
    {
        // The first is looked up in PATH.
        QList<QByteArray> arguments;
        // Empty for worldx's own.
        QList<QByteArray> environment;
        // Out of the reach of the terminal's signals (Ctrl-C, hang-up): worldx ends it itself,
        // after the program.
        bool ownProcessGroup = false;
        bool discardOutput = false;
        bool discardErrors = false;
        int deathSignal = SIGTERM;
    };

    // The child's pid, or -1 with `error` set when it could not be started.
    static pid_t start(const Options &options, QString *error);
    // Asks the child to end, kills it if it has not ended after a while, and reaps it.
    static void end(pid_t &pid);
};
