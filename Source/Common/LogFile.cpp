#include "LogFile.h"

#include <sys/file.h>

#include <cerrno>

namespace {
int lockRetryingOnSignal(int descriptor, int operation)
{
    int result = 0;
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}
} // namespace

LogFile::LogFile(const QString &path)
    : _file(path)
{
    if (path.isEmpty())
        return;
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;

    // Every holder keeps a shared lock for as long as it has the file open; whoever gets the
    // exclusive lock is alone and may empty what an earlier run left.
    const int descriptor = _file.handle();
    if (lockRetryingOnSignal(descriptor, LOCK_EX | LOCK_NB) == 0) {
        _file.resize(0);
        lockRetryingOnSignal(descriptor, LOCK_SH);
    } else {
        lockRetryingOnSignal(descriptor, LOCK_SH);
    }
    _stream.setDevice(&_file);
}

LogFile::~LogFile()
{
    if (_file.isOpen()) {
        _stream.flush();
        _file.close(); // closing the descriptor drops the lock
    }
}

bool LogFile::isOpen() const
{
    return _file.isOpen();
}

void LogFile::write(const QString &text)
{
    if (_file.isOpen())
        _stream << text;
}

void LogFile::flush()
{
    if (!_file.isOpen())
        return;
    _stream.flush();
    _file.flush();
}
