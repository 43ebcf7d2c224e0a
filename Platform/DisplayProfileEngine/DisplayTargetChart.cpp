#include "DisplayTargetChart.h"

#include "CalibrationCurves.h"
#include "ColourMath.h"

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRampLevels[DisplayTargetChart::kRampSteps] = {255, 223, 191, 159, 128, 96, 64, 32};
constexpr int kMixtureLevels[] = {255, 191, 128, 64};
constexpr int kDarkLevels[] = {6, 10, 14, 18, 22};
constexpr int kNeutralSteps = 24;
constexpr int kWhiteRepeats = 3;
constexpr int kCalibratedWhiteRepeats = 16;
constexpr int kAnchorRepeats = 2;

int key(int r, int g, int b)
{
    return (r << 16) | (g << 8) | b;
}

DeviceRgb channelPatch(int channel, int level)
{
    DeviceRgb rgb;
    (channel == 0 ? rgb.r : channel == 1 ? rgb.g : rgb.b) = level;
    return rgb;
}

struct Candidate
{
    double score;
    int channel; // -1 for grey
    int level;
};

} // namespace

QVector<DeviceRgb> DisplayTargetChart::roundOne()
{
    QVector<DeviceRgb> patches;
    for (int channel = 0; channel < 3; ++channel)
        for (int level : kRampLevels)
            patches.append(channelPatch(channel, level));
    for (int level : kRampLevels)
        patches.append({double(level), double(level), double(level)});
    patches.append({0.0, 0.0, 0.0});
    // The first fit places the calibrated white that round two reads many times. Greys alone
    // cannot tell the channels' interaction terms apart, and a fit that guesses them misses
    // the white by several units; the full two-channel mixtures tell them, and white read
    // again makes the first white surer, so the final one is a short step from the one read.
    patches.append({255.0, 255.0, 0.0});
    patches.append({0.0, 255.0, 255.0});
    patches.append({255.0, 0.0, 255.0});
    for (int i = 0; i < kWhiteRepeats; ++i)
        patches.append({255.0, 255.0, 255.0});
    return patches;
}

int DisplayTargetChart::roundTwoBudget()
{
    return kSeriesBudget - kCheckPatches - roundOne().size();
}

