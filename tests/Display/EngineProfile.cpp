/*
 * Builds an ICC display profile with the Vnx engine from a simulated display and saves it to a
 * path. Parameters are set first and used to create a profile object. Two measurement rounds
 * follow: in each, the object's target colours are shown on the simulation and their XYZ readings
 * are handed back. Then the profile is built and saved. The handles are owned by unique_ptrs with
 * matching release functions, so every early return frees them.
 */
#include "EngineProfile.h"

#include "DisplaySimulation.h"
#include "VnxColor.h"
#include "VnxDisplayProfileObject.h"
#include "VnxProfileParams.h"
#include "VnxUniString.h"

#include <memory>
#include <vector>

namespace {

struct ObjectRelease
{
    // Each deleter pairs one engine handle type with its own release call.
    void operator()(VnxDisplayProfileObject *o) const { VnxDisplayProfileObjectRefRelease(o); }
};
struct ParamsRelease
{
    void operator()(VnxProfileParams *p) const { VnxProfileDisplayParamsRelease(p); }
};
struct StringRelease
{
    void operator()(VnxUniString *s) const { VnxUniStringRelease(s); }
};

// One round shown, read and handed to the object; false when any step fails.
bool measureRound(VnxDisplayProfileObject *object, const DisplaySimulation &display)
{
    int count = 0;
    int status = -1;
    VnxColor **targets = VnxDisplayProfileObjectGetNextTarget(object, &count, &status);
    // The chart is released even when the request fails, matching the release on the success path.
    if (status != kVnxNoErr || !targets || count < 1) {
        VnxReleaseChart(targets, count);
        return false;
    }
    std::vector<VnxColor *> readings;
    for (int i = 0; i < count; ++i) {
        double rgb[3] = {};
        VnxColorGetCoordinates(targets[i], rgb, nullptr);
        // Target coordinates are cut to integer levels, so 127.9 drives the display at 127.
        const ColorMath::Xyz xyz
            = display.radiance(int(rgb[0]), int(rgb[1]), int(rgb[2])).tristimulus();
        const double values[3] = {xyz.X, xyz.Y, xyz.Z};
        // The readings are tagged as XYZ and kept in target order, so reading i answers target i.
        readings.push_back(VnxColorCreate(values, 3, kVnxColorSpaceXYZ, nullptr, nullptr));
    }
    const bool ok
        = VnxDiplayProfileObjectSetPatches(object, targets, readings.data(), count) == kVnxNoErr;
    // Readings are released whether or not the object accepted them.
    for (VnxColor *reading : readings)
        VnxColorRelease(reading);
    VnxReleaseChart(targets, count);
    return ok;
}

} // namespace

bool EngineProfile::build(const DisplaySimulation &display, const QString &path)
{
    std::unique_ptr<VnxProfileParams, ParamsRelease> params(VnxProfileDisplayParamsCreate(nullptr));
    VnxProfileParams *p = params.get();
    // The profile targets ICC version 4, a fixed luminance of kTargetLuminance, gamma 2.2 and a
    // D65 white point.
    VnxProfileDisplayParamsSetProfileVersion(p, 4, nullptr);
    VnxProfileDisplayParamsSetHitTargetLuminosity(p, true, nullptr);
    VnxProfileDisplayParamsSetLuminanceType(p, 0, nullptr);
    VnxProfileDisplayParamsSetTargetLuminosity(p, kTargetLuminance, nullptr);
    VnxProfileDisplayParamsSetUseCIECAM02(p, false, nullptr);
    VnxProfileDisplayParamsSetAmbient(p, -1.0, nullptr);
    VnxProfileDisplayParamsSetGamma(p, 2.2, nullptr);
    VnxProfileDisplayParamsSetWhitePointCIEIlluminant(p, kVnxIlluminantD65, nullptr);

    int status = -1;
    std::unique_ptr<VnxDisplayProfileObject, ObjectRelease> object(
        VnxDisplayProfileObjectRefCreate(p, &status));
    if (!object)
        return false;
    // Each round fetches a fresh set of targets from the object; any failed round stops the build
    // before a profile exists.
    for (int round = 0; round < 2; ++round) {
        if (!measureRound(object.get(), display))
            return false;
    }
    if (VnxDiplayProfileObjectBuildProfile(object.get()) != kVnxNoErr)
        return false;
    std::unique_ptr<VnxUniString, StringRelease> file(
        VnxUniStringCreate(path.toUtf8().constData()));
    return VnxDisplayProfileObjectSaveProfile(object.get(), nullptr, file.get()) == kVnxNoErr;
}
