/*
 * Holds the state of one display calibration run and routes the run's choices through a current
 * preset. getDisplayPresetList builds the presets on first use for the monitor type set at that
 * moment. They are owned by a shared PresetStore and listed by raw pointer. setDisplayPreset then
 * picks one by key, and the choice getters and setters read or write that preset. The display
 * profile object and CxF record are made on first request and held by shared pointers, so copies
 * of the data share them. Settings travel as text attributes and can be read back from stored
 * profile parameters, which also carry such attributes.
 */
#include "DisplayBranchData.h"

#include "CxfIO.h"
#include "DisplayPreset.h"
#include "DisplayProfileWrapper.h"
#include "Logger.h"
#include "MonitorInfo.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfileParams.h"

#include <vector>

// Attribute keys and their on/off values, written by getAttributeMap and matched exactly by
// updateFromAttributeMap.
const QString DisplayBranchData::FLARE_COMPENSATION = QStringLiteral("FlareCompensation");
const QString DisplayBranchData::MEASURED_WHITE_POINT = QStringLiteral("MeasuredWhitePoint");
const QString DisplayBranchData::MEASURED_LUMINANCE = QStringLiteral("MeasuredLuminance");
const QString DisplayBranchData::ON = QStringLiteral("On");
const QString DisplayBranchData::OFF = QStringLiteral("Off");
// Preset keys; setDisplayPreset compares against them without regard to case, so "rec709" selects
// the REC709 preset.
const QString DisplayBranchData::PRESET_KEYNAME_DEFAULT = QStringLiteral("DEFAULT");
const QString DisplayBranchData::PRESET_KEYNAME_ADVANCED = QStringLiteral("ADVANCED");
const QString DisplayBranchData::PRESET_KEYNAME_REC709 = QStringLiteral("REC709");
const QString DisplayBranchData::PRESET_KEYNAME_NTSC = QStringLiteral("NTSC");
const QString DisplayBranchData::PRESET_KEYNAME_PAL_SECAM = QStringLiteral("PAL_SECAM");

// The presets of one run; shared by the branch data and its copies.
struct DisplayBranchData::PresetStore
{
    // Owns each preset; _displayPresets only points into this vector, so those pointers stay valid
    // while any holder of the store is alive.
    std::vector<std::unique_ptr<DisplayPreset>> presets;
};

namespace {
// A static empty string, so the name getters can return a reference that stays valid when no
// preset is current.
const QString EMPTY_TEXT;

void logError(const QString &source, const QString &message)
{
    Logger::getInstance(DISPLAY_LOGGER)->error(source, message);
}

QString number(double value)
{
    // Formats with up to six significant digits and no trailing zeros, e.g. 120.0 gives "120" and
    // 0.3128 gives "0.3128".
    return QStringLiteral("%1").arg(value, 0, 'g', 6);
}
} // namespace

DisplayBranchData::DisplayBranchData(IBroltSettings *settings, IUtilities *utilities)
    : settings(settings)
    , utilities(utilities)
{
    // Qualified, so this class's reset runs by name, not through the virtual table.
    DisplayBranchData::reset();
    // reset leaves the monitor list alone, so only construction empties it.
    monitorsInfo.clear();
}

DisplayBranchData::~DisplayBranchData() = default;

void DisplayBranchData::reset()
{
    BaseWizardBranchData::reset();
    branchName = tr("Profile My Display");
    // -1 keeps getActiveMonitorInfo returning null until a display is chosen.
    _monitorIndex = -1;
    reminder = 7;
    settingsShown = true;
    ambientLux = 0.0;
    measuredLuminance = 0.0;
    calibrationStatus = 0;
    clipTestPassed = false;
    contrastAvailable = false;
    ddcSucceeded = false;
    displayMatched = false;
    ambientMeasured = false;
    profileFailed = false;
    profileCreated = false;
    patchMeasurementStarted = false;
    patchMeasurementInterrupted = false;
    deviceReady = false;
    originalProfilePath.clear();
    marskData1.reset();
    marskData2.reset();
    recalibrate = false;
    marskFlag1 = false;
    marskFlag2 = false;
    monitorType = LCD;
    flareMeasurements.clear();
    _cxfIO.reset();
    // The current preset is dropped together with the list it points into. Dropping the store
    // releases only this holder's share, so a copy's presets stay alive.
    _currentPreset = nullptr;
    _displayPresets.clear();
    _presets.reset();
    _displayProfileObject.reset();
}

