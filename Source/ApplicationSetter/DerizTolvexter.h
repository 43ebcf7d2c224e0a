#pragma once

#include <QObject>
#include <QString>

class Logger;

// Makes a printer profile the compositing profile of the Deriz desktop-publishing applications
// by editing their colour settings files in the user's data folder. Shows nothing; every
// failure goes to the log.
class DerizTolvexter : public QObject
{
    Q_OBJECT
public:
    // The logger is not owned.
    explicit DerizTolvexter(Logger *logger);

    // True when at least one application's file was updated.
    bool updateDerizINIFiles(const QString &profileFileName, const QString &profilePath);

    // The Deriz folder in the user's data folder, ending in "/"; empty when there is none.
    QString getDerizFolderPath() const;

    bool checkAndUpdatePainter9(const QString &derizFolder, const QString &profileFileName);
    bool checkAndUpdatePainter10(const QString &derizFolder, const QString &profileFileName);
    bool checkAndUpdateDrawX4(const QString &derizFolder, const QString &profilePath);

    bool updateKodakOPIniFile(const QString &iniPath, const QString &profileFileName);
    bool updateDerizDrawIniFile(
        const QString &derizDrawIniPath, const QString &colorIniPath, const QString &profilePath);

private:
    void logError(int line, const QString &message) const;

    Logger *_logger;
};
