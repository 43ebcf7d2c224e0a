/*
 * Keeps one named preset's calibration choices and turns them into the colour library's display
 * profile parameters. setWhitePoint fills in Yxy for the four standard illuminants, and
 * setWhitePointValue completes whichever of XYZ or Yxy is missing. getProfileParamsRef compares
 * the list from buildInputs with the list recorded at the last build, and calls
 * createProfileParams when they differ. createProfileParams frees the old parameters, then
 * buildInto applies a fixed sequence of library setters and stops at the first failure. Settings
 * come from the branch data's own settings object when there is one, and from the global instance
 * otherwise.
 */
#include "DisplayPreset.h"

#include "AppModel.h"
#include "BroltSettings.h"
#include "DisplayBranchData.h"
#include "Logger.h"
#include "VnxDisplayList.h"
#include "VnxNameValueMap.h"
#include "VnxNameValueMapUtil.h"
#include "VnxProfileParams.h"

namespace {
// Ties a white point choice to its chromaticity and to the library's illuminant constant, so
// setWhitePoint and buildInto read the same table.
struct StandardWhite
{
    WhitePoint whitePoint;
    double x;
    double y;
    int illuminant;
};

const StandardWhite STANDARD_WHITES[] = {
    {WhitePointD50, 0.34567, 0.3585, kVnxIlluminantD50},
    {WhitePointD55, 0.33242, 0.34743, kVnxIlluminantD55},
    {WhitePointD65, 0.31271, 0.32902, kVnxIlluminantD65},
    {WhitePointD75, 0.29902, 0.31485, kVnxIlluminantD75},
};

// Linear search over the four rows. It returns null for any white point not in the table, such as
// Native, XYZ, Yxy or None, and callers take null to mean the choice is not a standard one.
const StandardWhite *standardWhite(WhitePoint whitePoint)
{
    for (const StandardWhite &white : STANDARD_WHITES) {
        if (white.whitePoint == whitePoint)
            return &white;
    }
    return nullptr;
}

void logError(const QString &source, const QString &message)
{
    Logger::getInstance(DISPLAY_LOGGER)->error(source, message);
}

// A failed library call ends the build with its message.
bool checked(int status, const QString &source, const QString &message)
{
    if (status == kVnxNoErr)
        return true;
    // The message must contain a %1 placeholder for the status. For example, status 5 turns "error
    // = %1." into "error = 5.".
    logError(source, message.arg(status));
    return false;
}

// Puts all six white point coordinates into the input list, so a change to either form triggers a
// rebuild.
QVariantList measurementInputs(const PatchMeasurementData &value)
{
    return {value.xyz[0], value.xyz[1], value.xyz[2], value.yxy[0], value.yxy[1], value.yxy[2]};
}
} // namespace

// Builds no parameters. The first getProfileParamsRef call does that. branchData may be null, and
// then no parameters are ever built.
DisplayPreset::DisplayPreset(const QString &name, const QString &shortName, const QString &keyName,
    DisplayBranchData *branchData)
    : name(name)
    , shortName(shortName)
    , keyName(keyName)
    , branchData(branchData)
{ }

DisplayPreset::~DisplayPreset()
{
    releaseParams();
}

// builtFrom is cleared along with the pointer, so the cache check cannot match an input list from
// parameters that no longer exist.
void DisplayPreset::releaseParams()
{
    VnxProfileDisplayParamsRelease(profileParams);
    profileParams = nullptr;
    builtFrom.clear();
}

void DisplayPreset::setWhitePoint(WhitePoint value)
{
    whitePoint = value;
    PatchMeasurementData white;
    // For example, D65 gives Y = 1, x = 0.31271, y = 0.32902, and setWhitePointValue then derives
    // XYZ ≈ (0.9504, 1, 1.0889).
    if (const StandardWhite *standard = standardWhite(value)) {
        white.yxy[0] = 1.0;
        white.yxy[1] = standard->x;
        white.yxy[2] = standard->y;
    }
    setWhitePointValue(white);
}

