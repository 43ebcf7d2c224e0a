#pragma once

#include "World.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The simulated world's changing state, shared by every program of the suite that runs on
// it: one JSON file per section in the state folder. A writer holds the section's lock file
// and replaces the file atomically, so readers in other processes never see half a file and
// concurrent read-modify-write cycles lose nothing.
class WorldState
{
public:
    struct SleepInhibit
    {
        bool held = false;
        QString reason;
        qint64 pid = 0;
    };

    struct Launch
    {
        QString program;
        QStringList arguments;
        qint64 pid = 0; // of a program really started; 0 when only recorded
    };

    explicit WorldState(const QString &folder = World::stateFolderPath());

    QString folder() const { return m_folder; }

    // A section that was never written reads as an empty object.
    bool readSection(const QString &name, QJsonObject &out) const;
    // Reads the section, lets `change` edit it and writes it back, all under the lock.
    bool updateSection(const QString &name, const std::function<void(QJsonObject &)> &change);

    // Typed state of the simulated OS services, by display key. What was never set reads as
    // the initial value: the identity table, no default profile, full backlight, not held.
    // Stored values are checked on reading as on writing: a table or backlight level out of
    // range is refused, an inhibit without a valid process id is passed over.
    bool gammaTable(const QString &displayKey, QVector<quint16> &table) const;
    bool setGammaTable(const QString &displayKey, const QVector<quint16> &table);
    bool defaultProfile(const QString &displayKey, QString &path) const;
    bool setDefaultProfile(const QString &displayKey, const QString &path);
    bool backlight(const QString &displayKey, double &level) const;
    bool setBacklight(const QString &displayKey, double level);
    // Each process holds its own inhibit, like a power assertion; `sleepInhibit` reports the
    // latest holder, and not held when there is none.
    bool sleepInhibitHolders(QList<SleepInhibit> &holders) const;
    bool sleepInhibit(SleepInhibit &inhibit) const;
    // Adds or replaces the inhibit of `inhibit.pid`, or ends it when `inhibit.held` is false.
    bool setSleepInhibit(const SleepInhibit &inhibit);
    // Ends the inhibit of `holderPid` only: one process cannot end another's.
    bool clearSleepInhibit(qint64 holderPid);
    bool launches(QList<Launch> &launches) const;
    bool recordLaunch(const QString &program, const QStringList &arguments, qint64 pid = 0);
    bool openedUrls(QStringList &urls) const;
    bool recordOpenedUrl(const QString &url);

private:
    bool checkSection(const QString &name) const;
    QString sectionPath(const QString &name) const;

    QString m_folder;
};
