#pragma once

#include "DisplayDescription.h"
#include "DisplayOriginalsRecord.h"
#include "GammaTable.h"
#include "MonitorControlsWork.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

// What each display had before this program first touched it: its default profile (or none),
// the profile's bytes, the curves loaded in its video card, its backlight level and a
// monitor's own controls before its adjustment first changed them; and what the program left
// on it since. One owner lives as long as the program; it puts a display back when the run
// leaves it (another display chosen, Home, a branch restart, quit). Until then the originals
// wait in a record in the program's private data, so that the next start puts them back
// after a crash, where the display still shows what the program left: a profile or curves
// the user chose since stay.
class DisplayOriginals
{
public:
    // A monitor's own controls, how they are read and written, and what putting them back came
    // to: as the background writer has them.
    using MonitorControls = MonitorControlsWork::MonitorControls;
    using ControlsReader = MonitorControlsWork::ControlsReader;
    using ControlsWriter = MonitorControlsWork::ControlsWriter;
    using ControlsStopper = MonitorControlsWork::ControlsStopper;
    using ControlsOutcome = MonitorControlsWork::ControlsOutcome;

    // `recordPath` empty: the originals are kept in memory only. A record left by an earlier
    // process is read here and restored by the next restoreAll().
    explicit DisplayOriginals(const QString &recordPath);
    ~DisplayOriginals();
    DisplayOriginals(const DisplayOriginals &) = delete;
    DisplayOriginals &operator=(const DisplayOriginals &) = delete;

    // The record file in the program's data folder; empty when the program has none.
    static QString defaultRecordPath();

    // Keeps the display's state unless it is kept already, and puts back every other display
    // the run has left. False when its state cannot be read or the record cannot be written:
    // the program must then not change the display.
    bool keep(int displayIndex);
    // Why the last keep() or keepMonitorControls() failed for the record, for the user: the
    // record's path and the reason; empty when the record was written.
    QString recordFailure() const;
    bool isKept(int displayIndex) const;
    // The kept default profile; empty for a display that had none or is not kept.
    QString originalProfile(int displayIndex) const;
    // After a profile was saved and activated: what the display has now is its original,
    // its monitor controls included. Controls that were still waiting to go back (left by an
    // earlier run, or not taken at a put-back since) are given up: the user is told their values
    // now (takeStartMessage()) and again at the next start, which alone takes them from the
    // record. Nothing is adopted from a display on the program's measuring profile.
    void adoptCurrent(int displayIndex);

    // The program is about to make `profilePath` (empty: the profile stays) the display's
    // default and load `curves`: a crash between the steps is then known as its own change.
    // False when an owner keeping the display could not record it: the change must not be made;
    // `recordFailure` then receives that record's path and why.
    static bool noteProgramChanging(int displayIndex, const QString &profilePath,
        const GammaTable &curves, QString *recordFailure = nullptr);
    // The program is about to set the display's backlight to `level`; false as above.
    static bool noteBacklightChanging(int displayIndex, double level);
    // The program changed the display's profile, curves or backlight: every owner keeping it
    // takes what it shows now for what the program left.
    static void noteProgramChange(int displayIndex);
    // The program is about to write its own profile at `path` (saved under the name of a kept
    // original): its bytes there may be replaced by the original's again.
    static void noteWritingOwnFile(const QString &path);
    // The profile at `path` is the program's own, about to go on a display: when it took the
    // file of a kept original, the original's bytes may be written back over it.
    void noteOwnFile(const QString &path);

