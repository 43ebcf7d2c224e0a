#include "DisplayModel.h"

#include "ColourMath.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

// Mixtures of displays whose channels add up miss the sum of their channels' readings by no
// more than the readings' own spread explains (mean squared z-score below this), or by
// less than this on average (CIEDE2000), which no profile user would see.
constexpr double kAdditivityLimit = 0.05;
constexpr double kMeanSquaredZLimit = 6.0;
// Tables are kept only where the product terms cut the held-out miss of the mixtures by a
// fifth at least: on displays whose channels add up the share falls below one by chance in a
// few series out of a hundred, below this one hardly ever.
constexpr double kHeldOutShareLimit = 0.8;
// Fewer mixtures than this leave the held-out comparison to chance.
constexpr int kHeldOutMinimum = 8;
// Readings count towards the instrument's spread from this share of white up: dimmer ones
// carry the black's noise too.
constexpr double kNoiseShareFloor = 0.02;
constexpr double kNoiseResolution = 1e-9;
// A reading is taken for a misreading when the model misses its luminance by this many times
// the noise, or by this share at least.
constexpr double kOutlierFactor = 10.0;
constexpr double kOutlierFloor = 0.05;
// A repeated reading is dropped when it lies this many times further from its patch's median
// than the repeats typically do, and by this share at least.
constexpr double kMisreadFactor = 8.0;
constexpr double kMisreadFloor = 0.02;
// How far the primaries fitted over all readings may move from the full-drive readings.
constexpr double kPrimaryDriftLimit = 0.05;
// Product terms must explain at least half of what the sum misses.
constexpr double kMendedShare = 0.5;
constexpr double kWhiteWeight = 10.0;
// Greys count towards the balance from this share of white up, and while their colour lies
// this close to the white's (sum of the chromaticity differences).
constexpr double kGreyBalanceFloor = 0.2;
constexpr double kNeutralDistance = 0.03;
// A balance that would move the light by more than this is no noise a model left over.
constexpr double kGreyBalanceLimit = 0.1;
// Newton steps for the linear outputs of a colour on a display whose channels interact.
constexpr int kNewtonIterations = 30;
// From a neighbour's outputs Newton settles in a few steps, or the neighbour was too far.
constexpr int kWarmNewtonIterations = 6;
constexpr double kNewtonTolerance = 1e-10;
// Rounds of primaries from all readings and curves from those primaries.
constexpr int kPrimaryRefits = 3;

struct RampReading
{
    Xyz light; // black taken off
    int count = 0; // readings averaged
};

struct Group
{
    DeviceRgb rgb;
    Xyz mean;
    QVector<Xyz> readings;
};

bool isPhysical(const Xyz &xyz)
{
    return std::isfinite(xyz.X) && std::isfinite(xyz.Y) && std::isfinite(xyz.Z) && xyz.X >= 0.0
        && xyz.Y >= 0.0 && xyz.Z >= 0.0;
}

