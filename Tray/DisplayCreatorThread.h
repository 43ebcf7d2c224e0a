#pragma once

#include "BroltTrayAppHelper.h"

#include <QList>
#include <QSet>
#include <QThread>

// Rebuilds display profiles for a new ambient value away from the GUI thread, one display after
// the other, and reports each start and end. What the rebuild needs of the display list and the
// profile names is taken on the GUI thread before the thread starts, and the rewritten profile
// is installed back on the GUI thread: neither is touched from the worker.
class DisplayCreatorThread : public QThread
{
    Q_OBJECT
public:
    explicit DisplayCreatorThread(BroltTrayAppHelper *helper, QObject *parent = nullptr);
    // Waits for a rebuild under way: a profile is never left half written.
    ~DisplayCreatorThread() override;

    // Starts one pass over `displayIds`; false, doing nothing, while a pass runs. GUI thread.
    virtual bool startRebuild(double lux, const QSet<int> &displayIds);

signals:
    void sgUpdatedProfileWithAmbientStarted(int monitorID);
    void sgUpdatedProfileWithAmbientFinished(bool success, int monitorID);
    // What became of one display's profile, just before its Finished signal.
    void sgProfileRebuildOutcome(int monitorID, int outcome);

protected:
    void run() override;

private:
    // Back on the GUI thread with one rewritten (or refused) profile.
    void onProfileWritten(const BroltTrayAppHelper::ProfileRebuild &rebuild, int outcome);

    BroltTrayAppHelper *_helper;
    QList<BroltTrayAppHelper::ProfileRebuild> _rebuilds;
    double _lux = -1.0;
};
