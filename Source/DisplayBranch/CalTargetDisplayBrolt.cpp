/*
 * Shows a DDC patch from the library's worker thread. The patch colour is emitted to the GUI
 * thread, and the call blocks until a queued acknowledgement has run there, then waits out the
 * settle time. One mutex and condition guard taken and aborted. abort() wakes any wait so the call
 * returns false, and clearAbort must run before the next run.
 */
#include "CalTargetDisplayBrolt.h"

#include <Logger.h>

#include <QDeadlineTimer>

CalTargetDisplayBrolt::CalTargetDisplayBrolt(QObject *parent)
    : QObject(parent)
{ }

bool CalTargetDisplayBrolt::DisplayPatchColor(bool)
{
    QMutexLocker lock(&mutex);
    if (aborted)
        return false;
    taken = false;
    // The lock is released across the emit and the queued call, so the GUI-thread slot can take
    // the mutex.
    lock.unlock();
    // Queued to the GUI thread in this order: the page paints the patch, then the
    // acknowledgement tells this thread that the paint has run.
    emit sgDisplayPatchForDDC(m_sPatchRed, m_sPatchGreen, m_sPatchBlue);
    QMetaObject::invokeMethod(this, &CalTargetDisplayBrolt::onPatchTaken, Qt::QueuedConnection);
    lock.relock();
    const QDeadlineTimer acknowledgeDeadline(acknowledgeTimeoutMs);
    while (!taken && !aborted) {
        if (!condition.wait(&mutex, acknowledgeDeadline))
            break;
    }
    if (aborted)
        return false;
    if (!taken) {
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The patch (%1, %2, %3) was not shown in time.")
                    .arg(m_sPatchRed)
                    .arg(m_sPatchGreen)
                    .arg(m_sPatchBlue));
        return false;
    }
    // The panel settles; an abort cuts the wait short.
    const QDeadlineTimer settleDeadline(settleMs);
    // wait returns true only when woken. A wake without an abort loops back to the same deadline,
    // so only the timeout or an abort ends the settle.
    while (!aborted && condition.wait(&mutex, settleDeadline)) { }
    return !aborted;
}

void CalTargetDisplayBrolt::onPatchTaken()
{
    QMutexLocker lock(&mutex);
    taken = true;
    condition.wakeAll();
}

void CalTargetDisplayBrolt::abort()
{
    QMutexLocker lock(&mutex);
    aborted = true;
    condition.wakeAll();
}

void CalTargetDisplayBrolt::clearAbort()
{
    QMutexLocker lock(&mutex);
    aborted = false;
}

void CalTargetDisplayBrolt::setSettleInterval(int milliseconds)
{
    QMutexLocker lock(&mutex);
    settleMs = milliseconds;
}

void CalTargetDisplayBrolt::setAcknowledgeTimeout(int milliseconds)
{
    QMutexLocker lock(&mutex);
    acknowledgeTimeoutMs = milliseconds;
}
