/*
 * A wrapped write(2) fails when its descriptor resolves to a file under one folder. The
 * constructor stores the folder's canonical path with a trailing slash and arms the check. Each
 * write with a nonzero count is then resolved through /proc/self/fd and refused with ENOSPC if it
 * matches, and the refusal is counted. The destructor only disarms, so the count keeps growing
 * across instances.
 */
#include "FullFolder.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Set before a writer starts and read by any thread that writes; the folder ends in '/'.
char g_folder[PATH_MAX];
std::atomic<bool> g_armed {false};
std::atomic<int> g_refused {0};

// A descriptor whose link cannot be read passes through. The trailing slash in g_folder keeps
// "/a/b/" from matching a file in "/a/bc".
bool inFullFolder(int fd)
{
    if (!g_armed.load(std::memory_order_acquire))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    // readlink does not add a terminator; reading at most size-1 bytes leaves room for it.
    target[length] = '\0';
    return std::strncmp(target, g_folder, std::strlen(g_folder)) == 0;
}
} // namespace

extern "C" ssize_t __real_write(int fd, const void *buffer, size_t count);

extern "C" ssize_t __wrap_write(int fd, const void *buffer, size_t count)
{
    // Zero-byte writes are let through, so only writes that would store data fail.
    if (count > 0 && inFullFolder(fd)) {
        g_refused.fetch_add(1);
        errno = ENOSPC;
        return -1;
    }
    return __real_write(fd, buffer, count);
}

FullFolder::FullFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).canonicalPath() + QLatin1Char('/'));
    std::snprintf(g_folder, sizeof g_folder, "%s", path.constData());
    // The release store publishes g_folder, written just above, to any writer thread whose acquire
    // load then sees the flag set.
    g_armed.store(true, std::memory_order_release);
}

FullFolder::~FullFolder()
{
    g_armed.store(false, std::memory_order_release);
}

int FullFolder::refusedWrites()
{
    return g_refused.load();
}
