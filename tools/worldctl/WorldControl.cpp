/*
 * Carries out worldctl's commands against a world file and a state folder. run picks the handler
 * from the first word, and each handler loads only what it needs, writing its report to the out
 * stream and its complaints to the err stream. The exit codes are 0 on success, 1 from fail when
 * loading or writing goes wrong, and 2 from usage when the words are wrong. show only reads. read
 * takes one simulated reading. dial, room and plug change sections in the state folder. The object
 * keeps only the two paths and the two streams between calls.
 */
#include "WorldControl.h"

#include <DisplayTechnology.h>
#include <InstrumentWorld.h>
#include <PanelModel.h>
#include <SimulatedKeloDisplay3.h>
#include <World.h>
#include <WorldState.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString number(double v)
{
    // Six significant digits: 0.1234567 prints as 0.123457 and 120 prints as 120.
    return QString::number(v, 'g', 6);
}

// An identity entry i holds (i % 256) * 257, which stretches 0..255 over 0..65535: entry 1 is 257
// and entry 255 is 65535. A 512-entry table repeats the ramp, and an empty table counts as
// identity.
bool isIdentity(const QVector<quint16> &lut)
{
    for (int i = 0; i < lut.size(); ++i) {
        if (lut[i] != quint16((i % 256) * 257))
            return false;
    }
    return true;
}

// Objects and arrays print as one-line JSON, and other values print through QVariant. A missing
// key yields an empty string.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

} // namespace

WorldControl::WorldControl(
    const QString &worldPath, const QString &stateFolder, QTextStream &out, QTextStream &err)
    : m_worldPath(worldPath)
    , m_stateFolder(stateFolder)
    , m_out(out)
    , m_err(err)
{ }

// show, plug and unplug take no further words. read, dial and room check their own arguments. With
// no arguments, value(0) is empty and the answer is "no command".
int WorldControl::run(const QStringList &arguments)
{
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("show") && rest.isEmpty())
        return show();
    if (command == QLatin1String("read"))
        return read(rest);
    if (command == QLatin1String("dial"))
        return dial(rest);
    if (command == QLatin1String("room"))
        return room(rest);
    if ((command == QLatin1String("plug") || command == QLatin1String("unplug")) && rest.isEmpty())
        return plug(command == QLatin1String("plug"));
    return usage(command.isEmpty()
            ? QStringLiteral("no command")
            : QStringLiteral("cannot do \"%1\"").arg(arguments.join(QLatin1Char(' '))));
}

int WorldControl::usage(const QString &problem)
{
    m_err << "worldctl: " << problem << " (see worldctl --help)\n";
    return 2;
}

int WorldControl::fail(const QString &problem)
{
    m_err << "worldctl: " << problem << "\n";
    return 1;
}

int WorldControl::show()
{
    InstrumentWorld world;
    QString error;
    if (!world.load(m_worldPath, m_stateFolder, &error))
        return fail(error);
    WorldState &state = world.state();
    m_out << "world: " << m_worldPath << "\nstate: " << m_stateFolder << "\n";
    QJsonObject controlSettings;
    // A missing section leaves the object empty, so the per-display contains checks below print
    // nothing.
    state.readSection(QStringLiteral("controls"), controlSettings);
    // The DDC monitors' own state: faults, holds, and the writes to codes they do not offer.
    QJsonObject ddcState;
    state.readSection(QStringLiteral("ddc"), ddcState);
    for (const World::Display &d : world.world().displays()) {
        m_out << "display " << d.key << " \"" << d.name << "\" " << World::kindName(d.kind)
              << " screen " << d.screen << (d.primary ? " primary" : "") << "\n";
        PanelModel panel;
        // An unusable panel is reported and the listing goes on with the display's other lines.
        if (PanelModel::fromJson(d.panel, panel, &error))
            m_out << "  panel: " << DisplayTechnology::name(panel.technology()) << ", white "
                  << number(panel.maxLuminance()) << " cd/m2\n";
        else
            m_out << "  panel: unusable: " << error << "\n";
        QVector<quint16> lut;
        if (state.gammaTable(d.key, lut))
            m_out << "  lut: " << (isIdentity(lut) ? "identity" : "loaded") << "\n";
        double backlight = 1.0;
        // The 1.0 default is never printed. The line appears only when the display has a backlight
        // and the state holds a value for it.
        if (d.backlight && state.backlight(d.key, backlight))
            m_out << "  backlight: " << number(backlight) << "\n";
        if (!d.controls.isEmpty())
            m_out << "  controls: " << compact(d.controls) << "\n";
        if (controlSettings.contains(d.key))
            m_out << "  control settings: " << compact(controlSettings.value(d.key)) << "\n";
        if (ddcState.contains(d.key))
            m_out << "  ddc state: " << compact(ddcState.value(d.key)) << "\n";
    }
    const RoomLight room = world.room();
    m_out << "room: " << room.illuminant() << ", " << number(room.lux())
          << " lux, screen reflectance " << number(room.screenReflectance()) << "\n";
    InstrumentWorld::Status status;
    // Everything above has already been printed when this failure returns 1.
    if (!world.status(status))
        return fail(QStringLiteral("cannot read the state folder %1").arg(m_stateFolder));
    m_out << "instrument " << SimulatedKeloDisplay3::kDeviceName << " serial " << world.serial()
          << ": " << (status.connected ? "plugged in" : "unplugged") << ", "
          << (status.enabled ? "enabled" : "disabled") << ", dial at " << status.dial
          << ", calibration status " << status.calibrationStatus << ", on display "
          << status.display << "\n";
    for (auto it = status.attributes.constBegin(); it != status.attributes.constEnd(); ++it)
        m_out << "  attribute " << it.key() << " = " << it.value() << "\n";
    QJsonObject instrument;
    state.readSection(InstrumentWorld::kSection, instrument);
    if (instrument.contains(QStringLiteral("led")))
        m_out << "  led: " << compact(instrument.value(QStringLiteral("led"))) << "\n";
    // Printed even when the key is absent, in which case nothing follows the label.
    m_out << "  failures: " << compact(instrument.value(QStringLiteral("failures"))) << "\n";
    return 0;
}

