/*
 * Writes the tray's plain log file, emptied at each start, and flushes after every line. A mutex
 * serializes writes and teardown, so lines from different threads never interleave.
 */
#include "BroltTrayLogger.h"

#include "FileUtility.h"

#include <QDir>
#include <QMutexLocker>

BroltTrayLogger::BroltTrayLogger(const QString &fileName)
    : QObject(nullptr)
    , _file(logFolder() + fileName)
{
    _stream.setCodec("UTF-8");
    // If the open fails, the stream has no device and writeLine drops every line. An empty log
    // folder makes the file name relative to the working folder.
    if (_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        _stream.setDevice(&_file);
}

BroltTrayLogger::~BroltTrayLogger()
{
    QMutexLocker lock(&_mutex);
    _stream.flush();
    _stream.setDevice(nullptr);
    _file.close();
}

void BroltTrayLogger::info(const QString &message)
{
    writeLine(message);
}

void BroltTrayLogger::error(const QString &source, const QString &message)
{
    // The source position goes last: "message : source".
    writeLine(QStringLiteral("%1 : %2").arg(message, source));
}

void BroltTrayLogger::writeLine(const QString &line)
{
    QMutexLocker lock(&_mutex);
    if (!_stream.device())
        return;
    _stream << line << '\n';
    _stream.flush();
}

QString BroltTrayLogger::logFolder()
{
    const QString folder = FileUtility::getInstance()->getLoggerPath();
    if (folder.isEmpty() || !createDirIfDoesNotExist(folder))
        return QString();
    return folder;
}

bool BroltTrayLogger::createDirIfDoesNotExist(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir(path).exists() || QDir().mkdir(path);
}
