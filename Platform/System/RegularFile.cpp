#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

bool read(const QString &path, qint64 largest, QByteArray &bytes, QString *why, Links links)
{
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a pipe planted under the name must not hold the open.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(name.constData(), flags);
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
        return refuse(QStringLiteral("larger than expected"));
    }
    // One more byte than stated: a file still growing is not read without end.
    QByteArray data(int(status.st_size) + 1, Qt::Uninitialized);
    qint64 total = 0;
    int failure = 0;
    while (total < data.size()) {
        const ssize_t got = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0)
            break;
        total += got;
    }
    // A read that failed midway is no end of the file, and a size other than the one stated
    // at the start is a file some writer changed under us: neither is the whole file.
    struct stat after
    {
    };
    const bool statedAfter = failure == 0 && ::fstat(fd, &after) == 0;
    if (failure == 0 && !statedAfter)
        failure = errno;
    ::close(fd);
    if (failure != 0)
        return refuse(QStringLiteral("cannot be read: %1").arg(qt_error_string(failure)));
    if (total != status.st_size || after.st_size != status.st_size)
        return refuse(QStringLiteral("changed while read"));
    data.truncate(int(total));
    bytes = data;
    return true;
}

} // namespace RegularFile
