#pragma once

#include "IProfileCreateThread.h"
#include "VnxDisplayProfileObject.h"

#include <QThread>

#include <memory>

class CxfIO;
class DisplayBranchData;
class IProfileCreation;

// One job per start: the display profile of the run, or a printer profile. The job's result is
// sgProfileCreationComplete, emitted from the worker; receivers on the GUI thread get it queued.
class ProfileCreateThread : public QThread, public IProfileCreateThread
{
    Q_OBJECT
public:
    static const int DEFAULT_STOP_WAIT_MS = 60000;

    ProfileCreateThread(IProfileCreation *creation, QObject *parent = nullptr);
    // Returns only once a running job has ended.
    ~ProfileCreateThread() override;

    bool waitForThreadStop() override;
    void startCreateProfileThread(
        PrinterType type, QList<PatchInfo> patches, const QString &path) override;
    void startCreateOptimizedProfileThread(PrinterType type, QList<PatchInfo> first,
        QList<PatchInfo> second, const QString &path) override;
    void startCreateDisplayProfileThread(DisplayBranchData &branchData) override;
    QString profileFileError() const override { return _fileError; }

    // How long waitForThreadStop waits for a running job.
    void setStopWaitLimit(int milliseconds) { _stopWaitMs = milliseconds; }

signals:
    void sgProfileCreationComplete(bool success);

protected:
    void run() override;

private:
    // A job already running keeps its inputs: a second start is refused.
    bool refuseWhileRunning();

    IProfileCreation *_creation;
    bool _optimized = false;
    PrinterType _printerType = PrinterTypeNone;
    QList<PatchInfo> _firstPatches;
    QList<PatchInfo> _secondPatches;
    QString _path;
    bool _displayJob = false;
    // A copy of the run's data shares its object, record and presets, so they outlive a reset
    // of the run (Home on the save page) until the job is done with them.
    std::unique_ptr<DisplayBranchData> _displayRun;
    VnxDisplayProfileObject *_displayProfileObject = nullptr;
    VnxProfileParams *_params = nullptr;
    CxfIO *_cxfIO = nullptr;
    QString _fileError;
    int _stopWaitMs = DEFAULT_STOP_WAIT_MS;
};
