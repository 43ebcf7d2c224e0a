#pragma once

#include <DisplaySimulation.h>
#include <RoomLight.h>
#include <World.h>
#include <WorldState.h>

#include <QJsonObject>
#include <QMap>
#include <QString>

// The simulated instrument's view of the world: the fixed facts from the world file's
// "instrument" section and the changing ones from the state folder's "instrument" section,
// which every process of the suite shares.
//
// World file, "instrument" (every key optional):
//   "serial", "aioModeSupported", "integrationTimeMs", "noise" (relative sigma of Y), "seed"
//   and the starting values of the state: "connected", "enabled", "dial" ("display",
//   "ambient" or "calibration"), "calibrationStatus", "display" (key of the display the
//   instrument sits on; the primary display when absent), "calibration" (the active matrix's
//   internal key), "failures".
// State, "instrument": "connected", "enabled", "dial", "calibrationStatus", "display",
//   "attributes" {name: text}, "led" {the last LED pattern}, "failures": [{"command": name
//   or "*", "kind": "error" | "unanswered" | "unplug", "code": n, "count": n}].
// State, "room": overrides of the world's "room" keys. State, "controls": {display key:
//   monitor control settings}.
class InstrumentWorld
{
public:
    struct Failure
    {
        enum class Kind { None, Error, Unanswered, Unplug };
        Kind kind = Kind::None;
        int code = 0;
    };

    struct Status
    {
        bool connected = false;
        bool enabled = false;
        QString dial;
        int calibrationStatus = 0;
        QString display;
        QMap<QString, QString> attributes;
    };

    static const QString kSection; // "instrument"

    // Reads the world file and checks the instrument section. False with `error` set when
    // the world has no usable instrument.
    bool load(const QString &worldPath, const QString &stateFolder, QString *error);

    const World &world() const { return m_world; }
    WorldState &state() { return m_state; }
    QString serial() const { return m_serial; }
    bool aioModeSupported() const { return m_aioModeSupported; }
    int integrationTimeMs() const { return m_integrationTimeMs; }
    double noise() const { return m_noise; }
    quint32 seed() const { return m_seed; }

    // The instrument's state now; the first reader copies the world's starting values.
    bool status(Status &out);
    bool updateStatus(const std::function<void(QJsonObject &)> &change);
    // Consumes one injected failure for `command`; Kind::None when there is none.
    Failure takeFailure(const QString &command);

    RoomLight room() const;
    // The display with `key` as it is now: its LUT, controls, backlight and the room's flare.
    bool displaySimulation(const QString &key, DisplaySimulation &out, QString *error) const;

private:
    bool initialiseState();

    World m_world;
    WorldState m_state {QString()};
    QString m_serial;
    bool m_aioModeSupported = false;
    int m_integrationTimeMs = 0;
    double m_noise = 0.0;
    quint32 m_seed = 1;
};
