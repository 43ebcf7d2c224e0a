#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A test run on a monitor that offers fewer controls than the shipped world's: the VCP codes
// it offers come from TINTORO_TEST_MONITOR_CODES ("0x10,0x12,0x14"); unset, it offers all.
namespace MonitorOffers {

inline QStringList codes()
{
    return qEnvironmentVariable("TINTORO_TEST_MONITOR_CODES")
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

inline bool offersAll()
{
    return codes().isEmpty();
}

// Whether the monitor offers `code`.
inline bool offers(int code)
{
    if (offersAll())
        return true;
    for (const QString &offered : codes()) {
        bool ok = false;
        if (offered.trimmed().toInt(&ok, 16) == code && ok)
            return true;
    }
    return false;
}

// Gives the monitor of the world's display `key` only those codes.
inline void apply(QJsonObject &world, const QString &key = QStringLiteral("lcd"))
{
    if (offersAll())
        return;
    QJsonArray list;
    for (const QString &code : codes())
        list.append(code.trimmed());
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    for (int i = 0; i < displays.size(); ++i) {
        QJsonObject display = displays.at(i).toObject();
        if (display.value(QStringLiteral("key")).toString() != key)
            continue;
        QJsonObject controls = display.value(QStringLiteral("controls")).toObject();
        QJsonObject ddc = controls.value(QStringLiteral("ddc")).toObject();
        ddc.insert(QStringLiteral("codes"), list);
        controls.insert(QStringLiteral("ddc"), ddc);
        display.insert(QStringLiteral("controls"), controls);
        displays[i] = display;
    }
    world.insert(QStringLiteral("displays"), displays);
}

} // namespace MonitorOffers
