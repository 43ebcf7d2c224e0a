#pragma once

#include "IProcesses.h"
#include "ProcessCounter.h"

class WorldState;

// The suite's own programs are started for real, on the same world and state as this one; any
// other program and every address is only recorded in the world state. Counting sees only the
// processes that share this state folder: programs of another world (another session, a test
// beside this one) are none of this one's business.
class SimulatedProcesses : public IProcesses
{
public:
    explicit SimulatedProcesses(WorldState &state);

    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
    int countProcesses(const QString &programName) const override;

    // The state folder a process's environment gives the simulated world.
    static QString stateFolderOf(const QHash<QByteArray, QByteArray> &environment);
    static bool isSuiteProgram(const QString &program);

private:
    WorldState &m_state;
    ProcessCounter m_counter;
};