// The argument is completed in place. When both forms are already present, neither is recomputed
// and the value is stored as given.
bool DisplayPreset::setWhitePointValue(PatchMeasurementData &value)
{
    const bool hasYxy = value.isYxyValueAvailable();
    const bool hasXyz = value.isXYZDataAvailable();
    if (!hasYxy && !hasXyz) {
        logError(LOG_SOURCE_LOCATION, QStringLiteral("No whitepoint value."));
        return false;
    }
    if (hasYxy && !hasXyz) {
        const double Y = value.yxy[0];
        const double x = value.yxy[1];
        const double y = value.yxy[2];
        // Values of y below 0.001 count as zero, which avoids dividing by a near-zero or negative
        // y.
        if (y < 0.001) {
            logError(LOG_SOURCE_LOCATION, QStringLiteral("Cannot convert Yxy to XYZ when y == 0."));
            return false;
        }
        // X = xY/y and Z = (1 − x − y)Y/y. With D65 this gives X = 0.31271/0.32902 ≈ 0.9504 and Z
        // = 0.35827/0.32902 ≈ 1.0889.
        value.xyz[0] = x * Y / y;
        value.xyz[1] = Y;
        value.xyz[2] = (1.0 - x - y) * Y / y;
    } else if (hasXyz && !hasYxy) {
        // Chromaticity is each component over the sum. For example, (0.9504, 1, 1.0889) sums to
        // 3.0393, which gives x ≈ 0.3127 and y ≈ 0.3290, with Y = 1.
        const double sum = value.xyz[0] + value.xyz[1] + value.xyz[2];
        if (sum < 0.001) {
            logError(LOG_SOURCE_LOCATION,
                QStringLiteral("Cannot convert XYZ to Yxy when XYZ == (0, 0, 0)."));
            return false;
        }
        value.yxy[0] = value.xyz[1];
        value.yxy[1] = value.xyz[0] / sum;
        value.yxy[2] = value.xyz[1] / sum;
    }
    // Stored only on success, so a failed conversion keeps the previous value.
    whitePointValueData = value;
    return true;
}

// On failure, out is left untouched.
bool DisplayPreset::whitePointValue(PatchMeasurementData &out)
{
    if (!whitePointValueData.isXYZDataAvailable() && !whitePointValueData.isYxyValueAvailable()) {
        logError(LOG_SOURCE_LOCATION, QStringLiteral("No whitepoint value."));
        return false;
    }
    out = whitePointValueData;
    return true;
}

void DisplayPreset::setContrastRatio(double ratio)
{
    contrastRatio = ratio;
    // Rebuilds at once. getProfileParamsRef would also notice the change later, because
    // contrastRatio is part of buildInputs.
    createProfileParams();
}

// Chosen again on every call, so replacing branchData->settings takes effect at the next build.
IBroltSettings *DisplayPreset::settings() const
{
    if (branchData && branchData->settings)
        return branchData->settings;
    return BroltSettings::getInstance();
}

QVariantList DisplayPreset::buildInputs() const
{
    IBroltSettings *store = settings();
    // A value that buildInto reads but that is missing from this list would not cause a rebuild
    // when it changes. Any new input has to be added here.
    QVariantList inputs {int(whitePoint), nativeLuminance, targetLuminance, printSimulation,
        flareCorrection, contrastRatio, fixedProfileVersion, profileVersion,
        store->isVersion2DisplayProfile(), store->isTargetLuminosityEnabled(),
        int(store->getGamma())};
    inputs += measurementInputs(whitePointValueData);
    // Branch values are appended only when branch data exists. Without it, createProfileParams
    // builds nothing anyway.
    if (branchData) {
        inputs << branchData->ambientLux << branchData->measuredLuminance
               << branchData->monitorIndex() << int(branchData->monitorType);
    }
    return inputs;
}

VnxProfileParams *DisplayPreset::getProfileParamsRef()
{
    // After a failed build profileParams is null, so each later call tries the build again.
    if (!profileParams || builtFrom != buildInputs())
        createProfileParams();
    return profileParams;
}

