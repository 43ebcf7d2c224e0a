#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME, the XDG folders, the simulated world and its state at a fresh temporary folder,
// so a test (and every process it starts) touches nothing of the user's and nothing of
// another test's. The world is a copy of the default world until the test names another.
class IsolatedEnvironment
{
public:
    IsolatedEnvironment()
    {
        const QString root = m_dir.path();
        for (const char *sub : {"home", "data", "config", "cache", "runtime", "state"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        // The runtime folder must be private, or Qt refuses it.
        QFile::setPermissions(root + QStringLiteral("/runtime"),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        set("HOME", root + QStringLiteral("/home"));
        set("XDG_DATA_HOME", root + QStringLiteral("/data"));
        set("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
        set("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
        set("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
        set("TINTORO_SIM_STATE", stateFolder());
        const QString world = root + QStringLiteral("/world.json");
        QFile::copy(QCoreApplication::applicationDirPath()
                + QStringLiteral("/share/World/default-world.json"),
            world);
        useWorld(world);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString stateFolder() const { return m_dir.path() + QStringLiteral("/state"); }
    QString iccFolder() const { return m_dir.path() + QStringLiteral("/data/icc"); }

    void useWorld(const QString &worldFile) { set("TINTORO_SIM_WORLD", worldFile); }

private:
    static void set(const char *name, const QString &value)
    {
        qputenv(name, QFile::encodeName(value));
    }

    QTemporaryDir m_dir;
};
