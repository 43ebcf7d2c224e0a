#include "PreCalConstrastModel.h"

#include "DisplayBranchData.h"

#include <IColorTransform.h>
#include <Logger.h>

#include <QColor>

#include <algorithm>

namespace {
// A preset with a white target of its own (a standard's chromaticity) keeps it: the measured
// white must not take its place.
bool hasCustomWhiteTarget(const DisplayBranchData &branchData)
{
    const WhitePoint whitePoint = branchData.whitePoint();
    return whitePoint == WhitePointXYZ || whitePoint == WhitePointYxy;
}

PatchInfo grey(int level)
{
    return PatchInfo(QColor(level, level, level));
}
} // namespace

QList<PatchInfo> PreCalConstrastModel::getPatches()
{
    return {grey(255), grey(242)};
}

QList<PatchInfo> PreCalConstrastModel::getPatchesForClipTest()
{
    return {grey(255), grey(242), grey(255), grey(242), grey(255), grey(242)};
}

double PreCalConstrastModel::indicatorOf(double white, double grey, double referenceGrey)
{
    // Positive while the grey is within 2 L* of the white (the highlights clip); negative for
    // every L* the grey fell more than 0.5 below its reference (the contrast is too low).
    double x = std::max(1.0 - 0.5 * (white - grey), 0.0);
    const double fall = referenceGrey - grey - 0.5;
    if (fall >= 0.0)
        x -= 0.1 * fall;
    return std::clamp(x, -1.0, 1.0);
}

bool PreCalConstrastModel::calculateIndicator(double &indicator, QList<PatchInfo> patches)
{
    if (patches.size() < 2 || !patches.at(0).measurement.isLabDataAvailable()) {
        Logger::getInstance(DISPLAY_LOGGER)
            ->error(LOG_SOURCE_LOCATION, QStringLiteral("whitepatch: no Lab data."));
        return false;
    }
    const PatchMeasurementData &white = patches.at(0).measurement;
    const PatchMeasurementData &grey = patches.at(1).measurement;
    if (white.lab[0] - _referenceWhite.lab[0] > WHITE_RISE) {
        _referenceWhite = white;
        _referenceGrey = grey;
        return false;
    }
    indicator = indicatorOf(_referenceWhite.lab[0], grey.lab[0], _referenceGrey.lab[0]);
    return true;
}

bool PreCalConstrastModel::qualifyClipTest(double &indicator, QList<PatchInfo> patches)
{
    if (patches.size() < 6)
        return false;
    const double white2 = patches.at(2).measurement.lab[0];
    const double grey2 = patches.at(3).measurement.lab[0];
    const double white3 = patches.at(4).measurement.lab[0];
    const double grey3 = patches.at(5).measurement.lab[0];
    if (white3 - white2 > WHITE_RISE)
        return false;
    indicator = indicatorOf(white2, grey3, grey2);
    return true;
}

void PreCalConstrastModel::reset()
{
    _referenceWhite.reset();
    _referenceGrey.reset();
}

bool PreCalConstrastModel::labAgainstFirstWhite(PatchMeasurementData &reading, bool &firstWhiteKept,
    DisplayBranchData &branchData, IColorTransform *colorTransform)
{
    if (!firstWhiteKept) {
        _measuredWhite = reading;
        PatchMeasurementData white = reading;
        if (!hasCustomWhiteTarget(branchData))
            branchData.setWhitePointValue(white);
        firstWhiteKept = true;
    }
    // L* against the pass's first white, so that the white reads about 100 and the grey below
    // it, whatever the white point.
    if (_measuredWhite.isXYZDataAvailable() && colorTransform
        && colorTransform->convertXYZToLab_DravoCore(reading, _measuredWhite))
        return true;
    for (double &value : reading.lab)
        value = -1.0;
    return false;
}
