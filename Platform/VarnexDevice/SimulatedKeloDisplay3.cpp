/*
 * Simulates the colorimeter's commands against an InstrumentWorld. execute reads the shared state,
 * consumes any injected failure, then dispatches the command, which changes the state through
 * updateStatus. On the display dial, Measure samples the screen the instrument sits on and turns
 * that colour into a spectrum through the display simulation. It then adds noise and passes the
 * result through the sensor model for the active matrix's technology; on the ambient dial it
 * measures the room instead. load must run before execute.
 */
#include "SimulatedKeloDisplay3.h"

#include "ScreenSampler.h"
#include "VarnexDevice.h"

#include <DisplayTechnology.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

const QString SimulatedKeloDisplay3::kDeviceName = QStringLiteral("kelod3");
const QString SimulatedKeloDisplay3::kModeEmission = QStringLiteral("SingleEmission");
const QString SimulatedKeloDisplay3::kModeAmbient = QStringLiteral("SingleAmbientLight");

namespace {

const QString kCalibrationKey = QStringLiteral("Calibration_InternalKey");
const QString kScreenMeasureMode = QStringLiteral("ScreenMeasureMode");

bool isNumber(const QString &text, double min, double max)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v >= min && v <= max;
}

} // namespace

bool SimulatedKeloDisplay3::load(
    const QString &worldPath, const QString &stateFolder, QString *error)
{
    if (!m_world.load(worldPath, stateFolder, error))
        return false;
    // The noise generator is rebuilt from the world's noise level and seed on every load.
    m_noise = ReadingNoise(m_world.noise(), m_world.seed());
    // A sampler set through setSampler before load is kept; only an unset one gets the real screen
    // reader.
    if (!m_sampler)
        m_sampler = &ScreenSampler::centrePixel;
    return true;
}

QStringList SimulatedKeloDisplay3::modes()
{
    return {kModeEmission, kModeAmbient};
}

QString SimulatedKeloDisplay3::modeForDial(const QString &dial)
{
    if (dial == QLatin1String("display"))
        return kModeEmission;
    if (dial == QLatin1String("ambient"))
        return kModeAmbient;
    // The calibration position, or any other dial, selects no mode. Because modes() never holds an
    // empty name, SetMode there always answers kVnxErrorWrongPosition.
    return QString(QLatin1String(""));
}

int SimulatedKeloDisplay3::technologyOfKey(const QString &internalKey)
{
    // Any number of digits matches and DisplayTechnology::isKnown decides: "Generic Type 9" gives
    // 9 when that type is known, and "Custom" gives 0.
    static const QRegularExpression generic(QStringLiteral("^Generic Type ([0-9]+)$"));
    const QRegularExpressionMatch m = generic.match(internalKey);
    const int type = m.hasMatch() ? m.captured(1).toInt() : 0;
    return DisplayTechnology::isKnown(type) ? type : 0;
}

int SimulatedKeloDisplay3::duration(const QString &command) const
{
    // Only Measure keeps the instrument busy, for the world's integration time; every other
    // command takes no time.
    return command == QLatin1String("Measure") ? m_world.integrationTimeMs() : 0;
}

