#pragma once

#include "CVesaMonitorBase.h"

// The monitor the monitor world makes for every display.
class CVesaMonitor : public CVesaMonitorBase
{
public:
    CVesaMonitor() = default;
    ~CVesaMonitor() override = default;
};
