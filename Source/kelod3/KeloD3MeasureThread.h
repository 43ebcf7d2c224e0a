#pragma once

#include <BroltMeasureThread.h>

// The blocking reading of the colorimeter, shared by the display pages.
class KeloD3MeasureThread : public BroltMeasureThread
{
    Q_OBJECT
public:
    using BroltMeasureThread::BroltMeasureThread;

    void initDevice() override;
};
