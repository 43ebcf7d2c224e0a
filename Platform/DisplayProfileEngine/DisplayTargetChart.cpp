#include "DisplayTargetChart.h"

#include "CalibrationCurves.h"

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRampLevels[DisplayTargetChart::kRampSteps] = {255, 223, 191, 159, 128, 96, 64, 32};
constexpr int kMixtureLevels[] = {255, 191, 128, 64};
constexpr int kDarkLevels[] = {6, 10, 14, 18, 22, 26, 40, 48};
constexpr int kNeutralSteps = 24;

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
    int channel;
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
    return patches;
}

int DisplayTargetChart::roundTwoBudget()
{
    return kSeriesBudget - kCheckPatches - roundOne().size();
}

QVector<DeviceRgb> DisplayTargetChart::roundTwo(
    const DisplayModel &model, const DisplayProfileSettings &settings)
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

    // Black and white again: their spread tells the instrument's noise.
    add(0, 0, 0, true);
    add(255, 255, 255, true);

    // Two-channel mixtures at the ramp levels show whether the channels add up.
    for (int level : kMixtureLevels) {
        add(level, level, 0, false);
        add(0, level, level, false);
        add(level, 0, level, false);
    }

    // The drives a calibration of the first fit would send for the grey axis.
    CalibrationCurves provisional;
    provisional.compute(model, settings);
    for (int step = 1; step < kNeutralSteps; ++step) {
        const double x = double(step) / kNeutralSteps;
        int rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = std::clamp(qRound(provisional.drive(c, x) * 255.0), 0, 255);
        add(rgb[0], rgb[1], rgb[2], false);
    }

    // Dark tones of each channel, where the ramps are sparse and readings weak.
    for (int level : kDarkLevels)
        for (int channel = 0; channel < 3; ++channel) {
            const DeviceRgb p = channelPatch(channel, level);
            add(int(p.r), int(p.g), int(p.b), false);
        }

    // The rest where the first fit is least certain: the monotone fit against the plain
    // power law of the same channel, weighted by how much the channel shows in lightness.
    QVector<Candidate> candidates;
    const double whiteY = std::max(model.white().Y, 1e-9);
    for (int channel = 0; channel < 3; ++channel) {
        const double share = std::max(model.primary(channel).Y / whiteY, 0.05);
        const ChannelCurve &curve = model.curve(channel);
        for (int level = 8; level < 255; level += 4) {
            const double x = level / 255.0;
            const double fitted = curve.value(x);
            const double power = std::pow(x, curve.gamma());
            const double lightness = std::cbrt(std::max(fitted * share, 1e-6));
            const double score = std::fabs(fitted - power) * share / (lightness * lightness);
            candidates.append({score, channel, level});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    // Spread the picks: never two neighbours of the same channel.
    QSet<int> near;
    for (const Candidate &c : candidates) {
        if (patches.size() >= budget)
            break;
        if (near.contains(c.channel * 256 + c.level))
            continue;
        const DeviceRgb p = channelPatch(c.channel, c.level);
        const int before = patches.size();
        add(int(p.r), int(p.g), int(p.b), false);
        if (patches.size() > before)
            for (int d = -8; d <= 8; d += 4)
                near.insert(c.channel * 256 + c.level + d);
    }
    // Any room left: greys between the ramp levels.
    for (int level = 16; level < 255 && patches.size() < budget; level += 16)
        add(level, level, level, false);
    return patches;
}
