/*
 * Turns the settings page's choices into the run's display branch data. The first showing, and any
 * showing without a current preset, reads the display's stored record and applies it either as an
 * easy preset or as advanced parameters. Both paths rebuild the profile name and path, then emit
 * the defaults that the presenter passes to the view. Later choices from the view (preset, white
 * point, luminance, flare) are written straight into the branch data, and listeners are asked to
 * recount page numbers. Back and Next do nothing here; the base model's completions are relayed
 * instead.
 */
#include "DisplayCalibrationSettingsPageModel.h"

#include "AmbientLevelTypes.h"
#include "BaseWizardPageModel.h"
#include "DisplayBranchData.h"
#include "DisplayPreset.h"
#include "DisplayUtility.h"
#include "IDeviceProfileRecordManager.h"
#include "IUtilities.h"
#include "ProfileFileUtility.h"

DisplayCalibrationSettingsPageModel::DisplayCalibrationSettingsPageModel(
    IWizardPageModel *baseModel, DisplayBranchData &branchData, IBroltSettings *settings,
    IUtilities *utilities, IDeviceProfileRecordManager &recordManager, IMarskDriver *marskDriver)
    : _baseModel(baseModel)
    , _branchData(branchData)
    , _settings(settings)
    , _utilities(utilities)
    , _marskDriver(marskDriver)
    , _recordManager(recordManager)
{
    // The page launcher listens to this model, so the completions of Back and Next that the
    // base page model reports must come from here too.
    if (auto *base = dynamic_cast<BaseWizardPageModel *>(baseModel))
        connect(base, &BaseWizardPageModel::sgPageCompleted, this,
            &DisplayCalibrationSettingsPageModel::sgPageCompleted);
}

bool DisplayCalibrationSettingsPageModel::shouldShowPage(PageAction pageAction)
{
    // Unlike the advanced page, projectors see this page; only LAPTOP_MARSK displays skip it.
    if (!_branchData.settingsShown || _branchData.monitorType == LAPTOP_MARSK)
        return false;
    return _baseModel ? _baseModel->shouldShowPage(pageAction) : true;
}

void DisplayCalibrationSettingsPageModel::onPageShown(PageAction)
{
    _branchData.recalibrate = false;
    // A reset run (the display's match undone) has no preset: the page sets one up again.
    if (_firstShowing || !_branchData.hasCurrentPreset()) {
        initialPageSetup();
        initDisplayBranchData();
        _firstShowing = false;
    }
    // Sent at every showing, not only at setup, so the view's selection always follows the branch
    // data.
    emit sgSetMonitorType(_branchData.monitorType);
}

void DisplayCalibrationSettingsPageModel::initialPageSetup()
{
    emit sgSetProjectorEnable(true);
    emit sgSetMarskMonitorEnable(false);
}

void DisplayCalibrationSettingsPageModel::initDisplayBranchData()
{
    _storedRecord = _recordManager.getDeviceProfileRecord(
        DeviceTypeDisplay, _branchData.deviceName, QString());
    // The record's own advanced flag decides which path loads it.
    if (_storedRecord.advancedCalibration)
        setAdvancedParameters(&_storedRecord);
    else
        setEasyParameters(&_storedRecord);
}

void DisplayCalibrationSettingsPageModel::setEasyParameters(const DeviceProfileRecord *record)
{
    // With a null record the preset already in the branch data stays, as after
    // setCurrentDisplayPreset has set it.
    if (record)
        _branchData.setDisplayPreset(record->presetKeyName);
    refreshProfileName();
    setupDefaults();
}

void DisplayCalibrationSettingsPageModel::setAdvancedParameters(const DeviceProfileRecord *record)
{
    _branchData.setDisplayPreset(DisplayBranchData::PRESET_KEYNAME_ADVANCED);
    // A projector gets print simulation, flare and pre-calibration forced off and takes only the
    // white point from the record; its luminance values are left as they are.
    if (_branchData.monitorType == PROJECTOR) {
        _branchData.setPrintSimulation(false);
        _branchData.setFlareCorrection(false);
        _branchData.setPreCal(false);
        if (record)
            _branchData.setWhitePoint(WhitePoint(record->whitePoint));
    } else if (record) {
        _branchData.setAmbientLuminanceMode(AmbientMode(record->luminanceMode));
        _branchData.setNativeLuminance(record->isAmbientLevelNative);
        _branchData.setTargetLuminance(record->ambientLevel);
        _branchData.setPrintSimulation(record->printSimulation);
        _branchData.setFlareCorrection(record->flareCorrection);
        _branchData.setPreCal(record->preCal);
        _branchData.setWhitePoint(WhitePoint(record->whitePoint));
    }
    // The profile name is derived from the branch data, so it is rebuilt after the values change.
    // The defaults are emitted last, so they carry the final values.
    refreshProfileName();
    setupDefaults();
}

void DisplayCalibrationSettingsPageModel::setupDefaults()
{
    emit sgSetDefaultDisplayPreset(_branchData.displayPresetName());
    const bool advanced = _branchData.advancedCalibration();
    emit sgSetDefaultAdvCalibration(advanced);
    if (advanced) {
        emit sgSetDefaultOptLuminance(_branchData.ambientLuminanceMode());
        emit sgSetDefaultWhitePoint(
            DisplayUtility::convertWhitePointToQString(_branchData.whitePoint()));
        // The projector white point default is always native, whatever the stored white point is.
        emit sgSetDefaultWhitePointForProjector(
            DisplayUtility::convertWhitePointToQString(WhitePointNative));
        emit sgSetPrintOptimization(_branchData.printSimulation());
        emit sgSetFlare(_branchData.doFlareCorrection());
    }
    // Sent in easy mode too, unlike the advanced defaults above.
    emit sgSetDefaultManualLuminance(
        _branchData.doPreCal(), _branchData.targetLuminance(), _branchData.isNativeLuminance());
}

