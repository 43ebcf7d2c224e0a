#pragma once

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QTextStream>

// The tray program's own plain log: one line per message, no time stamp and no level word;
// error lines are "message : source position". Each start begins a new file. The GUI thread and
// the profile-rebuild thread both write to it, whole lines at a time.
class BroltTrayLogger : public QObject
{
    Q_OBJECT
public:
    explicit BroltTrayLogger(const QString &fileName);
    ~BroltTrayLogger() override;

    void info(const QString &message);
    // `source` is the reporting code's position, as LOG_SOURCE_LOCATION gives it.
    void error(const QString &source, const QString &message);

    // The log folder, ending in "/"; empty when it cannot be made.
    static QString logFolder();
    static bool createDirIfDoesNotExist(const QString &path);

    QString filePath() const { return _file.fileName(); }

private:
    void writeLine(const QString &line);

    QMutex _mutex;
    QFile _file;
    QTextStream _stream;
};
