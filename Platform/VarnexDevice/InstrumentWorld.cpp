/*
 * Loads the world file's instrument section, checks it, and keeps the instrument's changing values
 * in the shared state folder's "instrument" section. load validates the fixed values and then
 * calls initialiseState, which copies the world's starting values into the state once. status,
 * updateStatus and takeFailure then read and change that section, and status seeds it again when
 * the "initialised" flag has gone. room and displaySimulation combine world facts with state
 * overrides to model what the instrument sees.
 */
#include "InstrumentWorld.h"

#include "VarnexDevice.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

const QString InstrumentWorld::kSection = QStringLiteral("instrument");

namespace {

const QString kDial = QStringLiteral("dial");
const QString kConnected = QStringLiteral("connected");
const QString kEnabled = QStringLiteral("enabled");
const QString kCalibrationStatus = QStringLiteral("calibrationStatus");
const QString kDisplay = QStringLiteral("display");
const QString kAttributes = QStringLiteral("attributes");
const QString kFailures = QStringLiteral("failures");
const QString kInitialised = QStringLiteral("initialised");

bool isDial(const QString &dial)
{
    return dial == QLatin1String("display") || dial == QLatin1String("ambient")
        || dial == QLatin1String("calibration");
}

// Accepts "Generic Type 1" through "Generic Type 22" exactly, with no leading zero or extra
// spaces, so "Generic Type 09" and "Generic Type 23" fail.
bool isGenericKey(const QString &key)
{
    static const QRegularExpression generic(QStringLiteral("^Generic Type ([1-9]|1[0-9]|2[0-2])$"));
    return generic.match(key).hasMatch();
}

} // namespace

bool InstrumentWorld::load(const QString &worldPath, const QString &stateFolder, QString *error)
{
    World world;
    if (!World::load(worldPath, world, error))
        return false;
    const QJsonObject section = world.instrument();
    // Only the first problem is reported, because each check below runs only while fault is still
    // empty; every value is still read.
    QString fault;
    if (section.isEmpty())
        fault = QStringLiteral("the world has no \"instrument\"");
    // An absent dial, or one that is not a string, defaults to "display".
    const QString dial = section.value(kDial).toString(QStringLiteral("display"));
    if (fault.isEmpty() && !isDial(dial))
        fault = QStringLiteral("instrument: \"dial\" must be display, ambient or calibration");
    const QString display = section.value(kDisplay).toString();
    // An empty or absent display key is allowed here; initialiseState then falls back to the
    // primary display.
    if (fault.isEmpty() && !display.isEmpty() && !world.display(display))
        fault = QStringLiteral("instrument: \"display\" names no display");
    const QString calibration
        = section.value(QStringLiteral("calibration")).toString(QStringLiteral("Generic Type 9"));
    if (fault.isEmpty() && !isGenericKey(calibration))
        fault = QStringLiteral("instrument: \"calibration\" must be \"Generic Type 1\"..\"22\"");
    m_integrationTimeMs = section.value(QStringLiteral("integrationTimeMs")).toInt(0);
    if (fault.isEmpty() && (m_integrationTimeMs < 0 || m_integrationTimeMs > 60000))
        fault = QStringLiteral("instrument: \"integrationTimeMs\" must be 0..60000");
    m_noise = section.value(QStringLiteral("noise")).toDouble(0.0);
    if (fault.isEmpty() && (m_noise < 0.0 || m_noise > 0.1))
        fault = QStringLiteral("instrument: \"noise\" must be 0..0.1");
    // Out of range, the conversion to 32 bits would be undefined.
    const double seed = section.value(QStringLiteral("seed")).toDouble(1.0);
    // The seed defaults to 1 and must be a whole value within quint32's range: 3.5 or -1 is
    // refused, while 42 passes.
    if (fault.isEmpty() && !(seed >= 0.0 && seed <= 4294967295.0 && std::floor(seed) == seed))
        fault = QStringLiteral("instrument: \"seed\" must be a whole number 0..4294967295");
    if (!fault.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(worldPath, fault);
        return false;
    }
    // These members, the world and the state folder are set only after every check has passed.
    m_serial = section.value(QStringLiteral("serial")).toString();
    m_aioModeSupported = section.value(QStringLiteral("aioModeSupported")).toBool(false);
    m_seed = quint32(seed);
    m_world = world;
    m_state = WorldState(stateFolder);
    // A state folder that cannot be written makes the whole load fail.
    if (!initialiseState()) {
        if (error)
            *error = QStringLiteral("%1: cannot write the state folder").arg(stateFolder);
        return false;
    }
    return true;
}

bool InstrumentWorld::initialiseState()
{
    // Chooses the key of the first display marked primary, or of the first display when none is
    // marked; it is empty when there are no displays. With A, B (primary) and C the choice is B;
    // with A, B and C and no primary it is A.
    QString primary;
    for (const World::Display &d : m_world.displays()) {
        if (d.primary || primary.isEmpty())
            primary = d.key;
        if (d.primary)
            break;
    }
    return m_state.updateSection(kSection, [&](QJsonObject &s) {
        // Once the flag is set the section is left alone, so later changes made by any process
        // survive.
        if (s.value(kInitialised).toBool())
            return;
        // Values already in the state (put there before anyone used the instrument) win.
        auto start = [&](const QString &key, const QJsonValue &value) {
            if (!s.contains(key))
                s.insert(key, value);
        };
        const QJsonObject world = m_world.instrument();
        s.insert(kInitialised, true);
        start(kConnected, world.value(kConnected).toBool(true));
        start(kEnabled, world.value(kEnabled).toBool(true));
        start(kDial, world.value(kDial).toString(QStringLiteral("display")));
        start(kCalibrationStatus, world.value(kCalibrationStatus).toInt(1));
        start(kDisplay, world.value(kDisplay).toString(primary));
        // A fresh state takes its active matrix key from the world's "calibration" value, which
        // defaults to "Generic Type 9".
        start(kAttributes,
            QJsonObject {{QStringLiteral("Calibration_InternalKey"),
                world.value(QStringLiteral("calibration"))
                    .toString(QStringLiteral("Generic Type 9"))}});
        start(kFailures, world.value(kFailures).toArray());
    });
}

