#pragma once

#include <QSet>
#include <QThread>

class BroltTrayAppHelper;

// Rebuilds display profiles for a new ambient value away from the GUI thread, one display after
// the other, and reports each start and end.
class DisplayCreatorThread : public QThread
{
    Q_OBJECT
public:
    explicit DisplayCreatorThread(BroltTrayAppHelper *helper, QObject *parent = nullptr);
    // Waits for a rebuild under way: a profile is never left half written.
    ~DisplayCreatorThread() override;

    // Starts one pass over `displayIds`; does nothing while a pass runs.
    virtual void startRebuild(double lux, const QSet<int> &displayIds);

signals:
    void sgUpdatedProfileWithAmbientStarted(int monitorID);
    void sgUpdatedProfileWithAmbientFinished(bool success, int monitorID);

protected:
    void run() override;

private:
    BroltTrayAppHelper *_helper;
    QSet<int> _displayIds;
    double _lux = -1.0;
};
