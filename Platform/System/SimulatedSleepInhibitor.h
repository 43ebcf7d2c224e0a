#pragma once

#include "ISleepInhibitor.h"

class WorldState;

// The inhibit is recorded in the world state with the holder's process id, one per process.
// Like a screen-saver inhibit that ends with its client's bus connection, it counts as held
// only while its holder runs, so a program that crashed leaves no display awake for good.
class SimulatedSleepInhibitor : public ISleepInhibitor
{
public:
    explicit SimulatedSleepInhibitor(WorldState &state);
    ~SimulatedSleepInhibitor() override;

    bool inhibit(const QString &reason) override;
    void release() override;
    bool isHeld() const override;

private:
    WorldState &m_state;
    bool m_holding = false;
};
