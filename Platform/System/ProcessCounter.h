#pragma once

#include <QString>

// Counts the running processes of the current user by program name, over /proc. The name is
// matched against the base name of the process's executable (or of its argv[0]), never the
// kernel's 15-character command name, so long program names count right.
class ProcessCounter
{
public:
    explicit ProcessCounter(const QString &procRoot = QStringLiteral("/proc"));

    int count(const QString &programName) const;

private:
    QString m_procRoot;
};