MonitorInfo *DisplayBranchData::getActiveMonitorInfo() const
{
    // Bounds check on both sides, e.g. with two monitors an index of 2 or -1 gives null.
    if (_monitorIndex < 0 || _monitorIndex >= monitorsInfo.size())
        return nullptr;
    return monitorsInfo.at(_monitorIndex);
}

QList<DisplayPreset *> &DisplayBranchData::getDisplayPresetList()
{
    // Once built, the list is returned as is, even if monitorType changes later; only a reset
    // makes the next call rebuild it.
    if (!_displayPresets.isEmpty())
        return _displayPresets;
    _presets = std::make_shared<PresetStore>();
    // A projector gets only the Easy and Advanced presets; other displays also get Rec709, NTSC
    // and PAL.
    const bool projector = monitorType == PROJECTOR;
    auto add = [this](const QString &name, const QString &shortName, const QString &key) {
        // Each preset is stored in the shared store first, then listed in the same order, so
        // setDisplayPreset finds the presets in the order they are added here.
        _presets->presets.push_back(std::make_unique<DisplayPreset>(name, shortName, key, this));
        DisplayPreset *preset = _presets->presets.back().get();
        _displayPresets.append(preset);
        return preset;
    };

    DisplayPreset *easy = add(tr("Easy"), tr("Easy"), PRESET_KEYNAME_DEFAULT);
    // A projector's native white is measured in the run: there is no value to fill in yet.
    if (projector)
        easy->whitePoint = WhitePointNative;
    else
        easy->setWhitePoint(WhitePointD65);
    // For a projector a target of -1.0 goes with nativeLuminance set to true on the next line.
    easy->targetLuminance = projector ? -1.0 : 120.0;
    easy->nativeLuminance = projector;
    easy->printSimulation = !projector;
    easy->preCal = false;
    easy->category = 1;
    easy->ambientMode = Manual;

    DisplayPreset *advanced = add(tr("Advanced"), tr("Advanced"), PRESET_KEYNAME_ADVANCED);
    // For a projector no white point is set on this preset here.
    if (!projector)
        advanced->setWhitePoint(WhitePointD65);
    advanced->targetLuminance = projector ? -1.0 : 120.0;
    advanced->nativeLuminance = projector;
    advanced->ambientMode = Manual;
    advanced->category = 1;
    advanced->advancedCalibration = true;

    if (projector)
        return _displayPresets;

    // The preset's own white: the value is given here, so the setter that fills in a standard
    // white (and reports a missing one) is not used.
    auto customWhite = [](DisplayPreset *preset, double x, double y) {
        preset->whitePoint = WhitePointYxy;
        PatchMeasurementData white;
        // Y is fixed at 1.0; only the x and y chromaticity differ between the presets.
        white.yxy[0] = 1.0;
        white.yxy[1] = x;
        white.yxy[2] = y;
        preset->setWhitePointValue(white);
    };

    DisplayPreset *rec709 = add(tr("ITU-R Rec. BT.709"), tr("Rec709"), PRESET_KEYNAME_REC709);
    customWhite(rec709, 0.313, 0.329);
    rec709->targetLuminance = 120.0;
    rec709->category = 2;
    rec709->fixedProfileVersion = true;
    rec709->ambientMode = Manual;
    rec709->luminanceChoice = true;

    DisplayPreset *ntsc = add(tr("NTSC"), tr("NTSC"), PRESET_KEYNAME_NTSC);
    customWhite(ntsc, 0.31, 0.316);
    ntsc->targetLuminance = 80.0;
    ntsc->ambientMode = Manual;
    ntsc->setContrastRatio(266.667);
    ntsc->category = 2;
    ntsc->fixedProfileVersion = true;

    DisplayPreset *pal = add(tr("PAL SECAM"), tr("PAL"), PRESET_KEYNAME_PAL_SECAM);
    customWhite(pal, 0.3128, 0.3291);
    pal->targetLuminance = 80.0;
    pal->ambientMode = Manual;
    pal->setContrastRatio(266.667);
    pal->category = 2;
    pal->fixedProfileVersion = true;
    return _displayPresets;
}