bool InstrumentWorld::status(Status &out)
{
    QJsonObject s;
    if (!m_state.readSection(kSection, s))
        return false;
    if (!s.value(kInitialised).toBool()) {
        // Someone cleared the state folder: start again from the world's values.
        if (!initialiseState() || !m_state.readSection(kSection, s))
            return false;
    }
    out.connected = s.value(kConnected).toBool();
    out.enabled = s.value(kEnabled).toBool();
    out.dial = s.value(kDial).toString();
    // A state edited to an unknown dial reads as the display position instead of failing.
    if (!isDial(out.dial))
        out.dial = QStringLiteral("display");
    out.calibrationStatus = s.value(kCalibrationStatus).toInt();
    out.display = s.value(kDisplay).toString();
    out.attributes.clear();
    const QJsonObject attributes = s.value(kAttributes).toObject();
    // Attribute values are converted to text, so a value that is not a string becomes an empty
    // string.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        out.attributes.insert(it.key(), it.value().toString());
    return true;
}

bool InstrumentWorld::updateStatus(const std::function<void(QJsonObject &)> &change)
{
    return m_state.updateSection(kSection, change);
}

InstrumentWorld::Failure InstrumentWorld::takeFailure(const QString &command)
{
    Failure taken;
    // Only the first entry whose command matches, or is "*", and whose kind is known is taken.
    // Entries with an unknown kind stay in the list untouched.
    m_state.updateSection(kSection, [&](QJsonObject &s) {
        QJsonArray failures = s.value(kFailures).toArray();
        bool changed = false;
        for (int i = 0; i < failures.size() && taken.kind == Failure::Kind::None; ++i) {
            QJsonObject f = failures[i].toObject();
            const QString target = f.value(QStringLiteral("command")).toString();
            if (target != command && target != QLatin1String("*"))
                continue;
            const QString kind = f.value(QStringLiteral("kind")).toString();
            Failure::Kind failureKind = Failure::Kind::None;
            if (kind == QLatin1String("error"))
                failureKind = Failure::Kind::Error;
            else if (kind == QLatin1String("unanswered"))
                failureKind = Failure::Kind::Unanswered;
            else if (kind == QLatin1String("unplug"))
                failureKind = Failure::Kind::Unplug;
            else
                continue;
            // A count that is no whole number from 1 up would have no end (or overflow when
            // counted down): the entry is refused and dropped.
            const QJsonValue storedCount = f.value(QStringLiteral("count"));
            // An absent count means one use. A count of 3 is taken once and stored back as 2, and
            // a count of 1 removes the entry.
            const int count = storedCount.isUndefined() ? 1 : storedCount.toInt(0);
            if (count < 1) {
                qWarning("Simulated instrument: an injected failure for \"%s\" with a count "
                         "that is not a whole number from 1 up is dropped",
                    qPrintable(target));
                // Decrementing i keeps the loop on the entry that slides into this slot after the
                // removal.
                failures.removeAt(i--);
                changed = true;
                continue;
            }
            taken.kind = failureKind;
            // An error failure that has no code answers with kVnxErrorReadingFailed.
            taken.code = f.value(QStringLiteral("code")).toInt(kVnxErrorReadingFailed);
            if (count > 1) {
                f.insert(QStringLiteral("count"), count - 1);
                failures[i] = f;
            } else {
                failures.removeAt(i);
            }
            changed = true;
        }
        // The state is written back only when an entry was consumed or dropped.
        if (changed)
            s.insert(kFailures, failures);
    });
    return taken;
}

RoomLight InstrumentWorld::room() const
{
    // State overrides replace the world's room keys at the top level only; a nested object is
    // replaced whole, not merged.
    QJsonObject merged = m_world.room();
    QJsonObject overrides;
    if (m_state.readSection(QStringLiteral("room"), overrides)) {
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    RoomLight light;
    QString error;
    if (!RoomLight::fromJson(merged, light, &error))
        qWarning("Simulated instrument: %s; the room is dark", qPrintable(error));
    return light;
}

bool InstrumentWorld::displaySimulation(
    const QString &key, DisplaySimulation &out, QString *error) const
{
    const World::Display *display = m_world.display(key);
    if (!display) {
        if (error)
            *error = QStringLiteral("no display \"%1\"").arg(key);
        return false;
    }
    PanelModel panel;
    QString fault;
    MonitorControls controls;
    if (!PanelModel::fromJson(display->panel, panel, &fault)
        || !MonitorControls::fromJson(display->controls, controls, &fault)) {
        if (error)
            *error = QStringLiteral("display \"%1\": %2").arg(key, fault);
        return false;
    }
    QJsonObject settings;
    // Only the settings stored under this display's key are applied over the controls parsed from
    // the world.
    if (m_state.readSection(QStringLiteral("controls"), settings))
        controls.applySettings(settings.value(key).toObject());
    double backlight = 1.0;
    // The backlight is read from the state only for displays that have one; a display without one,
    // or a failed read, uses the full level 1.0.
    if (display->backlight && !m_state.backlight(key, backlight))
        backlight = 1.0;
    QVector<quint16> lut;
    // Without a stored gamma table the LUT is passed on empty.
    if (!m_state.gammaTable(key, lut))
        lut.clear();
    out = DisplaySimulation(panel, controls.panelControls(backlight), lut, room());
    return true;
}
