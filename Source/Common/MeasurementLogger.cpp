#include "MeasurementLogger.h"

#include "LogFile.h"
#include "Utilities.h"

#include <QDateTime>
#include <QMutex>

QMap<QString, MeasurementLogger *> &MeasurementLogger::_loggerMap()
{
    // Loggers live until the program ends; they close their files when static data is torn down.
    static struct Registry
    {
        ~Registry() { qDeleteAll(loggers); }
        QMap<QString, MeasurementLogger *> loggers;
    } registry;
    return registry.loggers;
}

MeasurementLogger *MeasurementLogger::getInstance(const QString &fileName)
{
    // The profile-create thread asks for its log as well as the GUI thread.
    static QMutex registryMutex;
    QMutexLocker lock(&registryMutex);
    MeasurementLogger *&logger = _loggerMap()[fileName];
    if (!logger) {
        // Without a log folder the log stays silent rather than writing to the working folder.
        const QString folder = Utilities::getInstance()->getLogFolder();
        logger = new MeasurementLogger(folder.isEmpty() ? QString() : folder + fileName);
    }
    return logger;
}

MeasurementLogger::MeasurementLogger(const QString &path)
    : _file(std::make_unique<LogFile>(path))
{ }

MeasurementLogger::~MeasurementLogger() = default;

void MeasurementLogger::write(const QString &text)
{
    QMutexLocker locker(&_mutex);
    _file->write(text + QLatin1Char('\n'));
    _file->flush();
}

void MeasurementLogger::writeWithNoLineEnding(const QString &text)
{
    QMutexLocker locker(&_mutex);
    _file->write(text);
}

void MeasurementLogger::message(const QString &source, const QString &text)
{
    error(source, text);
}

void MeasurementLogger::error(const QString &source, const QString &text)
{
    write(QStringLiteral("[") + QDateTime::currentDateTime().toString(Qt::TextDate)
        + QStringLiteral("] ") + QStringLiteral("%1 : %2").arg(text, source));
}
