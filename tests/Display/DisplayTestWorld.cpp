/*
 * Sets up a throwaway simulated display world for tests and reads back what they check: the
 * display count and keys, each display's default profile, its gamma table and the luminance the
 * simulated instrument reports. Every world edit starts again from world.json, writes
 * edited-world.json, points the environment at it and installs fresh simulated services, so the
 * static SystemServices instance answers for the new world. restoreWorld reverses this. setState
 * writes a profile and a table straight into the services.
 */
#include "DisplayTestWorld.h"

#include "GammaTable.h"
#include "IDisplayList.h"
#include "IGammaTables.h"
#include "IProfileStore.h"
#include "InstrumentWorld.h"
#include "SystemServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

DisplayTestWorld::DisplayTestWorld()
{
    // Creating the folder here lets isValid's existence check pass whenever the environment itself
    // is valid.
    QDir().mkpath(iccFolder());
}

bool DisplayTestWorld::isValid() const
{
    return m_environment.isValid() && QDir(iccFolder()).exists();
}

int DisplayTestWorld::displayCount() const
{
    return SystemServices::instance().displayList().displays().size();
}

QString DisplayTestWorld::displayKey(int displayIndex) const
{
    const QList<DisplayDescription> displays = SystemServices::instance().displayList().displays();
    // An index outside the current display list gives an empty key rather than an error.
    return displayIndex >= 0 && displayIndex < displays.size()
        ? displays.at(displayIndex).outputName
        : QString();
}

bool DisplayTestWorld::moveDisplaysOffScreens(const QPoint &offset)
{
    return useEditedWorld([&offset](QJsonArray &displays) {
        for (int i = 0; i < displays.size(); ++i) {
            QJsonObject display = displays.at(i).toObject();
            QJsonArray geometry = display.value(QStringLiteral("geometry")).toArray();
            // Only the first two geometry entries, the position, are shifted; a display at (0,0)
            // with offset (5000,0) ends up at (5000,0).
            geometry[0] = geometry.at(0).toInt() + offset.x();
            geometry[1] = geometry.at(1).toInt() + offset.y();
            display.insert(QStringLiteral("geometry"), geometry);
            // Each display gets its own screen value from 100 up, so display 2 gets 102.
            display.insert(QStringLiteral("screen"), 100 + i);
            displays[i] = display;
        }
    });
}

bool DisplayTestWorld::keepOnlyDisplays(const QList<int> &displayIndexes)
{
    return useEditedWorld([&displayIndexes](QJsonArray &displays) {
        QJsonArray kept;
        for (int i = 0; i < displays.size(); ++i) {
            // Indexes that are out of range or repeated are ignored, and kept displays stay in
            // their original order.
            if (displayIndexes.contains(i))
                kept.append(displays.at(i));
        }
        displays = kept;
    });
}

bool DisplayTestWorld::useMonitors(const QVector<int> &monitorOf, const QList<int> &connected)
{
    return useEditedWorld([&](QJsonArray &displays) {
        QJsonArray kept;
        for (int i = 0; i < displays.size(); ++i) {
            QJsonObject display = displays.at(i).toObject();
            // A monitorOf shorter than the display list leaves the remaining displays with their
            // own EDID.
            const int monitor = i < monitorOf.size() ? monitorOf.at(i) : 0;
            if (monitor > 0) {
                QByteArray edid = QByteArray::fromHex(
                    display.value(QStringLiteral("edid")).toString().toLatin1());
                // The serial number (bytes 12 to 15), and the block's checksum made whole again.
                edid[12] = char(edid.at(12) + monitor);
                int sum = 0;
                for (int b = 0; b < 127; ++b)
                    sum += quint8(edid.at(b));
                // The last byte makes all 128 bytes sum to 0 mod 256; a sum of 300 gives 44 and a
                // byte of 212, and a sum of 512 gives 0 instead of 256.
                edid[127] = char((256 - sum % 256) % 256);
                display.insert(QStringLiteral("edid"), QString::fromLatin1(edid.toHex()));
            }
            // The EDID edit happens before this filter, so a display that is not connected is
            // simply dropped.
            if (connected.contains(i))
                kept.append(display);
        }
        displays = kept;
    });
}

