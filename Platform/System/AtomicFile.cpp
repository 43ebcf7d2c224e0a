#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

const char kTemporaryPrefix[] = ".tintoro-";
const char kTemporarySuffix[] = ".part";
constexpr int kTemporaryRandomLength = 12;
constexpr int kTemporaryAttempts = 100;
// What a replaced file hands on besides its mode: who may read it (the access ACL) and the
// user's own attributes; the rest belongs to the system.
const char kAccessAcl[] = "system.posix_acl_access";
const char kUserAttributePrefix[] = "user.";

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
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

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `folder` is the file open as `fd`.
bool namesOpenFile(int folder, const char *name, int fd)
{
    struct stat named
    {
    };
    struct stat opened
    {
    };
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0
        && sameFile(named, opened);
}

QByteArray temporaryName()
{
    static const char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(kTemporaryPrefix);
    for (int i = 0; i < kTemporaryRandomLength; ++i)
        name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))];
    return name + kTemporarySuffix;
}

// Waiting files that writers killed mid-write left in `folder`. A writer holds its file locked
// until the file has the target's name, and the age covers the moment between its create and
// its lock, so a file another writer is still busy with stays. Where the file system has no
// locks, nothing is removed.
void removeLeftOvers(int folder)
{
    QList<QByteArray> names;
    {
        const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listing < 0 ? nullptr : ::fdopendir(listing);
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            return;
        }
        while (const dirent *entry = ::readdir(dir)) {
            if (isTemporaryName(QFile::decodeName(entry->d_name)))
                names << QByteArray(entry->d_name);
        }
        ::closedir(dir);
    }
    const time_t now = ::time(nullptr);
    for (const QByteArray &name : qAsConst(names)) {
        struct stat status
        {
        };
        if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
            || now - status.st_mtime < kLeftOverAgeSeconds)
            continue;
        // Opened for writing: over NFS an exclusive lock needs it.
        const Descriptor file(
            ::openat(folder, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened
        {
        };
        if (file.isOpen() && ::fstat(file.get(), &opened) == 0 && sameFile(status, opened)
            && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0
            && namesOpenFile(folder, name.constData(), file.get()))
            ::unlinkat(folder, name.constData(), 0);
    }
}

