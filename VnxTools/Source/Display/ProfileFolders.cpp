/*
 * Finds the ICC profile folders (the user's own, then each generic data location's color/icc),
 * tells whether a path lies inside one of them, reads a regular file without following a link and
 * within a size bound, recognises a display profile by its ICC header, and gives a hex SHA-256
 * digest of bytes.
 */
#include "ProfileFolders.h"

#include "UserIccFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProfileFolders {

namespace {
// The ICC header is 128 bytes; the device class sits at byte 12 and the "acsp" signature at byte
// 36.
constexpr int kHeaderSize = 128;
constexpr int kDeviceClassOffset = 12;
constexpr int kSignatureOffset = 36;
} // namespace

QStringList folders()
{
    QStringList candidates {UserIccFolder::path()};
    for (const QString &data :
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << data + QStringLiteral("/color/icc");
    QStringList found;
    for (const QString &candidate : qAsConst(candidates)) {
        // A folder that does not exist has no canonical path and drops out; two candidates
        // reaching the same folder through links are kept once.
        const QString canonical
            = candidate.isEmpty() ? QString() : QFileInfo(candidate).canonicalFilePath();
        if (!canonical.isEmpty() && !found.contains(canonical))
            found << canonical;
    }
    return found;
}

bool isInProfileFolder(const QString &path, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // A path cleanPath would alter, such as "/a/../b" or one with "//" or a trailing slash, is
    // refused rather than resolved.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return refuse(QStringLiteral("not a plain absolute path"));
    // The folder part is resolved, the file name itself is not: a link there is refused on
    // reading.
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return refuse(QStringLiteral("its folder does not exist"));
    for (const QString &allowed : folders()) {
        // The added '/' keeps "/x/icc2" from counting as inside "/x/icc".
        if (folder == allowed || folder.startsWith(allowed + QLatin1Char('/')))
            return true;
    }
    return refuse(QStringLiteral("outside the profile folders"));
}

bool readRegularFile(const QString &path, qint64 largest, QByteArray &bytes, QString *why)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a pipe planted under the name must not hold the open; O_NOFOLLOW: no link.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(
            errno == ELOOP ? QStringLiteral("a link") : QStringLiteral("cannot be opened"));
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("not a regular file"));
    }
    if (status.st_size > largest) {
        ::close(fd);
        return refuse(QStringLiteral("larger than a profile can be"));
    }
    // One more byte than stated: a file still growing is not read without end.
    QByteArray data(int(status.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < data.size()) {
        const ssize_t got = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is end of file; any other error, EAGAIN from the non-blocking open included, ends
        // the read with what was got.
        if (got <= 0)
            break;
        total += got;
    }
    ::close(fd);
    if (total > status.st_size)
        return refuse(QStringLiteral("changed while read"));
    // A file that shrank while read is kept at the length actually read.
    data.truncate(int(total));
    bytes = data;
    return true;
}

bool isDisplayProfile(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize)
        return false;
    // The first four bytes, big-endian, state the profile's size, which must cover the header and
    // not exceed the bytes held.
    const quint32 declared = qFromBigEndian<quint32>(bytes.constData());
    return declared >= quint32(kHeaderSize) && declared <= quint32(bytes.size())
        && bytes.mid(kSignatureOffset, 4) == "acsp" && bytes.mid(kDeviceClassOffset, 4) == "mntr";
}

QByteArray digest(const QByteArray &bytes)
{
    // The digest comes back as 64 lowercase hex characters.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace ProfileFolders
