#pragma once

#include "InstrumentWorld.h"

#include <ColorimeterResponse.h>
#include <InstrumentReading.h>
#include <ReadingNoise.h>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QStringList>

#include <functional>

// The simulated Kelo Display 3: carries out the framework's commands against the world.
class SimulatedKeloDisplay3
{
public:
    static const QString kDeviceName; // "kelod3"
    static const QString kModeEmission;
    static const QString kModeAmbient;

    // What became of one command.
    struct Answer
    {
        bool answered = true; // false: the instrument never answers this send
        bool unplugged = false; // the instrument went away while carrying it out
        int code = 0;
        bool hasReading = false;
        InstrumentReading reading;
        QByteArray data;
    };

    // Reads one pixel of a screen; the default looks at the real screen.
    using Sampler = std::function<QColor(int screenNumber)>;

    bool load(const QString &worldPath, const QString &stateFolder, QString *error);
    InstrumentWorld &world() { return m_world; }
    void setSampler(const Sampler &sampler) { m_sampler = sampler; }

    // The instrument's modes, and the one the dial selects ("" at the calibration position).
    static QStringList modes();
    static QString modeForDial(const QString &dial);
    // The active matrix's technology number from its internal key, 0 when not generic.
    static int technologyOfKey(const QString &internalKey);

    // How long the command keeps the instrument busy, in milliseconds.
    int duration(const QString &command) const;
    Answer execute(const QString &command, const QHash<QString, QString> &arguments);

    // A reading of `display` showing `colour`, as the instrument would take it there with its
    // active matrix; the screen is not looked at.
    bool readDisplay(
        const QString &displayKey, const QColor &colour, InstrumentReading &out, QString *error);
    bool readAmbient(InstrumentReading &out);
    // The calibration entries "GetCalibrations" answers, encoded for the coder.
    static QByteArray encodedCalibrations();

private:
    Answer measure(const InstrumentWorld::Status &status);
    int setAttribute(const QHash<QString, QString> &arguments);
    int setLed(const QHash<QString, QString> &arguments);

    InstrumentWorld m_world;
    ColorimeterResponse m_sensors;
    ReadingNoise m_noise;
    Sampler m_sampler;
};
