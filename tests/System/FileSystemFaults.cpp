/*
 * Replaces rename, renameat, renameat2, link, linkat, fsync and read with definitions in the test
 * program that act first and then pass each call on to the next definition that dlsym finds with
 * RTLD_NEXT. The FileSystemFaults functions only set the state in the anonymous namespace, and the
 * wrappers read that state on every call. A rename or link first runs the one-shot beforeRename
 * hook, then the step hook, and only then may be refused; a refused call leaves no event. Reads
 * are matched by device and inode, not by name, and reset() turns every wrapper back into a plain
 * pass-through.
 */
#include "FileSystemFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One-shot: runBeforeRename empties it before calling it.
std::function<void(const char *)> g_beforeRename;
std::function<void(const QString &)> g_eachStep;
// Per thread, so it stops only the steps the hook itself takes on this thread from calling the
// hook again.
thread_local bool g_inStep = false;
std::atomic<bool> g_refuseNoReplace {false};
std::atomic<bool> g_refuseLinks {false};
// Raised by refuse() and read by refusedCalls(); only reset() sets it back to zero.
std::atomic<int> g_refused {0};
// While false, note() drops every event.
std::atomic<bool> g_recording {false};
QMutex g_eventsLock;
QStringList g_events;

// The file whose reads are intercepted, by what it is.
std::atomic<bool> g_intercepting {false};
// The intercepted file is named by device and inode. Reads through any name or descriptor of that
// file are caught, and a different file later put under the same path is not.
dev_t g_readDevice = 0;
ino_t g_readInode = 0;
qint64 g_readChunk = 0;
// Bytes that intercepted reads have delivered since interceptReads(); a failed read adds nothing.
qint64 g_readSoFar = 0;
std::function<int(qint64)> g_beforeRead;

// The hook is moved out and the global set to null before the call. It therefore runs once, and a
// rename or link the hook makes itself finds no hook. A moved-from std::function is valid but
// unspecified, so the explicit null is needed.
void runBeforeRename(const char *target)
{
    if (!g_beforeRename)
        return;
    const auto hook = std::move(g_beforeRename);
    g_beforeRename = nullptr;
    hook(target);
}

// Only the last component: "/tmp/x/target/p.icc" gives "p.icc", so steps and events name a file
// without its folder.
QString fileNameOf(const char *target)
{
    return QFileInfo(QFile::decodeName(target)).fileName();
}

// The hook is called through a copy, so a hook that calls beforeEachStep(nullptr) or sets a new
// one does not destroy the function while it runs. The text is the kind, a space and the name, as
// in "sync p.icc".
void runStep(const char *kind, const QString &name)
{
    if (!g_eachStep || g_inStep)
        return;
    g_inStep = true;
    const auto hook = g_eachStep;
    hook(QStringLiteral("%1 %2").arg(QLatin1String(kind), name));
    g_inStep = false;
}

// The one-shot hook runs before the step hook, so whatever it plants is already in place when the
// step is reported.
void beforeStep(const char *kind, const char *target)
{
    runBeforeRename(target);
    runStep(kind, fileNameOf(target));
}

// The lock keeps events() from copying the list while a wrapper appends to it.
void note(const QString &event)
{
    if (!g_recording)
        return;
    QMutexLocker locker(&g_eventsLock);
    g_events << event;
}

void noteName(const char *kind, const char *target)
{
    note(QStringLiteral("%1 %2").arg(QLatin1String(kind), fileNameOf(target)));
}

// RTLD_NEXT skips this program's own definition and finds the next one in load order. Each wrapper
// keeps the result in a function-local static, so the lookup happens once per wrapper.
template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Returns -1 with errno set, as a failing system call does, and counts the refusal.
int refuse(int error)
{
    ++g_refused;
    errno = error;
    return -1;
}

} // namespace