QVector<DeviceRgb> DisplayTargetChart::roundTwo(const DisplayModel &model,
    const DisplayProfileSettings &settings, const QVector<MeasuredPair> &pairs, const Xyz &flare)
{
    const int budget = roundTwoBudget();
    QVector<DeviceRgb> patches;
    QSet<int> taken;
    for (const DeviceRgb &p : roundOne())
        taken.insert(key(int(p.r), int(p.g), int(p.b)));
    auto add = [&](int r, int g, int b, bool repeat) {
        if (patches.size() >= budget)
            return;
        const int k = key(r, g, b);
        if (!repeat && taken.contains(k))
            return;
        taken.insert(k);
        patches.append({double(r), double(g), double(b)});
    };

    // Black and the full primaries again: their spread tells the instrument's noise, and
    // their means anchor the model (white was read again in round one).
    for (int i = 0; i < kAnchorRepeats; ++i) {
        add(0, 0, 0, true);
        for (int channel = 0; channel < 3; ++channel) {
            const DeviceRgb p = channelPatch(channel, 255);
            add(int(p.r), int(p.g), int(p.b), true);
        }
    }

    // Two-channel mixtures at the ramp levels show whether the channels add up; the full
    // ones, where an interaction shows most and which round one read, once more.
    for (int level : kMixtureLevels) {
        const bool repeat = level == 255;
        add(level, level, 0, repeat);
        add(0, level, level, repeat);
        add(level, 0, level, repeat);
    }

    // The drives a calibration of the first fit would send for the grey axis.
    CalibrationCurves provisional;
    provisional.compute(model, settings);
    // Its white many times over: the calibrated white is the colour every user looks at, and
    // its readings' noise averages down only over many.
    int whiteDrive[3];
    for (int c = 0; c < 3; ++c)
        whiteDrive[c] = std::clamp(qRound(provisional.drive(c, 1.0) * 255.0), 0, 255);
    for (int i = 0; i < kCalibratedWhiteRepeats; ++i)
        add(whiteDrive[0], whiteDrive[1], whiteDrive[2], true);
    for (int step = 1; step < kNeutralSteps; ++step) {
        const double x = double(step) / kNeutralSteps;
        int rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = std::clamp(qRound(provisional.drive(c, x) * 255.0), 0, 255);
        add(rgb[0], rgb[1], rgb[2], false);
    }

    // Dark tones of each channel below the ramp's lowest step, where readings are weakest.
    for (int level : kDarkLevels)
        for (int channel = 0; channel < 3; ++channel) {
            const DeviceRgb p = channelPatch(channel, level);
            add(int(p.r), int(p.g), int(p.b), false);
        }

    // The rest where the first fit is weakest, in rough lightness units. Greys: where the
    // model misses the grey ramp's readings, between the two levels that show it. Channels:
    // where the monotone fit departs from the plain power law of the same channel.
    QVector<Candidate> candidates;
    const Xyz white = model.white();
    double greyMiss[kRampSteps + 1] = {};
    for (int step = 0; step < kRampSteps; ++step) {
        const int level = kRampLevels[step];
        const double drive[3] = {level / 255.0, level / 255.0, level / 255.0};
        const Lab predicted = ColourMath::xyzToLab(model.fromDrive(drive), white);
        Xyz sum;
        int count = 0;
        for (const MeasuredPair &p : pairs)
            if (p.target.r == level && p.target.g == level && p.target.b == level) {
                sum = sum + (p.reading - flare);
                ++count;
            }
        if (count > 0)
            greyMiss[step] = ColourMath::deltaE2000(
                predicted, ColourMath::xyzToLab(sum * (1.0 / count), white));
    }
    // greyMiss[kRampSteps] stays 0: black is the model's own anchor.
    for (int step = 0; step < kRampSteps; ++step) {
        const int upper = kRampLevels[step];
        const int lower = step + 1 < kRampSteps ? kRampLevels[step + 1] : 0;
        const double miss = std::max(greyMiss[step], greyMiss[step + 1]);
        for (int level : {(3 * lower + upper) / 4, (lower + upper) / 2, (lower + 3 * upper) / 4})
            candidates.append({miss, -1, level});
    }
    const double whiteY = std::max(white.Y, 1e-9);
    for (int channel = 0; channel < 3; ++channel) {
        const double share = std::max(model.primary(channel).Y / whiteY, 0.05);
        const ChannelCurve &curve = model.curve(channel);
        for (int level = 8; level < 255; level += 4) {
            const double x = level / 255.0;
            const double fitted = curve.value(x);
            const double power = std::pow(x, curve.gamma());
            // dL* = 116/3 dY / Y^(2/3)
            const double y = std::max(fitted * share, 1e-6);
            const double score = 116.0 / 3.0 * std::fabs(fitted - power) * share / std::cbrt(y * y);
            candidates.append({score, channel, level});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    // Spread the picks: never two neighbours of the same channel (or grey).
    QSet<int> near;
    for (const Candidate &c : candidates) {
        if (patches.size() >= budget)
            break;
        const int slot = (c.channel + 1) * 256 + c.level;
        if (near.contains(slot))
            continue;
        const DeviceRgb p = c.channel < 0
            ? DeviceRgb {double(c.level), double(c.level), double(c.level)}
            : channelPatch(c.channel, c.level);
        const int before = patches.size();
        add(int(p.r), int(p.g), int(p.b), false);
        if (patches.size() > before)
            for (int d = -4; d <= 4; d += 4)
                near.insert(slot + d);
    }
    // Any room left: greys between the ramp levels.
    for (int level = 16; level < 255 && patches.size() < budget; level += 16)
        add(level, level, level, false);
    return patches;
}