bool DisplayTestWorld::useEditedWorld(const std::function<void(QJsonArray &)> &edit)
{
    // Edits never stack: each call starts again from the unedited world.json, not from the last
    // edited file.
    QFile original(filePath(QStringLiteral("world.json")));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    QJsonObject world = QJsonDocument::fromJson(original.readAll()).object();
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    edit(displays);
    world.insert(QStringLiteral("displays"), displays);
    const QString edited = filePath(QStringLiteral("edited-world.json"));
    QFile file(edited);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(world).toJson()) < 0)
        return false;
    // Closing flushes the file before the environment is pointed at it.
    file.close();
    m_environment.useWorld(edited);
    // The services are recreated after the switch so that they are built from the edited world.
    SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
    // This is true only when the new services see exactly as many displays as the edited array
    // lists.
    return displayCount() == displays.size();
}

void DisplayTestWorld::restoreWorld()
{
    m_environment.useWorld(filePath(QStringLiteral("world.json")));
    SystemServices::install(SystemServices::create(SystemServices::Backend::Simulated));
}

QString DisplayTestWorld::iccFolder() const
{
    return m_environment.iccFolder();
}

QString DisplayTestWorld::filePath(const QString &name) const
{
    return QDir(m_environment.path()).filePath(name);
}

QString DisplayTestWorld::defaultProfile(int displayIndex) const
{
    return SystemServices::instance().profileStore().defaultProfile(displayIndex);
}

QVector<quint16> DisplayTestWorld::lut(int displayIndex) const
{
    GammaTable table;
    // An empty vector tells callers that no table could be read.
    if (!SystemServices::instance().gammaTables().gammaTable(displayIndex, table))
        return QVector<quint16>();
    return table;
}

bool DisplayTestWorld::setState(
    int displayIndex, const QString &defaultProfile, const QVector<quint16> &lut)
{
    SystemServices &services = SystemServices::instance();
    // If setting the profile fails, the gamma table is left untouched.
    return services.profileStore().setDefaultProfile(displayIndex, defaultProfile)
        && services.gammaTables().setGammaTable(displayIndex, lut);
}

bool DisplayTestWorld::simulation(int displayIndex, DisplaySimulation &out) const
{
    InstrumentWorld world;
    // The instrument world comes from the TINTORO_SIM_WORLD variable and its state from the
    // environment's state folder; the display is found by its output name.
    return world.load(QString::fromLocal8Bit(qgetenv("TINTORO_SIM_WORLD")),
               m_environment.stateFolder(), nullptr)
        && world.displaySimulation(displayKey(displayIndex), out, nullptr);
}

double DisplayTestWorld::greyLuminance(int displayIndex, int level) const
{
    DisplaySimulation display;
    if (!simulation(displayIndex, display))
        return -1.0;
    // The same level drives all three channels, so the result is a neutral grey's Y.
    return display.radiance(level, level, level).tristimulus().Y;
}

QVector<quint16> DisplayTestWorld::scaledLut(double red, double green, double blue)
{
    const double factors[3] = {red, green, blue};
    QVector<quint16> table(GammaTables::kEntries);
    for (int i = 0; i < table.size(); ++i) {
        const int channel = i / GammaTables::kEntriesPerChannel;
        const int value = i % GammaTables::kEntriesPerChannel;
        // With 256 entries per channel, i = 300 is green, value 44, and gives 44 × 257 = 11308
        // times the factor; 255 with factor 1 gives 65535, and with factor 0.5 gives 32767.5,
        // which rounds to 32768.
        table[i] = quint16(std::lround(value * 257.0 * factors[channel]));
    }
    return table;
}
