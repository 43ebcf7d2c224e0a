// The simulated world's state folder over the default world. An input holds the whole folder:
// split at each '@' into the section files below, in that order.
#include "FuzzScratch.h"
#include "InstrumentWorld.h"
#include "World.h"
#include "WorldState.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QVector>

namespace {
// Order matters: the nth '@'-separated part of an input becomes the nth file here, with ".json"
// appended to its name.
const char *const kSections[]
    = {"gamma", "profiles", "backlight", "inhibit", "processes", "instrument", "room", "controls"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzScratch::ensureApplication();
    const QString folder = QDir(FuzzScratch::folder()).filePath(QStringLiteral("state"));
    // The folder is emptied first, so sections the input leaves out are absent instead of left
    // over from an earlier input.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return 0;
    const QList<QByteArray> parts
        = QByteArray(reinterpret_cast<const char *>(data), int(size)).split('@');
    // An input with fewer parts writes fewer files, and parts past the eighth are dropped. For
    // example, "a@b" writes "a" to gamma.json and "b" to profiles.json.
    for (int i = 0; i < parts.size() && i < int(std::size(kSections)); ++i) {
        QFile file(QDir(folder).filePath(QLatin1String(kSections[i]) + QStringLiteral(".json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(parts.at(i));
    }

    // The default world beside the application supplies the display keys; if it fails to load,
    // none of the state is read.
    const QString worldPath = QCoreApplication::applicationDirPath()
        + QStringLiteral("/share/World/default-world.json");
    World world;
    if (!World::load(worldPath, world, nullptr))
        return 0;
    WorldState state(folder);
    // Each section is read on its own first, then the gamma table, default profile and backlight
    // are asked for each display key in the default world.
    for (const char *section : kSections) {
        QJsonObject object;
        state.readSection(QLatin1String(section), object);
    }
    for (const World::Display &display : world.displays()) {
        QVector<quint16> table;
        state.gammaTable(display.key, table);
        QString profile;
        state.defaultProfile(display.key, profile);
        double level = 0.0;
        state.backlight(display.key, level);
    }
    QList<WorldState::SleepInhibit> holders;
    state.sleepInhibitHolders(holders);
    WorldState::SleepInhibit inhibit;
    state.sleepInhibit(inhibit);
    QList<WorldState::Launch> launches;
    state.launches(launches);
    QStringList urls;
    state.openedUrls(urls);

    // The instrument reads its own sections, the room and the monitor controls.
    InstrumentWorld instrument;
    // The instrument loads the same world and state folder; its status, room and per-display
    // simulations are asked for only when that load succeeds.
    if (instrument.load(worldPath, folder, nullptr)) {
        InstrumentWorld::Status status;
        instrument.status(status);
        instrument.room();
        for (const World::Display &display : world.displays()) {
            DisplaySimulation simulation;
            instrument.displaySimulation(display.key, simulation, nullptr);
        }
    }
    return 0;
}
