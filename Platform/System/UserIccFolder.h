#pragma once

#include <QByteArray>
#include <QString>

namespace UserIccFolder {
// The user's ICC profile folder, "icc" in the XDG data home, created when missing; empty
// when it cannot be made.
QString path();

// Reads the file at `path` when it holds an ICC profile (a header with the 'acsp' signature
// and a size the file holds); logs and returns false otherwise.
bool readProfile(const QString &path, QByteArray *bytes = nullptr);
} // namespace UserIccFolder
