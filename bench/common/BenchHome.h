#pragma once

// A fresh home for a measured process: HOME, the XDG folders and the simulated world's state in a
// temporary folder, and the programs' settings file holding the given lines of its [General]
// group, so that no run sees what another left behind.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

inline QProcessEnvironment benchHome(const QTemporaryDir &home, const QByteArray &settings)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    // The runtime folder only counts as one when only its owner may enter it.
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TINTORO_SIM_STATE"), home.filePath(QStringLiteral("runtime/sim")));
    QDir(home.path()).mkpath(QStringLiteral(".config/Varnex"));
    QFile conf(home.filePath(QStringLiteral(".config/Varnex/TintoroDisplay.conf")));
    if (conf.open(QIODevice::WriteOnly))
        conf.write("[General]\n" + settings);
    return env;
}
