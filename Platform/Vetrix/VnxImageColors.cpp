/*
 * Finds a picture's main colours: samplePixels takes an evenly spaced sample of its visible pixels
 * to Lab, and cluster groups those samples by k-means++ and returns each group's mean Lab with its
 * size, largest first. VnxExtractColorsFromImage runs these two in that order and copies the means
 * out. The colour count comes from one library-wide atomic setting that
 * VnxSetMaximumColorCountForImageExtraction changes.
 */
#include "VnxImageColors.h"

#include "StatusOut.h"
#include "VnxUniStringObject.h"

#include <QColorSpace>
#include <QImage>

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

// Upper bound accepted by the setter for the colour count.
constexpr int kMostColors = 256;
// Divisor for the sampling stride: 1,000,000 pixels gives stride 15 and so about 66,667 samples.
constexpr int kMostSamples = 65536;
// Cap on assign-and-average passes when clustering does not settle sooner.
constexpr int kIterations = 30;
std::atomic<int> maximumColors {8};

using Lab = std::array<double, 3>;

double distance2(const Lab &a, const Lab &b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])
        + (a[2] - b[2]) * (a[2] - b[2]);
}

// Lab of an even sample of the visible pixels; false when the picture's profile is unusable.
bool samplePixels(const QImage &picture, std::vector<Lab> &samples)
{
    // Four bytes per pixel with alpha at index 3, matching TYPE_RGBA_8 and the offset arithmetic
    // below.
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    const QByteArray icc = picture.colorSpace().iccProfile();
    cmsHPROFILE source = icc.isEmpty()
        ? cmsCreate_sRGBProfile()
        : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // A transform is built only for an RGB source; both profiles are closed whether or not it was.
    cmsHTRANSFORM transform = source && lab && cmsGetColorSpace(source) == cmsSigRgbData
        ? cmsCreateTransform(
            source, TYPE_RGBA_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0)
        : nullptr;
    if (source)
        cmsCloseProfile(source);
    if (lab)
        cmsCloseProfile(lab);
    if (!transform)
        return false;
    const qint64 pixels = qint64(image.width()) * image.height();
    const qint64 stride = std::max<qint64>(1, pixels / kMostSamples);
    for (qint64 p = 0; p < pixels; p += stride) {
        // Sample index p maps to row p / width and column p % width.
        const uchar *pixel = image.constScanLine(int(p / image.width())) + 4 * (p % image.width());
        if (pixel[3] == 0)
            continue;
        cmsCIELab value;
        cmsDoTransform(transform, pixel, &value, 1);
        samples.push_back({value.L, value.a, value.b});
    }
    cmsDeleteTransform(transform);
    return true;
}

// k-means++ with a fixed-seed generator, so a picture always gives the same colours.
std::vector<std::pair<int, Lab>> cluster(const std::vector<Lab> &samples, int wanted)
{
    std::vector<Lab> centres;
    // Squared distance from each sample to its closest centre so far.
    std::vector<double> nearest(samples.size(), HUGE_VAL);
    quint64 seed = 0x9E3779B97F4A7C15ull;
    auto random = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        // The top 53 bits of the state give a value in [0, 1).
        return double(seed >> 11) / double(1ull << 53);
    };
    centres.push_back(samples[size_t(random() * samples.size())]);
    while (int(centres.size()) < wanted) {
        double total = 0.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            // Only the newest centre needs checking, since nearest already covers the earlier
            // ones.
            nearest[i] = std::min(nearest[i], distance2(samples[i], centres.back()));
            total += nearest[i];
        }
        if (total <= 1e-9)
            break; // every sample is already a centre: fewer distinct colours than wanted
        // Picks a sample with probability proportional to its squared distance; the loop stops at
        // the last sample so rounding cannot run past the end.
        double pick = random() * total;
        size_t chosen = 0;
        for (; chosen + 1 < samples.size(); ++chosen) {
            pick -= nearest[chosen];
            if (pick <= 0.0)
                break;
        }
        centres.push_back(samples[chosen]);
    }
    std::vector<int> owner(samples.size(), 0);
    std::vector<std::pair<int, Lab>> result;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        bool moved = false;
        for (size_t i = 0; i < samples.size(); ++i) {
            int best = 0;
            // Ties go to the lower-numbered centre.
            for (size_t c = 1; c < centres.size(); ++c)
                if (distance2(samples[i], centres[c])
                    < distance2(samples[i], centres[size_t(best)]))
                    best = int(c);
            moved = moved || best != owner[i];
            owner[i] = best;
        }
        std::vector<Lab> sums(centres.size(), Lab {0.0, 0.0, 0.0});
        std::vector<int> counts(centres.size(), 0);
        for (size_t i = 0; i < samples.size(); ++i) {
            for (int k = 0; k < 3; ++k)
                sums[size_t(owner[i])][size_t(k)] += samples[i][size_t(k)];
            ++counts[size_t(owner[i])];
        }
        result.clear();
        for (size_t c = 0; c < centres.size(); ++c) {
            // An empty cluster keeps its old centre and is left out of the result.
            if (counts[c] == 0)
                continue;
            for (int k = 0; k < 3; ++k)
                centres[c][size_t(k)] = sums[c][size_t(k)] / counts[c];
            result.emplace_back(counts[c], centres[c]);
        }
        // On the first pass owner is compared with its zero fill, not a real assignment, so at
        // least two passes run.
        if (!moved && iteration > 0)
            break;
    }
    // Stable, so clusters of equal size keep centre order.
    std::stable_sort(result.begin(), result.end(),
        [](const auto &a, const auto &b) { return a.first > b.first; });
    return result;
}

} // namespace

void VnxSetMaximumColorCountForImageExtraction(int maxColors)
{
    // Values outside 1..256 leave the setting unchanged.
    if (maxColors >= 1 && maxColors <= kMostColors)
        maximumColors = maxColors;
}

void VnxExtractColorsFromImage(const VnxUniString *imagePath, double *lab, int *status)
{
    if (!imagePath || !lab) {
        setStatus(status, kVnxErrParam);
        return;
    }
    // Read once so the fill and the clustering use the same count if another thread changes it
    // meanwhile.
    const int wanted = maximumColors;
    // Done before any failure so every slot reads -1.0 unless a colour is written.
    std::fill(lab, lab + 3 * wanted, -1.0);
    QImage picture(VnxUniStringObject::text(imagePath));
    if (picture.isNull()) {
        setStatus(status, kVnxErrFile);
        return;
    }
    std::vector<Lab> samples;
    if (!samplePixels(picture, samples) || samples.empty()) {
        setStatus(status, kVnxErrConversion);
        return;
    }
    const auto colours = cluster(samples, wanted);
    for (size_t c = 0; c < colours.size(); ++c)
        std::copy(colours[c].second.cbegin(), colours[c].second.cend(), lab + 3 * c);
    setStatus(status, kVnxNoErr);
}
