#include "DisplayOriginals.h"

#include "AtomicFile.h"
#include "DisplayDescription.h"
#include "DisplayProfileUtil.h"
#include "FileUtility.h"
#include "GammaTable.h"
#include "IBacklight.h"
#include "IDisplayList.h"
#include "IGammaTables.h"
#include "IProfileStore.h"
#include "Logger.h"
#include "MeasuringProfile.h"
#include "OutsideText.h"
#include "ProfilesDirectory.h"
#include "RegularFile.h"
#include "SystemServices.h"
#include "UserIccFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace {

// Every owner alive, told when the program changes a display.
QMutex ownersMutex;
QList<DisplayOriginals *> owners;
// Set while an owner puts a display back: that change is no change of the program's.
thread_local bool restoring = false;

// Marks the changes made while it lives as the owner's putting back.
struct Restoring
{
    Restoring() { restoring = true; }
    ~Restoring() { restoring = false; }
    Restoring(const Restoring &) = delete;
    Restoring &operator=(const Restoring &) = delete;
};

constexpr double kBacklightTolerance = 1e-3;
// A profile put back is read by other programs too.
constexpr QFileDevice::Permissions kProfilePermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

Logger *displayLog()
{
    return Logger::getInstance(DISPLAY_LOGGER);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("DisplayOriginals", text);
}

QString joinedLines(const QString &first, const QString &second)
{
    return first.isEmpty() || second.isEmpty() ? first + second
                                               : first + QLatin1Char('\n') + second;
}

// At most this many items of a list are named in a message; the log names them all.
constexpr int kListedAtMost = 10;

QString listed(const QStringList &items)
{
    const QString separator = QStringLiteral(", ");
    if (items.size() <= kListedAtMost)
        return items.join(separator);
    return tr("%1 and %2 more")
        .arg(items.mid(0, kListedAtMost).join(separator))
        .arg(items.size() - kListedAtMost);
}

// The controls of a monitor given up as a profile was saved for it while they waited.
QString profiledLine(const QString &name, const QStringList &values)
{
    return tr("The monitor settings of %1 could not be put back before a profile was saved for "
              "it: %2; please set them on the monitor, and profile again if you do.")
        .arg(name, listed(values));
}

// Those the monitor took all the same, from a write already on its way, once the profile was
// measured.
QString overProfileLine(const QString &name, const QStringList &values)
{
    return tr("The monitor of %1 took %2 after a profile was measured for it: that profile no "
              "longer describes the display; please profile it again.")
        .arg(name, listed(values));
}

bool describe(int displayIndex, DisplayDescription &display)
{
    for (const DisplayDescription &listed : SystemServices::instance().displayList().displays()) {
        if (listed.id == displayIndex) {
            display = listed;
            return true;
        }
    }
    return false;
}

QString linearProfileInIccFolder()
{
    const QString linear = ProfilesDirectory::getInstance()->linearDisplayProfilePath;
    const QString folder = UserIccFolder::path();
    if (linear.isEmpty() || folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QFileInfo(linear).fileName());
}

// A profile file the display names, wherever the user keeps it: a link is followed to the
// regular file it names. Only its size is bounded.
bool readProfileFile(const QString &path, QByteArray &bytes, QString *why = nullptr)
{
    return RegularFile::read(
        path, UserIccFolder::kLargestProfile, bytes, why, RegularFile::Links::Follow);
}

// What the display shows now. A profile file that cannot be read has an empty digest.
DisplayOriginalsRecord::Shows readShows(int displayId)
{
    DisplayOriginalsRecord::Shows shows;
    SystemServices &system = SystemServices::instance();
    shows.profilePath = system.profileStore().defaultProfile(displayId);
    QByteArray bytes;
    if (!shows.profilePath.isEmpty() && readProfileFile(shows.profilePath, bytes))
        shows.profileDigest = DisplayOriginalsRecord::digest(bytes);
    GammaTable table;
    if (system.gammaTables().gammaTable(displayId, table))
        shows.lutDigest = DisplayOriginalsRecord::lutDigest(table);
    double level = -1.0;
    if (system.backlight().hasBacklight(displayId)
        && system.backlight().brightness(displayId, level))
        shows.backlight = level;
    return shows;
}

// Takes into `left` the parts of what a display shows that a change concerns.
void takeShown(DisplayOriginalsRecord::Shows &left, const DisplayOriginalsRecord::Shows &now,
    bool profileAndCurves, bool backlight)
{
    if (profileAndCurves) {
        left.profilePath = now.profilePath;
        left.profileDigest = now.profileDigest;
        left.lutDigest = now.lutDigest;
    }
    if (backlight)
        left.backlight = now.backlight;
}

// Whether the program may write a profile's bytes back at `path`: only a regular file itself
// (no link) right in the user's own profile folder.
bool mayWriteBack(const QString &path, QString &why)
{
    const QString folder = UserIccFolder::path();
    const QFileInfo file(path);
    if (folder.isEmpty()
        || QFileInfo(file.absolutePath()).canonicalFilePath()
            != QFileInfo(folder).canonicalFilePath()) {
        why = QStringLiteral("it lies outside your profile folder");
        return false;
    }
    if (!AtomicFile::isRegularFile(path)) {
        why = QStringLiteral("a link or other non-file lies there");
        return false;
    }
    return true;
}

DisplayOriginals::MonitorControls keptControls(const DisplayOriginals::MonitorControls &controls)
{
    DisplayOriginals::MonitorControls kept;
    for (const auto &control : controls) {
        if (DisplayOriginalsRecord::isSavedControl(control.first))
            kept.append(control);
    }
    return kept;
}

} // namespace

DisplayOriginals::DisplayOriginals(const QString &recordPath)
    : _recordPath(recordPath)
    , _controlsWork(
          MonitorControlsWork::create([this](const ControlsJob &job, const ControlsOutcome &outcome,
                                          bool stopped) { mergeControls(job, outcome, stopped); }))
    , _guiThread(std::make_unique<QObject>())
{
    load();
    QMutexLocker lock(&ownersMutex);
    owners.append(this);
}

DisplayOriginals::~DisplayOriginals()
{
    ControlsStopper stopper;
    {
        QMutexLocker lock(&_mutex);
        stopper = _controlsStopper;
    }
    _controlsWork->leave(stopper);
    QMutexLocker lock(&ownersMutex);
    owners.removeAll(this);
}

bool DisplayOriginals::waitForControls(int milliseconds)
{
    return _controlsWork->wait(milliseconds);
}

QStringList DisplayOriginals::controlsGoingBack() const
{
    QMutexLocker lock(&_mutex);
    QStringList names;
    for (const ControlsJob &job : qAsConst(_controlsInFlight)) {
        const QString name = job.display.name.isEmpty() ? job.display.outputName : job.display.name;
        if (!*job.withdrawn && !names.contains(name))
            names << name;
    }
    return names;
}

QStringList DisplayOriginals::controlsFinishingAWrite() const
{
    QMutexLocker lock(&_mutex);
    QStringList names;
    for (const ControlsJob &job : qAsConst(_controlsInFlight)) {
        const QString name = job.display.name.isEmpty() ? job.display.outputName : job.display.name;
        if (*job.withdrawn && *job.writing && !names.contains(name))
            names << name;
    }
    return names;
}

void DisplayOriginals::whenControlsBack(QObject *context, std::function<void()> back)
{
    QList<ControlsWaiter> waiters;
    {
        QMutexLocker lock(&_mutex);
        _controlsWaiters << ControlsWaiter {context, std::move(back)};
        waiters = takeWaitersIfBack();
    }
    tellBack(waiters);
}

void DisplayOriginals::withdrawControls()
{
    QList<ControlsWaiter> waiters;
    {
        QMutexLocker lock(&_mutex);
        for (const ControlsJob &job : qAsConst(_controlsInFlight))
            withdrawControlsOf(job.identity);
        waiters = takeWaitersIfBack();
    }
    tellBack(waiters);
}