double component(const Xyz &v, int i)
{
    return i == 0 ? v.X : i == 1 ? v.Y : v.Z;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Of a patch read several times, the first reading is the one most likely taken before the
// patch was painted: a reading far further from the others' median than they lie from it is
// no reading of this patch. Two readings cannot tell which one is wrong.
void dropMisreadings(QVector<Xyz> &readings)
{
    if (readings.size() < 3)
        return;
    Xyz centre;
    for (int k = 0; k < 3; ++k) {
        QVector<double> values;
        for (const Xyz &r : readings)
            values.append(component(r, k));
        (k == 0 ? centre.X : k == 1 ? centre.Y : centre.Z) = median(values);
    }
    QVector<double> distances;
    for (const Xyz &r : readings) {
        double distance = 0.0;
        for (int k = 0; k < 3; ++k)
            distance = std::max(distance,
                std::fabs(component(r, k) - component(centre, k))
                    / std::max(std::fabs(component(centre, k)), kNoiseResolution));
        distances.append(distance);
    }
    const double limit = std::max(kMisreadFactor * median(distances), kMisreadFloor);
    QVector<Xyz> kept;
    for (int i = 0; i < readings.size(); ++i)
        if (distances[i] <= limit)
            kept.append(readings[i]);
    if (!kept.isEmpty())
        readings = kept;
}

// Readings of the same patch averaged, in a fixed order so that a build never depends on
// the order the pairs came in.
QVector<Group> groupReadings(const QVector<MeasuredPair> &pairs, const Xyz &flare)
{
    // Flare is light on top of the display's own; no more of it can be in the readings than
    // the black reading holds.
    Xyz limit = {flare.X, flare.Y, flare.Z};
    for (const MeasuredPair &p : pairs) {
        if (isPhysical(p.reading) && p.target.r <= 0 && p.target.g <= 0 && p.target.b <= 0)
            limit = {std::min(limit.X, p.reading.X), std::min(limit.Y, p.reading.Y),
                std::min(limit.Z, p.reading.Z)};
    }
    const Xyz removed = {std::max(limit.X, 0.0), std::max(limit.Y, 0.0), std::max(limit.Z, 0.0)};

    std::map<std::array<qint64, 3>, Group> groups;
    for (const MeasuredPair &p : pairs) {
        if (!isPhysical(p.reading))
            continue;
        const std::array<qint64, 3> key = {qRound64(p.target.r * 1000.0),
            qRound64(p.target.g * 1000.0), qRound64(p.target.b * 1000.0)};
        Group &g = groups[key];
        g.rgb = p.target;
        g.readings.append(p.reading - removed);
    }
    QVector<Group> result;
    for (auto &entry : groups) {
        Group g = entry.second;
        dropMisreadings(g.readings);
        Xyz sum;
        for (const Xyz &r : g.readings)
            sum = sum + r;
        g.mean = sum * (1.0 / g.readings.size());
        result.append(g);
    }
    return result;
}

int singleChannel(const DeviceRgb &rgb)
{
    const bool r = rgb.r > 0, g = rgb.g > 0, b = rgb.b > 0;
    if (r && !g && !b)
        return 0;
    if (!r && g && !b)
        return 1;
    if (!r && !g && b)
        return 2;
    return -1;
}

double channelDrive(const DeviceRgb &rgb, int channel)
{
    return (channel == 0 ? rgb.r : channel == 1 ? rgb.g : rgb.b) / 255.0;
}

bool isBlack(const DeviceRgb &rgb)
{
    return rgb.r <= 0 && rgb.g <= 0 && rgb.b <= 0;
}

bool isFull(const DeviceRgb &rgb, int channel)
{
    return channelDrive(rgb, channel) >= 1.0;
}

// Solves the n x n system in place (partial pivoting); false when singular.
bool solve(std::vector<std::vector<double>> a, std::vector<double> &b)
{
    const int n = int(b.size());
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        if (std::fabs(a[pivot][col]) < 1e-15)
            return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < n; ++row) {
            const double f = a[row][col] / a[col][col];
            for (int k = col; k < n; ++k)
                a[row][k] -= f * a[col][k];
            b[row] -= f * b[col];
        }
    }
    for (int row = n - 1; row >= 0; --row) {
        double s = b[row];
        for (int k = row + 1; k < n; ++k)
            s -= a[row][k] * b[k];
        b[row] = s / a[row][row];
    }
    return true;
}

// A mixture as the model without product terms sees it: what it misses in X, Y and Z, its
// product terms and the weight of each component (inverse variance).
struct HeldOutSample
{
    double residual[3];
    double products[4];
    double weight[3];
};

