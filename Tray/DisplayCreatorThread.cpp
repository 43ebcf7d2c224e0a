#include "DisplayCreatorThread.h"

#include "BroltTrayAppHelper.h"

DisplayCreatorThread::DisplayCreatorThread(BroltTrayAppHelper *helper, QObject *parent)
    : QThread(parent)
    , _helper(helper)
{ }

DisplayCreatorThread::~DisplayCreatorThread()
{
    wait();
}

void DisplayCreatorThread::startRebuild(double lux, const QSet<int> &displayIds)
{
    if (isRunning())
        return;
    _lux = lux;
    _displayIds = displayIds;
    start(QThread::InheritPriority);
}

void DisplayCreatorThread::run()
{
    for (int displayId : qAsConst(_displayIds)) {
        emit sgUpdatedProfileWithAmbientStarted(displayId);
        const bool rebuilt = _helper->rebuildProfilesWithAmbient(_lux, displayId);
        emit sgUpdatedProfileWithAmbientFinished(rebuilt, displayId);
    }
}