    // Keeps the monitor's controls read before the program first changed them; a control kept
    // already keeps its first value, one not kept yet is added. Called from the adjustment's
    // worker thread, which cannot ask for the display list: the caller names the display's
    // output. False, with nothing kept, when the record cannot be written.
    bool keepMonitorControls(
        int displayIndex, const QString &outputName, const MonitorControls &controls);
    // The adjustment is about to write these values (leaving), and the monitor read back these
    // after its writes (left): what the program leaves on the monitor, so that a value the user
    // sets since is told from the program's own. From the worker thread too. Leaving is false,
    // and noted for none, when any of the controls is not kept: such a write must not go out.
    bool noteControlsLeaving(
        int displayIndex, const QString &outputName, const MonitorControls &controls);
    void noteControlsLeft(
        int displayIndex, const QString &outputName, const MonitorControls &controls);
    // From the GUI thread.
    bool controlsKept(int displayIndex) const;
    // How kept controls are read and written back.
    void setControlsAccess(
        ControlsReader reader, ControlsWriter writer, ControlsStopper stopper = {});
    // Kept controls go back in the background, a monitor at a time, as restoreAll() finds them;
    // true once none is waiting or being written.
    bool waitForControls(int milliseconds);
    // The displays whose monitor controls are going back now, by name; a put-back withdrawn is
    // not counted. From the GUI thread.
    QStringList controlsGoingBack() const;
    // The displays whose withdrawn put-back still has a write on its way to the monitor, by
    // name: it cannot be called back, and ends when the monitor has answered it or the request
    // has reached its bound. From the GUI thread.
    QStringList controlsFinishingAWrite() const;
    // Calls `back` on the GUI thread once no monitor's controls are going back and no write of
    // a withdrawn put-back is on its way (soon, when none is now), unless `context` is gone by
    // then.
    void whenControlsBack(QObject *context, std::function<void()> back);
    // Every put-back under way asks its monitor nothing more: a write already on its way that
    // the monitor takes is done, every other control waits in the record for the next
    // restoreAll(). For a run that measures the displays from now on, once whenControlsBack()
    // says so.
    void withdrawControls();
    // At the program's end: waits up to `waitMs` for the controls to be written, then stops the
    // writing and waits `graceMs` more. False when a monitor still holds the writer; what was
    // not written stays in the record for the next start. No put-back starts after it.
    bool finishControls(int waitMs, int graceMs);
    // Whether a writer of any owner is still inside a monitor's read or write.
    static bool controlsStillBeingWritten();
    // A writer whose owner went is stopped at the process's end, which waits this long for it
    // before it ends without destroying what the writer may still use.
    static void setEndWait(int milliseconds);

    // The program ends normally now: what the record still holds waits for a display or a
    // monitor, and the next start does not take it for a crash.
    void noteRunEnded();

    // Puts one display back and keeps it; true when nothing failed.
    bool restore(int displayIndex);
    // Puts every connected display back and forgets it; a display not connected waits in the
    // record. False when a display refused what was put back (tried once more later).
    bool restoreAll();

    // After the first restoreAll() of a record left by an interrupted run, once the monitor
    // controls it found are written too: what was put back, left as the user set it or could
    // not be put back, in a few lines for the user; empty when there is nothing to tell (or not
    // yet). Given once. Later, what adoptCurrent() gave up.
    QString takeStartMessage();
    // Called (from any thread) when such a message is there to take.
    void whenStartMessageReady(std::function<void()> ready);

private:
    using ControlsJob = MonitorControlsWork::ControlsJob;
    struct ControlsWaiter
    {
        QPointer<QObject> context;
        std::function<void()> back;
    };
    using Entry = DisplayOriginalsRecord::Entry;
    using Shows = DisplayOriginalsRecord::Shows;
    // AsItWas: the display showed its original already; nothing changed, nothing to tell.
    enum class Result { PutBack, AsItWas, LeftAlone, NotAsItWas, Failed };
    struct StartReport
    {
        bool pending = false;
        bool lastRunEnded = false;
        QString damagedAside; // where a damaged record went; "-" when it could not be moved
        QString recordFailure; // the record could not be written while putting back
        // By the display's name: its profile, curves and backlight...
        QStringList putBack;
        QStringList leftAlone;
        QStringList notAsItWas;
        QStringList waiting;
        // ...and its monitor's own controls: back, left as the user set them, not back yet
        // (tried again), given up (with the values to set by hand), refused as dark.
        QStringList controlsBack;
        QStringList controlsLeftAlone;
        QList<QPair<QString, QStringList>> controlsNotYet;
        QList<QPair<QString, QStringList>> controlsGivenUp;
        QList<QPair<QString, QStringList>> controlsDark;
        // ...given up as a profile was saved while they waited.
        QList<QPair<QString, QStringList>> controlsProfiled;
        // ...given up so, and then taken by the monitor all the same, under that profile.
        QList<QPair<QString, QStringList>> controlsOverProfile;
        // ...not all back, their putting back withdrawn for a run: they wait.
        QStringList controlsWithdrawn;
        // Entries of the record that could not be read: what of each was not put back, and
        // the displays whose profile or monitor settings that was.
        QList<QPair<QString, QStringList>> unread;
        QStringList profilesUnread;
        QStringList controlsUnread;
        // Monitor controls this build does not keep (another build's), with their values, and
        // parts of entries it does not know, by their names.
        QList<QPair<QString, QStringList>> controlsNotKept;
        QList<QPair<QString, QStringList>> partsNotKept;
        int controlsPending = 0; // monitors whose controls are still being written
    };