bool DisplayOriginals::withdrawControlsOf(
    const DisplayOriginalsRecord::Identity &identity, const QVector<int> &codes)
{
    bool writing = false;
    for (const ControlsJob &job : qAsConst(_controlsInFlight)) {
        if (!(job.identity == identity))
            continue;
        *job.withdrawn = true;
        // Looked at after the withdrawal, as the writer marks itself before it looks.
        if (*job.writing && !codes.isEmpty()) {
            _toldOnceWritten << qMakePair(job.withdrawn, codes);
            writing = true;
        }
    }
    return writing;
}

QList<DisplayOriginals::ControlsWaiter> DisplayOriginals::takeWaitersIfBack()
{
    // A write already on its way when its put-back was withdrawn lands whenever the monitor
    // takes it: nothing may measure the monitor before it has ended. Looked at after the
    // withdrawal, as the writer marks itself before it looks: a job not writing by now never
    // writes.
    const bool going = std::any_of(_controlsInFlight.cbegin(), _controlsInFlight.cend(),
        [](const ControlsJob &job) { return !*job.withdrawn || *job.writing; });
    QList<ControlsWaiter> waiters;
    if (!going)
        waiters.swap(_controlsWaiters);
    return waiters;
}

void DisplayOriginals::tellBack(const QList<ControlsWaiter> &waiters)
{
    for (const ControlsWaiter &waiter : waiters) {
        // Through the GUI thread's own object: a waiter's context is looked at there alone.
        QMetaObject::invokeMethod(
            _guiThread.get(),
            [waiter] {
                if (waiter.context)
                    waiter.back();
            },
            Qt::QueuedConnection);
    }
}

bool DisplayOriginals::finishControls(int waitMs, int graceMs)
{
    {
        // What is not back by now waits for the next start: trying it again as the program
        // ends would only say so twice.
        QMutexLocker lock(&_mutex);
        _finishing = true;
    }
    if (_controlsWork->wait(waitMs))
        return true;
    ControlsStopper stopper;
    {
        QMutexLocker lock(&_mutex);
        stopper = _controlsStopper;
    }
    _controlsWork->stop(stopper);
    const bool finished = _controlsWork->wait(graceMs);
    if (finished)
        return true;
    // What the record keeps of each monitor still busy: the writer, cut short, merges nothing.
    QMutexLocker lock(&_mutex);
    for (const ControlsJob &job : qAsConst(_controlsInFlight)) {
        QStringList waiting;
        QStringList givenUp;
        for (const Entry &entry : qAsConst(_contents.entries)) {
            if (!(entry.identity == job.identity))
                continue;
            for (const DisplayOriginalsRecord::Control &control : entry.controls)
                (control.givenUp ? givenUp : waiting)
                    << DisplayOriginalsRecord::controlName(control.code);
        }
        QStringList fates;
        if (!waiting.isEmpty())
            fates << QStringLiteral("%1 stay in the record for the next start to put back")
                         .arg(waiting.join(QStringLiteral(", ")));
        if (!givenUp.isEmpty())
            fates << QStringLiteral("%1, given up, stay in the record until a start has told them")
                         .arg(givenUp.join(QStringLiteral(", ")));
        if (fates.isEmpty())
            fates << QStringLiteral("the record keeps none of them");
        const QString name = job.display.name.isEmpty() ? job.display.outputName : job.display.name;
        displayLog()->message(
            QStringLiteral("The program ends before the controls of %1 were put back (its monitor "
                           "still busy or not reached): %2.")
                .arg(name, fates.join(QStringLiteral("; "))));
    }
    return false;
}

bool DisplayOriginals::controlsStillBeingWritten()
{
    return MonitorControlsWork::stillBusy();
}

void DisplayOriginals::setEndWait(int milliseconds)
{
    MonitorControlsWork::setEndWait(milliseconds);
}

void DisplayOriginals::whenStartMessageReady(std::function<void()> ready)
{
    QMutexLocker lock(&_mutex);
    _startMessageReady = std::move(ready);
}

QString DisplayOriginals::defaultRecordPath()
{
    const QString data = FileUtility::getInstance()->getApplicationDataPath();
    return data.isEmpty() ? QString() : data + QStringLiteral("Display Originals.json");
}

int DisplayOriginals::entryOf(const DisplayDescription &display) const
{
    // The monitor's own entry before one kept where its E-EDID was not known.
    int unsure = -1;
    for (int i = 0; i < _contents.entries.size(); ++i) {
        const DisplayOriginalsRecord::Identity &identity = _contents.entries.at(i).identity;
        if (!identity.matches(display))
            continue;
        if (identity.edidKnown)
            return i;
        if (unsure < 0)
            unsure = i;
    }
    return unsure;
}

bool DisplayOriginals::inFlight(const DisplayOriginalsRecord::Identity &identity) const
{
    // A withdrawn one writes nothing more: the next goes after it.
    return std::any_of(
        _controlsInFlight.cbegin(), _controlsInFlight.cend(), [&identity](const ControlsJob &job) {
            return job.identity == identity && !*job.withdrawn;
        });
}

int DisplayOriginals::entryAt(int displayIndex, DisplayDescription &display) const
{
    return describe(displayIndex, display) ? entryOf(display) : -1;
}

QString DisplayOriginals::nameOf(const Entry &entry) const
{
    const QString name = entry.name.isEmpty() ? entry.identity.output : entry.name;
    return name == entry.identity.output
        ? name
        : QStringLiteral("%1 (%2)").arg(name, entry.identity.output);
}

bool DisplayOriginals::readOriginal(const DisplayDescription &display, Entry &entry) const
{
    SystemServices &system = SystemServices::instance();
    GammaTable table;
    if (!system.gammaTables().gammaTable(display.id, table)
        || table.size() != GammaTables::kEntries)
        return false;
    entry.identity = DisplayOriginalsRecord::Identity::of(display);
    entry.name = display.name;
    entry.lut = table;
    entry.profilePath = system.profileStore().defaultProfile(display.id);
    entry.profileBytes.clear();
    entry.profileDigest.clear();
    QByteArray bytes;
    QString why;
    if (!entry.profilePath.isEmpty())
        entry.profilePath = QFileInfo(entry.profilePath).absoluteFilePath();
    if (!entry.profilePath.isEmpty() && !readProfileFile(entry.profilePath, bytes, &why)) {
        // Still the display's default: it is named again when the display is put back.
        displayLog()->message(
            QStringLiteral("The default profile %1 of display %2 cannot be read (%3); it is "
                           "kept by its name only.")
                .arg(entry.profilePath, display.outputName, why));
    } else if (!entry.profilePath.isEmpty()) {
        entry.profileDigest = DisplayOriginalsRecord::digest(bytes);
        int keptElsewhere = 0;
        for (const Entry &other : _contents.entries) {
            if (other.identity.output != entry.identity.output)
                keptElsewhere += other.profileBytes.size();
        }
        if (bytes.size() <= DisplayOriginalsRecord::kLargestKeptProfile
            && keptElsewhere + bytes.size() <= DisplayOriginalsRecord::kLargestKeptBytes
            && DisplayOriginalsRecord::isDisplayProfile(bytes))
            entry.profileBytes = bytes;
    }
    entry.backlight = -1.0;
    if (system.backlight().hasBacklight(display.id))
        system.backlight().brightness(display.id, entry.backlight);
    entry.left = readShows(display.id);
    entry.leavingProfile.clear();
    entry.leavingLut.clear();
    entry.leavingBacklight = -1.0;
    entry.writingOwnFile = false;
    entry.ownBytes.clear();
    entry.failures = 0;
    entry.hasState = true;
    return true;
}

