/*
 * Builds a private simulated world for one test. The constructor loads the shipped world and
 * replaces the first display's panel with a fixed model, dropping its monitor controls. It also
 * darkens the room and makes the instrument noiseless and instant, aimed at that display, then
 * lets the test's change edit the result. The world is written as world.json into a temporary
 * folder, and the simulation's environment variables are pointed at it and at a state folder
 * beside it. The device centre is then reloaded, and only after that does isValid return true.
 * updateState and readState work through WorldState on that same state folder.
 */
#include "SimulatedWorldFixture.h"

#include <DeviceCenter.h>
#include <WorldState.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

SimulatedWorldFixture::SimulatedWorldFixture(const std::function<void(QJsonObject &)> &change)
{
    QFile shipped(QStringLiteral(TINTORO_DEFAULT_WORLD));
    // Any failure before the environment is set returns early, leaving m_valid false and the
    // device centre on its previous world.
    if (!m_dir.isValid() || !shipped.open(QIODevice::ReadOnly))
        return;
    QJsonObject world = QJsonDocument::fromJson(shipped.readAll()).object();

    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject lcd = displays.at(0).toObject();
    lcd.insert(QStringLiteral("panel"),
        QJsonObject {
            {"technology", 9},
            {"primaries",
                QJsonObject {{"red", QJsonArray {0.64, 0.33}}, {"green", QJsonArray {0.30, 0.60}},
                    {"blue", QJsonArray {0.15, 0.06}}}},
            {"white", QJsonArray {0.3127, 0.3290}},
            {"maxLuminance", 200},
            {"blackLuminance", 0.2},
            {"toneResponse", 2.2},
        });
    lcd.remove(QStringLiteral("controls"));
    displays[0] = lcd;
    world.insert(QStringLiteral("displays"), displays);
    world.insert(QStringLiteral("room"), QJsonObject {{"illuminant", "D50"}, {"lux", 0}});
    QJsonObject instrument = world.value(QStringLiteral("instrument")).toObject();
    instrument.insert(QStringLiteral("noise"), 0);
    instrument.insert(QStringLiteral("integrationTimeMs"), 0);
    // The instrument is aimed at the display whose panel was just replaced, identified by that
    // display's "key".
    instrument.insert(QStringLiteral("display"), lcd.value(QStringLiteral("key")));
    world.insert(QStringLiteral("instrument"), instrument);
    // The change runs last, so it can override any of the defaults set above.
    if (change)
        change(world);

    QFile out(worldPath());
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(world).toJson()) <= 0)
        return;
    out.close();
    // The environment variables are set before the reload so that the device centre reads this
    // world and this state folder.
    qputenv("TINTORO_SIM_WORLD", worldPath().toUtf8());
    qputenv("TINTORO_SIM_STATE", stateFolder().toUtf8());
    // An empty clock is set before the reload, replacing any clock a previous test injected.
    VnxOpaqueDeviceCenter::instance().setClock({});
    VnxOpaqueDeviceCenter::instance().reload();
    m_valid = true;
}

// Sets an empty clock and reloads again, so a clock injected by the test does not stay active
// after the fixture is gone.
SimulatedWorldFixture::~SimulatedWorldFixture()
{
    VnxOpaqueDeviceCenter::instance().setClock({});
    VnxOpaqueDeviceCenter::instance().reload();
}

QString SimulatedWorldFixture::worldPath() const
{
    return m_dir.filePath(QStringLiteral("world.json"));
}

QString SimulatedWorldFixture::stateFolder() const
{
    return m_dir.filePath(QStringLiteral("state"));
}

void SimulatedWorldFixture::updateState(
    const QString &section, const std::function<void(QJsonObject &)> &change)
{
    // Each call opens a new WorldState on the state folder, so edits land in the files the device
    // centre reads.
    WorldState(stateFolder()).updateSection(section, change);
}

QJsonObject SimulatedWorldFixture::readState(const QString &section) const
{
    QJsonObject out;
    WorldState(stateFolder()).readSection(section, out);
    return out;
}