// The weighted squared miss of the samples against product terms fitted on all the other
// samples (leave-one-out), as a share of their miss without product terms. Negative when
// the samples are too few to tell.
double leaveOneOutShare(const QVector<HeldOutSample> &samples)
{
    if (samples.size() < kHeldOutMinimum)
        return -1.0;
    double plain = 0.0;
    double heldOut = 0.0;
    for (int k = 0; k < 3; ++k) {
        std::vector<std::vector<double>> ata(4, std::vector<double>(4, 0.0));
        std::vector<double> atb(4, 0.0);
        for (const HeldOutSample &m : samples)
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j)
                    ata[i][j] += m.weight[k] * m.products[i] * m.products[j];
                atb[i] += m.weight[k] * m.products[i] * m.residual[k];
            }
        const double ridge = 1e-9 * (ata[0][0] + ata[1][1] + ata[2][2] + ata[3][3]);
        for (const HeldOutSample &m : samples) {
            std::vector<std::vector<double>> a = ata;
            std::vector<double> b = atb;
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j)
                    a[i][j] -= m.weight[k] * m.products[i] * m.products[j];
                a[i][i] += ridge;
                b[i] -= m.weight[k] * m.products[i] * m.residual[k];
            }
            if (!solve(a, b))
                return -1.0;
            double predicted = 0.0;
            for (int i = 0; i < 4; ++i)
                predicted += b[i] * m.products[i];
            plain += m.weight[k] * m.residual[k] * m.residual[k];
            heldOut += m.weight[k] * std::pow(m.residual[k] - predicted, 2);
        }
    }
    return plain > 0.0 ? heldOut / plain : -1.0;
}

// Every mixture against the model of the channels' sum, each component weighted by its
// relative spread: how much of the miss product terms fitted on the other mixtures mend.
double mixturesHeldOutShare(const QVector<Group> &groups, const Xyz &white,
    const ChannelCurve (&curves)[3], const Xyz &black, const Matrix3 &primaries)
{
    QVector<HeldOutSample> samples;
    for (const Group &g : groups) {
        if (singleChannel(g.rgb) >= 0 || isBlack(g.rgb))
            continue;
        double t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = curves[c].value(channelDrive(g.rgb, c));
        const Xyz miss = g.mean - (black + primaries * Xyz {t[0], t[1], t[2]});
        HeldOutSample sample = {{miss.X, miss.Y, miss.Z},
            {t[0] * t[1], t[1] * t[2], t[0] * t[2], t[0] * t[1] * t[2]}, {}};
        // Each patch counts once, however often it was read: repeats tell its colour better,
        // not how far a model misses the mixtures.
        for (int k = 0; k < 3; ++k)
            sample.weight[k] = 1.0
                / (std::pow(component(g.mean, k), 2)
                    + std::pow(kNoiseShareFloor * component(white, k), 2));
        samples.append(sample);
    }
    return leaveOneOutShare(samples);
}

// The grey axis is what every user looks at, and a model that is slightly wrong, or fitted to
// noisy primaries, tints it. Every near-neutral reading of some brightness tells the colour of
// the light there: pooled, with the calibrated white read many times among them, they tell it
// better than a model fitted to every reading does. The scale
// of X, Y and Z each that brings the model's greys to the readings'; false when there is no
// telling or the change is beyond what a model leaves over.
bool greyBalance(
    const QVector<Group> &groups, const DisplayModel &model, const Xyz &white, double scale[3])
{
    const Xyz black = model.black();
    const Xyz native = white - black;
    const double whiteSum = native.X + native.Y + native.Z;
    const double wx = native.X / whiteSum;
    const double wy = native.Y / whiteSum;
    double measured[3] = {0.0, 0.0, 0.0};
    double modelled[3] = {0.0, 0.0, 0.0};
    for (const Group &g : groups) {
        if (g.rgb.r <= 0 || g.rgb.g <= 0 || g.rgb.b <= 0)
            continue;
        const Xyz light = g.mean - black;
        const double sum = light.X + light.Y + light.Z;
        if (!(light.Y > kGreyBalanceFloor * native.Y) || !(sum > 0.0)
            || std::fabs(light.X / sum - wx) + std::fabs(light.Y / sum - wy) > kNeutralDistance)
            continue;
        const double drive[3]
            = {channelDrive(g.rgb, 0), channelDrive(g.rgb, 1), channelDrive(g.rgb, 2)};
        const Xyz predicted = model.fromDrive(drive) - black;
        // Every reading's colour is as uncertain as the white's, relative to its light; the
        // model's own misses grow away from the white, so the brighter greys count more.
        const double share = light.Y / native.Y;
        const double w = g.readings.size() * share * share / light.Y;
        for (int k = 0; k < 3; ++k) {
            measured[k] += w * component(light, k);
            modelled[k] += w * component(predicted, k);
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!(modelled[k] > 0.0))
            return false;
        scale[k] = measured[k] / modelled[k];
        if (!std::isfinite(scale[k]) || std::fabs(scale[k] - 1.0) > kGreyBalanceLimit)
            return false;
    }
    return true;
}