bool DisplayOriginals::keep(int displayIndex)
{
    DisplayDescription display;
    {
        QMutexLocker lock(&_mutex);
        if (!describe(displayIndex, display)) {
            displayLog()->error(LOG_SOURCE_LOCATION,
                QStringLiteral("Cannot find display %1 to keep its state.").arg(displayIndex));
            return false;
        }
        _seen.insert(display.id, DisplayOriginalsRecord::Identity::of(display));
        int index = entryOf(display);
        if (index < 0 || !_contents.entries.at(index).hasState) {
            Entry entry = index < 0 ? Entry() : _contents.entries.at(index);
            if (!readOriginal(display, entry)) {
                displayLog()->error(LOG_SOURCE_LOCATION,
                    QStringLiteral("Cannot read the state of display %1 to keep it.")
                        .arg(displayIndex));
                return false;
            }
            const DisplayOriginalsRecord::Contents before = _contents;
            const bool linearKnown = _linearKnown;
            if (!_linearKnown) {
                const QString linear = linearProfileInIccFolder();
                _contents.linearProfileOurs = !linear.isEmpty() && !QFileInfo::exists(linear);
                _linearKnown = true;
            }
            if (index < 0)
                _contents.entries.append(entry);
            else
                _contents.entries[index] = entry;
            // Without its record a crash would leave the display as the run changed it.
            if (!save()) {
                _contents = before;
                _linearKnown = linearKnown;
                return false;
            }
        }
        _recordFailure.clear();
    }
    // The run has left every other display: each gets its own state back now.
    restoreWhere([&display](const DisplayDescription &other) { return other.id != display.id; });
    return true;
}

QString DisplayOriginals::recordFailure() const
{
    QMutexLocker lock(&_mutex);
    return _recordFailure;
}

void DisplayOriginals::noteRunEnded()
{
    QMutexLocker lock(&_mutex);
    _runEnded = true;
    if (!_contents.entries.isEmpty())
        save();
}

bool DisplayOriginals::isKept(int displayIndex) const
{
    QMutexLocker lock(&_mutex);
    DisplayDescription display;
    const int index = entryAt(displayIndex, display);
    return index >= 0 && _contents.entries.at(index).hasState;
}

QString DisplayOriginals::originalProfile(int displayIndex) const
{
    QMutexLocker lock(&_mutex);
    DisplayDescription display;
    const int index = entryAt(displayIndex, display);
    return index >= 0 ? _contents.entries.at(index).profilePath : QString();
}

void DisplayOriginals::adoptCurrent(int displayIndex)
{
    QMutexLocker lock(&_mutex);
    DisplayDescription display;
    const int index = entryAt(displayIndex, display);
    if (index < 0)
        return;
    Entry &entry = _contents.entries[index];
    // A display on the program's measuring profile has not taken the saved one: as its original,
    // that profile would stay on it after the quit, in place of the user's.
    if (MeasuringProfile::isMeasuringProfileFile(
            SystemServices::instance().profileStore().defaultProfile(display.id))) {
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("%1 is on the measuring profile; nothing of it is taken as its "
                           "original.")
                .arg(nameOf(entry)));
        return;
    }
    // The saved profile was measured with the controls the monitor has now: those the
    // adjustment under way changed are the user's from now on. Those still waiting to go back
    // are not put back over it: given up, and told with their values.
    QVector<DisplayOriginalsRecord::Control> givenUp;
    for (int c = entry.controls.size() - 1; c >= 0; --c) {
        DisplayOriginalsRecord::Control &control = entry.controls[c];
        if (_keptSincePutBack.contains(qMakePair(entry.identity.output, control.code))) {
            entry.controls.remove(c);
        } else if (!control.givenUp && control.leftAsOriginal()) {
            // The monitor has its original, or what the user set since: nothing to set by hand.
            entry.controls.remove(c);
        } else if (!control.givenUp) {
            control.givenUp = true;
            control.profiled = true;
            givenUp.prepend(control);
        }
    }
    QVector<int> givenUpCodes;
    for (const DisplayOriginalsRecord::Control &control : qAsConst(givenUp))
        givenUpCodes << control.code;
    const bool writing = !givenUp.isEmpty() && withdrawControlsOf(entry.identity, givenUpCodes);
    if (entry.hasState && !readOriginal(display, entry))
        entry.hasState = false;
    const QString name = nameOf(entry);
    if (!entry.hasState && entry.controls.isEmpty())
        _contents.entries.removeAt(index);
    const bool saved = save();
    if (givenUp.isEmpty())
        return;
    const QString values = valuesOf(givenUp).join(QStringLiteral(", "));
    displayLog()->error(LOG_SOURCE_LOCATION,
        QStringLiteral("A profile was saved for %1 while its monitor controls waited to go back; "
                       "they are given up (%2), %3.")
            .arg(name, values,
                saved ? QStringLiteral("kept in the record until a start has told them")
                      : QStringLiteral("but the record could not be written")));
    // Told once the write on its way has ended, but for what the monitor took.
    if (writing)
        return;
    _startMessage = joinedLines(_startMessage, profiledLine(name, valuesOf(givenUp)));
    const std::function<void()> ready = _startMessageReady;
    lock.unlock();
    if (ready)
        ready();
}

bool DisplayOriginals::noteBacklightChanging(int displayIndex, double level)
{
    DisplayDescription display;
    if (restoring || !describe(displayIndex, display))
        return true;
    QMutexLocker lock(&ownersMutex);
    bool recorded = true;
    for (DisplayOriginals *owner : qAsConst(owners)) {
        QMutexLocker ownerLock(&owner->_mutex);
        recorded = owner->markLeaving(display, {}, {}, level) && recorded;
    }
    return recorded;
}

bool DisplayOriginals::noteProgramChanging(
    int displayIndex, const QString &profilePath, const GammaTable &curves, QString *recordFailure)
{
    DisplayDescription display;
    if (restoring || !describe(displayIndex, display))
        return true;
    QByteArray profileDigest;
    QByteArray bytes;
    if (!profilePath.isEmpty() && readProfileFile(profilePath, bytes))
        profileDigest = DisplayOriginalsRecord::digest(bytes);
    const QByteArray profileKey = profilePath.isEmpty()
        ? QByteArray()
        : DisplayOriginalsRecord::Shows::profileKeyOf(
            QFileInfo(profilePath).absoluteFilePath(), profileDigest);
    const QByteArray lut = DisplayOriginalsRecord::lutDigest(curves);
    QMutexLocker lock(&ownersMutex);
    bool recorded = true;
    for (DisplayOriginals *owner : qAsConst(owners)) {
        QMutexLocker ownerLock(&owner->_mutex);
        if (!owner->markLeaving(display, profileKey, lut)) {
            recorded = false;
            if (recordFailure)
                *recordFailure = owner->_recordFailure;
        }
    }
    return recorded;
}

void DisplayOriginals::noteProgramChange(int displayIndex)
{
    if (restoring)
        return;
    QMutexLocker lock(&ownersMutex);
    for (DisplayOriginals *owner : qAsConst(owners))
        owner->noteChange(displayIndex);
}

void DisplayOriginals::noteWritingOwnFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&ownersMutex);
    for (DisplayOriginals *owner : qAsConst(owners)) {
        QMutexLocker ownerLock(&owner->_mutex);
        bool changed = false;
        for (Entry &entry : owner->_contents.entries) {
            if (entry.hasState && entry.profilePath == absolute && !entry.writingOwnFile) {
                entry.writingOwnFile = true;
                changed = true;
            }
        }
        if (changed)
            owner->save();
    }
}

bool DisplayOriginals::markLeaving(const DisplayDescription &display, const QByteArray &profileKey,
    const QByteArray &lutDigest, double backlight)
{
    // What the display shows is what the program changes from: whatever the user chose there
    // before, a mix of it and the change is the program's doing.
    const Shows now = readShows(display.id);
    const bool profileAndCurves = !profileKey.isEmpty() || !lutDigest.isEmpty();
    bool changed = false;
    for (Entry &entry : _contents.entries) {
        if (!entry.hasState || entry.identity.output != display.outputName)
            continue;
        takeShown(entry.left, now, profileAndCurves, backlight >= 0.0);
        entry.leavingProfile = profileKey;
        entry.leavingLut = lutDigest;
        entry.leavingBacklight = backlight;
        changed = true;
    }
    // Before the display changes, so that a crash in between finds the change as ours.
    return !changed || save();
}

