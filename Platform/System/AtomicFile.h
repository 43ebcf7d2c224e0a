#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The one way the program writes a file it keeps or hands to the user: the bytes go into a new
// file beside the target, reach the disk, and then take the target's name by rename(2); the
// folder reaches the disk after it. The target is either its old self or the whole new file,
// and a symbolic link under the name is never written through, nor replaced: a name the program
// writes is its own regular file. A file replaced hands its mode, group, access ACL and user
// attributes on to the new one.
//
// The new file waits under a short hidden name of its own (".tintoro-<12 characters>.part"), so
// any name the folder takes can be written. One that a killed writer left behind is removed by
// the next write into that folder, once it is old and no writer holds it.
namespace AtomicFile {

// Writes `bytes` as `path` with `permissions` (kept from the old file where one is replaced).
// False, with `why`, when the name is too long, the folder takes no new file, the data does not
// reach the disk, or something other than a regular file lies at `path`.
bool write(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther,
    QString *why = nullptr);

// As write(), but only where nothing lies at `path` yet: a file that appears meanwhile stays, and
// the name is then reported taken. Where the file system refuses a rename that must not replace,
// a hard link takes the name. Where it refuses those too, the bytes are written straight into the
// name, created exclusively: until they are on disk only the owner may open the file, and the
// owner's readers may see it partial then, as a writer killed midway would leave it.
bool create(const QString &path, const QByteArray &bytes,
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther,
    QString *why = nullptr);

// True when something (a file, a link, even a dangling one) lies at `path`.
bool exists(const QString &path);

// True when `path` itself, not what a link there points to, is a regular file.
bool isRegularFile(const QString &path);

// True for a name the writer gives its waiting files.
bool isTemporaryName(const QString &fileName);

// A waiting file older than this that no writer holds was left by a writer that was killed.
constexpr qint64 kLeftOverAgeSeconds = 10 * 60;

} // namespace AtomicFile