// `anchor`: the full-drive readings' primaries, which the fit may not stray far from.
bool fitPrimaries(const QVector<Group> &groups, const ChannelCurve (&curves)[3], const Xyz &black,
    double whiteY, const Matrix3 &anchor, Matrix3 &primaries)
{
    // Weighted least squares for each row of the matrix: every reading above black with the
    // channels' linear outputs, weighted by its spread (relative noise, so the brighter
    // readings count less each).
    double ata[3][3] = {};
    double atb[3][3] = {};
    int used = 0;
    for (const Group &g : groups) {
        if (isBlack(g.rgb))
            continue;
        double t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = curves[c].value(channelDrive(g.rgb, c));
        const Xyz light = g.mean - black;
        const double spread = g.mean.Y * g.mean.Y + std::pow(kNoiseShareFloor * whiteY, 2);
        const double w = g.readings.size() / spread;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                ata[i][j] += w * t[i] * t[j];
            for (int k = 0; k < 3; ++k)
                atb[k][i] += w * t[i] * component(light, k);
        }
        ++used;
    }
    if (used < 3)
        return false;
    std::vector<std::vector<double>> a(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = ata[i][j];
    Xyz columns[3];
    for (int k = 0; k < 3; ++k) {
        std::vector<double> b = {atb[k][0], atb[k][1], atb[k][2]};
        if (!solve(a, b))
            return false;
        for (int c = 0; c < 3; ++c)
            (k == 0 ? columns[c].X : k == 1 ? columns[c].Y : columns[c].Z) = b[c];
    }
    // The full-drive readings already tell each primary to within the noise: a fit that
    // strays far from them was led astray, and the readings' own primaries stand.
    for (int c = 0; c < 3; ++c) {
        const Xyz before = anchor.column(c);
        const Xyz change = columns[c] - before;
        const double size
            = std::sqrt(before.X * before.X + before.Y * before.Y + before.Z * before.Z);
        const double moved
            = std::sqrt(change.X * change.X + change.Y * change.Y + change.Z * change.Z);
        if (!std::isfinite(moved) || moved > kPrimaryDriftLimit * size)
            return false;
    }
    primaries = Matrix3::fromColumns(columns[0], columns[1], columns[2]);
    return true;
}

} // namespace

