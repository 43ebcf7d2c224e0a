#pragma once

#include "ColourTypes.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Runs ArgyllCMS's colprof, when it is installed, on exactly the readings our engine saw, so
// that both profiles can be judged the same way.
class ColprofRunner
{
public:
    // The colprof on the PATH, or empty.
    static QString program();

    // Writes the readings as a .ti3 file in `folder` under `name` and runs colprof with the
    // given model arguments ("-as": matrix/shaper, "-ax": XYZ table). The profile's bytes, or
    // empty with `error` set.
    static QByteArray profile(const QString &folder, const QString &name,
        const QVector<DeviceRgb> &targets, const QVector<Xyz> &readings,
        const QStringList &modelArguments, QString *error);
};
