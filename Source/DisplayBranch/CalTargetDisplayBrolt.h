#pragma once

#include "ICalTargetDisplayBrolt.h"

#include <CCalTargetDisplayBase.h>

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

// The DDC library's patch display. The library calls it on the DDC worker thread; the patch is
// painted by the page on the GUI thread, so the worker hands the colour over, waits until the
// GUI thread has taken it (for a limited time) and then lets the panel settle.
class CalTargetDisplayBrolt : public QObject,
                              public ICalTargetDisplayBrolt,
                              public CCalTargetDisplayBase
{
    Q_OBJECT
public:
    static const int DEFAULT_SETTLE_MS = 200;
    static const int DEFAULT_ACKNOWLEDGE_TIMEOUT_MS = 10000;

    explicit CalTargetDisplayBrolt(QObject *parent = nullptr);

    // False when the patch was not shown: the run was aborted or the GUI thread did not take
    // the patch in time.
    bool DisplayPatchColor(bool blackBackground) override;
    bool DisplayBlackBackground(bool) override { return false; }
    bool BuildTargetValues(double) override { return false; }

    // Any thread: ends a waiting DisplayPatchColor and makes later ones return at once.
    void abort();
    // Before a run.
    void clearAbort();

    void setSettleInterval(int milliseconds);
    void setAcknowledgeTimeout(int milliseconds);

signals:
    void sgDisplayPatchForDDC(int red, int green, int blue);

private slots:
    void onPatchTaken();

private:
    QMutex mutex;
    QWaitCondition condition;
    bool taken = false;
    bool aborted = false;
    int settleMs = DEFAULT_SETTLE_MS;
    int acknowledgeTimeoutMs = DEFAULT_ACKNOWLEDGE_TIMEOUT_MS;
};