DisplayModel::FitResult DisplayModel::fit(
    const QVector<MeasuredPair> &pairs, const Xyz &flare, Curves curves)
{
    const QVector<Group> groups = groupReadings(pairs, flare);

    m_black = Xyz();
    int blackReadings = 0;
    Xyz full[3];
    bool haveFull[3] = {false, false, false};
    bool haveWhite = false;
    Xyz white;
    for (const Group &g : groups) {
        if (isBlack(g.rgb)) {
            m_black = {std::max(0.0, g.mean.X), std::max(0.0, g.mean.Y), std::max(0.0, g.mean.Z)};
            blackReadings = g.readings.size();
        }
        const int c = singleChannel(g.rgb);
        if (c >= 0 && isFull(g.rgb, c)) {
            full[c] = g.mean;
            haveFull[c] = true;
        }
        if (isFull(g.rgb, 0) && isFull(g.rgb, 1) && isFull(g.rgb, 2)) {
            white = g.mean;
            haveWhite = true;
        }
    }
    if (!haveFull[0] || !haveFull[1] || !haveFull[2] || !haveWhite || !(white.Y > m_black.Y))
        return FitResult::MissingPrimaries;
    Xyz primaries[3];
    for (int c = 0; c < 3; ++c) {
        primaries[c] = full[c] - m_black;
        if (primaries[c].Y <= 0.0 && primaries[c].X <= 0.0 && primaries[c].Z <= 0.0)
            return FitResult::MissingPrimaries;
    }
    m_primaries = Matrix3::fromColumns(primaries[0], primaries[1], primaries[2]);
    if (!m_primaries.inverted(m_inverse))
        return FitResult::SingularPrimaries;
    for (auto &term : m_interaction)
        term = Xyz();

    // Noise: how far repeated readings of one patch lie from their mean.
    double noiseSum = 0.0;
    int noiseCount = 0;
    for (const Group &g : groups) {
        if (g.readings.size() < 2)
            continue;
        const Lab mean = ColourMath::xyzToLab(g.mean, white);
        for (const Xyz &r : g.readings) {
            noiseSum += ColourMath::deltaE2000(mean, ColourMath::xyzToLab(r, white));
            ++noiseCount;
        }
    }
    m_noise = noiseCount > 0 ? noiseSum / noiseCount : 0.0;

    // The instrument's relative spread of luminance, pooled over every repeated patch.
    double squares = 0.0;
    int degrees = 0;
    for (const Group &g : groups) {
        if (g.readings.size() < 2 || !(g.mean.Y > kNoiseShareFloor * white.Y))
            continue;
        for (const Xyz &r : g.readings)
            squares += std::pow((r.Y - g.mean.Y) / g.mean.Y, 2);
        degrees += g.readings.size() - 1;
    }
    m_relativeNoise = degrees > 0 ? std::sqrt(squares / degrees) : 0.0;
    // Averages of identical readings differ from them in the last bits; that is no noise.
    if (m_relativeNoise < kNoiseResolution)
        m_relativeNoise = 0.0;

    const double curveNoise = curves == Curves::AsRead ? 0.0 : m_relativeNoise;

    // Channel points straight from the single-channel ramps.
    QVector<ChannelCurve::Point> points[3];
    std::map<qint64, RampReading> ramp[3];
    for (const Group &g : groups) {
        const int c = singleChannel(g.rgb);
        if (c < 0)
            continue;
        const Xyz p = primaries[c];
        const Xyz d = g.mean - m_black;
        const double t = (d.X * p.X + d.Y * p.Y + d.Z * p.Z) / (p.X * p.X + p.Y * p.Y + p.Z * p.Z);
        points[c].append({channelDrive(g.rgb, c), t});
        ramp[c][qRound64(channelDrive(g.rgb, c) * 255000.0)]
            = {g.mean - m_black, g.readings.size()};
    }

    // Only ramp readings that survive screening may vouch for additivity.
    for (int c = 0; c < 3; ++c) {
        std::map<qint64, RampReading> usable;
        usable[255000] = ramp[c][255000];
        for (const ChannelCurve::Point &p : ChannelCurve::screen(points[c])) {
            const auto it = ramp[c].find(qRound64(p.drive * 255000.0));
            if (it != ramp[c].end())
                usable.insert(*it);
        }
        ramp[c] = usable;
    }

    // Curves from the ramps alone first: nothing else is known to be true yet.
    for (int c = 0; c < 3; ++c)
        m_curves[c].fit(ChannelCurve::screen(points[c]), curveNoise);
    QVector<MeasuredPair> mixtures;
    for (const Group &g : groups)
        if (singleChannel(g.rgb) < 0 && !isBlack(g.rgb))
            mixtures.append({g.rgb, g.mean});
    fitInteraction(mixtures);

    // Additivity: mixtures whose every channel was read on its own are compared with the
    // sum of those readings, and with the sum plus the product terms. The channels interact
    // when the sum misses by more than the noise explains and the product terms mend it.
    double sumError = 0.0;
    double squaredZ = 0.0;
    double productSquaredZ = 0.0;
    int known = 0;
    const double blackCount = std::max(1, blackReadings);
    for (const Group &g : groups) {
        if (singleChannel(g.rgb) >= 0 || isBlack(g.rgb))
            continue;
        Xyz predicted = m_black;
        // Variance of the luminance the sum predicts, relative to the noise: each channel's
        // reading carries its own, and the black taken off each of them its own too.
        double predictedSpread = 0.0;
        double t[3] = {0.0, 0.0, 0.0};
        bool complete = true;
        int channels = 0;
        for (int c = 0; c < 3 && complete; ++c) {
            const double d = channelDrive(g.rgb, c);
            if (d <= 0.0)
                continue;
            const auto it = ramp[c].find(qRound64(d * 255000.0));
            if (it == ramp[c].end()) {
                complete = false;
            } else {
                predicted = predicted + it->second.light;
                const double y = it->second.light.Y + m_black.Y;
                predictedSpread += y * y / it->second.count;
                t[c] = m_curves[c].value(d);
                ++channels;
            }
        }
        if (!complete)
            continue;
        predictedSpread += (channels - 1) * (channels - 1) * m_black.Y * m_black.Y / blackCount;
        const double f[4] = {t[0] * t[1], t[1] * t[2], t[0] * t[2], t[0] * t[1] * t[2]};
        Xyz withProducts = predicted;
        for (int i = 0; i < 4; ++i)
            withProducts = withProducts + m_interaction[i] * f[i];
        const Lab measured = ColourMath::xyzToLab(g.mean, white);
        sumError += ColourMath::deltaE2000(measured, ColourMath::xyzToLab(predicted, white));
        const double variance = m_relativeNoise * m_relativeNoise
                * (g.mean.Y * g.mean.Y / g.readings.size() + predictedSpread)
            + 1e-18 * white.Y * white.Y;
        squaredZ += std::pow(g.mean.Y - predicted.Y, 2) / variance;
        productSquaredZ += std::pow(g.mean.Y - withProducts.Y, 2) / variance;
        ++known;
    }
    m_additivityError = known > 0 ? sumError / known : 0.0;
    m_additivityScore = known > 0 ? squaredZ / known : 0.0;
    // The product terms must explain most of the miss beyond the noise, too.
    const double productScore = known > 0 ? productSquaredZ / known : 0.0;
    // Mixtures the sum misses by no more than anyone would see settle it; otherwise the
    // product terms must predict mixtures they were not fitted on clearly better than the
    // plain sum does, which needs no limit on a score that rests on the noise estimate.
    m_heldOutShare = mixturesHeldOutShare(groups, white, m_curves, m_black, m_primaries);
    if (m_additivityError <= kAdditivityLimit)
        m_additive = true;
    else if (m_heldOutShare >= 0.0)
        m_additive = m_heldOutShare >= kHeldOutShareLimit;
    else
        m_additive = m_additivityScore <= kMeanSquaredZLimit
            || productScore > kMendedShare * m_additivityScore;
    double balance[3];
    if (!m_additive) {
        if (greyBalance(groups, *this, white, balance))
            scaleLight(balance);
        return FitResult::Ok;
    }

    // On an additive display every mixture also tells each channel's output.
    for (auto &term : m_interaction)
        term = Xyz();
    QVector<ChannelCurve::Point> ramps[3] = {points[0], points[1], points[2]};
    const Matrix3 fullDrive = m_primaries;
    // Ramp readings the screening refused vouch for the primaries no more than for the curves;
    // nor does a mixture the ramps' model misses by far more than the noise allows (a patch
    // read before it was painted, say).
    const double outlier = std::max(kOutlierFactor * m_relativeNoise, kOutlierFloor);
    QVector<Group> trusted;
    for (const Group &g : groups) {
        const int c = singleChannel(g.rgb);
        if (c >= 0) {
            if (ramp[c].count(qRound64(channelDrive(g.rgb, c) * 255000.0)) > 0)
                trusted.append(g);
            continue;
        }
        const double drive[3]
            = {channelDrive(g.rgb, 0), channelDrive(g.rgb, 1), channelDrive(g.rgb, 2)};
        const double miss = std::fabs(g.mean.Y - fromDrive(drive).Y);
        if (isBlack(g.rgb) || miss <= outlier * (g.mean.Y + kNoiseShareFloor * white.Y))
            trusted.append(g);
    }
    const int rounds = m_relativeNoise > 0.0 ? kPrimaryRefits : 1;
    for (int round = 0; round < rounds; ++round) {
        // Noisy readings: the primaries from every reading, not the full-drive ones alone.
        Matrix3 refitted;
        Matrix3 inverse;
        if (m_relativeNoise > 0.0
            && fitPrimaries(trusted, m_curves, m_black, white.Y, fullDrive, refitted)
            && refitted.inverted(inverse)) {
            m_primaries = refitted;
            m_inverse = inverse;
            for (int c = 0; c < 3; ++c) {
                ramps[c].clear();
                const Xyz p = m_primaries.column(c);
                for (const Group &g : trusted) {
                    if (singleChannel(g.rgb) != c)
                        continue;
                    const Xyz d = g.mean - m_black;
                    ramps[c].append({channelDrive(g.rgb, c),
                        (d.X * p.X + d.Y * p.Y + d.Z * p.Z) / (p.X * p.X + p.Y * p.Y + p.Z * p.Z)});
                }
            }
        }
        for (int c = 0; c < 3; ++c)
            points[c] = ramps[c];
        for (const Group &g : trusted) {
            if (singleChannel(g.rgb) >= 0 || isBlack(g.rgb))
                continue;
            const Xyz t = m_inverse * (g.mean - m_black);
            const double ts[3] = {t.X, t.Y, t.Z};
            for (int c = 0; c < 3; ++c) {
                const double d = channelDrive(g.rgb, c);
                if (d > 0.0 && d < 1.0)
                    points[c].append({d, ts[c]});
            }
        }
        for (int c = 0; c < 3; ++c)
            m_curves[c].fit(ChannelCurve::screen(points[c]), curveNoise);
    }
    if (greyBalance(groups, *this, white, balance))
        scaleLight(balance);
    return FitResult::Ok;
}

