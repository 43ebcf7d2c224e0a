#pragma once

#include "DisplayDescription.h"
#include "DisplayOriginalsRecord.h"

#include <QPair>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The background writer of monitor controls: one job at a time, in order. It outlives its owner
// when a monitor holds it at the program's end; it then touches nothing of the owner's, and
// what it did not finish stays in the record.
class MonitorControlsWork
{
public:
    // A monitor's own controls as (VCP code, value).
    using MonitorControls = QVector<QPair<int, quint16>>;
    // How a display's monitor is reached, by the display's output and E-EDID: the reader gives
    // the controls the monitor has now, and in `unreadable` the codes it offers but did not
    // answer for this time (no reply, a bad or drifting reply, a halt, a time-out); a code in
    // neither is one the monitor does not give. False when the monitor could not be asked at
    // all. The writer writes one control after the other, asking `goOn` before each and
    // writing nothing more once it says no; `taken` receives the codes the monitor read back as
    // written. It is true only when every value took. Both may take long on a slow monitor; they
    // are called without holding the owner, also off the GUI thread.
    using ControlsReader = std::function<bool(
        const DisplayDescription &display, MonitorControls &controls, QVector<int> &unreadable)>;
    using ControlsWriter = std::function<bool(const DisplayDescription &display,
        const MonitorControls &controls, const std::function<bool()> &goOn, QVector<int> &taken)>;
    // Asks a read or write under way to end at its next step.
    using ControlsStopper = std::function<void()>;
    // What putting a monitor's controls back came to: the codes that are as they were (put back,
    // or never changed), those the user changed since, those the monitor did not take (it read
    // back another value) and those not known now (not read, not answered, stopped).
    struct ControlsOutcome
    {
        QVector<int> done;
        QVector<int> leftAlone;
        QVector<int> refused;
        QVector<int> unknown;
        // Of `done`, those the monitor took from this put-back's own writes.
        QVector<int> taken;
        bool answered = false; // the monitor gave the value of any control, kept or not
        bool wrote = false; // any control had to be written

        bool failed() const { return !refused.isEmpty() || !unknown.isEmpty(); }
    };
    struct ControlsJob
    {
        DisplayDescription display;
        DisplayOriginalsRecord::Identity identity;
        QVector<DisplayOriginalsRecord::Control> controls;
        bool starting = false; // the first putting back of a record found at the start
        ControlsReader reader;
        ControlsWriter writer;
        // Set when the controls were given up meanwhile, or a run measures the display now:
        // nothing more is written, nor is the monitor asked anything.
        std::shared_ptr<std::atomic<bool>> withdrawn;
        // Set before the first write is asked for: one may be on its way to the monitor.
        std::shared_ptr<std::atomic<bool>> writing;
    };
    // Hands what a job came to to the owner, without the worker's lock held; `stopped`: cut
    // short as the program ends.
    using Merge
        = std::function<void(const ControlsJob &job, const ControlsOutcome &outcome, bool stopped)>;

    static std::shared_ptr<MonitorControlsWork> create(Merge merge);
    MonitorControlsWork(const MonitorControlsWork &) = delete;
    MonitorControlsWork &operator=(const MonitorControlsWork &) = delete;

    void add(const ControlsJob &job);
    // True once no job is waiting or under way.
    bool wait(int milliseconds);
    // No further job starts; the one under way is asked to end.
    void stop(const ControlsStopper &stopper);
    // The owner goes: a job under way finishes without it, stopped by `stopper` at the
    // process's end.
    void leave(const ControlsStopper &stopper);

    // Whether a writer of any owner is still inside a monitor's read or write.
    static bool stillBusy();
    // A writer whose owner went is stopped at the process's end, which waits this long for it
    // before it ends without destroying what the writer may still use.
    static void setEndWait(int milliseconds);

private:
    explicit MonitorControlsWork(Merge merge);
    // `keep` holds this object for as long as the thread runs, also after its owner is gone.
    void run(std::shared_ptr<MonitorControlsWork> keep);

    std::weak_ptr<MonitorControlsWork> _self;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<ControlsJob> _jobs;
    std::thread _thread;
    Merge _merge;
    bool _busy = false;
    bool _merging = false;
    bool _stopped = false;
};