    int entryOf(const DisplayDescription &display) const;
    bool inFlight(const DisplayOriginalsRecord::Identity &identity) const;
    // The entry of the display listed with that ID, which `display` receives; -1 without one.
    int entryAt(int displayIndex, DisplayDescription &display) const;
    bool readOriginal(const DisplayDescription &display, Entry &entry) const;
    // The entry whose monitor controls the adjustment of `displayIndex` on `outputName` keeps;
    // -1 without one, unless `create`.
    int controlsEntry(int displayIndex, const QString &outputName, bool create);
    // False, with nothing noted, when a control is not kept.
    bool noteControls(
        int displayIndex, const QString &outputName, const MonitorControls &controls, bool written);
    void noteChange(int displayIndex);
    // With the owner held: the program is about to leave this on the display's output (empty
    // or below 0: that stays)...
    // False when the record could not be written.
    bool markLeaving(const DisplayDescription &display, const QByteArray &profileKey,
        const QByteArray &lutDigest, double backlight = -1.0);
    // ...and it is there now: its profile and curves, its backlight.
    void markLeft(
        const DisplayDescription &display, bool profileAndCurves = true, bool backlight = true);
    static void addOwnBytes(Entry &entry, const QByteArray &digest);
    // Restores the entries `which` selects among those whose display is connected.
    bool restoreWhere(const std::function<bool(const DisplayDescription &)> &which);
    Result restoreState(Entry &entry, const DisplayDescription &display);
    // `changed`: whether anything had to change on the display.
    Result putBackProfileAndCurves(Entry &entry, const DisplayDescription &display, bool &changed);
    void dropOurLinearProfile(const QList<DisplayDescription> &displays);
    void removeOurFiles(const QList<DisplayDescription> &displays);
    // With nothing kept: the record and the program's own files go.
    void forgetAll(const QList<DisplayDescription> &displays);
    void load();
    // With _mutex held; false, with the reason in _recordFailure, when the record did not reach
    // the disk.
    bool save();
    // From the background writer, without the owner held.
    void mergeControls(const ControlsJob &job, const ControlsOutcome &outcome, bool stopped);
    // With the owner held: the put-backs of that monitor write nothing more. True when a write
    // of one may be on its way: what it gives of `codes` is told once it ends.
    bool withdrawControlsOf(
        const DisplayOriginalsRecord::Identity &identity, const QVector<int> &codes = {});
    // With the owner held: the waiters to call once none is going back, if none is.
    QList<ControlsWaiter> takeWaitersIfBack();
    // Without the owner held.
    void tellBack(const QList<ControlsWaiter> &waiters);
    // With the owner held: at the start, the controls given up since the last one are told and
    // leave the record.
    void tellGivenUpControls();
    // With the owner held: what a start tells of controls given up, "brightness 80, ...".
    static QStringList valuesOf(const QVector<DisplayOriginalsRecord::Control> &controls);
    // What a start tells of a profile not put back: "its profile Own.icc, curves and backlight
    // 70%", as far as the record told them.
    static QString refusedStateOf(const Entry &entry);
    // With the owner held: the start message is complete; what to call once it is released.
    std::function<void()> tellStartMessage();
    QString nameOf(const Entry &entry) const;
    // What the first restore after an interrupted run tells the user.
    QString startMessage() const;

    mutable QMutex _mutex;
    QString _recordPath;
    DisplayOriginalsRecord::Contents _contents;
    bool _linearKnown = false; // whether the linear profile was there is known
    // Each listed display's identity, by display ID, as last seen from the GUI thread.
    mutable QMap<int, DisplayOriginalsRecord::Identity> _seen;
    ControlsReader _controlsReader;
    ControlsWriter _controlsWriter;
    ControlsStopper _controlsStopper;
    QList<ControlsJob> _controlsInFlight;
    QList<ControlsWaiter> _controlsWaiters;
    // Controls given up at a save while a write of them was on its way, by that put-back: told
    // once it ends.
    QList<QPair<std::shared_ptr<std::atomic<bool>>, QVector<int>>> _toldOnceWritten;
    // Controls kept, by output and code, since their display was last put back: the ones the
    // adjustment under way changed. Any other kept control waits to go back.
    QList<QPair<QString, int>> _keptSincePutBack;
    std::shared_ptr<MonitorControlsWork> _controlsWork;
    std::function<void()> _startMessageReady;
    // Lives on the thread that made the owner: what only that thread may do is sent there.
    std::unique_ptr<QObject> _guiThread;
    StartReport _start;
    QString _startMessage;
    bool _runEnded = false;
    bool _finishing = false; // the program ends: no put-back starts any more
    bool _damagedInPlace = false; // a record that could not be read nor moved aside stays
    QString _recordFailure;
    // The controls whose refusal this run counted already, by their monitor: a refusal counts
    // once a run, whether at the start, Home or quit.
    QList<QPair<DisplayOriginalsRecord::Identity, int>> _refusedThisRun;
};
