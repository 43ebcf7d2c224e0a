/*
 * Records this process's sleep hold in the world state under its pid. isHeld looks at every holder
 * in the state, not just this process, and counts only those whose process still runs.
 */
#include "SimulatedSleepInhibitor.h"

#include "WorldState.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

bool isRunning(qint64 pid)
{
    // Signal 0 sends nothing and only tests the pid. EPERM means the process exists under another
    // user, so it counts as running.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

SimulatedSleepInhibitor::SimulatedSleepInhibitor(WorldState &state)
    : m_state(state)
{ }

SimulatedSleepInhibitor::~SimulatedSleepInhibitor()
{
    release();
}

bool SimulatedSleepInhibitor::inhibit(const QString &reason)
{
    WorldState::SleepInhibit inhibit;
    inhibit.held = true;
    inhibit.reason = reason;
    inhibit.pid = QCoreApplication::applicationPid();
    // A failed renewal leaves the earlier hold in the state: still ours to release.
    const bool stored = m_state.setSleepInhibit(inhibit);
    m_holding = m_holding || stored;
    return stored;
}

void SimulatedSleepInhibitor::release()
{
    if (!m_holding)
        return;
    // If clearing fails, m_holding stays set, so a later release or the destructor tries again.
    if (m_state.clearSleepInhibit(QCoreApplication::applicationPid()))
        m_holding = false;
}

bool SimulatedSleepInhibitor::isHeld() const
{
    QList<WorldState::SleepInhibit> holders;
    return m_state.sleepInhibitHolders(holders)
        && std::any_of(holders.cbegin(), holders.cend(),
            [](const WorldState::SleepInhibit &h) { return isRunning(h.pid); });
}
