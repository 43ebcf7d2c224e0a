#pragma once

#include "IDdcPlatform.h"

#include <chrono>
#include <thread>

// The real waits: a monitor needs them between DDC/CI messages.
class SleepingClock : public IDdcClock
{
public:
    void sleepMicroseconds(unsigned long microseconds) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    }
};