void DisplayCalibrationSettingsPageModel::refreshProfileName()
{
    _branchData.profileName = ProfileFileUtility::profileFileName(_branchData);
    _branchData.profilePath = ProfileFileUtility::profileFilePath(_branchData.profileName);
}

void DisplayCalibrationSettingsPageModel::onPreviousPageClicked() { }

void DisplayCalibrationSettingsPageModel::onNextPageClicked() { }

MonitorType DisplayCalibrationSettingsPageModel::getDeviceTypeSelected()
{
    return _branchData.monitorType;
}

void DisplayCalibrationSettingsPageModel::onWhitePointIndexChanged(const QString &text)
{
    // Matches D50 and D55 exactly and D65 by a case-insensitive substring. Any other text,
    // including an empty string, falls back to WhitePointNative.
    WhitePoint whitePoint = WhitePointNative;
    if (text == DisplayUtility::WHITE_POINT_D50)
        whitePoint = WhitePointD50;
    else if (text == DisplayUtility::WHITE_POINT_D55)
        whitePoint = WhitePointD55;
    else if (text.contains(DisplayUtility::WHITE_POINT_D65, Qt::CaseInsensitive))
        whitePoint = WhitePointD65;
    _branchData.setWhitePoint(whitePoint);
    refreshProfileName();
}

void DisplayCalibrationSettingsPageModel::onWhitePointIndexChangedForProjector(const QString &text)
{
    // Ignored unless the display is a projector.
    if (_branchData.monitorType == PROJECTOR)
        onWhitePointIndexChanged(text);
}

void DisplayCalibrationSettingsPageModel::onLuminanceStateChanged(AmbientMode mode)
{
    // Projectors are always set to manual luminance, whatever mode is passed in.
    _branchData.setManualLuminance(_branchData.monitorType == PROJECTOR || mode == Manual);
    emit sgRecalculatePageNumbers();
    if (_baseModel)
        _baseModel->onPageShown(PageActionNext);
}

void DisplayCalibrationSettingsPageModel::setManualLuminance(bool manual, QString levelText)
{
    if (manual) {
        // Used when no label matches. The search stops at the first label equal to levelText, in
        // the QMap's key order.
        AmbientLevel level = AmbientLevel80;
        const QMap<AmbientLevel, QString> levels = AmbientLevelTypes::getAmbientLevelType();
        for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
            if (it.value() == levelText) {
                level = it.key();
                break;
            }
        }
        _branchData.setTargetLuminance(AmbientLevelTypes::convertToDouble(level));
        _branchData.setNativeLuminance(level == AmbientLevelNative);
    }
    // Set even when manual is false; in that case the target level and the native flag are left
    // unchanged.
    _branchData.setManualLuminance(manual);
}

void DisplayCalibrationSettingsPageModel::onCalibrationSettings()
{
    if (_branchData.advancedCalibration()) {
        // Advanced mode re-applies the branch data's own values, since no record is passed, then
        // rebuilds the name and the defaults.
        setAdvancedParameters(nullptr);
    } else {
        setEasyParameters(nullptr);
        if (_baseModel)
            _baseModel->onPageShown(PageActionNext);
    }
    emit sgRecalculatePageNumbers();
}

void DisplayCalibrationSettingsPageModel::onCalibrationSettingsData(bool isPreCal, bool isLum,
    const QString &ambientLevelSelected, const QString &whitePointSelected,
    const QString &whitePointSelectedForProjector)
{
    // Data from the view always means an advanced calibration.
    _branchData.setAdvancedCalibration(true);
    if (_branchData.monitorType == PROJECTOR) {
        onWhitePointIndexChangedForProjector(whitePointSelectedForProjector);
    } else {
        // Luminance from ambient also turns pre-calibration on. Pre-calibration is never turned
        // off here.
        if (isPreCal || isLum)
            _branchData.setPreCal(true);
        // The manual flag set here is overwritten on the next line. Example: isPreCal false and
        // isLum false means the level text is not read, manual becomes false, and then
        // onLuminanceStateChanged(Manual) sets it to true.
        setManualLuminance(isPreCal, ambientLevelSelected);
        onLuminanceStateChanged(isLum ? FromAmbient : Manual);
        // Runs after the luminance settings and rebuilds the profile name from them.
        onWhitePointIndexChanged(whitePointSelected);
    }
    emit sgRecalculatePageNumbers();
}

void DisplayCalibrationSettingsPageModel::onFlareChanged(bool on)
{
    _branchData.setFlareCorrection(on);
    emit sgRecalculatePageNumbers();
}

QList<DisplayPreset *> DisplayCalibrationSettingsPageModel::getDisplayPresetList()
{
    return _branchData.getDisplayPresetList();
}

void DisplayCalibrationSettingsPageModel::setCurrentDisplayPreset(const QString &key)
{
    _branchData.setDisplayPreset(key);
    // The key is set first, so the easy path, which runs with a null record, keeps this preset.
    onCalibrationSettings();
}

bool DisplayCalibrationSettingsPageModel::isAdvancedCalibration()
{
    return _branchData.advancedCalibration();
}

DisplayPreset *DisplayCalibrationSettingsPageModel::currentDisplayPreset()
{
    return _branchData.currentPreset();
}

MonitorType DisplayCalibrationSettingsPageModel::monitorType()
{
    return _branchData.monitorType;
}
