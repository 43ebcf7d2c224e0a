#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

// A whole simulated state folder kept in one file: the section files gamma, profiles, backlight,
// inhibit, processes, instrument, room and controls, in that order, separated by '@'. Writes
// each part present as its section's file in `folder`.
inline bool unpackStateFolder(const QString &packedFile, const QString &folder)
{
    static const char *const sections[] = {
        "gamma", "profiles", "backlight", "inhibit", "processes", "instrument", "room", "controls"};
    QFile packed(packedFile);
    if (!QDir().mkpath(folder) || !packed.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> parts = packed.readAll().split('@');
    if (parts.size() > int(sizeof(sections) / sizeof(sections[0])))
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        QFile section(
            folder + QLatin1Char('/') + QLatin1String(sections[i]) + QStringLiteral(".json"));
        if (!section.open(QIODevice::WriteOnly) || section.write(parts.at(i)) != parts.at(i).size())
            return false;
    }
    return true;
}
