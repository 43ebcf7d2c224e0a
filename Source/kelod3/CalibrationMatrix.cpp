/*
 * Holds one instrument matrix and maps its internal key to a generic technology number, and that
 * number to the instrument's screen-measure mode.
 */
#include "CalibrationMatrix.h"

#include "CalibrationMatrixType.h"

#include <VarnexDevice.h>

#include <QRegularExpression>

CalibrationMatrix::CalibrationMatrix(const QString &type, const QString &typeString,
    const QString &calibrationSource, const QString &displayName, const QString &internalKey)
    : type(type)
    , typeString(typeString)
    , calibrationSource(calibrationSource)
    , displayName(displayName)
    , internalKey(internalKey)
{
    // Registered at each construction with arguments, so the type can travel in queued signals.
    qRegisterMetaType<CalibrationMatrix>("CalibrationMatrix");
}

void CalibrationMatrix::setInternalKeyName(const QString &key)
{
    internalKey = key;
    matrixType = toEnumValue(key);
    // A key that is not generic keeps the display name already set; only a generic key replaces it
    // with the table's name.
    if (matrixType != CalibrationMatrixNone)
        displayName = CalibrationMatrixType::getCalibrationMatrixType().value(matrixType);
}

CalibrationMatrixEnum CalibrationMatrix::toEnumValue(const QString &key)
{
    // "Generic Type 7" gives 7, CalibrationMatrixWideGamutCCFLType3; "Generic Type 07" fails the
    // pattern, and "Generic Type 30" matches but falls outside 1..22, so both give
    // CalibrationMatrixNone.
    static const QRegularExpression generic(QStringLiteral("^Generic Type ([1-9][0-9]?)$"));
    const QRegularExpressionMatch match = generic.match(key);
    if (!match.hasMatch())
        return CalibrationMatrixNone;
    const int value = match.captured(1).toInt();
    return value >= CalibrationMatrixCustom && value <= CalibrationMatrixProjector
        ? CalibrationMatrixEnum(value)
        : CalibrationMatrixNone;
}

QString CalibrationMatrix::deviceMeasurementMode(CalibrationMatrixEnum matrix)
{
    // Every technology but plasma and CRT, None included, uses the LCD mode.
    VnxStringRef mode = kVnxDeviceKeloDisplay3ScreenMeasureModeLCD;
    if (matrix == CalibrationMatrixPlasma)
        mode = kVnxDeviceKeloDisplay3ScreenMeasureModeBurst;
    else if (matrix == CalibrationMatrixCRT)
        mode = kVnxDeviceKeloDisplay3ScreenMeasureModeCRT;
    return QString::fromUtf8(VnxStringGetCString(mode));
}