void DisplayPreset::createProfileParams()
{
    // Freed first, so after any failure below the preset holds no parameters rather than stale
    // ones.
    releaseParams();
    if (!branchData || !branchData->hasCurrentPreset())
        return;
    int status = kVnxNoErr;
    VnxProfileParams *params = VnxProfileDisplayParamsCreate(&status);
    // The library may return an object along with an error status, so it is released before
    // returning.
    if (!params || status != kVnxNoErr) {
        VnxProfileDisplayParamsRelease(params);
        logError(LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsCreate() failed. error = %1.").arg(status));
        return;
    }
    // Recorded in builtFrom only when the build succeeds, so a failed build leaves nothing for the
    // next cache check to match.
    const QVariantList inputs = buildInputs();
    if (!buildInto(params)) {
        VnxProfileDisplayParamsRelease(params);
        return;
    }
    profileParams = params;
    builtFrom = inputs;
}

// Each step passes its status to checked. The first failure logs and returns false, and
// createProfileParams then releases the parameters.
bool DisplayPreset::buildInto(VnxProfileParams *params)
{
    IBroltSettings *store = settings();
    int status = kVnxNoErr;

    // Dictionary: who made the profile and the room light it was made for.
    VnxNameValueMap *dictionary = VnxNameValueMapCreate(&status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxNameValueMapCreate() failed. error = %1."))) {
        VnxNameValueMapRelease(dictionary);
        return false;
    }
    QMap<QString, QString> entries;
    entries.insert(QStringLiteral("CreatorApp"), AppModel::applicationCreatorName());
    // Written with six significant digits, so 123.456789 becomes "123.457".
    entries.insert(
        QStringLiteral("MeasuredAmbient"), QString::number(branchData->ambientLux, 'g', 6));
    QString error;
    if (!VnxNameValueMapUtil::convertQMapToVnxNameValueMap(dictionary, entries, error)) {
        logError(LOG_SOURCE_LOCATION, error);
        VnxNameValueMapRelease(dictionary);
        return false;
    }
    VnxProfileDisplayParamsSetDictTagMap(params, dictionary, &status);
    // The map is released right after it is handed over, whether or not the set succeeded.
    VnxNameValueMapRelease(dictionary);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetDictTagMap() failed, error = %1.")))
        return false;

    VnxProfileDisplayParamsSetWrite_mmod_Tag(params, true, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetWrite_mmod_Tag() failed, error=%1.")))
        return false;
    // Zero-initialised, so the values passed on are defined even if the library leaves some unset.
    unsigned int manufacturer = 0, model = 0, serialNumber = 0, date = 0;
    VnxGet_mmod_TagInfo(
        branchData->monitorIndex(), &manufacturer, &model, &serialNumber, &date, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxGEt_mmod_TagInfo() failed, error = %1.")))
        return false;
    VnxProfileDisplayParamsSet_mmod_TagInfo(
        params, manufacturer, model, serialNumber, date, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSet_mmod_TagInfo() failed, error = %1.")))
        return false;

    // A fixed version on the preset takes precedence. Otherwise the settings pick 2 or 4.
    const int version
        = fixedProfileVersion ? profileVersion : (store->isVersion2DisplayProfile() ? 2 : 4);
    VnxProfileDisplayParamsSetProfileVersion(params, version, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetProfileVersion() failed, error = %1.")))
        return false;

    // Native luminance turns off hitting the target, whatever the settings say.
    const bool hitTarget = nativeLuminance ? false : store->isTargetLuminosityEnabled();
    VnxProfileDisplayParamsSetHitTargetLuminosity(params, hitTarget, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetHitTargetLuminosity() failed, error = %1.")))
        return false;

    // The target luminance is set only after the luminance type call succeeds, so the single check
    // below covers both calls.
    if (nativeLuminance) {
        VnxProfileDisplayParamsSetLuminanceType(params, 2, &status);
    } else {
        VnxProfileDisplayParamsSetLuminanceType(params, 0, &status);
        if (status == kVnxNoErr)
            VnxProfileDisplayParamsSetTargetLuminosity(params, targetLuminance, &status);
    }
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetTargetLuminosity() failed, error = %1.")))
        return false;

    VnxProfileDisplayParamsSetUseCIECAM02(params, printSimulation, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetUseCIECAM02() failed, error = %1.")))
        return false;
    VnxProfileDisplayParamsSetAmbient(params, branchData->ambientLux, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetAmbient() failed, error = %1.")))
        return false;

    // Any gamma setting other than sRGB or 1.8 falls through to 2.2.
    switch (store->getGamma()) {
    case GammaSRGB:
        VnxProfileDisplayParamsSetSRGBGamma(params, &status);
        break;
    case Gamma18:
        VnxProfileDisplayParamsSetGamma(params, 1.8, &status);
        break;
    default:
        VnxProfileDisplayParamsSetGamma(params, 2.2, &status);
        break;
    }
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetGamma() failed, error = %1.")))
        return false;

    PatchMeasurementData white;
    // The result is ignored. Availability is checked again in each branch below.
    whitePointValue(white);
    const MonitorType type = branchData->monitorType;
    // The MARSK monitor types always use the Yxy white, whatever kind of white point was chosen. A
    // missing Yxy is only logged, and status stays clear, so the build goes on.
    if (type == LCD_MARSK || type == LAPTOP_MARSK || whitePoint == WhitePointYxy) {
        if (white.isYxyValueAvailable())
            VnxProfileDisplayParamsSetWhiteYxy(params, white.yxy, 3, &status);
        else
            logError(LOG_SOURCE_LOCATION, QStringLiteral("No Yxy whitepoint."));
    } else if (whitePoint == WhitePointNative) {
        VnxProfileDisplayParamsSetNativeWhitePoint(params, &status);
    } else if (whitePoint == WhitePointXYZ) {
        // An XYZ white also replaces the earlier luminance settings: the type is set to 0, the
        // target becomes the white's Y, and hitting the target is turned on. Each call runs only
        // if the one before succeeded.
        if (white.isXYZDataAvailable()) {
            VnxProfileDisplayParamsSetWhiteXYZ(
                params, white.xyz[0], white.xyz[1], white.xyz[2], &status);
            if (status == kVnxNoErr)
                VnxProfileDisplayParamsSetLuminanceType(params, 0, &status);
            if (status == kVnxNoErr)
                VnxProfileDisplayParamsSetTargetLuminosity(params, white.xyz[1], &status);
            if (status == kVnxNoErr)
                VnxProfileDisplayParamsSetHitTargetLuminosity(params, true, &status);
        } else {
            logError(LOG_SOURCE_LOCATION, QStringLiteral("No XYZ whitepoint."));
        }
    } else {
        const StandardWhite *standard = standardWhite(whitePoint);
        VnxProfileDisplayParamsSetWhitePointCIEIlluminant(
            params, standard ? standard->illuminant : -1, &status);
        // No white point chosen (the projector's Advanced preset): the library refuses -1 and
        // the parameters keep their own white point, which is no reason to build none.
        if (!standard)
            status = kVnxNoErr;
    }
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("Setting the white point failed, error = %1.")))
        return false;

    // The WCS tag is always switched off.
    VnxProfileDisplayParamsSetWriteWCSTag(params, false, &status);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetWriteWCSTag() failed, error = %1.")))
        return false;

    VnxNameValueMap *attributes = VnxNameValueMapCreate(&status);
    if (!attributes || status != kVnxNoErr) {
        VnxNameValueMapRelease(attributes);
        logError(LOG_SOURCE_LOCATION, QStringLiteral("Failed to create custom attributes ref."));
        return false;
    }
    if (!VnxNameValueMapUtil::convertQMapToVnxNameValueMap(
            attributes, branchData->getAttributeMap(), error)) {
        logError(LOG_SOURCE_LOCATION, error);
        VnxNameValueMapRelease(attributes);
        return false;
    }
    VnxProfileDisplayParamsSetCustomAttributes(params, attributes, &status);
    VnxNameValueMapRelease(attributes);
    if (!checked(status, LOG_SOURCE_LOCATION,
            QStringLiteral("VnxProfileDisplayParamsSetCustomAttributes() failed, error = %1.")))
        return false;

    // Projectors get type 0, and every other monitor type gets 1.
    VnxProfileDisplayParamsSetDisplayType(params, type == PROJECTOR ? 0 : 1, &status);
    if (status != kVnxNoErr) {
        logError(LOG_SOURCE_LOCATION, QStringLiteral("Failed to set display type."));
        return false;
    }

    // At the default ratio of NATIVE_CONTRAST_RATIO (−1), the library's own contrast is left
    // alone. Any ratio above −1, including 0, is passed on.
    if (contrastRatio > NATIVE_CONTRAST_RATIO) {
        VnxProfileDisplayParamsSetContrastRatio(params, contrastRatio, &status);
        if (!checked(status, LOG_SOURCE_LOCATION,
                QStringLiteral("VnxProfileDisplayParamsSetContrastRatio() failed, error = %1.")))
            return false;
    }
    return true;
}
