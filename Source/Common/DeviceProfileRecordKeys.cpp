/*
 * Defines the store's group and key names and the texts its values are written as, and maps
 * monitor types, white points and printer types to and from those texts. Two function-local tables
 * pair each enum value with a reference to its text. The converters scan them linearly, give an
 * empty text for an unknown value and a fallback enum for unknown text. Matching is exact and
 * case-sensitive.
 */
#include "DeviceProfileRecordKeys.h"

// The text, not the constant's name, is what the store holds. Several differ, such as
// DISPLAY_AMBIENT_LUX_KEY stored as "AmbientLuxMeasurement", so renaming a constant is harmless
// but editing a text changes the format.
const QString DeviceProfileRecordKeys::DEVICES_SECTION_KEY = QStringLiteral("Devices");
const QString DeviceProfileRecordKeys::DISPLAYS_SECTION_KEY = QStringLiteral("Displays");
const QString DeviceProfileRecordKeys::PRINTERS_SECTION_KEY = QStringLiteral("Printers");
const QString DeviceProfileRecordKeys::PROFILE_FILENAME_KEY = QStringLiteral("ProfileFilename");
const QString DeviceProfileRecordKeys::PROFILE_CREATION_DATE_KEY
    = QStringLiteral("ProfileCreatedDate");
const QString DeviceProfileRecordKeys::PROFILE_OPTIMIZED_KEY = QStringLiteral("IsProfileOptimized");
const QString DeviceProfileRecordKeys::REMINDER_KEY = QStringLiteral("Reminder");
const QString DeviceProfileRecordKeys::DISPLAY_PRESET_NAME_KEY = QStringLiteral("PresetKeyName");
const QString DeviceProfileRecordKeys::PRINTER_TYPE = QStringLiteral("PrinterType");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE = QStringLiteral("DisplayType");
const QString DeviceProfileRecordKeys::DISPLAY_CONNECTED = QStringLiteral("DisplayConnected");
const QString DeviceProfileRecordKeys::DISPLAY_CALIBRATION_SETTINGS_KEY
    = QStringLiteral("AdvancedCalibrationSettings");
const QString DeviceProfileRecordKeys::DISPLAY_OPTIMIZE_LUMINANCE_KEY
    = QStringLiteral("OptimizeLuminance");
const QString DeviceProfileRecordKeys::DISPLAY_PRECAL_KEY = QStringLiteral("PreCal");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_KEY = QStringLiteral("WhitePoint");
const QString DeviceProfileRecordKeys::DISPLAY_AMBIENT_LEVEL_KEY = QStringLiteral("AmbientLevel");
const QString DeviceProfileRecordKeys::DISPLAY_AMBIENT_LUX_KEY
    = QStringLiteral("AmbientLuxMeasurement");
const QString DeviceProfileRecordKeys::DISPLAY_ENABLE_DDC_KEY = QStringLiteral("EnableDDC");
const QString DeviceProfileRecordKeys::DISPLAY_FLARE_CORRECT = QStringLiteral("FlareCorrection");
const QString DeviceProfileRecordKeys::DISPLAY_PRINT_SIMULATION = QStringLiteral("PrintSimulation");
const QString DeviceProfileRecordKeys::DISPLAY_KELOD3_CAL_MATRIX_KEY
    = QStringLiteral("CalibrationMatrix");
const QString DeviceProfileRecordKeys::AMBIENT_MONITORING_MODE
    = QStringLiteral("AmbientMonitoringMode");
const QString DeviceProfileRecordKeys::PERFORM_AMBIENT_LIGHT_PERIOD
    = QStringLiteral("PerformAmbientLightPeriod");
const QString DeviceProfileRecordKeys::WELCOME_SCREEN_SHOW_KEY
    = QStringLiteral("ShowWelcomeScreenOnStartUp");
const QString DeviceProfileRecordKeys::ENABLE_SOFT_PROOF = QStringLiteral("EnableSoftProof");
const QString DeviceProfileRecordKeys::ENABLE_SIMULATION = QStringLiteral("EnableSimulation");
const QString DeviceProfileRecordKeys::PRINTER_PROFILE_NAME = QStringLiteral("PrintProfile");
const QString DeviceProfileRecordKeys::SIMULATION_DEVICE_NAME = QStringLiteral("SimulationProfile");
const QString DeviceProfileRecordKeys::PRINT_PROFILE_COLORSPACE_NAME
    = QStringLiteral("PrintProfileColorSpace");

// These texts spell the MonitorType enumerator names. NOT_RECOGNISED has no text.
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_CRT = QStringLiteral("CRT");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_LCD = QStringLiteral("LCD");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_LCD_MARSK = QStringLiteral("LCD_MARSK");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_LAPTOP = QStringLiteral("LAPTOP");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_LCD_TESSOM2 = QStringLiteral("LCD_TESSOM2");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_LAPTOP_MARSK = QStringLiteral("LAPTOP_MARSK");
const QString DeviceProfileRecordKeys::DISPLAY_TYPE_PROJECTOR = QStringLiteral("PROJECTOR");

const QString DeviceProfileRecordKeys::NATIVE = QStringLiteral("Native");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D50 = QStringLiteral("D50");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D55 = QStringLiteral("D55");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D65 = QStringLiteral("D65");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D75 = QStringLiteral("D75");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_YXY = QStringLiteral("Yxy");
const QString DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_XYZ = QStringLiteral("XYZ");

