#pragma once

#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

#include <functional>
#include <memory>

class LogFile;

inline const QString DISPLAY_LOGGER = QStringLiteral("DisplayLogger.txt");
inline const QString TRAY_LOGGER_FILE = QStringLiteral("TrayLogger.txt");

// A named log of time-stamped INFO and ERROR lines. One object per file name serves the whole
// program; lines from several threads never interleave.
class Logger : public QObject
{
    Q_OBJECT
public:
    static const QString LOGGING_FORMAT_STRING;

    // Tells the user that the log folder could not be made (title, text).
    using FolderFailureHandler = std::function<void(const QString &, const QString &)>;

    // Created on the first call for a name, from any thread.
    static Logger *getInstance(const QString &fileName);
    // A null handler restores the warning box.
    static void setFolderFailureHandler(FolderFailureHandler handler);
    // From now on Qt's messages (the program's own diagnostics, Qt's warnings) go to the log of
    // that name instead of the terminal; a fatal one still ends the program.
    static void takeOverQtMessages(const QString &fileName);

    ~Logger() override;

    void message(const QString &text);
    // `source` is the caller's source path, usually with ":" and a line number.
    void error(const QString &source, const QString &text);
    void debug(const QString &source, const QString &text);

private:
    explicit Logger(const QString &fileName);
    void writeLine(const QString &line);

    QRecursiveMutex _mutex;
    std::unique_ptr<LogFile> _file;

    static QMap<QString, Logger *> _loggerMap;

public:
    struct Reaper;
};

// The caller's source location in the form the loggers' error() expects: path, ":" and line.
#define LOG_SOURCE_LOCATION                                                                        \
    (QString::fromUtf8(__FILE__) + QLatin1Char(':') + QString::number(__LINE__))
