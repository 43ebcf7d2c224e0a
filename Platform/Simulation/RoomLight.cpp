/*
 * Reads the "room" section into a RoomLight and turns its illuminant name and lux into spectra.
 * irradiance() scales the named CIE illuminant so that its tristimulus Y equals the lux. flare()
 * builds on irradiance() and returns that light times the screen reflectance over pi.
 */
#include "RoomLight.h"

#include <cmath>

bool RoomLight::illuminantTable(const QString &name, CieData::Table &table)
{
    using CieData::Table;
    if (name == QLatin1String("A"))
        table = Table::IlluminantA;
    else if (name == QLatin1String("D50"))
        table = Table::IlluminantD50;
    else if (name == QLatin1String("D55"))
        table = Table::IlluminantD55;
    else if (name == QLatin1String("D65"))
        table = Table::IlluminantD65;
    else
        return false;
    return true;
}

bool RoomLight::fromJson(const QJsonObject &room, RoomLight &light, QString *error)
{
    // Filled in a local copy, so `light` is left untouched when any check fails; `fault` keeps
    // only the first problem found.
    RoomLight l;
    l.m_illuminant = room.value(QStringLiteral("illuminant")).toString(l.m_illuminant);
    CieData::Table table;
    QString fault;
    if (!illuminantTable(l.m_illuminant, table))
        fault = QStringLiteral("room: \"illuminant\" must be A, D50, D55 or D65");
    // A missing "lux" reads as -1 and is refused, while a missing "screenReflectance" reads as 0
    // and passes.
    l.m_lux = room.value(QStringLiteral("lux")).toDouble(-1.0);
    if (fault.isEmpty() && l.m_lux < 0.0)
        fault = QStringLiteral("room: \"lux\" must be a number >= 0");
    l.m_screenReflectance = room.value(QStringLiteral("screenReflectance")).toDouble(0.0);
    if (fault.isEmpty() && (l.m_screenReflectance < 0.0 || l.m_screenReflectance > 1.0))
        fault = QStringLiteral("room: \"screenReflectance\" must be 0..1");
    if (!fault.isEmpty()) {
        if (error)
            *error = fault;
        return false;
    }
    light = l;
    return true;
}

Spectrum RoomLight::irradiance() const
{
    CieData::Table table = CieData::Table::IlluminantD50;
    // On an unknown name `table` is left as D50, so the return value needs no check.
    illuminantTable(m_illuminant, table);
    const Spectrum shape = Spectrum::fromTable(table);
    const double shapeLux = shape.tristimulus().Y;
    // For example, a shape with Y = 100 and m_lux = 500 gives a factor of 5. A shape with zero Y
    // gives an empty spectrum instead of dividing by zero.
    return shapeLux > 0.0 ? shape * (m_lux / shapeLux) : Spectrum();
}

Spectrum RoomLight::flare() const
{
    return irradiance() * (m_screenReflectance / M_PI);
}