void DisplayModel::scaleLight(const double scale[3])
{
    Xyz columns[3];
    for (int c = 0; c < 3; ++c) {
        const Xyz p = m_primaries.column(c);
        columns[c] = {p.X * scale[0], p.Y * scale[1], p.Z * scale[2]};
    }
    const Matrix3 scaled = Matrix3::fromColumns(columns[0], columns[1], columns[2]);
    Matrix3 inverse;
    if (!scaled.inverted(inverse))
        return;
    m_primaries = scaled;
    m_inverse = inverse;
    for (Xyz &term : m_interaction)
        term = {term.X * scale[0], term.Y * scale[1], term.Z * scale[2]};
}

void DisplayModel::fitInteraction(const QVector<MeasuredPair> &mixtures)
{
    // Least squares for the product terms on what the sum of the channels leaves over.
    std::vector<std::vector<double>> ata(4, std::vector<double>(4, 0.0));
    std::vector<double> atb[3]
        = {std::vector<double>(4, 0.0), std::vector<double>(4, 0.0), std::vector<double>(4, 0.0)};
    int used = 0;
    for (const MeasuredPair &g : mixtures) {
        double t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = m_curves[c].value(channelDrive(g.target, c));
        const double f[4] = {t[0] * t[1], t[1] * t[2], t[0] * t[2], t[0] * t[1] * t[2]};
        const Xyz additive = m_black + m_primaries * Xyz {t[0], t[1], t[2]};
        const Xyz residual = g.reading - additive;
        const bool white = isFull(g.target, 0) && isFull(g.target, 1) && isFull(g.target, 2);
        const double w = white ? kWhiteWeight : 1.0;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                ata[i][j] += w * f[i] * f[j];
            for (int k = 0; k < 3; ++k)
                atb[k][i] += w * f[i] * component(residual, k);
        }
        ++used;
    }
    if (used == 0)
        return;
    // A touch of ridge keeps the terms defined when the mixtures do not separate them.
    const double ridge = 1e-9 * (ata[0][0] + ata[1][1] + ata[2][2] + ata[3][3]);
    for (int i = 0; i < 4; ++i)
        ata[i][i] += ridge;
    double coefficients[3][4] = {};
    for (int k = 0; k < 3; ++k) {
        std::vector<double> b = atb[k];
        if (!solve(ata, b))
            return;
        for (int i = 0; i < 4; ++i)
            coefficients[k][i] = b[i];
    }
    for (int i = 0; i < 4; ++i)
        m_interaction[i] = {coefficients[0][i], coefficients[1][i], coefficients[2][i]};
}

