/*
 * Runs one profile build at a time on a worker thread. Each start method refuses while a build is
 * running, stores its inputs in members, and then starts the thread. run chooses the display build
 * or the CMYK or RGB printer build from those members and emits sgProfileCreationComplete with the
 * result.
 */
#include "ProfileCreateThread.h"

#include "DisplayBranchData.h"
#include "DisplayProfileWrapper.h"
#include "IProfileCreation.h"
#include "Logger.h"

ProfileCreateThread::ProfileCreateThread(IProfileCreation *creation, QObject *parent)
    : QThread(parent)
    , _creation(creation)
{ }

ProfileCreateThread::~ProfileCreateThread()
{
    // The job works on the run's objects; it must not outlive this object.
    wait();
}

bool ProfileCreateThread::waitForThreadStop()
{
    if (!isRunning())
        return true;
    // qMax keeps a negative wait time from wrapping to a huge unsigned value.
    if (wait(unsigned(qMax(0, _stopWaitMs))))
        return true;
    Logger::getInstance(DISPLAY_LOGGER)
        ->error(LOG_SOURCE_LOCATION,
            QStringLiteral("The profile is still being built after %1 ms.").arg(_stopWaitMs));
    // False means the build is still running after the wait; the thread is not stopped here.
    return false;
}

bool ProfileCreateThread::refuseWhileRunning()
{
    if (!isRunning())
        return false;
    Logger::getInstance(DISPLAY_LOGGER)
        ->error(LOG_SOURCE_LOCATION,
            QStringLiteral("A profile is already being built; the new request is refused."));
    return true;
}

void ProfileCreateThread::startCreateProfileThread(
    PrinterType type, QList<PatchInfo> patches, const QString &path)
{
    // The request is refused before any member changes, so the running build keeps its inputs.
    if (refuseWhileRunning())
        return;
    _displayJob = false;
    _fileError.clear();
    _optimized = false;
    _printerType = type;
    _firstPatches = patches;
    _secondPatches.clear();
    _path = path;
    start(QThread::InheritPriority);
}

void ProfileCreateThread::startCreateOptimizedProfileThread(
    PrinterType type, QList<PatchInfo> first, QList<PatchInfo> second, const QString &path)
{
    if (refuseWhileRunning())
        return;
    _displayJob = false;
    _fileError.clear();
    _optimized = true;
    _printerType = type;
    _firstPatches = first;
    _secondPatches = second;
    _path = path;
    start(QThread::InheritPriority);
}

void ProfileCreateThread::startCreateDisplayProfileThread(DisplayBranchData &branchData)
{
    if (refuseWhileRunning())
        return;
    _displayProfileObject = branchData.getDisplayProfileObject();
    _cxfIO = branchData.getCxfIORef();
    _params = branchData.getProfileParamsRef();
    // Taken once the object and the record exist, so that the copy shares them.
    _displayRun = std::make_unique<DisplayBranchData>(branchData);
    _path = branchData.profilePath;
    _displayJob = true;
    _fileError.clear();
    start(QThread::InheritPriority);
}

void ProfileCreateThread::run()
{
    bool result = false;
    if (_displayJob) {
        result = DisplayProfileWrapper::buildDisplayProfile(_displayProfileObject)
            && DisplayProfileWrapper::saveDisplayProfile(
                _displayProfileObject, _cxfIO, _params, _path, &_fileError);
        // The copy of the branch data is dropped as soon as the build ends, not at the next start.
        _displayRun.reset();
    } else if (_creation && _printerType == PrinterTypeCMYK) {
        result = _optimized
            ? _creation->createOptimizedCMYKProfile(_firstPatches, _secondPatches, _path)
            : _creation->createCMYKProfile(_firstPatches, _path);
    } else if (_creation && _printerType == PrinterTypeRGB) {
        result = _optimized
            ? _creation->createOptimizedRGBProfile(_firstPatches, _secondPatches, _path)
            : _creation->createRGBProfile(_firstPatches, _path);
    }
    // Emitted from the worker thread, so a receiver living in another thread gets it queued under
    // the default connection type.
    emit sgProfileCreationComplete(result);
}
