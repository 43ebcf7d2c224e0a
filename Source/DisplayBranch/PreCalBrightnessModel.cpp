/*
 * Supplies the patches for the brightness pre-calibration and turns a measured white into an
 * indicator. The white's luminance Y is compared with the branch's target luminance. For a
 * non-native white point, that target is first multiplied by a factor: measured Y over the Y of
 * the brightest white of the target chromaticity that fits within the measured white's RGB.
 */
#include "PreCalBrightnessModel.h"

#include "DisplayBranchData.h"

#include <IDisplayUtility.h>
#include <Logger.h>
#include <WhitePointValues.h>

#include <QColor>

#include <algorithm>
#include <string>

PreCalBrightnessModel::PreCalBrightnessModel(
    DisplayBranchData *branchData, IDisplayUtility &displayUtility)
    : branchData(branchData)
    , displayUtility(displayUtility)
{ }

PatchInfo PreCalBrightnessModel::getWhitePatch()
{
    return PatchInfo(QColor(255, 255, 255));
}

QList<PatchInfo> PreCalBrightnessModel::getPrimaryPatches()
{
    return {
        PatchInfo(QColor(255, 0, 0)), PatchInfo(QColor(0, 255, 0)), PatchInfo(QColor(0, 0, 255))};
}

QList<PatchInfo> PreCalBrightnessModel::getExtraPatches()
{
    return {PatchInfo(QColor(128, 0, 0)), PatchInfo(QColor(0, 128, 0)),
        PatchInfo(QColor(0, 0, 128)), PatchInfo(QColor(128, 128, 128)), PatchInfo(QColor(0, 0, 0))};
}

bool PreCalBrightnessModel::whitePointFactor(
    const PatchMeasurementData &white, const QList<PatchInfo> &primaries, double &factor)
{
    dvo::XYZColor target;
    PatchMeasurementData stored;
    // A stored white point value with XYZ takes precedence over the white point's named
    // chromaticity.
    if (branchData->whitePointValue(stored) && stored.isXYZDataAvailable()) {
        target = dvo::XYZColor(stored.xyz[0], stored.xyz[1], stored.xyz[2]);
    } else {
        std::string name;
        displayUtility.convertWhitePointToChar(branchData->whitePoint(), name);
        // An empty name, or one that getWhitepoint does not know, leaves no target, so no factor
        // and no indicator.
        if (name.empty() || !getWhitepoint(QString::fromStdString(name), target)) {
            Logger::getInstance(DISPLAY_LOGGER)
                ->error(LOG_SOURCE_LOCATION,
                    QStringLiteral("No target white for white point %1.")
                        .arg(int(branchData->whitePoint())));
            return false;
        }
    }
    dvo::rgbColor rgbTarget = displayUtility.calcRGBfromXYZ(target, primaries);
    const dvo::rgbColor rgbMeasured = displayUtility.calcRGBfromXYZ(
        dvo::XYZColor(white.xyz[0], white.xyz[1], white.xyz[2]), primaries);
    // The smallest channel ratio scales the target to fit within the measured white; for example,
    // measured RGB (0.9, 1.0, 0.8) against target (1, 1, 1) gives 0.8.
    double scale = rgbMeasured[0] / rgbTarget[0];
    for (int channel = 1; channel < 3; ++channel)
        scale = std::min(scale, rgbMeasured[channel] / rgbTarget[channel]);
    for (int channel = 0; channel < 3; ++channel)
        rgbTarget[channel] *= scale;
    const double targetY = displayUtility.calcXYZfromRGB(rgbTarget, primaries)[1];
    // Equal luminances give a factor of 1, as for the native white point.
    factor = white.xyz[1] / targetY;
    return true;
}

bool PreCalBrightnessModel::calculateIndicator(
    double &indicator, double &luminance, PatchInfo white, QList<PatchInfo> primaries)
{
    // The RGB conversions need exactly three primaries, and the white needs XYZ.
    if (primaries.size() != 3 || !white.measurement.isXYZDataAvailable() || !branchData)
        return false;
    const double measuredY = white.measurement.xyz[1];
    double target = branchData->targetLuminance();
    double factor = 1.0;
    if (branchData->whitePoint() != WhitePointNative) {
        if (!whitePointFactor(white.measurement, primaries, factor))
            return false;
        target *= factor;
    }
    // For example, a measured 130 cd/m2 against a target of 120 gives (130 - 120) * 0.05 = 0.5.
    indicator = (measuredY - target) * INDICATOR_PER_CANDELA;
    // Divided by the factor, so the value is given in terms of the target-coloured white.
    luminance = measuredY / factor;
    return true;
}
