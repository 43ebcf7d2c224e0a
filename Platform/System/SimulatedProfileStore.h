#pragma once

#include "IProfileStore.h"

class SimulatedDisplayList;
class WorldState;

// The user's real ICC folder; each display's default profile kept as a path in the world state.
// A fault for tests: while the state's "profileStore" section holds "refuseActivations": n > 0,
// the next n profiles made a display's default are refused (clearing one never is).
class SimulatedProfileStore : public IProfileStore
{
public:
    SimulatedProfileStore(const SimulatedDisplayList &displays, WorldState &state);

    QString userProfileFolder() const override;
    QString defaultProfile(int displayId) const override;
    bool setDefaultProfile(int displayId, const QString &path) override;

private:
    const SimulatedDisplayList &m_displays;
    WorldState &m_state;
};
