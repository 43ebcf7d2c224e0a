#pragma once

#include "CalibrationMatrix.h"

#include <QMap>
#include <QObject>

// The names of the generic display technologies, translated once at their first use.
class CalibrationMatrixType : public QObject
{
    Q_OBJECT
public:
    static const QMap<CalibrationMatrixEnum, QString> &getCalibrationMatrixType();
};