void DisplayOriginals::markLeft(
    const DisplayDescription &display, bool profileAndCurves, bool light)
{
    const Shows now = readShows(display.id);
    for (Entry &entry : _contents.entries) {
        // The displays on one output share what it shows: a monitor that was on it before
        // finds what the program left there when it is back.
        if (!entry.hasState || entry.identity.output != display.outputName)
            continue;
        takeShown(entry.left, now, profileAndCurves, light);
        if (profileAndCurves) {
            entry.leavingProfile.clear();
            entry.leavingLut.clear();
        }
        if (light)
            entry.leavingBacklight = -1.0;
        if (!profileAndCurves)
            continue;
        // The program's profile went into the original's file (saved under its name).
        if (entry.identity.matches(display) && now.profilePath == entry.profilePath
            && !now.profileDigest.isEmpty() && now.profileDigest != entry.profileDigest
            && !entry.ownBytes.contains(now.profileDigest))
            addOwnBytes(entry, now.profileDigest);
    }
}

void DisplayOriginals::noteChange(int displayIndex)
{
    QMutexLocker lock(&_mutex);
    DisplayDescription display;
    if (!describe(displayIndex, display))
        return;
    markLeft(display);
    save();
}

void DisplayOriginals::addOwnBytes(Entry &entry, const QByteArray &digest)
{
    entry.ownBytes.append(digest);
    while (entry.ownBytes.size() > 8)
        entry.ownBytes.removeFirst();
}

void DisplayOriginals::noteOwnFile(const QString &path)
{
    QMutexLocker lock(&_mutex);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QByteArray bytes;
    bool changed = false;
    for (Entry &entry : _contents.entries) {
        if (!entry.hasState || entry.profilePath != absolute)
            continue;
        if (bytes.isEmpty() && !readProfileFile(absolute, bytes))
            return;
        const QByteArray digest = DisplayOriginalsRecord::digest(bytes);
        if (digest != entry.profileDigest && !entry.ownBytes.contains(digest)) {
            addOwnBytes(entry, digest);
            changed = true;
        }
        if (entry.writingOwnFile) {
            entry.writingOwnFile = false;
            changed = true;
        }
    }
    if (changed)
        save();
}

int DisplayOriginals::controlsEntry(int displayIndex, const QString &outputName, bool create)
{
    DisplayOriginalsRecord::Identity identity;
    const auto seen = _seen.constFind(displayIndex);
    if (seen != _seen.constEnd() && seen->output == outputName) {
        identity = *seen;
    } else {
        identity.output = outputName;
        identity.edidKnown = false;
    }
    for (int i = 0; i < _contents.entries.size(); ++i) {
        const Entry &entry = _contents.entries.at(i);
        if (entry.identity.output == outputName
            && !(entry.identity.edidKnown && identity.edidKnown
                && entry.identity.edidDigest != identity.edidDigest))
            return i;
    }
    if (!create)
        return -1;
    Entry entry;
    entry.identity = identity;
    _contents.entries.append(entry);
    return _contents.entries.size() - 1;
}

bool DisplayOriginals::keepMonitorControls(
    int displayIndex, const QString &outputName, const MonitorControls &controls)
{
    const MonitorControls kept = keptControls(controls);
    if (kept.isEmpty())
        return true;
    QMutexLocker lock(&_mutex);
    const DisplayOriginalsRecord::Contents before = _contents;
    Entry &entry = _contents.entries[controlsEntry(displayIndex, outputName, true)];
    QVector<int> added;
    for (const auto &control : kept) {
        const bool known = std::any_of(entry.controls.cbegin(), entry.controls.cend(),
            [&control](
                const DisplayOriginalsRecord::Control &c) { return c.code == control.first; });
        if (known)
            continue;
        DisplayOriginalsRecord::Control c;
        c.code = control.first;
        c.original = control.second;
        c.left = control.second; // nothing changed yet
        entry.controls.append(c);
        added << c.code;
    }
    // A control whose original is not on disk is not the run's to change.
    if (!added.isEmpty() && !save()) {
        _contents = before;
        return false;
    }
    for (int code : qAsConst(added)) {
        if (!_keptSincePutBack.contains(qMakePair(outputName, code)))
            _keptSincePutBack << qMakePair(outputName, code);
    }
    _recordFailure.clear();
    return true;
}

bool DisplayOriginals::noteControls(
    int displayIndex, const QString &outputName, const MonitorControls &controls, bool written)
{
    QMutexLocker lock(&_mutex);
    const int index = controlsEntry(displayIndex, outputName, false);
    if (index < 0)
        return keptControls(controls).isEmpty();
    QVector<DisplayOriginalsRecord::Control> &kept = _contents.entries[index].controls;
    const auto keptAt = [&kept](int code) {
        for (int i = 0; i < kept.size(); ++i) {
            if (kept.at(i).code == code)
                return i;
        }
        return -1;
    };
    // A control whose original is not kept is not written: it could not be put back.
    if (!written) {
        for (const auto &value : controls) {
            if (DisplayOriginalsRecord::isSavedControl(value.first) && keptAt(value.first) < 0)
                return false;
        }
    }
    const QVector<DisplayOriginalsRecord::Control> before = kept;
    bool changed = false;
    for (const auto &value : controls) {
        const int i = keptAt(value.first);
        if (i < 0)
            continue;
        DisplayOriginalsRecord::Control &control = kept[i];
        if (written) {
            control.left = value.second;
            control.leaving = -1;
        } else {
            control.leaving = value.second;
        }
        changed = true;
    }
    // Before the write goes out, so that a crash in between still knows the value as ours.
    if (changed && !save() && !written) {
        kept = before;
        return false;
    }
    return true;
}

bool DisplayOriginals::noteControlsLeaving(
    int displayIndex, const QString &outputName, const MonitorControls &controls)
{
    return noteControls(displayIndex, outputName, controls, false);
}

void DisplayOriginals::noteControlsLeft(
    int displayIndex, const QString &outputName, const MonitorControls &controls)
{
    noteControls(displayIndex, outputName, controls, true);
}

bool DisplayOriginals::controlsKept(int displayIndex) const
{
    QMutexLocker lock(&_mutex);
    DisplayDescription display;
    if (!describe(displayIndex, display))
        return false;
    _seen.insert(display.id, DisplayOriginalsRecord::Identity::of(display));
    const int index = entryOf(display);
    return index >= 0 && !_contents.entries.at(index).controls.isEmpty();
}

void DisplayOriginals::setControlsAccess(
    ControlsReader reader, ControlsWriter writer, ControlsStopper stopper)
{
    QMutexLocker lock(&_mutex);
    _controlsReader = std::move(reader);
    _controlsWriter = std::move(writer);
    _controlsStopper = std::move(stopper);
}