void DisplayBranchData::setDisplayPreset(const QString &key)
{
    // After a reset the list is rebuilt before a preset is chosen from it.
    for (DisplayPreset *preset : qAsConst(getDisplayPresetList())) {
        // The first case-insensitive key match wins; with no match the current preset is left
        // unchanged.
        if (preset->keyName.compare(key, Qt::CaseInsensitive) == 0) {
            _currentPreset = preset;
            return;
        }
    }
}

bool DisplayBranchData::presetReadOk() const
{
    if (_currentPreset)
        return true;
    // Numbering the steps asks the later pages before the settings page has chosen a preset.
    if (!countingSteps)
        logError(LOG_SOURCE_LOCATION, QStringLiteral("No preset."));
    return false;
}

bool DisplayBranchData::doPreCal() const
{
    // Each accessor from here to setPrintSimulation goes through presetReadOk. Without a preset,
    // getters give false, 0.0, WhitePointNone, Manual or an empty string, and setters change
    // nothing.
    return presetReadOk() && _currentPreset->preCal;
}

void DisplayBranchData::setPreCal(bool preCal)
{
    if (presetReadOk())
        _currentPreset->preCal = preCal;
}

bool DisplayBranchData::doFlareCorrection() const
{
    return presetReadOk() && _currentPreset->flareCorrection;
}

void DisplayBranchData::setFlareCorrection(bool flareCorrection)
{
    if (presetReadOk())
        _currentPreset->flareCorrection = flareCorrection;
}

const QString &DisplayBranchData::displayPresetShortName() const
{
    return presetReadOk() ? _currentPreset->shortName : EMPTY_TEXT;
}

const QString &DisplayBranchData::displayPresetName() const
{
    // Gives the key name, e.g. "REC709", not the translated display name.
    return presetReadOk() ? _currentPreset->keyName : EMPTY_TEXT;
}

WhitePoint DisplayBranchData::whitePoint() const
{
    return presetReadOk() ? _currentPreset->whitePoint : WhitePointNone;
}

void DisplayBranchData::setWhitePoint(WhitePoint whitePoint)
{
    if (presetReadOk())
        _currentPreset->setWhitePoint(whitePoint);
}

bool DisplayBranchData::whitePointValue(PatchMeasurementData &out) const
{
    return presetReadOk() && _currentPreset->whitePointValue(out);
}

bool DisplayBranchData::setWhitePointValue(PatchMeasurementData &value)
{
    return presetReadOk() && _currentPreset->setWhitePointValue(value);
}

bool DisplayBranchData::advancedCalibration() const
{
    return presetReadOk() && _currentPreset->advancedCalibration;
}

void DisplayBranchData::setAdvancedCalibration(bool advanced)
{
    if (presetReadOk())
        _currentPreset->advancedCalibration = advanced;
}

double DisplayBranchData::targetLuminance() const
{
    return presetReadOk() ? _currentPreset->targetLuminance : 0.0;
}

void DisplayBranchData::setTargetLuminance(double luminance)
{
    if (presetReadOk())
        _currentPreset->targetLuminance = luminance;
}

bool DisplayBranchData::isNativeLuminance() const
{
    return presetReadOk() && _currentPreset->nativeLuminance;
}

void DisplayBranchData::setNativeLuminance(bool native)
{
    if (presetReadOk())
        _currentPreset->nativeLuminance = native;
}

AmbientMode DisplayBranchData::ambientLuminanceMode() const
{
    return presetReadOk() ? _currentPreset->ambientMode : Manual;
}

void DisplayBranchData::setAmbientLuminanceMode(AmbientMode mode)
{
    if (presetReadOk())
        _currentPreset->ambientMode = mode;
}

bool DisplayBranchData::manualLuminance() const
{
    // Any mode other than Manual reads as not manual.
    return presetReadOk() && _currentPreset->ambientMode == Manual;
}

void DisplayBranchData::setManualLuminance(bool manual)
{
    // false maps to FromAmbient; other modes cannot be set through this method.
    if (presetReadOk())
        _currentPreset->ambientMode = manual ? Manual : FromAmbient;
}

