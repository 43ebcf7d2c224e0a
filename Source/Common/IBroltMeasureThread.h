#pragma once

#include "CommonTypes.h"

class MonitorInfo;

// One blocking instrument reading for code on a worker thread.
class IBroltMeasureThread
{
public:
    virtual ~IBroltMeasureThread() = default;

    virtual void waitForThreadStop() = 0;
    virtual void startThread(MeasurementDevice device, const MonitorInfo *monitor) = 0;
    virtual void initDevice() = 0;
    // The reading under way is no longer wanted: the worker ends without reporting it.
    virtual void abortReading() = 0;
};