DisplayOriginals::Result DisplayOriginals::putBackProfileAndCurves(
    Entry &entry, const DisplayDescription &display, bool &changed)
{
    changed = false;
    SystemServices &system = SystemServices::instance();
    QString target = entry.profilePath;
    QByteArray targetDigest = entry.profileDigest;
    GammaTable curves = entry.lut;
    bool writeBack = false;
    Result result = Result::PutBack;
    auto without = [&](const QString &reason) {
        // The program's linear profile does not stay: the display goes without a profile of
        // ours, with linear curves, as one that had none.
        displayLog()->message(QStringLiteral("The original profile %1 of %2 is not put back: %3.")
                                  .arg(entry.profilePath, nameOf(entry), reason));
        target.clear();
        curves = GammaTables::identity();
        result = Result::NotAsItWas;
    };
    QString why;
    QByteArray bytes;
    if (target.isEmpty()) {
        // The display had no profile.
    } else if (!AtomicFile::exists(target)) {
        // Deleted since; a file the user removed is not brought back.
        without(QStringLiteral("the file was deleted"));
    } else if (!readProfileFile(target, bytes, &why)) {
        // A file that could not be read when it was kept is named again as it was, if the
        // system takes it.
        if (!entry.profileDigest.isEmpty())
            without(why);
    } else if ((targetDigest = DisplayOriginalsRecord::digest(bytes)) == entry.profileDigest) {
        // The original's own bytes: named again.
    } else if (entry.profileDigest.isEmpty() && DisplayOriginalsRecord::isDisplayProfile(bytes)) {
        // Unreadable when it was kept and readable now: the original, with its own curves.
    } else if ((entry.ownBytes.contains(targetDigest) || entry.writingOwnFile)
        && DisplayOriginalsRecord::isDisplayProfile(bytes)) {
        // This program's profile took the original's file: the original's bytes go back.
        if (entry.profileBytes.isEmpty())
            without(QStringLiteral("the original was too large to keep"));
        else if (!mayWriteBack(target, why))
            without(why);
        else
            writeBack = true;
        targetDigest = entry.profileDigest;
    } else if (DisplayOriginalsRecord::isDisplayProfile(bytes)) {
        // Made again by the user under its name: theirs stays, with its own curves.
        displayLog()->message(
            QStringLiteral("%1 holds another profile than %2 had; it stays as it is.")
                .arg(target, nameOf(entry)));
        if (!DisplayProfileUtil::extractVideoLuts(target, curves))
            curves = GammaTables::identity();
    } else {
        without(QStringLiteral("the file holds no display profile now"));
    }

    const QByteArray profileKey = DisplayOriginalsRecord::Shows::profileKeyOf(
        target, target.isEmpty() ? QByteArray() : targetDigest);
    const QByteArray lutDigest = DisplayOriginalsRecord::lutDigest(curves);
    const Shows now = readShows(display.id);
    // Already so: nothing is changed, and nothing the user chose there becomes the program's.
    if (!writeBack && now.profilePath == target && now.profileKey() == profileKey
        && now.lutDigest == lutDigest)
        return result;
    changed = true;
    // Putting back is not held back by the record: a failure is told, the display still goes.
    markLeaving(display, profileKey, lutDigest);
    if (writeBack && !AtomicFile::write(target, entry.profileBytes, kProfilePermissions, &why)) {
        displayLog()->error(
            LOG_SOURCE_LOCATION, QStringLiteral("Cannot write back %1 (%2)").arg(target, why));
        return Result::Failed;
    }
    bool named = system.profileStore().setDefaultProfile(display.id, target);
    if (!named && !target.isEmpty()) {
        // An original the system no longer takes does not leave the display on the program's
        // profile.
        without(QStringLiteral("the system does not take it as the display's profile"));
        markLeaving(display, DisplayOriginalsRecord::Shows::profileKeyOf({}, {}),
            DisplayOriginalsRecord::lutDigest(curves));
        named = system.profileStore().setDefaultProfile(display.id, QString());
    }
    const bool ok = named && system.gammaTables().setGammaTable(display.id, curves);
    return ok ? result : Result::Failed;
}

DisplayOriginals::Result DisplayOriginals::restoreState(
    Entry &entry, const DisplayDescription &display)
{
    const Shows now = readShows(display.id);
    IBacklight &backlight = SystemServices::instance().backlight();
    const bool backlightAsItWas = entry.backlight < 0.0 || !backlight.hasBacklight(display.id)
        || std::abs(now.backlight - entry.backlight) <= kBacklightTolerance;
    if (now.profilePath == entry.profilePath
        && now.profileKey()
            == DisplayOriginalsRecord::Shows::profileKeyOf(entry.profilePath, entry.profileDigest)
        && now.lutDigest == DisplayOriginalsRecord::lutDigest(entry.lut) && backlightAsItWas)
        return Result::AsItWas;
    Result result = Result::PutBack;
    bool leftAlone = false;
    bool changedProfile = false;
    bool changedBacklight = false;
    // A profile and its curves go on together: either changed means the user chose them.
    if (!DisplayOriginalsRecord::showsProgramState(entry, now)) {
        displayLog()->message(QStringLiteral("%1 shows a profile or curves this program did not "
                                             "leave there; they stay as they are.")
                                  .arg(nameOf(entry)));
        leftAlone = true;
    } else {
        result = putBackProfileAndCurves(entry, display, changedProfile);
    }
    if (entry.backlight >= 0.0 && backlight.hasBacklight(display.id)) {
        if (!DisplayOriginalsRecord::showsProgramBacklight(entry, now)) {
            displayLog()->message(
                QStringLiteral("The backlight of %1 was changed since; it stays as it is.")
                    .arg(nameOf(entry)));
            leftAlone = true;
        } else if (std::abs(now.backlight - entry.backlight) > kBacklightTolerance) {
            markLeaving(display, {}, {}, entry.backlight);
            if (!backlight.setBrightness(display.id, entry.backlight))
                result = Result::Failed;
            changedBacklight = true;
        }
    }
    if (result == Result::PutBack && leftAlone)
        result = Result::LeftAlone;
    // What the program put on the output is what another monitor kept there finds when it is
    // back; a user's choice left alone is not the program's.
    if (changedProfile || changedBacklight)
        markLeft(display, changedProfile, changedBacklight);
    return result;
}

bool DisplayOriginals::restore(int displayIndex)
{
    QMutexLocker lock(&_mutex);
    DisplayDescription display;
    const int index = entryAt(displayIndex, display);
    if (index < 0 || !_contents.entries.at(index).hasState)
        return true;
    const Result result = [&] {
        const Restoring putting;
        return restoreState(_contents.entries[index], display);
    }();
    save();
    return result != Result::Failed;
}

bool DisplayOriginals::restoreAll()
{
    return restoreWhere([](const DisplayDescription &) { return true; });
}

bool DisplayOriginals::restoreWhere(const std::function<bool(const DisplayDescription &)> &which)
{
    QMutexLocker lock(&_mutex);
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    for (const DisplayDescription &display : displays)
        _seen.insert(display.id, DisplayOriginalsRecord::Identity::of(display));
    const bool starting = _start.pending;
    // A display left on the measuring profile that no entry puts back (its entry refused, the
    // record damaged) loses it.
    if (starting) {
        dropOurLinearProfile(displays);
        tellGivenUpControls();
    }

    QList<ControlsJob> jobs;
    QList<int> failed; // indexes into the entries
    bool changed = false;
    for (int i = 0; i < _contents.entries.size(); ++i) {
        Entry &entry = _contents.entries[i];
        const DisplayDescription *display = nullptr;
        for (const DisplayDescription &listed : displays) {
            if (entry.identity.matches(listed))
                display = &listed;
        }
        if (!display) {
            // Waits in the record until it is connected again.
            displayLog()->message(QStringLiteral("%1 is not connected; it is put back when it is.")
                                      .arg(nameOf(entry)));
            if (starting)
                _start.waiting << nameOf(entry);
            continue;
        }
        if (!which(*display))
            continue;
        if (entry.hasState) {
            const Result result = [&] {
                const Restoring putting;
                return restoreState(entry, *display);
            }();
            switch (result) {
            case Result::Failed:
                failed << i;
                break;
            case Result::PutBack:
                displayLog()->message(QStringLiteral("%1 is back as it was.").arg(nameOf(entry)));
                if (starting)
                    _start.putBack << nameOf(entry);
                break;
            case Result::AsItWas:
                displayLog()->message(
                    QStringLiteral("%1 shows its original state already.").arg(nameOf(entry)));
                break;
            case Result::LeftAlone:
                if (starting)
                    _start.leftAlone << nameOf(entry);
                break;
            case Result::NotAsItWas:
                if (starting)
                    _start.notAsItWas << nameOf(entry);
                break;
            }
            if (result != Result::Failed)
                entry.hasState = false;
            changed = true;
        }
        // Written in the background, one display at a time; not twice at once. One given up is
        // no longer written.
        QVector<DisplayOriginalsRecord::Control> toWrite;
        for (const DisplayOriginalsRecord::Control &control : qAsConst(entry.controls)) {
            if (!control.givenUp)
                toWrite << control;
        }
        if (!toWrite.isEmpty() && !inFlight(entry.identity) && !_finishing) {
            jobs << ControlsJob {*display, entry.identity, toWrite, starting, _controlsReader,
                _controlsWriter, std::make_shared<std::atomic<bool>>(false),
                std::make_shared<std::atomic<bool>>(false)};
            _controlsInFlight << jobs.last();
        }
        // Kept before this put-back: any left in the record wait for it now.
        for (int k = _keptSincePutBack.size() - 1; k >= 0; --k) {
            if (_keptSincePutBack.at(k).first == entry.identity.output)
                _keptSincePutBack.removeAt(k);
        }
    }

    bool ok = true;
    for (int i = _contents.entries.size() - 1; i >= 0; --i) {
        Entry &entry = _contents.entries[i];
        if (failed.contains(i)) {
            ok = false;
            if (++entry.failures > DisplayOriginalsRecord::kLargestFailures) {
                displayLog()->error(LOG_SOURCE_LOCATION,
                    QStringLiteral("%1 refused its original state twice; given up.")
                        .arg(nameOf(entry)));
                if (starting)
                    _start.notAsItWas << nameOf(entry);
                // Its monitor's controls go their own way.
                entry.hasState = false;
                entry.failures = 0;
                if (entry.controls.isEmpty())
                    _contents.entries.removeAt(i);
            } else {
                displayLog()->error(LOG_SOURCE_LOCATION,
                    QStringLiteral("%1 could not be put back as it was; tried once more later.")
                        .arg(nameOf(entry)));
            }
            continue;
        }
        if (!entry.hasState && entry.controls.isEmpty())
            _contents.entries.removeAt(i);
    }

    if (_contents.entries.isEmpty())
        forgetAll(displays);
    else if (changed)
        save();
    std::function<void()> ready;
    if (starting) {
        _start.pending = false;
        _start.controlsPending = jobs.size();
        if (jobs.isEmpty())
            ready = tellStartMessage();
    }
    lock.unlock();
    if (ready)
        ready();
    for (const ControlsJob &job : qAsConst(jobs))
        _controlsWork->add(job);
    return ok;
}

