#include "StopSignals.h"

#include <cerrno>
#include <unistd.h>

namespace {

const int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_received = 0;
volatile std::sig_atomic_t g_target = -1;
// Written before any child is started, read in children.
bool g_caught[sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0]] = {};

void onStopSignal(int signal, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    g_received = signal;
    // One the terminal sent went to its whole foreground process group, the program included;
    // one sent by a process (kill) went to worldx alone.
    if (g_target > 0 && info->si_code != SI_KERNEL)
        ::kill(pid_t(g_target), signal);
    errno = savedErrno;
}

sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : STOP_SIGNALS)
        sigaddset(&set, signal);
    return set;
}

} // namespace

void StopSignals::install()
{
    // Blocked by whoever started worldx, they would never reach it.
    const sigset_t set = stopSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    for (unsigned i = 0; i < sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0]; ++i) {
        struct sigaction current
        {
        };
        if (::sigaction(STOP_SIGNALS[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {
        };
        action.sa_sigaction = onStopSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        g_caught[i] = ::sigaction(STOP_SIGNALS[i], &action, nullptr) == 0;
    }
}

int StopSignals::received()
{
    return g_received;
}

void StopSignals::forwardTo(pid_t pid)
{
    g_target = pid;
}

void StopSignals::restoreInChild()
{
    for (unsigned i = 0; i < sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0]; ++i) {
        if (!g_caught[i])
            continue;
        struct sigaction action
        {
        };
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(STOP_SIGNALS[i], &action, nullptr);
    }
    const sigset_t set = stopSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

StopSignals::Blocker::Blocker()
{
    const sigset_t set = stopSet();
    ::sigprocmask(SIG_BLOCK, &set, &m_previous);
}

StopSignals::Blocker::~Blocker()
{
    ::sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}
