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
} // namespace UserIccFolder
