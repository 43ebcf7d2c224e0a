/*
 * Reads and writes the profile records of displays and printers through a settings-style writer
 * that keeps a current group path. Displays sit under Devices/Displays/name and printers under
 * Devices/Printers/printer/paper; proofing and welcome-screen values sit outside those groups.
 * Every method enters the groups it needs and leaves them again before returning, so each call
 * starts and ends at the same level. The begin and end calls must balance: one too few leaves
 * later keys written into the wrong group. Stored enumeration numbers are range-checked before
 * use.
 */
#include "DeviceProfileRecordManager.h"

#include "DisplayBranchData.h"
#include "IDeviceProfileRecordWriter.h"
#include "MonitorInfo.h"
#include "PrinterBranchData.h"

#include <QSet>

namespace {
// Stored numbers outside the enumerations count as absent: a value cast into an enumeration
// that has no such value is undefined, and the tray program would act on it.
bool isAmbientMonitoringMode(int value)
{
    // Both bounds are inclusive; any stored number outside the first and last modes counts as
    // absent.
    return value >= AmbientMonitoringOff && value <= AmbientMonitoringNotify;
}

// Inclusive range from the one-minute period through the one-day period.
bool isAmbientLightReminderPeriod(int value)
{
    return value >= AmbientPeriodOneMinute && value <= AmbientPeriodOneDay;
}
} // namespace

// Takes ownership of the writer through the unique_ptr member, so the writer is deleted with the
// manager.
DeviceProfileRecordManager::DeviceProfileRecordManager(
    IDeviceProfileRecordWriter *writer, Clock clock)
    : _writer(writer)
    , _clock(std::move(clock))
{ }

DeviceProfileRecordManager::~DeviceProfileRecordManager() = default;

// Enters all three groups whatever their state and returns only whether the display's own group
// existed; leaveDisplay closes all three in every case.
bool DeviceProfileRecordManager::enterDisplay(const QString &name)
{
    _writer->beginGroup(DEVICES_SECTION_KEY);
    _writer->beginGroup(DISPLAYS_SECTION_KEY);
    return _writer->beginGroup(name);
}

void DeviceProfileRecordManager::leaveDisplay()
{
    _writer->endGroup();
    _writer->endGroup();
    _writer->endGroup();
}

// Writes one key under a display's group and returns to the top level.
void DeviceProfileRecordManager::setDisplayValue(
    const QString &name, const QString &key, const QVariant &value)
{
    enterDisplay(name);
    _writer->setValue(key, value);
    leaveDisplay();
}

// Lists the child groups at the end of `path`, then leaves exactly as many groups as it entered;
// an empty path lists the top-level groups.
QStringList DeviceProfileRecordManager::childGroupsOf(const QStringList &path)
{
    for (const QString &group : path)
        _writer->beginGroup(group);
    const QStringList children = _writer->getChildGroups();
    for (int i = 0; i < path.size(); ++i)
        _writer->endGroup();
    return children;
}

// Writes the record under the display's monitor name. The advanced keys are written only when
// advanced calibration is on; otherwise any earlier values of them stay as they were.
void DeviceProfileRecordManager::updateDisplayProfileRecord(DisplayBranchData &display)
{
    enterDisplay(display.deviceName);
    _writer->setValue(PROFILE_FILENAME_KEY, display.profileName);
    _writer->setValue(PROFILE_CREATION_DATE_KEY, display.profileDate);
    _writer->setValue(REMINDER_KEY, display.reminder);
    _writer->setValue(DISPLAY_TYPE, convertMonitorTypeToString(display.monitorType));
    const bool advanced = display.advancedCalibration();
    _writer->setValue(DISPLAY_CALIBRATION_SETTINGS_KEY, advanced);
    _writer->setValue(DISPLAY_PRESET_NAME_KEY, display.displayPresetName());
    if (advanced) {
        _writer->setValue(DISPLAY_OPTIMIZE_LUMINANCE_KEY, int(display.ambientLuminanceMode()));
        _writer->setValue(DISPLAY_PRECAL_KEY, display.doPreCal());
        _writer->setValue(DISPLAY_WHITE_POINT_KEY, convertWhitePointToString(display.whitePoint()));
        _writer->setValue(DISPLAY_FLARE_CORRECT, display.doFlareCorrection());
        _writer->setValue(DISPLAY_PRINT_SIMULATION, display.printSimulation());
        // The ambient level key holds either the NATIVE marker or a number; getDeviceProfileRecord
        // tells the two apart by comparing the stored string with NATIVE.
        if (display.isNativeLuminance())
            _writer->setValue(DISPLAY_AMBIENT_LEVEL_KEY, NATIVE);
        else
            _writer->setValue(DISPLAY_AMBIENT_LEVEL_KEY, display.targetLuminance());
        _writer->setValue(DISPLAY_AMBIENT_LUX_KEY, display.ambientLux);
    }
    leaveDisplay();
}

