#pragma once

#include "ColourTypes.h"
#include "Matrix3.h"

#include <QByteArray>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

// What goes into a display profile, ready for the ICC writer. Relative values are adapted
// to D50 with the white at Y = 1.
struct ProfileContent
{
    int version = 2;
    QString description;
    QString copyright;
    QByteArray creator;
    QDateTime creationTime;

    Xyz luminance; // absolute white of the calibrated display, cd/m2
    Matrix3 adaptation; // Bradford from the display's white to D50

    // Matrix/shaper form.
    bool tableBased = false;
    Xyz colorants[3];
    QVector<quint16> toneCurves[3];

    // Table form: per channel the linear output for a drive (tabulated, 0..65535), and the
    // model over those outputs in both directions.
    QVector<quint16> linearCurves[3];
    std::function<Xyz(const double linear[3])> forward;
    std::function<void(const Xyz &relative, double linear[3])> inverse;

    QVector<quint16> videoCardTables[3]; // 256 entries each

    QVector<QPair<QString, QString>> dictionary;
    QByteArray mmodTag;
    QByteArray cxf3Text; // UTF-8, embedded in the colour library's private record tag
};
