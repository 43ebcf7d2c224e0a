/*
 * Backs the preferences dialog. It reads and writes the program-wide gamma, profile-version and
 * target-luminosity options through the settings interface. It edits per-display choices on the
 * monitor list held in the branch data and copies them into the display records. It relays
 * calibration matrices from a KeloD3 driver. Each use of the settings, manager, utilities or
 * driver is guarded by a null check, so a missing service turns setters into no-ops and makes
 * getters return defaults.
 */
#include "PreferencesModel.h"

#include "DeviceProfileRecordKeys.h"
#include "DeviceProfileRecordManager.h"
#include "DisplayBranchData.h"
#include "IBroltDriver.h"
#include "IBroltSettings.h"
#include "IUtilities.h"
#include "KeloD3Driver.h"
#include "MonitorInfo.h"

QString PreferencesModel::NONE_TECH_TYPE()
{
    // This translated text also works as a sentinel that setDisplayTechnologyType ignores.
    return QObject::tr("No Entry");
}

PreferencesModel::PreferencesModel(IBroltDriver *driver, IBroltSettings *settings,
    BaseWizardBranchData &branchData, DeviceProfileRecordManager *manager, IUtilities *utilities)
    : QObject(nullptr)
    , _driver(driver)
    , _settings(settings)
    , _branchData(branchData)
    , _manager(manager)
    , _utilities(utilities)
{
    registerListeners();
}

void PreferencesModel::registerListeners()
{
    // Only a KeloD3Driver has this signal, so other drivers get no connection. UniqueConnection
    // stops repeated calls from adding duplicates.
    if (auto *driver = dynamic_cast<KeloD3Driver *>(_driver))
        connect(driver, &KeloD3Driver::sgFoundCalibrationMatrices, this,
            &PreferencesModel::onFoundCalibrationMatrices, Qt::UniqueConnection);
}

void PreferencesModel::unRegisterListeners()
{
    if (auto *driver = dynamic_cast<KeloD3Driver *>(_driver))
        disconnect(driver, &KeloD3Driver::sgFoundCalibrationMatrices, this,
            &PreferencesModel::onFoundCalibrationMatrices);
}

void PreferencesModel::setGamma(eGamma gamma)
{
    if (_settings)
        _settings->setGamma(gamma);
}

void PreferencesModel::setDisplayProfileVersion(ProfileVersion version)
{
    if (_settings)
        _settings->setVersion2DisplayProfile(version == ProfileVersion2);
}

void PreferencesModel::setPrinterProfileVersion(ProfileVersion version)
{
    if (_settings)
        _settings->setVersion2PrinterProfile(version == ProfileVersion2);
}

void PreferencesModel::setTargetLuminosity(bool enabled)
{
    if (_settings)
        _settings->setTargetLuminosity(enabled);
}

eGamma PreferencesModel::getGammaIndex()
{
    // Without settings, the gamma reads as GammaNone.
    return _settings ? _settings->getGamma() : GammaNone;
}

bool PreferencesModel::isVersion2DisplayProfile()
{
    return _settings && _settings->isVersion2DisplayProfile();
}

bool PreferencesModel::isVersion2PrinterProfile()
{
    return _settings && _settings->isVersion2PrinterProfile();
}

bool PreferencesModel::isTargetLuminosityEnabled()
{
    return _settings && _settings->isTargetLuminosityEnabled();
}

void PreferencesModel::queryKeloD3Calibrations()
{
    // The matrices arrive later through the driver's signal, which onFoundCalibrationMatrices
    // passes on to the view.
    if (_driver)
        _driver->getCalibrationMatrices();
}

void PreferencesModel::onFoundCalibrationMatrices(const CalibrationMatrixList &matrices)
{
    emit sgUpdateTechnologyType(matrices);
}

bool PreferencesModel::monitors(QList<MonitorInfo *> &list)
{
    // A monitor list exists only when the branch data is a DisplayBranchData. Otherwise the caller
    // gets an empty list and false.
    auto *display = dynamic_cast<DisplayBranchData *>(&_branchData);
    if (!display) {
        list.clear();
        return false;
    }
    // The list holds the branch data's own MonitorInfo pointers, so edits made through them change
    // the branch data.
    list = display->monitorsInfo;
    return true;
}

MonitorInfo *PreferencesModel::monitorAt(int index)
{
    QList<MonitorInfo *> list;
    // Indexes are bounds-checked: with two monitors, index 2 or -1 gives nullptr.
    if (!monitors(list) || index < 0 || index >= list.size())
        return nullptr;
    return list.at(index);
}

MonitorInfo *PreferencesModel::getMonitorInfoAtIndex(int index)
{
    return monitorAt(index);
}

QMap<eGamma, QString> PreferencesModel::buildGammaMap()
{
    QMap<eGamma, QString> map;
    map.insert(Gamma18, QStringLiteral("1.8"));
    map.insert(Gamma22, tr("2.2 (default)"));
    return map;
}

QMap<ProfileVersion, QString> PreferencesModel::buildDisplayProfileVersionMap()
{
    QMap<ProfileVersion, QString> map;
    map.insert(ProfileVersion2, tr("Version 2"));
    // Version 4 is offered only when getOSVersion returns a nonzero value.
    if (_utilities && _utilities->getOSVersion() != 0)
        map.insert(ProfileVersion4, tr("Version 4"));
    return map;
}

QMap<ProfileVersion, QString> PreferencesModel::buildPrinterProfileVersionMap()
{
    QMap<ProfileVersion, QString> map;
    map.insert(ProfileVersion2, tr("Version 2"));
    map.insert(ProfileVersion4, tr("Version 4"));
    return map;
}

void PreferencesModel::setDisplayTechnologyType(const QString &internalKey, int index)
{
    // Choosing the "No Entry" sentinel changes nothing.
    if (internalKey == NONE_TECH_TYPE())
        return;
    MonitorInfo *display = monitorAt(index);
    // An unchanged choice, compared ignoring case, leaves the record untouched.
    if (!display
        || internalKey.compare(display->monitorMatrixCalibration, Qt::CaseInsensitive) == 0)
        return;
    // The monitor list is updated even when there is no record manager.
    display->monitorMatrixCalibration = internalKey;
    if (_manager)
        _manager->updateDisplaySpecificSetting(
            DeviceProfileRecordKeys::DISPLAY_KELOD3_CAL_MATRIX_KEY, internalKey,
            display->monitorDisplayName);
}

void PreferencesModel::setCheckForDDC(bool enabled, int index)
{
    MonitorInfo *display = monitorAt(index);
    // An unchanged DDC setting writes nothing.
    if (!display || display->isEnableTavrel == enabled)
        return;
    display->isEnableTavrel = enabled;
    if (_manager)
        _manager->updateDisplaySpecificSetting(
            DeviceProfileRecordKeys::DISPLAY_ENABLE_DDC_KEY, enabled, display->monitorDisplayName);
}