// Printer records are kept one per paper, so four groups are entered and four are left.
void DeviceProfileRecordManager::updatePrinterProfileRecord(PrinterBranchData &printer)
{
    _writer->beginGroup(DEVICES_SECTION_KEY);
    _writer->beginGroup(PRINTERS_SECTION_KEY);
    _writer->beginGroup(printer.deviceName);
    _writer->beginGroup(printer.paperType);
    _writer->setValue(PROFILE_FILENAME_KEY, printer.profileName);
    _writer->setValue(PROFILE_CREATION_DATE_KEY, printer.profileDate);
    _writer->setValue(REMINDER_KEY, printer.reminder);
    _writer->setValue(PROFILE_OPTIMIZED_KEY, printer.performOptimization);
    _writer->setValue(PRINTER_TYPE, convertPrinterTypeToString(printer.printerType));
    for (int i = 0; i < 4; ++i)
        _writer->endGroup();
}

void DeviceProfileRecordManager::updateDisplaySpecificSetting(
    const QString &key, const QVariant &value, const QString &displayName)
{
    setDisplayValue(displayName, key, value);
}

// Returns the profile file name of the removed paper record, or an empty string when the printer
// has no such paper, in which case nothing is removed.
QString DeviceProfileRecordManager::removePrinterProfileRecord(
    const QString &printer, const QString &paper)
{
    _writer->beginGroup(DEVICES_SECTION_KEY);
    _writer->beginGroup(PRINTERS_SECTION_KEY);
    _writer->beginGroup(printer);
    QString fileName;
    // The paper is entered only when listed, so an unknown paper is never entered and is never
    // removed.
    if (_writer->getChildGroups().contains(paper)) {
        _writer->beginGroup(paper);
        fileName = _writer->getStringValue(PROFILE_FILENAME_KEY);
        _writer->endGroup();
        // The remove runs after the paper group is left, so the paper is named relative to the
        // printer group.
        _writer->remove(paper);
    }
    // Three groups were entered above whatever happened, so three are left.
    for (int i = 0; i < 3; ++i)
        _writer->endGroup();
    return fileName;
}

void DeviceProfileRecordManager::updateProofingValues(bool softProof, bool simulation,
    QString printProfile, QString simulationProfile, QString colourSpace)
{
    _writer->setBoolValue(ENABLE_SOFT_PROOF, softProof);
    _writer->setBoolValue(ENABLE_SIMULATION, simulation);
    _writer->setValue(PRINTER_PROFILE_NAME, printProfile);
    _writer->setValue(SIMULATION_DEVICE_NAME, simulationProfile);
    _writer->setValue(PRINT_PROFILE_COLORSPACE_NAME, colourSpace);
}

void DeviceProfileRecordManager::updateProofingValues(QString printProfile, PrinterType type)
{
    _writer->setValue(PRINTER_PROFILE_NAME, printProfile, true);
    _writer->setValue(PRINT_PROFILE_COLORSPACE_NAME, convertPrinterTypeToString(type), true);
}

// Gives the papers recorded for one printer; an unknown printer gives an empty list.
QStringList DeviceProfileRecordManager::getProfiledPaperListForPrinter(QString printer)
{
    return childGroupsOf({DEVICES_SECTION_KEY, PRINTERS_SECTION_KEY, printer});
}

