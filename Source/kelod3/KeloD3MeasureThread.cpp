#include "KeloD3MeasureThread.h"

// The colorimeter needs nothing prepared before a reading.
void KeloD3MeasureThread::initDevice() { }