Xyz DisplayModel::fromLinear(const double t[3]) const
{
    Xyz xyz = m_black + m_primaries * Xyz {t[0], t[1], t[2]};
    if (!m_additive) {
        const double f[4] = {t[0] * t[1], t[1] * t[2], t[0] * t[2], t[0] * t[1] * t[2]};
        for (int i = 0; i < 4; ++i)
            xyz = xyz + m_interaction[i] * f[i];
    }
    return xyz;
}

Xyz DisplayModel::fromDrive(const double drive[3]) const
{
    const double t[3]
        = {m_curves[0].value(drive[0]), m_curves[1].value(drive[1]), m_curves[2].value(drive[2])};
    return fromLinear(t);
}

void DisplayModel::toLinear(const Xyz &xyz, double t[3], const double *start) const
{
    const Xyz linear = m_inverse * (xyz - m_black);
    const double sum[3] = {linear.X, linear.Y, linear.Z};
    if (m_additive) {
        std::copy(sum, sum + 3, t);
        return;
    }
    // Newton steps on the product terms, from the caller's guess (a neighbour's solution,
    // say) when there is one, else from the sum of the channels.
    if (start) {
        std::copy(start, start + 3, t);
        if (newton(xyz, t, kWarmNewtonIterations))
            return;
    }
    std::copy(sum, sum + 3, t);
    newton(xyz, t, kNewtonIterations);
}

