#pragma once

#include <QMetaType>
#include <QString>

// The generic display technologies; a generic matrix has the internal key "Generic Type %1"
// with its number. 0 stands for a key that is not generic.
enum CalibrationMatrixEnum {
    CalibrationMatrixNone = 0,
    CalibrationMatrixCustom = 1,
    CalibrationMatrixCRT = 2,
    CalibrationMatrixCCFL = 3,
    CalibrationMatrixCCFLType2 = 4,
    CalibrationMatrixCCFLType3 = 5,
    CalibrationMatrixWideGamutCCFL = 6,
    CalibrationMatrixWideGamutCCFLType2 = 7,
    CalibrationMatrixWideGamutCCFLType3 = 8,
    CalibrationMatrixWhiteLED = 9,
    CalibrationMatrixWhiteLEDType2 = 10,
    CalibrationMatrixWhiteLEDType3 = 11,
    CalibrationMatrixRGBLED = 12,
    CalibrationMatrixRGBLEDType2 = 13,
    CalibrationMatrixRGBLEDType3 = 14,
    CalibrationMatrixOLED = 15,
    CalibrationMatrixAMOLED = 16,
    CalibrationMatrixPlasma = 17,
    CalibrationMatrixGBLED = 18,
    CalibrationMatrixProjectorRGBFilterWheel = 19,
    CalibrationMatrixProjectorRGBWFilterWheel = 20,
    CalibrationMatrixProjectorRGBCMYFilterWheel = 21,
    CalibrationMatrixProjector = 22
};

// One display-technology matrix as the instrument reports it, identified by its internal key.
class CalibrationMatrix
{
public:
    CalibrationMatrix() = default;
    CalibrationMatrix(const QString &type, const QString &typeString,
        const QString &calibrationSource, const QString &displayName, const QString &internalKey);

    // Sets the key and its technology; a generic key also gives the technology's name.
    void setInternalKeyName(const QString &key);

    // 1..22 for exactly "Generic Type 1" .. "Generic Type 22", else 0.
    static CalibrationMatrixEnum toEnumValue(const QString &key);
    // The instrument's screen-measure mode for a technology.
    static QString deviceMeasurementMode(CalibrationMatrixEnum matrix);

    QString type;
    QString typeString;
    QString calibrationSource;
    QString displayName;
    QString internalKey;
    CalibrationMatrixEnum matrixType = CalibrationMatrixNone;
};

Q_DECLARE_METATYPE(CalibrationMatrix)
