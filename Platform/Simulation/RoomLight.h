#pragma once

#include "Spectrum.h"

#include <QJsonObject>
#include <QString>

// The light in the room: what an ambient reading sees, and what the screen reflects as flare.
//
// Read from the "room" section:
//   "illuminant"        "A", "D50", "D55" or "D65": the spectral shape of the room light
//   "lux"               illuminance on the work surface and the screen, >= 0
//   "screenReflectance" 0..1: the share of the light the screen scatters back (a matte screen
//                       is a fraction of a percent)
class RoomLight
{
public:
    static bool fromJson(const QJsonObject &room, RoomLight &light, QString *error);
    // The illuminants a room can be lit by, by name; false for an unknown name.
    static bool illuminantTable(const QString &name, CieData::Table &table);

    QString illuminant() const { return m_illuminant; }
    double lux() const { return m_lux; }
    double screenReflectance() const { return m_screenReflectance; }

    // Spectral irradiance in W/(m2 nm); its tristimulus Y is the illuminance in lux.
    Spectrum irradiance() const;
    // The radiance the screen sends back from the room light, taking the screen as a matte
    // (Lambertian) reflector.
    Spectrum flare() const;

private:
    QString m_illuminant = QStringLiteral("D50");
    double m_lux = 0.0;
    double m_screenReflectance = 0.0;
};
