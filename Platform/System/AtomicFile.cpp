#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {{QFileDevice::ReadOwner, S_IRUSR},
        {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP}, {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    for (const auto &bit : bits) {
        if (permissions.testFlag(bit.first))
            mode |= bit.second;
    }
    return mode;
}

} // namespace

bool exists(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool isRegularFile(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

bool put(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
    bool replace, QString *why)
{
    const QFileInfo target(path);
    if (target.fileName().isEmpty())
        return fail(why, QStringLiteral("no file name"));
    if (exists(path) && (!replace || !isRegularFile(path)))
        return fail(why,
            replace ? QStringLiteral("a link or other non-file lies there")
                    : QStringLiteral("the name is taken"));
    // Same folder as the target, so the rename never crosses file systems; mkstemp makes the
    // file itself, so nothing planted under the temporary name is opened.
    QByteArray name = QFile::encodeName(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(why, QStringLiteral("cannot create a file in %1").arg(target.absolutePath()));
    const bool written
        = writeAll(fd, bytes) && ::fchmod(fd, modeOf(permissions)) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(name.constData());
        return fail(why, QStringLiteral("cannot write %1").arg(path));
    }
    // Looked at once more just before: rename(2) replaces a link planted since without following
    // it, but a link there is not the program's file to replace.
    if (exists(path) && !isRegularFile(path)) {
        ::unlink(name.constData());
        return fail(why, QStringLiteral("a link or other non-file lies there"));
    }
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    const int renamed = replace
        ? ::rename(name.constData(), to.constData())
        : ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (renamed != 0) {
        const bool taken = errno == EEXIST;
        ::unlink(name.constData());
        return fail(why,
            taken ? QStringLiteral("the name is taken")
                  : QStringLiteral("cannot rename onto %1").arg(path));
    }
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
    QString *why)
{
    return put(path, bytes, permissions, true, why);
}

bool create(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
    QString *why)
{
    return put(path, bytes, permissions, false, why);
}

} // namespace AtomicFile