// An absent record comes back default-constructed, with type, name and keys unset.
DeviceProfileRecord DeviceProfileRecordManager::getDeviceProfileRecord(
    DeviceType type, QString name, QString paper)
{
    const bool printer = type == DeviceTypePrinter;
    // Counts the groups entered. A display or a missing printer needs 3; a printer that exists
    // needs 4, because the paper group is entered even when that paper is absent.
    int depth = 3;
    _writer->beginGroup(DEVICES_SECTION_KEY);
    _writer->beginGroup(printer ? PRINTERS_SECTION_KEY : DISPLAYS_SECTION_KEY);
    bool existed = _writer->beginGroup(name);
    if (printer && existed) {
        existed = _writer->beginGroup(paper);
        ++depth;
    }
    DeviceProfileRecord record;
    if (existed) {
        record.type = type;
        record.name = name;
        if (printer)
            record.paperName = paper;
        record.profileFilename = _writer->getStringValue(PROFILE_FILENAME_KEY);
        record.profileCreatedDate = _writer->getDateTimeValue(PROFILE_CREATION_DATE_KEY);
        record.reminder = _writer->getIntValue(REMINDER_KEY);
        if (printer) {
            record.isProfileOptimized = _writer->getBoolValue(PROFILE_OPTIMIZED_KEY);
        } else {
            const QString preset = _writer->getStringValue(DISPLAY_PRESET_NAME_KEY);
            // A record without a preset name reports "DEFAULT".
            record.presetKeyName = preset.isEmpty() ? QStringLiteral("DEFAULT") : preset;
            record.displayType = convertStringToMonitorType(_writer->getStringValue(DISPLAY_TYPE));
            // Defaults differ by key: a missing DDC or flare key reads false, while a missing
            // print-simulation key reads true.
            record.enableDDC = _writer->isKeyPresent(DISPLAY_ENABLE_DDC_KEY)
                && _writer->getBoolValue(DISPLAY_ENABLE_DDC_KEY);
            record.flareCorrection = _writer->isKeyPresent(DISPLAY_FLARE_CORRECT)
                && _writer->getBoolValue(DISPLAY_FLARE_CORRECT);
            record.printSimulation = !_writer->isKeyPresent(DISPLAY_PRINT_SIMULATION)
                || _writer->getBoolValue(DISPLAY_PRINT_SIMULATION);
            record.advancedCalibration = _writer->getBoolValue(DISPLAY_CALIBRATION_SETTINGS_KEY);
            record.luminanceMode = _writer->getIntValue(DISPLAY_OPTIMIZE_LUMINANCE_KEY);
            record.preCal = _writer->getBoolValue(DISPLAY_PRECAL_KEY);
            record.whitePoint
                = convertStringToWhitePoint(_writer->getStringValue(DISPLAY_WHITE_POINT_KEY));
            // A native level is reported as -1.0 with the flag set; any other stored text is read
            // as a number.
            if (_writer->getStringValue(DISPLAY_AMBIENT_LEVEL_KEY) == NATIVE) {
                record.isAmbientLevelNative = true;
                record.ambientLevel = -1.0;
            } else {
                record.isAmbientLevelNative = false;
                record.ambientLevel = _writer->getDoubleValue(DISPLAY_AMBIENT_LEVEL_KEY);
            }
            record.ambientLux = _writer->getDoubleValue(DISPLAY_AMBIENT_LUX_KEY);
            const int mode = _writer->getIntValue(AMBIENT_MONITORING_MODE);
            // Modes and periods out of range read as 0, unlike the getters below, which store a
            // default in that case.
            record.ambientMonitoringMode = isAmbientMonitoringMode(mode) ? mode : 0;
            const int period = _writer->getIntValue(PERFORM_AMBIENT_LIGHT_PERIOD);
            record.ambientMonitoringPeriod = isAmbientLightReminderPeriod(period) ? period : 0;
            record.calibrationMatrix = _writer->getStringValue(DISPLAY_KELOD3_CAL_MATRIX_KEY);
        }
    }
    for (int i = 0; i < depth; ++i)
        _writer->endGroup();
    return record;
}

QStringList DeviceProfileRecordManager::getDisplayNames()
{
    return childGroupsOf({DEVICES_SECTION_KEY, DISPLAYS_SECTION_KEY});
}

// One entry per recorded display in getDisplayNames order; a display without a file name gives an
// empty string, so both lists stay the same length.
QStringList DeviceProfileRecordManager::getDisplayProfileNames()
{
    QStringList names;
    for (const QString &display : getDisplayNames()) {
        enterDisplay(display);
        names << _writer->getStringValue(PROFILE_FILENAME_KEY);
        leaveDisplay();
    }
    return names;
}

QStringList DeviceProfileRecordManager::getDisplayWithExpiredProfilesNames()
{
    // The injected clock, when set, replaces the current local time; this lets the cut-off be
    // fixed.
    const QDateTime now = _clock ? _clock() : QDateTime::currentDateTime();
    QStringList overdue;
    for (const QString &display : getDisplayNames()) {
        enterDisplay(display);
        const QDateTime created = _writer->getDateTimeValue(PROFILE_CREATION_DATE_KEY);
        const int reminder = _writer->getIntValue(REMINDER_KEY);
        leaveDisplay();
        // A negative reminder means the display is never reported.
        if (reminder < 0)
            continue;
        // A missing or unreadable date is earlier than any date.
        if (!created.isValid() || created < now.addDays(-reminder))
            overdue << display;
    }
    return overdue;
}

