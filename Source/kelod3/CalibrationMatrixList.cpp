#include "CalibrationMatrixList.h"

void CalibrationMatrixList::addMatrix(const CalibrationMatrix &matrix)
{
    append(matrix);
}

int CalibrationMatrixList::findIndexFromName(const QString &name) const
{
    // The whole key: "Generic Type 1" must not find "Generic Type 12".
    for (int i = 0; i < size(); ++i) {
        if (at(i).internalKey.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