SimulatedKeloDisplay3::Answer SimulatedKeloDisplay3::execute(
    const QString &command, const QHash<QString, QString> &arguments)
{
    Answer answer;
    InstrumentWorld::Status status;
    // A state that cannot be read answers kVnxErrorReadingFailed before anything else is checked.
    if (!m_world.status(status)) {
        answer.code = kVnxErrorReadingFailed;
        return answer;
    }
    // A disconnected instrument answers before any injected failure is looked at, so no failure is
    // consumed while it is unplugged.
    if (!status.connected) {
        answer.code = kVnxErrorNotConnected;
        return answer;
    }
    // A matching failure is consumed before the command is recognised, so a "*" entry also hits
    // unknown commands.
    const InstrumentWorld::Failure failure = m_world.takeFailure(command);
    switch (failure.kind) {
    case InstrumentWorld::Failure::Kind::Error:
        answer.code = failure.code;
        return answer;
    case InstrumentWorld::Failure::Kind::Unanswered:
        answer.answered = false;
        return answer;
    case InstrumentWorld::Failure::Kind::Unplug:
        // The unplug is stored in the state, so every later command answers kVnxErrorNotConnected
        // until "connected" is set again.
        m_world.updateStatus([](QJsonObject &s) { s.insert(QStringLiteral("connected"), false); });
        answer.answered = false;
        answer.unplugged = true;
        return answer;
    case InstrumentWorld::Failure::Kind::None:
        break;
    }

    if (command == QLatin1String("Enable") || command == QLatin1String("Disable")) {
        const bool enable = command == QLatin1String("Enable");
        if (!m_world.updateStatus(
                [=](QJsonObject &s) { s.insert(QStringLiteral("enabled"), enable); }))
            answer.code = kVnxErrorReadingFailed;
    } else if (command == QLatin1String("SetMode")) {
        const QString mode = arguments.value(QStringLiteral("Mode"));
        // SetMode only checks its argument and changes no state. A known mode that differs from
        // the dial's mode gives kVnxErrorWrongPosition.
        if (!modes().contains(mode))
            answer.code = kVnxErrorBadArgument;
        else if (mode != modeForDial(status.dial))
            answer.code = kVnxErrorWrongPosition; // the instrument cannot turn its own dial
    } else if (command == QLatin1String("Measure")) {
        return measure(status);
    } else if (command == QLatin1String("Calibrate")) {
        // Calibrating needs the dial at the calibration position, and it sets calibrationStatus to
        // 1 in the state.
        if (status.dial != QLatin1String("calibration"))
            answer.code = kVnxErrorWrongPosition;
        else if (!m_world.updateStatus(
                     [](QJsonObject &s) { s.insert(QStringLiteral("calibrationStatus"), 1); }))
            answer.code = kVnxErrorReadingFailed;
    } else if (command == QLatin1String("SetAttribute")) {
        answer.code = setAttribute(arguments);
    } else if (command == QLatin1String("SetLed")) {
        answer.code = setLed(arguments);
    } else if (command == QLatin1String("GetCalibrations")) {
        // GetCalibrations always succeeds, and its data is the encoded list.
        answer.data = encodedCalibrations();
    } else {
        answer.code = kVnxErrorUnknownCommand;
    }
    return answer;
}

SimulatedKeloDisplay3::Answer SimulatedKeloDisplay3::measure(const InstrumentWorld::Status &status)
{
    Answer answer;
    // The checks run in this order: enabled, calibrated, then dial. A disabled, uncalibrated
    // instrument therefore reports kVnxErrorNotEnabled.
    if (!status.enabled) {
        answer.code = kVnxErrorNotEnabled;
        return answer;
    }
    if (status.calibrationStatus == 0) {
        answer.code = kVnxErrorNotCalibrated;
        return answer;
    }
    if (status.dial == QLatin1String("ambient")) {
        answer.hasReading = readAmbient(answer.reading);
    } else if (status.dial == QLatin1String("display")) {
        const World::Display *display = m_world.world().display(status.display);
        // A screen that shows nothing (or is not there) leaves the panel dark.
        QColor shown = display ? m_sampler(display->screen) : QColor();
        if (!shown.isValid())
            shown = Qt::black;
        QString error;
        answer.hasReading = readDisplay(status.display, shown, answer.reading, &error);
        if (!answer.hasReading)
            qWarning("Simulated instrument: %s", qPrintable(error));
    } else {
        answer.code = kVnxErrorWrongPosition;
        return answer;
    }
    // A reading that could not be made becomes kVnxErrorReadingFailed, with no data.
    if (!answer.hasReading)
        answer.code = kVnxErrorReadingFailed;
    return answer;
}

bool SimulatedKeloDisplay3::readDisplay(
    const QString &displayKey, const QColor &colour, InstrumentReading &out, QString *error)
{
    DisplaySimulation display;
    if (!m_world.displaySimulation(displayKey, display, error))
        return false;
    // The status is read here because readDisplay is public and is given no status; its attributes
    // name the active matrix.
    InstrumentWorld::Status status;
    if (!m_world.status(status)) {
        if (error)
            *error = QStringLiteral("cannot read the instrument's state");
        return false;
    }
    int technology = technologyOfKey(status.attributes.value(kCalibrationKey));
    // A missing or non-generic matrix key falls back to the first known technology.
    if (technology == 0)
        technology = DisplayTechnology::kFirstType;
    // Noise is applied to the spectrum before the sensors see it, so the reading's spectrum and
    // its sensor values carry the same noise.
    const Spectrum light
        = m_noise.apply(display.radiance(colour.red(), colour.green(), colour.blue()));
    out = InstrumentReading::emissive(light, m_sensors.measure(light, technology));
    return true;
}