bool DisplayBranchData::printSimulation() const
{
    return presetReadOk() && _currentPreset->printSimulation;
}

void DisplayBranchData::setPrintSimulation(bool printSimulation)
{
    if (presetReadOk())
        _currentPreset->printSimulation = printSimulation;
}

VnxProfileParams *DisplayBranchData::getProfileParamsRef()
{
    // Checks the pointer directly instead of calling presetReadOk, so a missing preset returns
    // null without logging.
    return _currentPreset ? _currentPreset->getProfileParamsRef() : nullptr;
}

VnxDisplayProfileObject *DisplayBranchData::getDisplayProfileObject()
{
    // Read first, because the parameters are applied to an existing object as well as used to make
    // a new one.
    VnxProfileParams *params = getProfileParamsRef();
    if (_displayProfileObject) {
        // An existing object gets the current parameters again on every call, so a choice changed
        // since creation is applied before it is returned.
        DisplayProfileWrapper::setDisplayParameters(_displayProfileObject.get(), params);
        return _displayProfileObject.get();
    }
    VnxDisplayProfileObject *object = DisplayProfileWrapper::createDisplayProfileObject(params);
    // The release function is the shared pointer's deleter, so the object is freed when its last
    // holder, this data or a copy, lets go. A null result stores nothing, so the next call tries
    // again.
    if (object)
        _displayProfileObject.reset(object, &DisplayProfileWrapper::releaseDisplayProfileObject);
    return object;
}

void DisplayBranchData::initDisplayProfileObject()
{
    // Drops only this holder's share; a copy that still holds the object keeps it.
    _displayProfileObject.reset();
    // The record the profile embeds holds one series: a cancelled or failed one leaves nothing.
    _cxfIO.reset();
}

CxfIO *DisplayBranchData::getCxfIORef()
{
    // Made lazily and shared with copies; it is made again after reset or
    // initDisplayProfileObject.
    if (!_cxfIO)
        _cxfIO = std::make_shared<CxfIO>(Logger::getInstance(DISPLAY_LOGGER));
    return _cxfIO.get();
}

QMap<QString, QString> DisplayBranchData::getAttributeMap() const
{
    QMap<QString, QString> attributes;
    // Flare and luminance are always written; flare reads OFF when no preset is current.
    attributes.insert(
        FLARE_COMPENSATION, _currentPreset && _currentPreset->flareCorrection ? ON : OFF);
    attributes.insert(MEASURED_LUMINANCE, number(measuredLuminance));
    // The white point is written only when its Yxy value is available, e.g. as "1;0.313;0.329".
    if (_currentPreset && _currentPreset->whitePointValueData.isYxyValueAvailable()) {
        const double *yxy = _currentPreset->whitePointValueData.yxy;
        attributes.insert(MEASURED_WHITE_POINT,
            QStringLiteral("%1;%2;%3").arg(number(yxy[0]), number(yxy[1]), number(yxy[2])));
    }
    return attributes;
}

void DisplayBranchData::updateFromAttributeMap(const QMap<QString, QString> &attributes)
{
    // QMap iterates in key order. Keys other than the three known ones are skipped.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (it.key() == FLARE_COMPENSATION) {
            // Any value other than exactly "On" turns flare correction off.
            setFlareCorrection(it.value() == ON);
        } else if (it.key() == MEASURED_LUMINANCE) {
            // Text that does not parse gives 0.0.
            measuredLuminance = it.value().toDouble();
        } else if (it.key() == MEASURED_WHITE_POINT) {
            // Empty pieces are dropped before counting, e.g. "1;;0.3;0.3" still yields three
            // values while "1;0.3" yields two and is logged and skipped.
            const QStringList parts = it.value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (parts.size() != 3) {
                logError(LOG_SOURCE_LOCATION, QStringLiteral("Error reading white point value."));
                continue;
            }
            // The white the earlier run aimed at becomes the current preset's value.
            if (presetReadOk()) {
                PatchMeasurementData white;
                white.yxy[0] = parts.at(0).toDouble();
                white.yxy[1] = parts.at(1).toDouble();
                white.yxy[2] = parts.at(2).toDouble();
                _currentPreset->setWhitePointValue(white);
            }
        }
    }
}