// The set drops duplicate monitor names, so each display is written once.
void DeviceProfileRecordManager::updateDisplaysConnected(DisplayBranchData display)
{
    QSet<QString> connected;
    for (const MonitorInfo *monitor : qAsConst(display.monitorsInfo)) {
        // A record without a name would land in the section itself.
        if (!monitor->monitorDisplayName.isEmpty())
            connected.insert(monitor->monitorDisplayName);
    }
    for (const QString &name : qAsConst(connected)) {
        enterDisplay(name);
        _writer->setValue(DISPLAY_CONNECTED, true);
        leaveDisplay();
    }
    // getDisplayNames is read after the connected displays are written, so it may list them;
    // contains skips them, leaving only the displays not in the branch to be marked false.
    for (const QString &name : getDisplayNames()) {
        if (connected.contains(name))
            continue;
        enterDisplay(name);
        _writer->setValue(DISPLAY_CONNECTED, false);
        leaveDisplay();
    }
}

// Maps profile file name to printer type. Two papers with the same file name share one key, and
// the one visited later replaces the earlier.
QHash<QString, QString> DeviceProfileRecordManager::getPrinterProfileNames()
{
    QHash<QString, QString> names;
    for (const QString &printer : childGroupsOf({DEVICES_SECTION_KEY, PRINTERS_SECTION_KEY})) {
        for (const QString &paper : getProfiledPaperListForPrinter(printer)) {
            for (const QString &group : {DEVICES_SECTION_KEY, PRINTERS_SECTION_KEY, printer, paper})
                _writer->beginGroup(group);
            names.insert(_writer->getStringValue(PROFILE_FILENAME_KEY),
                _writer->getStringValue(PRINTER_TYPE));
            for (int i = 0; i < 4; ++i)
                _writer->endGroup();
        }
    }
    return names;
}

// False when the printer or the paper is not recorded or the key reads false. The three outer
// groups are always entered, so three are always left.
bool DeviceProfileRecordManager::isProfileOptimized(QString printer, QString paper)
{
    _writer->beginGroup(DEVICES_SECTION_KEY);
    _writer->beginGroup(PRINTERS_SECTION_KEY);
    bool optimized = false;
    const bool printerExists = _writer->beginGroup(printer);
    if (printerExists && _writer->getChildGroups().contains(paper)) {
        _writer->beginGroup(paper);
        optimized = _writer->getBoolValue(PROFILE_OPTIMIZED_KEY);
        _writer->endGroup();
    }
    for (int i = 0; i < 3; ++i)
        _writer->endGroup();
    return optimized;
}

void DeviceProfileRecordManager::updateWelcomeScreenSettings(bool show)
{
    _writer->setBoolValue(WELCOME_SCREEN_SHOW_KEY, show);
}

bool DeviceProfileRecordManager::getWelcomeScreenSettings()
{
    return _writer->getBoolValue(WELCOME_SCREEN_SHOW_KEY);
}

// The presence check stops a missing key from counting as whatever getIntValue returns for it,
// which could fall inside the range. A missing or out-of-range mode is replaced in the store by
// AutoCorrect, so the next read finds a stored value.
AmbientMonitoringMode DeviceProfileRecordManager::getAmbientMonitoringMode(QString displayName)
{
    enterDisplay(displayName);
    const bool present = _writer->isKeyPresent(AMBIENT_MONITORING_MODE);
    const int mode = _writer->getIntValue(AMBIENT_MONITORING_MODE);
    leaveDisplay();
    if (present && isAmbientMonitoringMode(mode))
        return AmbientMonitoringMode(mode);
    setAmbientMonitoringMode(displayName, AmbientMonitoringAutoCorrect);
    return AmbientMonitoringAutoCorrect;
}

void DeviceProfileRecordManager::setAmbientMonitoringMode(
    QString displayName, AmbientMonitoringMode mode)
{
    setDisplayValue(displayName, AMBIENT_MONITORING_MODE, int(mode));
}

// Follows the same rule as the mode: a missing or out-of-range period is stored as five minutes
// and returned.
AmbientLightReminderPeriod DeviceProfileRecordManager::getAmbientMonitoringPeriod(
    QString displayName)
{
    enterDisplay(displayName);
    const bool present = _writer->isKeyPresent(PERFORM_AMBIENT_LIGHT_PERIOD);
    const int period = _writer->getIntValue(PERFORM_AMBIENT_LIGHT_PERIOD);
    leaveDisplay();
    if (present && isAmbientLightReminderPeriod(period))
        return AmbientLightReminderPeriod(period);
    setAmbientMonitoringPeriod(displayName, AmbientPeriodFiveMinutes);
    return AmbientPeriodFiveMinutes;
}

void DeviceProfileRecordManager::setAmbientMonitoringPeriod(
    QString displayName, AmbientLightReminderPeriod period)
{
    setDisplayValue(displayName, PERFORM_AMBIENT_LIGHT_PERIOD, int(period));
}