bool SimulatedKeloDisplay3::readAmbient(InstrumentReading &out)
{
    out = InstrumentReading::ambient(m_noise.apply(m_world.room().irradiance()));
    return true;
}

int SimulatedKeloDisplay3::setAttribute(const QHash<QString, QString> &arguments)
{
    const QString key = arguments.value(QStringLiteral("key"));
    const QString value = arguments.value(QStringLiteral("value"));
    bool valid = false;
    // Only these two attribute keys are accepted, and "AIO" only when the world supports it. Any
    // other key or value answers kVnxErrorBadArgument without touching the state.
    if (key == kCalibrationKey) {
        valid = technologyOfKey(value) != 0;
    } else if (key == kScreenMeasureMode) {
        valid = value == QLatin1String("LCD") || value == QLatin1String("CRT")
            || value == QLatin1String("Burst")
            || (value == QLatin1String("AIO") && m_world.aioModeSupported());
    }
    if (!valid)
        return kVnxErrorBadArgument;
    // A setting the state folder did not take has not been made.
    const bool stored = m_world.updateStatus([&](QJsonObject &s) {
        QJsonObject attributes = s.value(QStringLiteral("attributes")).toObject();
        attributes.insert(key, value);
        s.insert(QStringLiteral("attributes"), attributes);
    });
    return stored ? kVnxErrorNone : kVnxErrorReadingFailed;
}

int SimulatedKeloDisplay3::setLed(const QHash<QString, QString> &arguments)
{
    const QString config = arguments.value(QStringLiteral("LEDConfig"));
    const QString onTime = arguments.value(QStringLiteral("LEDOnTime"));
    const QString offTime = arguments.value(QStringLiteral("LEDOffTime"));
    const QString repetition = arguments.value(QStringLiteral("LEDRepetition"));
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    // Times are decimals from 0 to 60, and the repetition is plain digits up to 128: "5" passes,
    // "-1" fails the pattern and "129" fails the limit.
    const bool valid = (config == QLatin1String("OFF") || config == QLatin1String("PULSE")
                           || config == QLatin1String("FLASH"))
        && isNumber(onTime, 0.0, 60.0) && isNumber(offTime, 0.0, 60.0)
        && wholeNumber.match(repetition).hasMatch() && repetition.toInt() <= 128;
    if (!valid)
        return kVnxErrorBadArgument;
    const bool stored = m_world.updateStatus([&](QJsonObject &s) {
        // The pattern is stored as given, as text, and replaces the previous one.
        s.insert(QStringLiteral("led"),
            QJsonObject {{QStringLiteral("LEDConfig"), config},
                {QStringLiteral("LEDOnTime"), onTime}, {QStringLiteral("LEDOffTime"), offTime},
                {QStringLiteral("LEDRepetition"), repetition}});
    });
    return stored ? kVnxErrorNone : kVnxErrorReadingFailed;
}

QByteArray SimulatedKeloDisplay3::encodedCalibrations()
{
    QJsonArray entries;
    // Builds one entry per technology from kFirstType to kLastType inclusive; each InternalKey has
    // the form that technologyOfKey parses.
    for (int type = DisplayTechnology::kFirstType; type <= DisplayTechnology::kLastType; ++type) {
        entries.append(QJsonObject {
            {QStringLiteral("Type"), QString::number(type)},
            {QStringLiteral("TypeString"), QStringLiteral("Generic")},
            {QStringLiteral("CalibrationSource"), QStringLiteral("Factory")},
            {QStringLiteral("DisplayName"), DisplayTechnology::name(type)},
            {QStringLiteral("InternalKey"), QStringLiteral("Generic Type %1").arg(type)},
        });
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}
