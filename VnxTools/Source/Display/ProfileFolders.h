#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where display profiles may be put back from, and how a file named by a record is read: only
// a regular file (no link, device or pipe), only up to the size a profile can have, so that
// a path read from disk can neither stall the program nor lead it into another file.
namespace ProfileFolders {

// The largest profile file the program reads back.
constexpr qint64 kLargestProfile = 64 * 1024 * 1024;

// The user's ICC folder and the system's colour profile folders, canonical, without the ones
// that do not exist.
QStringList folders();

// True when `path` is absolute, clean (no "." or ".." parts) and lies in one of folders();
// `why` says otherwise. The file need not exist.
bool isInProfileFolder(const QString &path, QString *why = nullptr);

// Reads the file at `path` when it is a regular file (not a link) of at most `largest` bytes;
// false with `why` otherwise. Never blocks on a pipe or reads a device.
bool readRegularFile(
    const QString &path, qint64 largest, QByteArray &bytes, QString *why = nullptr);

// True when the bytes hold a display ('mntr') ICC profile whose declared size they contain.
bool isDisplayProfile(const QByteArray &bytes);

// SHA-256 of the bytes, as lower-case hex.
QByteArray digest(const QByteArray &bytes);

} // namespace ProfileFolders