// The trailing space is part of the stored text, making it four characters like "CMYK". Trimming
// it would change what is written.
const QString DeviceProfileRecordKeys::PRINTER_TYPE_RGB = QStringLiteral("RGB ");
const QString DeviceProfileRecordKeys::PRINTER_TYPE_CMYK = QStringLiteral("CMYK");

namespace {
// Holds a reference, not a copy, so each table row points at one of the static QStrings above,
// which live for the whole program.
struct MonitorTypeText
{
    MonitorType type;
    const QString &text;
};

struct WhitePointText
{
    WhitePoint whitePoint;
    const QString &text;
};

// Built on first use: the texts above are initialised at static-initialisation time.
const MonitorTypeText *monitorTypeTexts(int &count)
{
    // C++ guarantees that a function-local static is initialised only once, even when first calls
    // happen at the same time. NOT_RECOGNISED has no row.
    static const MonitorTypeText texts[] = {
        {CRT, DeviceProfileRecordKeys::DISPLAY_TYPE_CRT},
        {LCD, DeviceProfileRecordKeys::DISPLAY_TYPE_LCD},
        {LCD_MARSK, DeviceProfileRecordKeys::DISPLAY_TYPE_LCD_MARSK},
        {LAPTOP, DeviceProfileRecordKeys::DISPLAY_TYPE_LAPTOP},
        {LCD_TESSOM2, DeviceProfileRecordKeys::DISPLAY_TYPE_LCD_TESSOM2},
        {LAPTOP_MARSK, DeviceProfileRecordKeys::DISPLAY_TYPE_LAPTOP_MARSK},
        {PROJECTOR, DeviceProfileRecordKeys::DISPLAY_TYPE_PROJECTOR},
    };
    // Counts rows at compile time, 7 here, so adding a row needs no other change.
    count = int(sizeof(texts) / sizeof(texts[0]));
    return texts;
}

const WhitePointText *whitePointTexts(int &count)
{
    // WhitePointNone has no row, so it converts to empty text.
    static const WhitePointText texts[] = {
        {WhitePointNative, DeviceProfileRecordKeys::NATIVE},
        {WhitePointD50, DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D50},
        {WhitePointD55, DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D55},
        {WhitePointD65, DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D65},
        {WhitePointD75, DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_D75},
        {WhitePointYxy, DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_YXY},
        {WhitePointXYZ, DeviceProfileRecordKeys::DISPLAY_WHITE_POINT_XYZ},
    };
    count = int(sizeof(texts) / sizeof(texts[0]));
    return texts;
}
} // namespace

// Compares the int with each row's enum value. For example, 4 matches the fifth row and gives
// "LCD_TESSOM2", while 7 (NOT_RECOGNISED), negatives or 3000 fall through to an empty QString.
QString DeviceProfileRecordKeys::convertMonitorTypeToString(int type)
{
    int count = 0;
    const MonitorTypeText *texts = monitorTypeTexts(count);
    for (int i = 0; i < count; ++i) {
        if (texts[i].type == type)
            return texts[i].text;
    }
    return QString();
}

// The first exact match wins, so "lcd" or " LCD" give NOT_RECOGNISED. The empty text written for
// an unknown type does too, so type 7 written and read back stays 7.
MonitorType DeviceProfileRecordKeys::convertStringToMonitorType(const QString &text)
{
    int count = 0;
    const MonitorTypeText *texts = monitorTypeTexts(count);
    for (int i = 0; i < count; ++i) {
        if (texts[i].text == text)
            return texts[i].type;
    }
    return NOT_RECOGNISED;
}

// For example, WhitePointD65 (4) gives "D65", and WhitePointNone (0) gives empty text.
QString DeviceProfileRecordKeys::convertWhitePointToString(int whitePoint)
{
    int count = 0;
    const WhitePointText *texts = whitePointTexts(count);
    for (int i = 0; i < count; ++i) {
        if (texts[i].whitePoint == whitePoint)
            return texts[i].text;
    }
    return QString();
}

WhitePoint DeviceProfileRecordKeys::convertStringToWhitePoint(const QString &text)
{
    // "Yxy" and "XYZ" read back as none: the record keeps no coordinates, so a custom white
    // point read back would have no values.
    int count = 0;
    const WhitePointText *texts = whitePointTexts(count);
    for (int i = 0; i < count; ++i) {
        // So "D50" reads back as WhitePointD50, but "Yxy", written for WhitePointYxy (6), reads
        // back as WhitePointNone (0): these two do not round-trip.
        if (texts[i].text == text)
            return texts[i].whitePoint == WhitePointYxy || texts[i].whitePoint == WhitePointXYZ
                ? WhitePointNone
                : texts[i].whitePoint;
    }
    // Empty or unmatched text also lands here, so a missing key, an unknown value and a custom
    // white point all read back the same.
    return WhitePointNone;
}

// A switch rather than a table: any type other than the two printer types gives empty text.
QString DeviceProfileRecordKeys::convertPrinterTypeToString(int type)
{
    switch (type) {
    case PrinterTypeRGB:
        return PRINTER_TYPE_RGB;
    case PrinterTypeCMYK:
        return PRINTER_TYPE_CMYK;
    default:
        return QString();
    }
}