std::function<void()> DisplayOriginals::tellStartMessage()
{
    _startMessage = joinedLines(_startMessage, startMessage());
    return _startMessage.isEmpty() ? std::function<void()>() : _startMessageReady;
}

QStringList DisplayOriginals::valuesOf(const QVector<DisplayOriginalsRecord::Control> &controls)
{
    QStringList values;
    for (const DisplayOriginalsRecord::Control &control : controls)
        values << DisplayOriginalsRecord::controlValue(control.code, control.original);
    return values;
}

QString DisplayOriginals::refusedStateOf(const Entry &entry)
{
    const QString profile = entry.profilePath.isEmpty()
        ? tr("its profile")
        : tr("its profile %1").arg(QFileInfo(entry.profilePath).fileName());
    const QString backlight = entry.backlight < 0.0
        ? tr("backlight")
        : tr("backlight %1%").arg(qRound(entry.backlight * 100.0));
    return tr("%1, curves and %2").arg(profile, backlight);
}

void DisplayOriginals::tellGivenUpControls()
{
    bool changed = false;
    for (int i = _contents.entries.size() - 1; i >= 0; --i) {
        Entry &entry = _contents.entries[i];
        QVector<DisplayOriginalsRecord::Control> givenUp;
        QVector<DisplayOriginalsRecord::Control> profiled;
        QVector<DisplayOriginalsRecord::Control> overProfile;
        for (int c = entry.controls.size() - 1; c >= 0; --c) {
            const DisplayOriginalsRecord::Control &control = entry.controls.at(c);
            if (!control.givenUp)
                continue;
            if (control.overProfile)
                overProfile.prepend(control);
            else if (control.profiled)
                profiled.prepend(control);
            else
                givenUp.prepend(control);
            entry.controls.remove(c);
        }
        if (givenUp.isEmpty() && profiled.isEmpty() && overProfile.isEmpty())
            continue;
        if (!givenUp.isEmpty())
            _start.controlsGivenUp << qMakePair(nameOf(entry), valuesOf(givenUp));
        if (!profiled.isEmpty())
            _start.controlsProfiled << qMakePair(nameOf(entry), valuesOf(profiled));
        if (!overProfile.isEmpty())
            _start.controlsOverProfile << qMakePair(nameOf(entry), valuesOf(overProfile));
        changed = true;
        if (!entry.hasState && entry.controls.isEmpty())
            _contents.entries.removeAt(i);
    }
    if (changed)
        save();
}

void DisplayOriginals::mergeControls(
    const ControlsJob &job, const ControlsOutcome &outcome, bool stopped)
{
    QMutexLocker lock(&_mutex);
    for (int j = _controlsInFlight.size() - 1; j >= 0; --j) {
        if (_controlsInFlight.at(j).withdrawn == job.withdrawn)
            _controlsInFlight.removeAt(j);
    }
    // Withdrawn meanwhile (given up at a save, or a run measures the display): what the monitor
    // took all the same is as it was; what did not go out waits, or stays given up, and is no
    // failure of the monitor's.
    const bool withdrawn = *job.withdrawn;
    QVector<int> toldOnceWritten;
    for (int h = _toldOnceWritten.size() - 1; h >= 0; --h) {
        if (_toldOnceWritten.at(h).first == job.withdrawn)
            toldOnceWritten << _toldOnceWritten.takeAt(h).second;
    }
    std::function<void()> ready;
    int i = -1;
    for (int e = 0; e < _contents.entries.size() && i < 0; ++e) {
        if (_contents.entries.at(e).identity == job.identity)
            i = e;
    }
    if (i >= 0) {
        Entry &entry = _contents.entries[i];
        const QString name = nameOf(entry);
        QVector<DisplayOriginalsRecord::Control> givenUp;
        QStringList notYet;
        QStringList taken;
        // Given up at a save while a write of them was on its way, and taken by the monitor
        // all the same: under the profile just measured. Kept until the next start has told
        // them too.
        QVector<DisplayOriginalsRecord::Control> overProfile;
        for (int c = entry.controls.size() - 1; c >= 0; --c) {
            DisplayOriginalsRecord::Control &control = entry.controls[c];
            const int code = control.code;
            if (control.givenUp && control.profiled && toldOnceWritten.contains(code)
                && outcome.taken.contains(code)) {
                control.overProfile = true;
                overProfile.prepend(control);
                continue;
            }
            if (outcome.done.contains(code) || outcome.leftAlone.contains(code)) {
                if (withdrawn && outcome.done.contains(code))
                    taken.prepend(DisplayOriginalsRecord::controlName(code));
                entry.controls.remove(c);
                continue;
            }
            if (withdrawn)
                continue;
            const bool refused = outcome.refused.contains(code);
            if (!refused && !outcome.unknown.contains(code))
                continue;
            // Cut short as the program ends, or not read: not a refusal of the monitor's. A
            // refusal counts once a run, wherever the try was made.
            const auto counted = qMakePair(job.identity, code);
            if (refused && !stopped && !_refusedThisRun.contains(counted)) {
                _refusedThisRun << counted;
                if (control.refusals >= DisplayOriginalsRecord::kLargestRefusals)
                    control.givenUp = true;
                else
                    ++control.refusals;
            }
            if (control.givenUp)
                givenUp.prepend(control);
            else
                notYet.prepend(DisplayOriginalsRecord::controlName(code));
        }
        // A monitor that answers for nothing (its DDC/CI switched off, another input shown) is
        // given up after some starts in a row, aloud; a halt or a stop is not its silence.
        bool silent = false;
        if (outcome.answered) {
            entry.unansweredStarts = 0;
        } else if (job.starting && !stopped && !withdrawn && outcome.failed()
            && ++entry.unansweredStarts > DisplayOriginalsRecord::kLargestUnansweredStarts) {
            entry.unansweredStarts = 0;
            silent = true;
            notYet.clear();
            givenUp.clear();
            for (DisplayOriginalsRecord::Control &control : entry.controls) {
                if (!control.givenUp && outcome.unknown.contains(control.code))
                    control.givenUp = true;
                if (control.givenUp)
                    givenUp << control;
            }
        }
        if (!givenUp.isEmpty()) {
            const QString values = valuesOf(givenUp).join(QStringLiteral(", "));
            displayLog()->error(LOG_SOURCE_LOCATION,
                silent ? QStringLiteral("The monitor of %1 answered at none of the last %2 starts; "
                                        "its original controls are given up (%3).")
                             .arg(name)
                             .arg(DisplayOriginalsRecord::kLargestUnansweredStarts + 1)
                             .arg(values)
                       : QStringLiteral("The monitor of %1 did not take its original controls at "
                                        "two starts; given up (%2).")
                             .arg(name, values));
            // Told now, or kept in the record until the next start tells it.
            if (job.starting) {
                _start.controlsGivenUp << qMakePair(name, valuesOf(givenUp));
                for (int c = entry.controls.size() - 1; c >= 0; --c) {
                    if (entry.controls.at(c).givenUp)
                        entry.controls.remove(c);
                }
            }
        }
        if (!notYet.isEmpty()) {
            displayLog()->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The controls of %1 are not all put back yet (%2); they are tried "
                               "again at the next start.")
                    .arg(name, notYet.join(QStringLiteral(", "))));
            if (job.starting)
                _start.controlsNotYet << qMakePair(name, notYet);
        }
        if (!outcome.leftAlone.isEmpty() && job.starting
            && !_start.controlsLeftAlone.contains(name))
            _start.controlsLeftAlone << name;
        // What the monitor took over a profile is never told as back.
        if (!overProfile.isEmpty()) {
            displayLog()->error(LOG_SOURCE_LOCATION,
                QStringLiteral("The monitor of %1 took %2 after a profile was measured for it, "
                               "from a write already on its way as its putting back was "
                               "withdrawn at the save; that profile no longer describes the "
                               "display. Kept in the record until a start has told it.")
                    .arg(name, valuesOf(overProfile).join(QStringLiteral(", "))));
            // Told now: with what the start put back when this was its putting back.
            if (job.starting) {
                _start.controlsOverProfile << qMakePair(name, valuesOf(overProfile));
            } else {
                _startMessage
                    = joinedLines(_startMessage, overProfileLine(name, valuesOf(overProfile)));
                ready = _startMessageReady;
            }
        } else if (!outcome.failed() && outcome.leftAlone.isEmpty()) {
            displayLog()->message(
                QStringLiteral("The controls of %1 are back as they were.").arg(name));
            // Nothing to tell of a monitor the program had not changed yet.
            if (outcome.wrote && job.starting && !_start.controlsBack.contains(name))
                _start.controlsBack << name;
        } else if (withdrawn) {
            displayLog()->message(
                QStringLiteral("The putting back of the controls of %1 was withdrawn; %2.")
                    .arg(name,
                        taken.isEmpty() ? QStringLiteral("none went back")
                                        : QStringLiteral("%1 went back before")
                                              .arg(taken.join(QStringLiteral(", ")))));
            // Not back, nor failed: they wait, or were given up at a save, which told them.
            if (job.starting && !_start.controlsWithdrawn.contains(name))
                _start.controlsWithdrawn << name;
        }
        // Given up at a save while a write of them was on its way: told now, but for those the
        // monitor took.
        QVector<DisplayOriginalsRecord::Control> profiled;
        for (const DisplayOriginalsRecord::Control &control : qAsConst(entry.controls)) {
            if (control.givenUp && control.profiled && !control.overProfile
                && toldOnceWritten.contains(control.code))
                profiled << control;
        }
        if (!profiled.isEmpty()) {
            _startMessage = joinedLines(_startMessage, profiledLine(name, valuesOf(profiled)));
            ready = _startMessageReady;
        }
        if (!entry.hasState && entry.controls.isEmpty())
            _contents.entries.removeAt(i);
        save();
        // With nothing left, the record and the measuring profile go, from the GUI thread,
        // which alone may ask for the display list.
        if (_contents.entries.isEmpty())
            QMetaObject::invokeMethod(
                _guiThread.get(),
                [this] {
                    QMutexLocker lock(&_mutex);
                    if (_contents.entries.isEmpty() && _controlsInFlight.isEmpty())
                        forgetAll(SystemServices::instance().displayList().displays());
                },
                Qt::QueuedConnection);
    }
    if (job.starting && --_start.controlsPending == 0) {
        const std::function<void()> told = tellStartMessage();
        if (told)
            ready = told;
    }
    const QList<ControlsWaiter> back = takeWaitersIfBack();
    lock.unlock();
    if (ready)
        ready();
    tellBack(back);
}

