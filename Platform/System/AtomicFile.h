#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The one way the program writes a file it keeps or hands to the user: the bytes go into a new
// file beside the target, reach the disk, and then take the target's name by rename(2). The
// target is either its old self or the whole new file, and a symbolic link under the name is
// never written through, nor replaced: a name the program writes is its own regular file.
namespace AtomicFile {

// Writes `bytes` as `path` with `permissions`. False, with `why`, when the folder takes no new
// file, the data does not reach the disk, or something other than a regular file lies at `path`.
bool write(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther,
    QString *why = nullptr);

// As write(), but only where nothing lies at `path` yet: a file that appears meanwhile stays.
bool create(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther,
    QString *why = nullptr);

// True when something (a file, a link, even a dangling one) lies at `path`.
bool exists(const QString &path);

// True when `path` itself, not what a link there points to, is a regular file.
bool isRegularFile(const QString &path);

} // namespace AtomicFile
