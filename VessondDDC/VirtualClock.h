#pragma once

#include "IDdcPlatform.h"

// A clock whose sleeps only move its own time on: the waits of the DDC/CI exchanges and of
// pre-calibration cost nothing, and what they would have cost can be read back.
class VirtualClock : public IDdcClock
{
public:
    void sleepMicroseconds(unsigned long microseconds) override { m_now += microseconds; }
    unsigned long long nowMicroseconds() const { return m_now; }

private:
    unsigned long long m_now = 0;
};