bool DisplayModel::newton(const Xyz &xyz, double t[3], int iterations) const
{
    for (int iteration = 0; iteration < iterations; ++iteration) {
        const Xyz error = fromLinear(t) - xyz;
        Xyz columns[3];
        for (int c = 0; c < 3; ++c) {
            const int a = (c + 1) % 3;
            const int b = (c + 2) % 3;
            // d(t0 t1)/dt, d(t1 t2)/dt, d(t0 t2)/dt, d(t0 t1 t2)/dt for channel c.
            const double d[4] = {c == 0 ? t[1]
                    : c == 1            ? t[0]
                                        : 0.0,
                c == 1       ? t[2]
                    : c == 2 ? t[1]
                             : 0.0,
                c == 0       ? t[2]
                    : c == 2 ? t[0]
                             : 0.0,
                t[a] * t[b]};
            columns[c] = m_primaries.column(c);
            for (int i = 0; i < 4; ++i)
                columns[c] = columns[c] + m_interaction[i] * d[i];
        }
        Matrix3 jacobian = Matrix3::fromColumns(columns[0], columns[1], columns[2]);
        Matrix3 inverse;
        if (!jacobian.inverted(inverse))
            return false;
        const Xyz step = inverse * error;
        t[0] -= step.X;
        t[1] -= step.Y;
        t[2] -= step.Z;
        // Far finer than any table or curve the outputs end up in.
        if (std::fabs(step.X) + std::fabs(step.Y) + std::fabs(step.Z) < kNewtonTolerance)
            return true;
    }
    return false;
}

Xyz DisplayModel::white() const
{
    const double one[3] = {1.0, 1.0, 1.0};
    return fromLinear(one);
}

double DisplayModel::meanError(const QVector<MeasuredPair> &pairs, const Xyz &flare) const
{
    const QVector<Group> groups = groupReadings(pairs, flare);
    if (groups.isEmpty())
        return 0.0;
    const Xyz w = white();
    double sum = 0.0;
    for (const Group &g : groups) {
        const double drive[3] = {g.rgb.r / 255.0, g.rgb.g / 255.0, g.rgb.b / 255.0};
        sum += ColourMath::deltaE2000(
            ColourMath::xyzToLab(g.mean, w), ColourMath::xyzToLab(fromDrive(drive), w));
    }
    return sum / groups.size();
}
