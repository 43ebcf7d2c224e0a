#pragma once

#include <QByteArray>
#include <QString>

namespace UserIccFolder {
// The user's ICC profile folder, "icc" in the XDG data home, created when missing; empty
// when it cannot be made.
QString path();

// The largest profile file the program reads.
constexpr qint64 kLargestProfile = 64 * 1024 * 1024;

// True when the bytes hold an ICC profile: a header with the 'acsp' signature and a size the
// bytes hold.
bool isIccProfile(const QByteArray &bytes);

// Reads the file at `path` when it is a regular file (links followed) of at most
// kLargestProfile bytes that holds an ICC profile; logs and returns false otherwise.
bool readProfile(const QString &path, QByteArray *bytes = nullptr);
// Puts a profile's bytes into `folder` (the user's profile folder) under `fileName` (a plain
// name: no folder in it, not "." or ".."), never over another file: where the name holds the same
// bytes already that file is used, where it holds anything else (another profile, a link) the bytes
// get a free name ("Office 2.icc"). The path used, empty with `why` when the bytes could not be
// placed; `created` says whether the file is a new one, which only its maker may take away again.
QString place(const QString &folder, const QString &fileName, const QByteArray &bytes,
    QString *why = nullptr, bool *created = nullptr);
} // namespace UserIccFolder