namespace FileSystemFaults {

void beforeRename(std::function<void(const char *target)> hook)
{
    g_beforeRename = std::move(hook);
}

void beforeEachStep(std::function<void(const QString &step)> hook)
{
    g_eachStep = std::move(hook);
}

// Interception is turned off first and turned on only after every field is set. A path that cannot
// be stat'ed therefore leaves it off, and the earlier file is no longer intercepted.
void interceptReads(const QString &path, qint64 chunk, std::function<int(qint64 readSoFar)> hook)
{
    struct stat status
    {
    };
    g_intercepting = false;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return;
    g_readDevice = status.st_dev;
    g_readInode = status.st_ino;
    g_readChunk = chunk;
    g_readSoFar = 0;
    g_beforeRead = std::move(hook);
    g_intercepting = true;
}

void refuseNoReplaceRename(bool refuse)
{
    g_refuseNoReplace = refuse;
}

void refuseHardLinks(bool refuse)
{
    g_refuseLinks = refuse;
}

int refusedCalls()
{
    return g_refused;
}

// Events from before this call are dropped before recording starts.
void record()
{
    QMutexLocker locker(&g_eventsLock);
    g_events.clear();
    g_recording = true;
}

QStringList events()
{
    QMutexLocker locker(&g_eventsLock);
    return g_events;
}

// The device, inode and chunk are left as they are; read() ignores them while g_intercepting is
// false.
void reset()
{
    g_beforeRename = nullptr;
    g_eachStep = nullptr;
    g_intercepting = false;
    g_beforeRead = nullptr;
    g_refuseNoReplace = false;
    g_refuseLinks = false;
    g_refused = 0;
    g_recording = false;
    QMutexLocker locker(&g_eventsLock);
    g_events.clear();
}

} // namespace FileSystemFaults

// Never refused. Both hooks run and the event is recorded even when the real call then fails.
extern "C" int rename(const char *from, const char *to) __THROW
{
    beforeStep("rename", to);
    noteName("rename", to);
    static const auto call = next<int (*)(const char *, const char *)>("rename");
    return call(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) __THROW
{
    beforeStep("rename", to);
    noteName("rename", to);
    static const auto call = next<int (*)(int, const char *, int, const char *)>("renameat");
    return call(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(
    int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) __THROW
{
    beforeStep("rename", to);
    // The refusal comes after beforeStep, so both hooks still see a refused no-replace rename, and
    // before noteName, so it leaves no event. Only calls carrying RENAME_NOREPLACE are refused.
    if ((flags & RENAME_NOREPLACE) && g_refuseNoReplace)
        return refuse(EINVAL);
    noteName("rename", to);
    static const auto call
        = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return call(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char *from, const char *to) __THROW
{
    beforeStep("link", to);
    // As with renameat2: the hooks have already run, and a refused link leaves no event.
    if (g_refuseLinks)
        return refuse(EPERM);
    noteName("link", to);
    static const auto call = next<int (*)(const char *, const char *)>("link");
    return call(from, to);
}

extern "C" int linkat(
    int fromFolder, const char *from, int toFolder, const char *to, int flags) __THROW
{
    beforeStep("link", to);
    if (g_refuseLinks)
        return refuse(EPERM);
    noteName("link", to);
    static const auto call = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return call(fromFolder, from, toFolder, to, flags);
}

extern "C" int fsync(int fd)
{
    struct stat status
    {
    };
    // The descriptor is examined only while events are recorded or a step hook is set. The name
    // comes from the /proc/self/fd link as a resolved absolute path. A folder gives only an event
    // with its full path. A regular file gives a step and then an event, both with its bare name.
    // Other kinds give neither. All of this happens before the real fsync, so a sync that then
    // fails is still recorded.
    if ((g_recording || g_eachStep) && ::fstat(fd, &status) == 0) {
        const QString name = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        if (S_ISDIR(status.st_mode)) {
            note(QStringLiteral("sync folder %1").arg(name));
        } else if (S_ISREG(status.st_mode)) {
            runStep("sync", QFileInfo(name).fileName());
            note(QStringLiteral("sync %1").arg(QFileInfo(name).fileName()));
        }
    }
    static const auto call = next<int (*)(int)>("fsync");
    return call(fd);
}

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto call = next<ssize_t (*)(int, void *, size_t)>("read");
    struct stat status
    {
    };
    if (!g_intercepting || ::fstat(fd, &status) != 0 || status.st_dev != g_readDevice
        || status.st_ino != g_readInode)
        return call(fd, buffer, count);
    // A non-zero answer fails the read before any bytes are taken. g_readSoFar does not move, so
    // the next read's hook sees the same count.
    if (const int error = g_beforeRead ? g_beforeRead(g_readSoFar) : 0) {
        errno = error;
        return -1;
    }
    // Example: with a chunk of 4096, a request for 65536 gets at most 4096 bytes. A hook that
    // answers EIO once readSoFar reaches 8192 lets two full reads through and fails the third.
    const ssize_t got = call(fd, buffer, std::min(count, size_t(g_readChunk)));
    if (got > 0)
        g_readSoFar += got;
    return got;
}
