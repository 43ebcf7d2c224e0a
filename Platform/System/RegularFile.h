#pragma once

#include <QByteArray>
#include <QString>

// Reads a file named by something the program does not control (a record, a setting, a
// caller): only a regular file, only up to a size the caller expects, and never blocking, so
// that a device, a pipe or a huge file under the name can neither stall the program nor fill
// its memory.
namespace RegularFile {

enum class Links { Refuse, Follow };

// Reads the file at `path` when it is a regular file of at most `largest` bytes; false with
// `why` otherwise. A read that fails midway, or a file whose size changes while it is read, is
// refused, never taken for a shorter file. With Links::Refuse a symbolic link as the file itself
// is refused.
bool read(const QString &path, qint64 largest, QByteArray &bytes, QString *why = nullptr,
    Links links = Links::Refuse);

} // namespace RegularFile
