#include "MonitorControlsWork.h"

#include "Logger.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

quint16 valueOf(const MonitorControlsWork::MonitorControls &controls, int code, bool &found)
{
    for (const auto &control : controls) {
        if (control.first == code) {
            found = true;
            return control.second;
        }
    }
    found = false;
    return 0;
}

// Reads the monitor first: a control is written back only where the monitor still shows what
// the program left; one the user set since stays. A control the monitor did not answer for is
// not known now: it is neither done nor written, and waits for the next try. Only a value the
// monitor read back after it was written, and not as written, is a refusal of the monitor's.
// A put-back withdrawn meanwhile asks the monitor nothing more: a write already on its way that
// took is done, every other control waits.
MonitorControlsWork::ControlsOutcome putBackControls(const MonitorControlsWork::ControlsJob &job)
{
    const std::atomic<bool> &withdrawn = *job.withdrawn;
    MonitorControlsWork::ControlsOutcome outcome;
    MonitorControlsWork::MonitorControls now;
    QVector<int> unreadable;
    if (!job.reader || !job.writer || withdrawn || !job.reader(job.display, now, unreadable)
        || withdrawn) {
        for (const DisplayOriginalsRecord::Control &control : job.controls)
            outcome.unknown << control.code;
        return outcome;
    }
    // A monitor that gives any control answers, whichever of the kept ones it did not give.
    outcome.answered = !now.isEmpty();
    const QString name = job.display.name.isEmpty() ? job.display.outputName : job.display.name;
    MonitorControlsWork::MonitorControls writes;
    for (const DisplayOriginalsRecord::Control &control : job.controls) {
        bool found = false;
        const quint16 value = valueOf(now, control.code, found);
        if (!found && unreadable.contains(control.code)) {
            displayLog()->message(
                QStringLiteral("Control 0x%1 of %2 could not be read; it is not put back yet.")
                    .arg(control.code, 2, 16, QLatin1Char('0'))
                    .arg(name));
            outcome.unknown << control.code;
            continue;
        }
        outcome.answered = true;
        if (!found) {
            displayLog()->message(QStringLiteral(
                "The monitor of %1 no longer gives control 0x%2; it is not put back.")
                                      .arg(name)
                                      .arg(control.code, 2, 16, QLatin1Char('0')));
            outcome.done << control.code;
        } else if (value == control.original) {
            outcome.done << control.code;
        } else if (control.isProgramValue(value)) {
            writes << qMakePair(control.code, control.original);
        } else {
            displayLog()->message(
                QStringLiteral("Control 0x%1 of %2 was set to %3 since; it stays as it is.")
                    .arg(control.code, 2, 16, QLatin1Char('0'))
                    .arg(name)
                    .arg(value));
            outcome.leftAlone << control.code;
        }
    }
    if (writes.isEmpty())
        return outcome;
    outcome.wrote = true;
    // Marked before the withdrawal is looked at again: whoever withdraws the job meanwhile knows
    // that a write may be on its way.
    *job.writing = true;
    QVector<int> taken;
    const bool all = !withdrawn
        && job.writer(
            job.display, writes, [&withdrawn] { return !withdrawn; }, taken);
    // Some may have taken: those are done. One read back otherwise was refused; one not read
    // back is not known. A withdrawn put-back does not ask the monitor again.
    MonitorControlsWork::MonitorControls after;
    QVector<int> unanswered;
    const bool read = !all && !withdrawn && job.reader(job.display, after, unanswered);
    for (const auto &write : qAsConst(writes)) {
        bool found = false;
        const quint16 value = read ? valueOf(after, write.first, found) : 0;
        if (all || taken.contains(write.first) || (found && value == write.second)) {
            outcome.done << write.first;
            outcome.taken << write.first;
        } else if (found) {
            outcome.refused << write.first;
        } else {
            outcome.unknown << write.first;
        }
    }
    return outcome;
}

