/*
 * Runs the profile rebuilds for one lux value on a worker thread, one display at a time. The
 * helper prepares the list of rebuilds on the calling thread before the thread starts. Each
 * written profile comes back through a queued call to onProfileWritten, which installs it on the
 * object's own thread and emits the outcome and then the finished signal.
 */
#include "DisplayCreatorThread.h"

#include <QMetaObject>

#include <algorithm>

DisplayCreatorThread::DisplayCreatorThread(BroltTrayAppHelper *helper, QObject *parent)
    : QThread(parent)
    , _helper(helper)
{ }

DisplayCreatorThread::~DisplayCreatorThread()
{
    wait();
}

bool DisplayCreatorThread::startRebuild(double lux, const QSet<int> &displayIds)
{
    if (isRunning())
        return false;
    // Sorted so that displays reach the helper, and missing ones are reported, in ascending id
    // order.
    QList<int> ids = displayIds.values();
    std::sort(ids.begin(), ids.end());
    _lux = lux;
    _rebuilds = _helper->prepareRebuilds(ids);
    // A display that is gone is reported at once, as a rebuild that did not happen.
    for (int id : qAsConst(ids)) {
        const bool listed = std::any_of(_rebuilds.cbegin(), _rebuilds.cend(),
            [id](const BroltTrayAppHelper::ProfileRebuild &r) { return r.displayId == id; });
        if (!listed) {
            emit sgUpdatedProfileWithAmbientStarted(id);
            emit sgProfileRebuildOutcome(id, BroltTrayAppHelper::ProfileNotRebuilt);
            emit sgUpdatedProfileWithAmbientFinished(false, id);
        }
    }
    // When no display remains, no thread starts, yet true is returned and the pass counts as done.
    if (!_rebuilds.isEmpty())
        start(QThread::InheritPriority);
    return true;
}

void DisplayCreatorThread::run()
{
    for (BroltTrayAppHelper::ProfileRebuild rebuild : qAsConst(_rebuilds)) {
        emit sgUpdatedProfileWithAmbientStarted(rebuild.displayId);
        const int outcome = _helper->writeProfileWithAmbient(rebuild, _lux);
        // Queued so that the install and the outcome signals run on the thread this object lives
        // in, not on the worker; rebuild and outcome are captured by value.
        QMetaObject::invokeMethod(
            this, [this, rebuild, outcome] { onProfileWritten(rebuild, outcome); },
            Qt::QueuedConnection);
    }
}

void DisplayCreatorThread::onProfileWritten(
    const BroltTrayAppHelper::ProfileRebuild &rebuild, int outcome)
{
    // A rebuilt profile that cannot be installed is reported as not rebuilt, so success in the
    // Finished signal means the profile was both written and installed.
    if (outcome == BroltTrayAppHelper::ProfileRebuilt && !_helper->installRebuiltProfile(rebuild))
        outcome = BroltTrayAppHelper::ProfileNotRebuilt;
    emit sgProfileRebuildOutcome(rebuild.displayId, outcome);
    emit sgUpdatedProfileWithAmbientFinished(
        outcome == BroltTrayAppHelper::ProfileRebuilt, rebuild.displayId);
}
