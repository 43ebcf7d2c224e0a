#pragma once

#include "DeviceProfileTypes.h"
#include "PatchInfo.h"

#include <QList>
#include <QString>

class DisplayBranchData;

// Builds and saves a profile off the GUI thread; the result comes back by signal.
class IProfileCreateThread
{
public:
    virtual ~IProfileCreateThread() = default;

    // Waits a bounded time for a running job; true when no job runs afterwards.
    virtual bool waitForThreadStop() = 0;
    virtual void startCreateProfileThread(
        PrinterType type, QList<PatchInfo> patches, const QString &path)
        = 0;
    virtual void startCreateOptimizedProfileThread(
        PrinterType type, QList<PatchInfo> first, QList<PatchInfo> second, const QString &path)
        = 0;
    virtual void startCreateDisplayProfileThread(DisplayBranchData &branchData) = 0;
    // After a display job that ended false because its file could not be written: why. Empty
    // after any other outcome; read once the job's result has come, before the next start.
    virtual QString profileFileError() const = 0;
};
