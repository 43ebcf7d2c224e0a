#pragma once

#include "IProcesses.h"
#include "ProcessCounter.h"

class WorldState;

// Programs and addresses are recorded in the world state, not started; counting is real.
class SimulatedProcesses : public IProcesses
{
public:
    explicit SimulatedProcesses(WorldState &state);

    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
    int countProcesses(const QString &programName) const override;

private:
    WorldState &m_state;
    ProcessCounter m_counter;
};
