#pragma once

#include <csignal>
#include <sys/types.h>

// The signals that ask worldx to stop (SIGTERM, SIGINT, SIGHUP). A supervisor that signals
// worldx alone means the program: the signal is passed on to it, and worldx cleans up once it
// has ended.
class StopSignals
{
public:
    // Catches the stop signals, except those worldx was started with ignored (nohup), which
    // stay ignored for everything it starts too.
    static void install();
    // The last stop signal received, or 0.
    static int received();
    // Where a stop signal sent to worldx goes on to; -1 for nowhere.
    static void forwardTo(pid_t pid);

    // In a new child between fork and exec (async-signal-safe): the stop signals as worldx
    // found them, and not blocked.
    static void restoreInChild();

    // Holds the stop signals back for its lifetime, so that a child's pid is known to the
    // handler before any of them is handled.
    class Blocker
    {
    public:
        Blocker();
        ~Blocker();
        Blocker(const Blocker &) = delete;
        Blocker &operator=(const Blocker &) = delete;

    private:
        sigset_t m_previous;
    };
};