// The write-backs of the whole process, for the program's very end. Never freed: a writer whose
// owner went may still be in a monitor's read or write while the statics go.
struct Writers
{
    std::mutex mutex;
    std::condition_variable idle;
    int busy = 0;
    // Of the last owner that left a writer busy: the process's end stops it with this.
    MonitorControlsWork::ControlsStopper stopper;
    int endWaitMs = 1000;
};

Writers &writers()
{
    static Writers *const all = new Writers;
    return *all;
}

void countBusy(int change)
{
    Writers &all = writers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.busy += change;
    if (all.busy == 0)
        all.idle.notify_all();
}

// Runs before every static made before a writer was left busy goes. A writer still in a
// monitor's read or write is stopped and waited for a moment; one that a monitor still holds
// then must not see the statics it uses go: the process ends without them, and what it did
// not write waits in the record for the next start.
void stopLeftWriters(int status, void *)
{
    Writers &all = writers();
    std::unique_lock<std::mutex> lock(all.mutex);
    if (all.busy == 0)
        return;
    const MonitorControlsWork::ControlsStopper stopper = all.stopper;
    lock.unlock();
    if (stopper)
        stopper();
    lock.lock();
    if (all.idle.wait_for(lock, std::chrono::milliseconds(std::max(0, all.endWaitMs)),
            [&all] { return all.busy == 0; }))
        return;
    lock.unlock();
    std::fflush(nullptr);
    _exit(status);
}

// A writer goes on without its owner: the process's end, whenever it comes, stops it first.
void watchProcessEnd(const MonitorControlsWork::ControlsStopper &stopper)
{
    Writers &all = writers();
    {
        std::lock_guard<std::mutex> lock(all.mutex);
        all.stopper = stopper;
    }
    // Registered anew each time, so that it runs before the statics made since go too.
    on_exit(stopLeftWriters, nullptr);
}

} // namespace

std::shared_ptr<MonitorControlsWork> MonitorControlsWork::create(Merge merge)
{
    std::shared_ptr<MonitorControlsWork> work(new MonitorControlsWork(std::move(merge)));
    work->_self = work;
    return work;
}

MonitorControlsWork::MonitorControlsWork(Merge merge)
    : _merge(std::move(merge))
{ }

void MonitorControlsWork::add(const ControlsJob &job)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _jobs.push_back(job);
    if (!_thread.joinable())
        _thread = std::thread(&MonitorControlsWork::run, this, _self.lock());
    _changed.notify_all();
}

bool MonitorControlsWork::wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)),
        [this] { return _jobs.empty() && !_busy; });
}

void MonitorControlsWork::stop(const ControlsStopper &stopper)
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _stopped = true;
        _jobs.clear();
        _changed.notify_all();
    }
    if (stopper)
        stopper();
}

void MonitorControlsWork::leave(const ControlsStopper &stopper)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _merge = nullptr;
    _stopped = true;
    _jobs.clear();
    _changed.notify_all();
    _changed.wait(lock, [this] { return !_merging; });
    if (!_thread.joinable())
        return;
    if (_busy) {
        watchProcessEnd(stopper);
        _thread.detach();
    } else {
        lock.unlock();
        _thread.join();
    }
}

void MonitorControlsWork::run(std::shared_ptr<MonitorControlsWork> keep)
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return !_jobs.empty() || !_merge; });
        if (_jobs.empty())
            return;
        const ControlsJob job = _jobs.front();
        _jobs.pop_front();
        _busy = true;
        countBusy(1);
        lock.unlock();
        const ControlsOutcome outcome = putBackControls(job);
        lock.lock();
        countBusy(-1);
        if (_merge) {
            _merging = true;
            const Merge merge = _merge;
            const bool stopped = _stopped;
            lock.unlock();
            merge(job, outcome, stopped);
            lock.lock();
            _merging = false;
        }
        _busy = false;
        _changed.notify_all();
    }
    Q_UNUSED(keep);
}

bool MonitorControlsWork::stillBusy()
{
    Writers &all = writers();
    std::lock_guard<std::mutex> lock(all.mutex);
    return all.busy > 0;
}

void MonitorControlsWork::setEndWait(int milliseconds)
{
    Writers &all = writers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.endWaitMs = milliseconds;
}