int WorldControl::read(const QStringList &arguments)
{
    // Expects a display key and then three channel values. toInt rejects "12.5", and the range
    // check rejects -1 and 256.
    if (arguments.size() != 4)
        return usage(QStringLiteral("read needs a display and three values 0..255"));
    int rgb[3];
    for (int c = 0; c < 3; ++c) {
        bool ok = false;
        rgb[c] = arguments.at(c + 1).toInt(&ok);
        if (!ok || rgb[c] < 0 || rgb[c] > 255)
            return usage(QStringLiteral("\"%1\" is not a value 0..255").arg(arguments.at(c + 1)));
    }
    SimulatedKeloDisplay3 instrument;
    QString error;
    if (!instrument.load(m_worldPath, m_stateFolder, &error))
        return fail(error);
    InstrumentReading r;
    if (!instrument.readDisplay(arguments.at(0), QColor(rgb[0], rgb[1], rgb[2]), r, &error))
        return fail(error);
    m_out << "XYZ " << number(r.xyz.X) << " " << number(r.xyz.Y) << " " << number(r.xyz.Z) << "\n"
          << "Yxy " << number(r.yxy.Y) << " " << number(r.yxy.x) << " " << number(r.yxy.y) << "\n"
          << "Lab " << number(r.lab.L) << " " << number(r.lab.a) << " " << number(r.lab.b) << "\n";
    return 0;
}

int WorldControl::dial(const QStringList &arguments)
{
    const QString position = arguments.value(0);
    // Accepts any position that modeForDial maps to a mode, plus "calibration". The check runs
    // before anything is loaded, so a bad word never reaches the state folder.
    const bool known = !SimulatedKeloDisplay3::modeForDial(position).isEmpty()
        || position == QLatin1String("calibration");
    if (arguments.size() != 1 || !known)
        return usage(QStringLiteral("dial needs display, ambient or calibration"));
    InstrumentWorld world;
    QString error;
    if (!world.load(m_worldPath, m_stateFolder, &error))
        return fail(error);
    if (!world.updateStatus([&](QJsonObject &s) { s.insert(QStringLiteral("dial"), position); }))
        return fail(QStringLiteral("cannot write the state folder %1").arg(m_stateFolder));
    return 0;
}

int WorldControl::room(const QStringList &arguments)
{
    // Takes one to three words in any order. An illuminant name sets the illuminant, the first
    // number sets lux, and any later number sets the screen reflectance. For example, "room D65
    // 120 0.02" sets all three, "room 80" sets only lux, and in "room 100 0.1 0.2" the 0.2
    // replaces the 0.1.
    if (arguments.isEmpty() || arguments.size() > 3)
        return usage(QStringLiteral("room needs an illuminant, lux and a screen reflectance"));
    QJsonObject change;
    for (const QString &a : arguments) {
        CieData::Table table;
        bool isNumber = false;
        const double v = a.toDouble(&isNumber);
        if (RoomLight::illuminantTable(a, table))
            change.insert(QStringLiteral("illuminant"), a);
        else if (isNumber && !change.contains(QStringLiteral("lux")))
            change.insert(QStringLiteral("lux"), v);
        else if (isNumber)
            change.insert(QStringLiteral("screenReflectance"), v);
        else
            return usage(
                QStringLiteral("\"%1\" is no illuminant (A, D50, D55, D65) or number").arg(a));
    }
    World world;
    QString error;
    if (!World::load(m_worldPath, world, &error))
        return fail(error);
    WorldState state(m_stateFolder);
    // The world's room is the base layer, the saved state overrides it, and the new words override
    // both. The result is checked with fromJson before anything is written, so a combination it
    // rejects returns 2 and leaves the state unchanged.
    QJsonObject merged = world.room();
    QJsonObject current;
    state.readSection(QStringLiteral("room"), current);
    for (const QJsonObject &layer : {current, change}) {
        for (auto it = layer.begin(); it != layer.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    RoomLight light;
    if (!RoomLight::fromJson(merged, light, &error))
        return usage(error);
    // Only the changed keys are written. The section keeps its other saved keys, and the world
    // file's defaults are not copied into the state.
    if (!state.updateSection(QStringLiteral("room"), [&](QJsonObject &s) {
            for (auto it = change.begin(); it != change.end(); ++it)
                s.insert(it.key(), it.value());
        }))
        return fail(QStringLiteral("cannot write the state folder %1").arg(m_stateFolder));
    return 0;
}

int WorldControl::plug(bool connected)
{
    InstrumentWorld world;
    QString error;
    if (!world.load(m_worldPath, m_stateFolder, &error))
        return fail(error);
    // connected is captured by value: plug stores true and unplug stores false. No other status
    // key is touched.
    if (!world.updateStatus(
            [=](QJsonObject &s) { s.insert(QStringLiteral("connected"), connected); }))
        return fail(QStringLiteral("cannot write the state folder %1").arg(m_stateFolder));
    return 0;
}
