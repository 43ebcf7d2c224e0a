/*
 * Gives fixed answers for the product edition: names for branding, the bundle and the log file,
 * two translated texts, and feature switches. Each getter returns either a constant or a
 * translation and reads no state.
 */
#include "AppModel.h"

#include <QCoreApplication>

QString AppModel::companyName()
{
    return QStringLiteral("Varnex");
}

QString AppModel::applicationCreatorName()
{
    return QStringLiteral("TintoroDisplay");
}

QString AppModel::applicationInstanceName()
{
    return QStringLiteral("TintoroDisplay");
}

QString AppModel::deviceOfficialName()
{
    return QStringLiteral("Tintoro");
}

std::string AppModel::displayCalibrationMacBundleName()
{
    return "com.varnex.tintoro.display.calibration";
}

std::string AppModel::displayCalibrationMacAppName()
{
    return "TintoroDisplay.app";
}

QString AppModel::messageForLaunchinApp()
{
    // Looked up in the "QObject" context with "MenuItem" as disambiguation, so a translation entry
    // must carry the same context and comment to match.
    return QCoreApplication::translate("QObject", "Launch Tintoro Display...", "MenuItem");
}

QString AppModel::correctDisplayName()
{
    // Returns a template with a %1 placeholder for callers to fill. For example, arg(2) on the
    // untranslated text gives "Display 2".
    return QCoreApplication::translate("QObject", "Display %1");
}

QString AppModel::getFlareMeasurementsID()
{
    return QStringLiteral("FlareMeasurements");
}

QString AppModel::getLoggerName()
{
    return QStringLiteral("TintoroDisplayTrayLogger.txt");
}

// The measurement and display log names both resolve to getLoggerName().
QString AppModel::getMeasurementLoggerName()
{
    return getLoggerName();
}

QString AppModel::getDisplayLoggerName()
{
    return getLoggerName();
}

bool AppModel::isDeviceSupportedForAppFlavor(MeasurementDevice device)
{
    // Only DeviceKeloD3 is accepted; every other MeasurementDevice value returns false.
    return device == DeviceKeloD3;
}

bool AppModel::isSensoryDeviceSupported(bool)
{
    // The built-in flag is ignored, and the answer is always false.
    return false;
}

bool AppModel::isDeviceMatrixSupported()
{
    return true;
}

bool AppModel::isUsingKeloProfilerStyle()
{
    return false;
}

bool AppModel::isProfileReminderVisible()
{
    return true;
}

bool AppModel::shouldShowProfileMessage()
{
    return true;
}

bool AppModel::shouldShowMessageTextAction()
{
    return false;
}

bool AppModel::isLaunchPaletteActionVisible()
{
    return false;
}

bool AppModel::isPreferencesActionVisible()
{
    return true;
}

bool AppModel::isAmbientMonitoringActionVisible()
{
    return true;
}

bool AppModel::isLaunchProfileDisplayActionVisible()
{
    return true;
}

bool AppModel::isQuitActionVisible()
{
    return true;
}
