#pragma once

#include "CalibrationMatrix.h"

#include <QList>
#include <QMetaType>

// The instrument's matrices in the order it listed them.
class CalibrationMatrixList : public QList<CalibrationMatrix>
{
public:
    void addMatrix(const CalibrationMatrix &matrix);
    // The index of the matrix whose internal key is the text, ignoring case; -1 when none is.
    int findIndexFromName(const QString &name) const;
};

Q_DECLARE_METATYPE(CalibrationMatrixList)