void DisplayBranchData::updateFromProfileRef(VnxProfileParams *params)
{
    // Falls back to the first listed preset so that the parameters have a preset to land in.
    if (!_currentPreset) {
        const QList<DisplayPreset *> &presets = getDisplayPresetList();
        if (!presets.isEmpty())
            _currentPreset = presets.first();
    }
    if (!params || !_currentPreset)
        return;
    int status = kVnxNoErr;
    // Type 2 sets native luminance and keeps the preset's earlier target; any other type takes the
    // target from the parameters.
    if (VnxProfileDisplayParamsGetLuminanceType(params, &status) == 2) {
        _currentPreset->nativeLuminance = true;
    } else {
        _currentPreset->targetLuminance
            = VnxProfileDisplayParamsGetTargetLuminosity(params, &status);
        _currentPreset->nativeLuminance = false;
    }
    ambientLux = VnxProfileDisplayParamsGetAmbient(params, &status);

    // Starts from the preset's current value, so a failed read below leaves the old white in
    // place.
    PatchMeasurementData white = _currentPreset->whitePointValueData;
    switch (VnxProfileDisplayParamsGetWhitePointType(params, &status)) {
    case 0: {
        static const WhitePoint illuminants[]
            = {WhitePointD50, WhitePointD55, WhitePointD65, WhitePointD75};
        const int index = VnxProfileDisplayParamsGetWhitePointCIEIlluminant(params, &status);
        // The illuminant index picks from the table, e.g. 2 gives WhitePointD65; an index outside
        // 0 to 3 gives WhitePointNone.
        _currentPreset->setWhitePoint(
            index >= 0 && index < 4 ? illuminants[index] : WhitePointNone);
        break;
    }
    case 1:
        _currentPreset->setWhitePoint(WhitePointNative);
        break;
    case 2: {
        double xyz[3] = {0.0, 0.0, 0.0};
        int whiteStatus = kVnxNoErr;
        VnxProfileDisplayParamsGetWhiteXYZ(params, xyz, &whiteStatus);
        if (whiteStatus == kVnxNoErr) {
            for (int i = 0; i < 3; ++i)
                white.xyz[i] = xyz[i];
            // The chromaticity is worked out again from the white read, not kept from before.
            white.yxy[1] = -1.0;
        }
        _currentPreset->setWhitePoint(WhitePointXYZ);
        _currentPreset->setWhitePointValue(white);
        break;
    }
    case 3: {
        double yxy[3] = {0.0, 0.0, 0.0};
        int whiteStatus = kVnxNoErr;
        VnxProfileDisplayParamsGetWhiteYxy(params, yxy, &whiteStatus);
        if (whiteStatus == kVnxNoErr) {
            for (int i = 0; i < 3; ++i)
                white.yxy[i] = yxy[i];
            // Marks the XYZ values to be worked out again from the Yxy just read, as yxy[1] is
            // marked in the XYZ case.
            white.xyz[0] = -1.0;
        }
        _currentPreset->setWhitePoint(WhitePointYxy);
        _currentPreset->setWhitePointValue(white);
        break;
    }
    default:
        _currentPreset->setWhitePoint(WhitePointNone);
        break;
    }
    // Any nonzero value turns print simulation on.
    _currentPreset->printSimulation = VnxProfileDisplayParamsGetUseCIECAM02(params, &status) != 0;

    // Cleared so that the check below judges only the attribute request.
    status = kVnxNoErr;
    VnxNameValueMap *map = VnxProfileDisplayParamsGetCustomAttributes(params, &status);
    if (status != kVnxNoErr || !map) {
        // The map is released on this failure path as well as after a successful read.
        VnxNameValueMapRelease(map);
        logError(LOG_SOURCE_LOCATION, QStringLiteral("Failed to get custom attributes ref."));
        return;
    }
    QMap<QString, QString> attributes;
    QString error;
    if (VnxNameValueMapUtil::convertVnxNameValueMapToQMap(map, attributes, error))
        updateFromAttributeMap(attributes);
    else
        logError(LOG_SOURCE_LOCATION, error);
    // Released only after the conversion has copied the names and values into the QMap.
    VnxNameValueMapRelease(map);
}
