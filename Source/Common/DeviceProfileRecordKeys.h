#pragma once

#include "CommonTypes.h"
#include "DeviceProfileTypes.h"

#include <QString>

// Group and key names of the per-device record store and the texts its values are stored as.
// The tray program reads the same store, so every text here is a file format.
class DeviceProfileRecordKeys
{
public:
    static const QString DEVICES_SECTION_KEY;
    static const QString DISPLAYS_SECTION_KEY;
    static const QString PRINTERS_SECTION_KEY;
    static const QString PROFILE_FILENAME_KEY;
    static const QString PROFILE_CREATION_DATE_KEY;
    static const QString PROFILE_OPTIMIZED_KEY;
    static const QString REMINDER_KEY;
    static const QString DISPLAY_PRESET_NAME_KEY;
    static const QString PRINTER_TYPE;
    static const QString DISPLAY_TYPE;
    static const QString DISPLAY_CONNECTED;
    static const QString DISPLAY_CALIBRATION_SETTINGS_KEY;
    static const QString DISPLAY_OPTIMIZE_LUMINANCE_KEY;
    static const QString DISPLAY_PRECAL_KEY;
    static const QString DISPLAY_WHITE_POINT_KEY;
    static const QString DISPLAY_AMBIENT_LEVEL_KEY;
    static const QString DISPLAY_AMBIENT_LUX_KEY;
    static const QString DISPLAY_ENABLE_DDC_KEY;
    static const QString DISPLAY_FLARE_CORRECT;
    static const QString DISPLAY_PRINT_SIMULATION;
    static const QString DISPLAY_KELOD3_CAL_MATRIX_KEY;
    static const QString AMBIENT_MONITORING_MODE;
    static const QString PERFORM_AMBIENT_LIGHT_PERIOD;
    static const QString WELCOME_SCREEN_SHOW_KEY;
    static const QString ENABLE_SOFT_PROOF;
    static const QString ENABLE_SIMULATION;
    static const QString PRINTER_PROFILE_NAME;
    static const QString SIMULATION_DEVICE_NAME;
    static const QString PRINT_PROFILE_COLORSPACE_NAME;

    static const QString DISPLAY_TYPE_CRT;
    static const QString DISPLAY_TYPE_LCD;
    static const QString DISPLAY_TYPE_LCD_MARSK;
    static const QString DISPLAY_TYPE_LAPTOP;
    static const QString DISPLAY_TYPE_LCD_TESSOM2;
    static const QString DISPLAY_TYPE_LAPTOP_MARSK;
    static const QString DISPLAY_TYPE_PROJECTOR;

    // Also the stored "AmbientLevel" of a native target luminance.
    static const QString NATIVE;
    static const QString DISPLAY_WHITE_POINT_D50;
    static const QString DISPLAY_WHITE_POINT_D55;
    static const QString DISPLAY_WHITE_POINT_D65;
    static const QString DISPLAY_WHITE_POINT_D75;
    static const QString DISPLAY_WHITE_POINT_YXY;
    static const QString DISPLAY_WHITE_POINT_XYZ;

    static const QString PRINTER_TYPE_RGB;
    static const QString PRINTER_TYPE_CMYK;

    // Unknown types are stored as empty text and read back as NOT_RECOGNISED.
    static QString convertMonitorTypeToString(int type);
    static MonitorType convertStringToMonitorType(const QString &text);
    // Unknown white points are stored as empty text and read back as WhitePointNone.
    static QString convertWhitePointToString(int whitePoint);
    static WhitePoint convertStringToWhitePoint(const QString &text);
    // Written only; never parsed back.
    static QString convertPrinterTypeToString(int type);
};
