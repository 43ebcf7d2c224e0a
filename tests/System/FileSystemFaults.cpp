#include "FileSystemFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const char *)> g_beforeRename;
std::atomic<bool> g_refuseNoReplace {false};
std::atomic<bool> g_refuseLinks {false};
std::atomic<int> g_refused {0};
std::atomic<bool> g_recording {false};
QMutex g_eventsLock;
QStringList g_events;

void runBeforeRename(const char *target)
{
    if (!g_beforeRename)
        return;
    const auto hook = std::move(g_beforeRename);
    g_beforeRename = nullptr;
    hook(target);
}

void note(const QString &event)
{
    if (!g_recording)
        return;
    QMutexLocker locker(&g_eventsLock);
    g_events << event;
}

void noteName(const char *kind, const char *target)
{
    note(QStringLiteral("%1 %2").arg(
        QLatin1String(kind), QFileInfo(QFile::decodeName(target)).fileName()));
}

template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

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

void reset()
{
    g_beforeRename = nullptr;
    g_refuseNoReplace = false;
    g_refuseLinks = false;
    g_refused = 0;
    g_recording = false;
    QMutexLocker locker(&g_eventsLock);
    g_events.clear();
}

} // namespace FileSystemFaults

extern "C" int rename(const char *from, const char *to) __THROW
{
    runBeforeRename(to);
    noteName("rename", to);
    static const auto call = next<int (*)(const char *, const char *)>("rename");
    return call(from, to);
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) __THROW
{
    runBeforeRename(to);
    noteName("rename", to);
    static const auto call = next<int (*)(int, const char *, int, const char *)>("renameat");
    return call(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(
    int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) __THROW
{
    runBeforeRename(to);
    if ((flags & RENAME_NOREPLACE) && g_refuseNoReplace)
        return refuse(EINVAL);
    noteName("rename", to);
    static const auto call
        = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return call(fromFolder, from, toFolder, to, flags);
}

extern "C" int link(const char *from, const char *to) __THROW
{
    runBeforeRename(to);
    if (g_refuseLinks)
        return refuse(EPERM);
    noteName("link", to);
    static const auto call = next<int (*)(const char *, const char *)>("link");
    return call(from, to);
}

extern "C" int linkat(
    int fromFolder, const char *from, int toFolder, const char *to, int flags) __THROW
{
    runBeforeRename(to);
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
    if (g_recording && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        const QString folder = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        note(QStringLiteral("sync folder %1").arg(folder));
    }
    static const auto call = next<int (*)(int)>("fsync");
    return call(fd);
}
