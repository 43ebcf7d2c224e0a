#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

// Counts the running processes of the current user by program name, over /proc. The name is
// matched against the base name of the process's executable (or of its argv[0]), never the
// kernel's 15-character command name, so long program names count right.
class ProcessCounter
{
public:
    explicit ProcessCounter(const QString &procRoot = QStringLiteral("/proc"));

    int count(const QString &programName) const;
    // Only the processes `belongs` accepts, given the process's /proc folder.
    int count(const QString &programName,
        const std::function<bool(const QString &processFolder)> &belongs) const;

    // The environment a process started with, or an empty map when it cannot be read.
    static QHash<QByteArray, QByteArray> environmentOf(const QString &processFolder);

private:
    QString m_procRoot;
};
