#include "SimulatedProcesses.h"

#include "WorldState.h"

SimulatedProcesses::SimulatedProcesses(WorldState &state)
    : m_state(state)
{ }

bool SimulatedProcesses::startDetached(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    return m_state.recordLaunch(program, arguments);
}

bool SimulatedProcesses::openUrl(const QUrl &url)
{
    if (!url.isValid()) {
        qWarning("Open URL: %s is not a valid address", qPrintable(url.toString()));
        return false;
    }
    return m_state.recordOpenedUrl(url.toString(QUrl::FullyEncoded));
}

int SimulatedProcesses::countProcesses(const QString &programName) const
{
    return m_counter.count(programName);
}
