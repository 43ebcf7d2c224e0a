/*
 * Gives each generic display technology, 1 to 22, its translated name. Callers look a name up by
 * enum value; CalibrationMatrixNone has no entry, so value() returns an empty string for it, and
 * setInternalKeyName looks up only values other than None.
 */
#include "CalibrationMatrixType.h"

const QMap<CalibrationMatrixEnum, QString> &CalibrationMatrixType::getCalibrationMatrixType()
{
    // Built once, at the first call, in the language then in use; a later change of language
    // leaves these names as they were. QMap keeps the entries in enum order.
    static const QMap<CalibrationMatrixEnum, QString> names {
        {CalibrationMatrixCustom, QObject::tr("Custom")},
        {CalibrationMatrixCRT, QObject::tr("CRT")},
        {CalibrationMatrixCCFL, QObject::tr("CCFL")},
        {CalibrationMatrixCCFLType2, QObject::tr("CCFL Type2")},
        {CalibrationMatrixCCFLType3, QObject::tr("CCFL Type3")},
        {CalibrationMatrixWideGamutCCFL, QObject::tr("Wide Gamut CCFL")},
        {CalibrationMatrixWideGamutCCFLType2, QObject::tr("Wide Gamut CCFL Type2")},
        {CalibrationMatrixWideGamutCCFLType3, QObject::tr("Wide Gamut CCFL Type3")},
        {CalibrationMatrixWhiteLED, QObject::tr("White LED")},
        {CalibrationMatrixWhiteLEDType2, QObject::tr("White LED Type2")},
        {CalibrationMatrixWhiteLEDType3, QObject::tr("White LED Type3")},
        {CalibrationMatrixRGBLED, QObject::tr("RGB LED")},
        {CalibrationMatrixRGBLEDType2, QObject::tr("RGB LED Type2")},
        {CalibrationMatrixRGBLEDType3, QObject::tr("RGB LED Type3")},
        {CalibrationMatrixOLED, QObject::tr("OLED")},
        {CalibrationMatrixAMOLED, QObject::tr("AMOLED")},
        {CalibrationMatrixPlasma, QObject::tr("Plasma")},
        {CalibrationMatrixGBLED, QObject::tr("GB-LED (RG Phosphor)")},
        {CalibrationMatrixProjectorRGBFilterWheel, QObject::tr("Projector (RGB Filter Wheel)")},
        {CalibrationMatrixProjectorRGBWFilterWheel, QObject::tr("Projector (RGBW Filter Wheel")},
        {CalibrationMatrixProjectorRGBCMYFilterWheel,
            QObject::tr("Projector (RGBCMY Filter Wheel)")},
        {CalibrationMatrixProjector, QObject::tr("Projector")},
    };
    // A reference to the one static map, valid for the rest of the program.
    return names;
}