QString DisplayOriginals::startMessage() const
{
    const auto names = [](const QList<QPair<QString, QStringList>> &list) {
        QStringList names;
        for (const auto &item : list)
            names << item.first;
        return names;
    };
    // Controls this build does not keep do not count: the kept ones may all be back.
    const QStringList controlsNotBack = names(_start.controlsNotYet) + names(_start.controlsGivenUp)
        + names(_start.controlsDark) + names(_start.controlsProfiled)
        + names(_start.controlsOverProfile) + _start.controlsUnread;
    // What became of each part of a display: its profile (with curves and backlight) and its
    // monitor's settings.
    enum Part { Profile, Controls };
    enum Fate { None, Back, LeftAlone, NotBack, Waiting };
    const auto fate = [&](const QString &name, Part part) {
        if (_start.waiting.contains(name))
            return Waiting;
        if (part == Profile) {
            if (_start.notAsItWas.contains(name) || _start.profilesUnread.contains(name))
                return NotBack;
            if (_start.leftAlone.contains(name))
                return LeftAlone;
            return _start.putBack.contains(name) ? Back : None;
        }
        if (controlsNotBack.contains(name))
            return NotBack;
        if (_start.controlsWithdrawn.contains(name))
            return Waiting;
        if (_start.controlsLeftAlone.contains(name))
            return LeftAlone;
        return _start.controlsBack.contains(name) ? Back : None;
    };
    // A display is named whole where both parts fared alike (or only one had anything to
    // tell); else by the part a line is about.
    const auto item = [&](const QString &name, Part part) {
        const Fate other = fate(name, part == Profile ? Controls : Profile);
        if (other == None || other == fate(name, part))
            return name;
        return part == Profile ? tr("the profile of %1").arg(name)
                               : tr("the monitor settings of %1").arg(name);
    };
    const auto itemsOf = [&](const QStringList &profiles, const QStringList &controls) {
        QStringList items;
        for (const QString &name : profiles) {
            if (!items.contains(item(name, Profile)))
                items << item(name, Profile);
        }
        for (const QString &name : controls) {
            if (!items.contains(item(name, Controls)))
                items << item(name, Controls);
        }
        return items;
    };
    const QStringList putBack = itemsOf(_start.putBack, _start.controlsBack);
    const QStringList leftAlone = itemsOf(_start.leftAlone, _start.controlsLeftAlone);
    const QStringList notAsItWas = itemsOf(_start.notAsItWas, {});

    QStringList lines;
    if (_start.damagedAside == QLatin1String("-"))
        lines << tr("The record of your displays' settings from the last run could not be "
                    "read, nor moved aside (%1). Please check your displays' profiles.")
                     .arg(_recordPath);
    else if (!_start.damagedAside.isEmpty())
        lines << tr("The record of your displays' settings from the last run could not be "
                    "read; it was kept aside. Please check your displays' profiles.");
    const bool looked = !putBack.isEmpty() || !leftAlone.isEmpty() || !_start.waiting.isEmpty()
        || !notAsItWas.isEmpty() || !controlsNotBack.isEmpty();
    if (looked && _start.damagedAside.isEmpty() && !_start.lastRunEnded)
        lines << tr("The last run did not end normally; the displays it had changed were "
                    "looked at again.");
    if (!putBack.isEmpty())
        lines << tr("Put back as they were: %1.").arg(listed(putBack));
    if (!leftAlone.isEmpty())
        lines << tr("Left as you set them since: %1.").arg(listed(leftAlone));
    if (!_start.waiting.isEmpty())
        lines << tr("Put back when connected again: %1.").arg(listed(_start.waiting));
    if (!notAsItWas.isEmpty())
        lines << tr("Could not be put back as they were; please check their profiles: %1.")
                     .arg(listed(notAsItWas));
    for (const auto &monitor : _start.controlsNotYet)
        lines << tr("The monitor settings of %1 could not be put back yet: %2; the program tries "
                    "again at its next start.")
                     .arg(monitor.first, listed(monitor.second));
    for (const auto &monitor : _start.controlsGivenUp)
        lines << tr("The monitor settings of %1 could not be put back: %2; please set them on "
                    "the monitor.")
                     .arg(monitor.first, listed(monitor.second));
    for (const auto &monitor : _start.controlsDark)
        lines << tr("The monitor settings of %1 could not be put back: %2 as kept would leave "
                    "the screen dark; please set them on the monitor.")
                     .arg(monitor.first, listed(monitor.second));
    for (const auto &monitor : _start.controlsProfiled)
        lines << profiledLine(monitor.first, monitor.second);
    for (const auto &monitor : _start.controlsOverProfile)
        lines << overProfileLine(monitor.first, monitor.second);
    for (const auto &monitor : _start.controlsNotKept)
        lines << tr("The monitor settings of %1 that this version of the program does not keep "
                    "were not put back: %2; please set them on the monitor.")
                     .arg(monitor.first, listed(monitor.second));
    for (const auto &display : _start.partsNotKept)
        lines << tr("The settings of %1 that this version of the program does not keep were not "
                    "put back: %2; please check them.")
                     .arg(display.first, listed(display.second));
    for (const auto &display : _start.unread)
        lines << tr("What the last run kept of %1 could not be read, so it was not put back: %2; "
                    "please check them.")
                     .arg(display.first, listed(display.second));
    if (!_start.recordFailure.isEmpty())
        lines << tr("The record of your displays' settings could not be written: %1.")
                     .arg(_start.recordFailure);
    return lines.join(QLatin1Char('\n'));
}

