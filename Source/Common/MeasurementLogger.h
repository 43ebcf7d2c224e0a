#pragma once

#include "IMeasurementLogger.h"

#include <QMap>
#include <QMutex>
#include <QObject>

#include <memory>

class LogFile;

inline const QString MEASURE_LOGGER_DIRECTORY = QStringLiteral("MeasuredPatchesLogger.txt");
inline const QString MISC_LOGGER_DIRECTORY = QStringLiteral("Misc.txt");
inline const QString DERIZ_TRAY_LOGGER_DIRECTORY = QStringLiteral("DerizLogger.txt");

class MeasurementLogger : public QObject, public IMeasurementLogger
{
public:
    // Created on the first call for a name, from any thread.
    static MeasurementLogger *getInstance(const QString &fileName);

    ~MeasurementLogger() override;

    void write(const QString &text) override;
    void writeWithNoLineEnding(const QString &text) override;
    void message(const QString &source, const QString &text) override;
    void error(const QString &source, const QString &text) override;

private:
    explicit MeasurementLogger(const QString &path);
    static QMap<QString, MeasurementLogger *> &_loggerMap();

    // The profile-create thread writes here as well as the GUI thread.
    QMutex _mutex;
    std::unique_ptr<LogFile> _file;
};
