/*
 * Scores an ICC profile against a simulated display with LittleCMS: the profile is paired with a
 * Lab profile in transforms both ways, each test pixel's true Lab comes from the display's own
 * radiance, and the per-colour CIEDE2000 errors are reduced to a mean and a maximum. The score
 * stays not ok when the profile or a transform cannot be made or there are no colours.
 */
#include "ProfileEvaluation.h"

#include "ColourMath.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>

namespace {

// Deleters for the LittleCMS handles, so every early return frees them.
struct ProfileCloser
{
    void operator()(void *h) const { cmsCloseProfile(h); }
};
struct TransformDeleter
{
    void operator()(void *t) const { cmsDeleteTransform(t); }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;
using TransformPtr = std::unique_ptr<void, TransformDeleter>;

Xyz toXyz(const ColorMath::Xyz &v)
{
    return {v.X, v.Y, v.Z};
}

ErrorFigures figures(const QVector<double> &errors)
{
    ErrorFigures f;
    for (double e : errors) {
        // The mean is built by adding each error divided by the count; with no errors the loop
        // does not run and both figures stay 0.
        f.mean += e / errors.size();
        f.max = std::max(f.max, e);
    }
    return f;
}

} // namespace

ProfileScore evaluateProfile(const QByteArray &profileBytes, const DisplaySimulation &display,
    const QVector<PixelValue> &colours)
{
    ProfileScore score;
    ProfilePtr profile(
        cmsOpenProfileFromMem(profileBytes.constData(), cmsUInt32Number(profileBytes.size())));
    ProfilePtr lab(cmsCreateLab4Profile(nullptr));
    if (!profile || !lab || colours.isEmpty())
        return score;
    TransformPtr toLab(cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL,
        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE));
    TransformPtr toDevice(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(), TYPE_RGB_DBL,
        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE));
    if (!toLab || !toDevice)
        return score;

    // True colour is taken relative to the display's white: scaled so that white has Y = 1, then
    // Bradford-adapted from that white to D50, the reference the relative colorimetric transforms
    // compare against.
    const Xyz white = toXyz(display.radiance(255, 255, 255).tristimulus());
    const Matrix3 adaptation = ColourMath::bradford(white * (1.0 / white.Y), ColourMath::d50());
    const auto trueLab = [&](const Xyz &xyz) {
        return ColourMath::xyzToLab(adaptation * (xyz * (1.0 / white.Y)), ColourMath::d50());
    };

    QVector<double> forward;
    QVector<double> inverse;
    for (const PixelValue &rgb : colours) {
        const Lab truth = trueLab(toXyz(display.radiance(rgb[0], rgb[1], rgb[2]).tristimulus()));

        const double in[3] = {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
        cmsCIELab predicted;
        cmsDoTransform(toLab.get(), in, &predicted, 1);
        forward.append(ColourMath::deltaE2000({predicted.L, predicted.a, predicted.b}, truth));

        const cmsCIELab asked = {truth.L, truth.a, truth.b};
        double device[3];
        cmsDoTransform(toDevice.get(), &asked, device, 1);
        // Device values the profile returns outside 0 to 1 are clamped before being shown, as the
        // display takes only that range.
        const std::array<double, 3> pixel {{std::clamp(device[0], 0.0, 1.0) * 255.0,
            std::clamp(device[1], 0.0, 1.0) * 255.0, std::clamp(device[2], 0.0, 1.0) * 255.0}};
        inverse.append(
            ColourMath::deltaE2000(truth, trueLab(toXyz(display.radiance(pixel).tristimulus()))));
    }
    score.ok = true;
    score.forward = figures(forward);
    score.inverse = figures(inverse);
    return score;
}