void DisplayOriginals::dropOurLinearProfile(const QList<DisplayDescription> &displays)
{
    SystemServices &system = SystemServices::instance();
    for (const DisplayDescription &display : displays) {
        const int index = entryOf(display);
        if (index >= 0 && _contents.entries.at(index).hasState)
            continue;
        const Shows now = readShows(display.id);
        // The measuring profile under whatever name it was placed, by this build or another.
        if (!MeasuringProfile::isMeasuringProfileFile(now.profilePath))
            continue;
        // The program's own change: a monitor kept on this output before finds it as such.
        markLeaving(display, DisplayOriginalsRecord::Shows::profileKeyOf({}, {}),
            DisplayOriginalsRecord::lutDigest(GammaTables::identity()));
        const bool ok = [&] {
            const Restoring putting;
            return system.profileStore().setDefaultProfile(display.id, QString())
                && system.gammaTables().setGammaTable(display.id, GammaTables::identity());
        }();
        markLeft(display);
        const QString name = display.name.isEmpty() ? display.outputName : display.name;
        displayLog()->message(
            QStringLiteral("%1 was left on the measuring profile; it goes without a profile%2.")
                .arg(name, ok ? QString() : QStringLiteral(" (refused)")));
        _start.notAsItWas << name;
    }
}

void DisplayOriginals::forgetAll(const QList<DisplayDescription> &displays)
{
    removeOurFiles(displays);
    _linearKnown = false;
    _contents.linearProfileOurs = false;
    QFile record(_recordPath);
    // A record that stays is read again at the next start, which then finds every display as
    // it was and has nothing to tell. A damaged one is never deleted.
    if (!_recordPath.isEmpty() && !_damagedInPlace && AtomicFile::exists(_recordPath)
        && !record.remove())
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("Cannot remove %1 (%2).").arg(_recordPath, record.errorString()));
}

void DisplayOriginals::removeOurFiles(const QList<DisplayDescription> &displays)
{
    // The linear profile we install to measure is ours when the user's folder did not have it.
    if (!_contents.linearProfileOurs)
        return;
    const QString path = linearProfileInIccFolder();
    QByteArray bytes;
    if (path.isEmpty() || !RegularFile::read(path, UserIccFolder::kLargestProfile, bytes)
        || !MeasuringProfile::isMeasuringProfile(bytes))
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    SystemServices &system = SystemServices::instance();
    for (const DisplayDescription &display : displays) {
        if (QFileInfo(system.profileStore().defaultProfile(display.id)).absoluteFilePath()
            == absolute)
            return;
    }
    QFile::remove(path);
}

QString DisplayOriginals::takeStartMessage()
{
    QMutexLocker lock(&_mutex);
    QString message;
    message.swap(_startMessage);
    // Its lines name displays and files: nothing in a name may reorder or split them.
    return OutsideText::blankedLines(message);
}

void DisplayOriginals::load()
{
    QStringList refused;
    QString problem;
    const DisplayOriginalsRecord::Outcome outcome
        = DisplayOriginalsRecord::read(_recordPath, _contents, refused, problem);
    if (outcome == DisplayOriginalsRecord::Outcome::NoRecord)
        return;
    _start.pending = true;
    _start.lastRunEnded = !_contents.runEndKnown || _contents.runEnded;
    // Never written back, and told: the user sets them on the monitor.
    for (const Entry &entry : qAsConst(_contents.darkControls)) {
        QStringList names;
        for (const DisplayOriginalsRecord::Control &control : entry.controls)
            names << DisplayOriginalsRecord::controlName(control.code);
        _start.controlsDark << qMakePair(nameOf(entry), names);
    }
    _contents.darkControls.clear();
    for (const Entry &entry : qAsConst(_contents.controlsNotKept))
        _start.controlsNotKept << qMakePair(nameOf(entry), valuesOf(entry.controls));
    _contents.controlsNotKept.clear();
    for (const auto &parts : qAsConst(_contents.partsNotKept))
        _start.partsNotKept << qMakePair(nameOf(parts.first), parts.second);
    _contents.partsNotKept.clear();
    for (const DisplayOriginalsRecord::RefusedEntry &refused : qAsConst(_contents.refusedEntries)) {
        const Entry &entry = refused.entry;
        QStringList parts;
        if (entry.hasState)
            parts << refusedStateOf(entry);
        QStringList controls = valuesOf(entry.controls);
        for (int code : refused.valuesUnread)
            controls << DisplayOriginalsRecord::controlName(code);
        if (refused.controlsUnread)
            controls << (controls.isEmpty() ? tr("its monitor settings")
                                            : tr("its other monitor settings"));
        parts << controls;
        if (parts.isEmpty())
            continue;
        const QString name = entry.identity.output.isEmpty() && entry.name.isEmpty()
            ? tr("a display")
            : nameOf(entry);
        _start.unread << qMakePair(name, parts);
        if (entry.hasState)
            _start.profilesUnread << name;
        if (!controls.isEmpty())
            _start.controlsUnread << name;
    }
    _contents.refusedEntries.clear();
    _linearKnown = true;
    for (const QString &line : qAsConst(refused))
        displayLog()->error(
            LOG_SOURCE_LOCATION, QStringLiteral("%1: refused %2").arg(_recordPath, line));
    for (const QString &line : qAsConst(_contents.leftOut))
        displayLog()->message(QStringLiteral("%1: %2").arg(_recordPath, line));
    _contents.leftOut.clear();
    if (outcome == DisplayOriginalsRecord::Outcome::Damaged) {
        const QString aside = DisplayOriginalsRecord::moveAside(_recordPath);
        displayLog()->error(LOG_SOURCE_LOCATION,
            QStringLiteral("%1 cannot be read (%2); %3")
                .arg(_recordPath, problem,
                    aside.isEmpty() ? QStringLiteral("it could not be moved aside")
                                    : QStringLiteral("moved aside to %1").arg(aside)));
        _start.damagedAside = aside.isEmpty() ? QStringLiteral("-") : aside;
        _damagedInPlace = aside.isEmpty();
    }
}

bool DisplayOriginals::save()
{
    if (_recordPath.isEmpty())
        return true;
    _contents.runEnded = _runEnded;
    QString why;
    if (DisplayOriginalsRecord::write(_recordPath, _contents, &why))
        return true;
    _recordFailure = QStringLiteral("%1 (%2)").arg(_recordPath, why);
    displayLog()->error(LOG_SOURCE_LOCATION,
        QStringLiteral("Cannot write %1; a crash would lose the displays' originals.")
            .arg(_recordFailure));
    if (_start.pending || _start.controlsPending > 0)
        _start.recordFailure = _recordFailure;
    return false;
}
