#pragma once

#include "ColourTypes.h"
#include "DisplayModel.h"
#include "DisplayProfileSettings.h"
#include "MeasuredPair.h"

#include <QVector>

// The patches of each round. Round one characterises the display: red, green, blue and grey
// ramps of eight steps from bright to dark and black (these 33 first, in the order checks of
// a first reading expect), then the full two-channel mixtures and white three times more.
// Round two is chosen from the model fitted to round one: the near-neutrals the calibration
// will drive, its white many times, dark tones, mixtures that show how the channels add up,
// and the drives where the first fit disagrees with the grey readings or is least certain.
class DisplayTargetChart
{
public:
    // A whole series: the black and white check plus both rounds.
    static constexpr int kSeriesBudget = 119;
    static constexpr int kCheckPatches = 2;
    static constexpr int kRampSteps = 8;

    static QVector<DeviceRgb> roundOne();
    // pairs: the readings so far, with the flare to remove from them.
    static QVector<DeviceRgb> roundTwo(const DisplayModel &model,
        const DisplayProfileSettings &settings, const QVector<MeasuredPair> &pairs,
        const Xyz &flare);
    static int roundTwoBudget();
};
