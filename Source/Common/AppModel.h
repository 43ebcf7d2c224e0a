#pragma once

#include "CommonTypes.h"

#include <QString>

#include <string>

// Answers that belong to the product edition. Both programs run as the display edition.
class AppModel
{
public:
    static QString companyName();
    static QString applicationCreatorName();
    static QString applicationInstanceName();
    static QString deviceOfficialName();
    static std::string displayCalibrationMacBundleName();
    static std::string displayCalibrationMacAppName();
    static QString messageForLaunchinApp();
    static QString correctDisplayName();
    static QString getFlareMeasurementsID();
    static QString getLoggerName();
    static QString getMeasurementLoggerName();
    static QString getDisplayLoggerName();
    static bool isDeviceSupportedForAppFlavor(MeasurementDevice device);
    static bool isSensoryDeviceSupported(bool builtIn);
    static bool isDeviceMatrixSupported();
    static bool isUsingKeloProfilerStyle();
    static bool isProfileReminderVisible();
    static bool shouldShowProfileMessage();
    static bool shouldShowMessageTextAction();
    static bool isLaunchPaletteActionVisible();
    static bool isPreferencesActionVisible();
    static bool isAmbientMonitoringActionVisible();
    static bool isLaunchProfileDisplayActionVisible();
    static bool isQuitActionVisible();

    // Installs the application style on the running QApplication. Defined beside the style in
    // the Wizard library (AppModelStyle.cpp), which stands above Common: link Wizard to call it.
    static void setStyleSheet();
};
