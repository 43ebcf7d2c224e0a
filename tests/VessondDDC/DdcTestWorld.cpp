/*
 * Builds a per-test world file from the default world, with the "lcd" display's controls merged in
 * and an optional edit applied. It then opens a SimulatedDdcPlatform on that file, with a virtual
 * clock and a state folder inside a temporary directory. Static helpers build E-EDID blocks and
 * swap the LCD's, and the state accessors read and update state sections through WorldState.
 */
#include "DdcTestWorld.h"

#include <SimulatedDdcPlatform.h>
#include <SimulatedMccsMonitor.h>
#include <VirtualClock.h>
#include <WorldState.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QJsonObject DdcTestWorld::defaultWorld()
{
    QFile file(QStringLiteral(TINTORO_DEFAULT_WORLD));
    // An unreadable default world yields an empty object rather than a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString DdcTestWorld::edidHex(
    const QByteArray &name, const QByteArray &serial, int revision, int week)
{
    const QJsonArray displays = defaultWorld().value(QStringLiteral("displays")).toArray();
    const QByteArray lcd = QByteArray::fromHex(
        displays[0].toObject().value(QStringLiteral("edid")).toString().toLatin1());
    // Only the 128-byte base block is edited; the rest of the LCD's data is appended unchanged at
    // the end.
    QByteArray edid = lcd.left(128);
    if (week >= 0)
        edid[16] = static_cast<char>(week);
    edid[19] = static_cast<char>(revision);
    // Writes 13 text bytes starting 5 bytes into the 18-byte descriptor at offset. A shorter text
    // ends in a newline and is padded with spaces, so "SN2" becomes "SN2\n" plus nine spaces; the
    // 13-character "LMX24A0107411" fills the field with no newline.
    auto fill = [&](int offset, const QByteArray &text) {
        QByteArray data = text.left(13);
        if (data.size() < 13)
            data += '\n';
        edid.replace(offset + 5, 13, data.leftJustified(13, ' '));
    };
    fill(90, name);
    fill(108, serial);
    int sum = 0;
    for (int i = 0; i < 127; ++i)
        sum += static_cast<unsigned char>(edid[i]);
    // Makes the 128 bytes sum to a multiple of 256. A sum of 4660 over bytes 0 to 126 leaves 52,
    // so byte 127 is 204; the outer % 256 turns a remainder of 0 into 0 rather than 256.
    edid[127] = static_cast<char>((256 - sum % 256) % 256);
    // The LCD's extension block stays: the library reads the base block of a longer E-EDID.
    return QString::fromLatin1((edid + lcd.mid(128)).toHex());
}

void DdcTestWorld::useEdid13(QJsonObject &world)
{
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject lcd = displays[0].toObject();
    lcd.insert(QStringLiteral("edid"), edidHex("ColorView 24", "LMX24A0107411"));
    displays[0] = lcd;
    world.insert(QStringLiteral("displays"), displays);
}

DdcTestWorld::DdcTestWorld(
    const QJsonObject &lcdControls, const std::function<void(QJsonObject &)> &edit)
    : m_clock(std::make_unique<VirtualClock>())
{
    QJsonObject world = defaultWorld();
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    for (int i = 0; i < displays.size(); ++i) {
        QJsonObject display = displays[i].toObject();
        if (display.value(QStringLiteral("key")).toString() != QLatin1String("lcd"))
            continue;
        QJsonObject controls = display.value(QStringLiteral("controls")).toObject();
        // Keys of lcdControls replace the same keys of the LCD's controls; all other keys keep the
        // default world's values.
        for (auto it = lcdControls.begin(); it != lcdControls.end(); ++it)
            controls.insert(it.key(), it.value());
        display.insert(QStringLiteral("controls"), controls);
        displays[i] = display;
    }
    world.insert(QStringLiteral("displays"), displays);
    // The edit runs after the merge, so it sees, and may overwrite, the merged controls.
    if (edit)
        edit(world);
    QFile file(worldPath());
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(world).toJson());
    file.close();
    // Created only after the world file is written, since the platform is given that file's path.
    m_platform = std::make_unique<SimulatedDdcPlatform>(m_clock.get(), worldPath(), stateFolder());
}

DdcTestWorld::~DdcTestWorld() = default;

bool DdcTestWorld::isValid() const
{
    return m_dir.isValid() && m_platform && m_platform->isValid();
}

QString DdcTestWorld::worldPath() const
{
    return m_dir.filePath(QStringLiteral("world.json"));
}

QString DdcTestWorld::stateFolder() const
{
    return m_dir.filePath(QStringLiteral("state"));
}

QJsonObject DdcTestWorld::controlSettings(const QString &key) const
{
    QJsonObject all;
    WorldState(stateFolder()).readSection(QStringLiteral("controls"), all);
    return all.value(key).toObject();
}

void DdcTestWorld::injectFaults(const QJsonArray &faults, const QString &key)
{
    // Only the faults entry of that display's monitor state is replaced; an empty array replaces
    // any earlier list.
    WorldState(stateFolder()).updateSection(SimulatedMccsMonitor::kSection, [&](QJsonObject &all) {
        QJsonObject mine = all.value(key).toObject();
        mine.insert(QStringLiteral("faults"), faults);
        all.insert(key, mine);
    });
}
