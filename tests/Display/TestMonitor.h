#pragma once

#include "DisplayOriginals.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// A monitor as an owner reads and writes it, noting each write: it may give no value for some
// controls (all of them: silent), read back what it had after a write (refuse), or hold a read,
// or the request after its next write, until let go.
class TestMonitor
{
public:
    explicit TestMonitor(const DisplayOriginals::MonitorControls &values)
        : _values(values)
    { }

    void attach(DisplayOriginals &owner)
    {
        owner.setControlsAccess(
            [this](const DisplayDescription &, DisplayOriginals::MonitorControls &now,
                QVector<int> &unreadable) {
                // The hold is waited out before taking the mutex, so the test's own locked calls
                // such as `values()` still run while a read is held.
                waitWhileHeld();
                QMutexLocker lock(&_mutex);
                now.clear();
                unreadable.clear();
                for (const auto &control : qAsConst(_values)) {
                    if (_unreadable.contains(control.first))
                        unreadable << control.first;
                    else
                        now << control;
                }
                // A read always reports success: a silent monitor instead shows every code in
                // `unreadable`, e.g. codes 16 and 18 give an empty `now` and `unreadable` {16,
                // 18}.
                return true;
            },
            [this](const DisplayDescription &, const DisplayOriginals::MonitorControls &values,
                const std::function<bool()> &goOn, QVector<int> &taken) {
                {
                    QMutexLocker lock(&_mutex);
                    // Each request is logged before the refusal check, so `written()` and
                    // `writes()` count refused writes too.
                    _written << values;
                    if (_refuses)
                        return false;
                }
                for (const auto &value : values) {
                    // `goOn` is asked before each value, so a withdrawn write stops between
                    // values, and those already taken stay in `_landed` and `taken`.
                    if (!goOn())
                        return false;
                    {
                        QMutexLocker lock(&_mutex);
                        // Only codes the monitor already shows change, but any code is still noted
                        // as landed and taken.
                        for (auto &shown : _values) {
                            if (shown.first == value.first)
                                shown.second = value.second;
                        }
                        _landed << value;
                        taken << value.first;
                    }
                    // As the monitor holds the read-back of what it just took.
                    if (_holdAfterWrite.exchange(false)) {
                        // `exchange` makes the hold apply to one write only, and it then lasts
                        // until the test calls `hold(false)`.
                        _holds = true;
                        waitWhileHeld();
                    }
                }
                return true;
            });
    }

    DisplayOriginals::MonitorControls values() const
    {
        QMutexLocker lock(&_mutex);
        return _values;
    }
    void set(int code, quint16 value)
    {
        QMutexLocker lock(&_mutex);
        for (auto &shown : _values) {
            if (shown.first == code)
                shown.second = value;
        }
    }
    // What each write was asked to write.
    QList<DisplayOriginals::MonitorControls> written() const
    {
        QMutexLocker lock(&_mutex);
        return _written;
    }
    int writes() const { return written().size(); }
    // The values that reached the monitor, one by one.
    DisplayOriginals::MonitorControls landed() const
    {
        QMutexLocker lock(&_mutex);
        return _landed;
    }
    void giveNoValueFor(const QVector<int> &codes)
    {
        QMutexLocker lock(&_mutex);
        _unreadable = codes;
    }
    void beSilent()
    {
        // Takes the codes present at this call.
        QVector<int> all;
        for (const auto &control : values())
            all << control.first;
        giveNoValueFor(all);
    }
    void refuse(bool refuses)
    {
        QMutexLocker lock(&_mutex);
        _refuses = refuses;
    }
    void hold(bool holds) { _holds = holds; }
    void holdAfterNextWrite() { _holdAfterWrite = true; }
    bool holding() const { return _holding; }

private:
    void waitWhileHeld()
    {
        // `holding()` is true only while a callback waits here on a hold that was set on entry.
        _holding = _holds.load();
        // There is no timeout: only `hold(false)` ends the loop.
        while (_holds)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        _holding = false;
    }

    // Mutable so the const getters can lock it.
    mutable QMutex _mutex;
    DisplayOriginals::MonitorControls _values;
    QVector<int> _unreadable;
    QList<DisplayOriginals::MonitorControls> _written;
    DisplayOriginals::MonitorControls _landed;
    bool _refuses = false;
    std::atomic<bool> _holds {false};
    std::atomic<bool> _holding {false};
    std::atomic<bool> _holdAfterWrite {false};
};
