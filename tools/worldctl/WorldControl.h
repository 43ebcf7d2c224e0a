#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of worldctl over one world file and state folder.
class WorldControl
{
public:
    WorldControl(
        const QString &worldPath, const QString &stateFolder, QTextStream &out, QTextStream &err);

    // Runs one command with its arguments; the process exit code (0 done, 1 failed, 2 misused).
    int run(const QStringList &arguments);

private:
    int show();
    int read(const QStringList &arguments);
    int dial(const QStringList &arguments);
    int room(const QStringList &arguments);
    int plug(bool connected);
    int usage(const QString &problem);
    int fail(const QString &problem);

    QString m_worldPath;
    QString m_stateFolder;
    QTextStream &m_out;
    QTextStream &m_err;
};