void copyAttributes(int from, int to)
{
    const ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    QByteArray list(int(listSize), '\0');
    const ssize_t listed = ::flistxattr(from, list.data(), size_t(list.size()));
    if (listed <= 0)
        return;
    list.truncate(int(listed));
    for (const QByteArray &attribute : list.split('\0')) {
        if (attribute != kAccessAcl && !attribute.startsWith(kUserAttributePrefix))
            continue;
        const ssize_t size = ::fgetxattr(from, attribute.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(int(size), '\0');
        const ssize_t got = ::fgetxattr(from, attribute.constData(), value.data(), size_t(size));
        // The file system or the user's rights may refuse one; the mode is what must hold.
        if (got >= 0)
            ::fsetxattr(to, attribute.constData(), value.constData(), size_t(got), 0);
    }
}

// The replaced file's group, mode, access ACL and user attributes for the new file `fd`.
bool keepAttributes(int folder, const QByteArray &name, const struct stat &old, int fd)
{
    if (old.st_gid != ::getegid()) {
        // Where the user is not in the old group, the file keeps the user's own.
        const int kept = ::fchown(fd, uid_t(-1), old.st_gid);
        Q_UNUSED(kept)
    }
    if (::fchmod(fd, old.st_mode & 0777) != 0)
        return false;
    const Descriptor source(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened
    {
    };
    if (source.isOpen() && ::fstat(source.get(), &opened) == 0 && sameFile(old, opened))
        copyAttributes(source.get(), fd);
    return true;
}

bool noReplaceRenameRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool hardLinksRefused(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

enum class Outcome { Placed, Taken, Failed };

// Gives the waiting file `temporary` (open as `fd`, holding `bytes`) the name `name`, only where
// nothing lies there yet; `error` says why not.
Outcome takeFreeName(int folder, const QByteArray &temporary, const QByteArray &name, int fd,
    const QByteArray &bytes, int &error)
{
    if (::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0)
        return Outcome::Placed;
    error = errno;
    if (error == EEXIST)
        return Outcome::Taken;
    if (!noReplaceRenameRefused(error))
        return Outcome::Failed;

    // NFS and many FUSE file systems: a hard link, too, takes a name only where it is free.
    if (::linkat(folder, temporary.constData(), folder, name.constData(), 0) == 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return Outcome::Placed;
    }
    error = errno;
    // Over NFS a link that was made may still be answered with an error.
    if (namesOpenFile(folder, name.constData(), fd)) {
        ::unlinkat(folder, temporary.constData(), 0);
        return Outcome::Placed;
    }
    if (error == EEXIST)
        return Outcome::Taken;
    if (!hardLinksRefused(error))
        return Outcome::Failed;

    // No hard links either: nothing gives a whole file a name only while that name is free, and
    // a rename onto a name reserved before replaces whatever took the reservation's place
    // meanwhile. So the bytes go straight into the name, created exclusively, and the file keeps
    // the name only while it is still this one: what appears there meanwhile is another writer's
    // and stays. Until its bytes are on disk only its owner may open it.
    const Descriptor direct(::openat(folder, name.constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!direct.isOpen()) {
        error = errno;
        return error == EEXIST ? Outcome::Taken : Outcome::Failed;
    }
    struct stat waiting
    {
    };
    const bool whole = writeAll(direct.get(), bytes) && ::fstat(fd, &waiting) == 0
        && ::fchmod(direct.get(), waiting.st_mode & 0777) == 0 && ::fsync(direct.get()) == 0;
    if (!whole)
        error = errno;
    if (namesOpenFile(folder, name.constData(), direct.get())) {
        if (whole) {
            ::unlinkat(folder, temporary.constData(), 0);
            return Outcome::Placed;
        }
        // A part of a file is no file: taken back while the name is still this writer's.
        ::unlinkat(folder, name.constData(), 0);
        return Outcome::Failed;
    }
    if (!whole)
        return Outcome::Failed;
    // Another writer's file has the name now and stays; a name left empty was given up by
    // whoever removed this file.
    struct stat other
    {
    };
    if (::fstatat(folder, name.constData(), &other, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return Outcome::Failed;
    }
    error = EEXIST;
    return Outcome::Taken;
}

bool put(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
    bool replace, QString *why)
{
    const QFileInfo target(path);
    const QString fileName = target.fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return fail(why, QStringLiteral("no file name"));
    const QString folderPath = target.absolutePath();
    const Descriptor folder(
        ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return fail(why,
            QStringLiteral("cannot open the folder %1: %2")
                .arg(folderPath, qt_error_string(errno)));
    const QByteArray name = QFile::encodeName(fileName);
    const long longest = ::fpathconf(folder.get(), _PC_NAME_MAX);
    const long limit = longest > 0 ? longest : NAME_MAX;
    if (name.size() > limit)
        return fail(why,
            QStringLiteral("the name %1 is too long for %2: %3 bytes, at most %4")
                .arg(fileName, folderPath)
                .arg(name.size())
                .arg(limit));

    struct stat old
    {
    };
    const bool existed = ::fstatat(folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && (!replace || !S_ISREG(old.st_mode)))
        return fail(why,
            replace ? QStringLiteral("a link or other non-file lies there")
                    : QStringLiteral("the name is taken"));

    removeLeftOvers(folder.get());

    // Made in the target's folder, so the rename never crosses file systems; created here, so
    // nothing planted under the temporary name is opened.
    QByteArray temporary;
    Descriptor file;
    for (int attempt = 0; attempt < kTemporaryAttempts && !file.isOpen(); ++attempt) {
        temporary = temporaryName();
        file.reset(::openat(folder.get(), temporary.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!file.isOpen() && errno != EEXIST)
            break;
    }
    if (!file.isOpen())
        return fail(why,
            QStringLiteral("cannot create a file in %1: %2")
                .arg(folderPath, qt_error_string(errno)));
    // Held until the file has the target's name: another writer sees the file is in use.
    ::flock(file.get(), LOCK_EX | LOCK_NB);

    const auto discard = [&](const QString &reason) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(why, reason);
    };
    const auto failedCall = [&](const QString &what) {
        const int error = errno;
        return discard(QStringLiteral("%1 %2: %3").arg(what, path, qt_error_string(error)));
    };
    if (!writeAll(file.get(), bytes))
        return failedCall(QStringLiteral("cannot write"));
    const bool modeSet = existed ? keepAttributes(folder.get(), name, old, file.get())
                                 : ::fchmod(file.get(), modeOf(permissions)) == 0;
    if (!modeSet)
        return failedCall(QStringLiteral("cannot set the permissions of"));
    if (::fsync(file.get()) != 0)
        return failedCall(QStringLiteral("cannot write"));

    // Looked at once more just before: rename(2) replaces a link planted since without following
    // it, but a link there is not the program's file to replace.
    struct stat now
    {
    };
    if (::fstatat(folder.get(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && !S_ISREG(now.st_mode))
        return discard(QStringLiteral("a link or other non-file lies there"));

    if (replace) {
        if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
            return failedCall(QStringLiteral("cannot put the new file in place as"));
    } else {
        int error = 0;
        const Outcome outcome
            = takeFreeName(folder.get(), temporary, name, file.get(), bytes, error);
        if (outcome != Outcome::Placed) {
            return discard(outcome == Outcome::Taken
                    ? QStringLiteral("the name is taken")
                    : QStringLiteral("cannot put the new file in place as %1: %2")
                          .arg(path, qt_error_string(error)));
        }
    }
    // The rename itself reaches the disk only with its folder.
    if (::fsync(folder.get()) != 0 && errno != EINVAL)
        return fail(why,
            QStringLiteral("%1 is in place, but its folder did not reach the disk: %2")
                .arg(path, qt_error_string(errno)));
    return true;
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

bool isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A%1[A-Za-z0-9]{%2}%3\\z")
            .arg(QRegularExpression::escape(QLatin1String(kTemporaryPrefix)))
            .arg(kTemporaryRandomLength)
            .arg(QRegularExpression::escape(QLatin1String(kTemporarySuffix))));
    return pattern.match(fileName).hasMatch();
}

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
