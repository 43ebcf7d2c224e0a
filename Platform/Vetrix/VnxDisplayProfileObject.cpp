/*
 * Puts DisplayProfileEngine behind the C calls of the display profile object. Each call checks its
 * handles, turns VnxColor arrays into device RGB targets or XYZ readings, hands them to the
 * object's engine, and maps the engine's Status to a Vnx code through codeOf. The engine holds all
 * the state: settings, pairs, flare readings and the built profile. Calls that change settings
 * copy them out, edit the copy and set it back, so a refused change leaves the engine as it was.
 * Save may rebuild before writing so the file name and the record's date reach the profile, and
 * luminance queries build on a copy of the engine.
 */
#include "VnxDisplayProfileObject.h"

#include "DisplayProfileObject.h"
#include "IccProfileFile.h"
#include "StatusOut.h"
#include "VnxColor.h"
#include "VnxColorObject.h"
#include "VnxUniStringObject.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

using Status = DisplayProfileEngine::Status;

int codeOf(Status status)
{
    // WriteFailed and NotSerialised both map to kVnxErrWrite; a value outside the listed ones
    // falls through to kVnxErrParam below.
    switch (status) {
    case Status::Ok:
        return kVnxNoErr;
    case Status::BadParameters:
        return kVnxErrParam;
    case Status::NotEnoughData:
        return kVnxErrNotEnoughData;
    case Status::NotBuilt:
        return kVnxErrNotBuilt;
    case Status::WriteFailed:
    case Status::NotSerialised:
        return kVnxErrWrite;
    }
    return kVnxErrParam;
}

// Three coordinates of `space` from each colour; kVnxErrParam or kVnxErrColorSpace otherwise.
int coordinatesOf(VnxColor *const *colors, int count, VnxColorSpace space, QVector<double> &out)
{
    if (!colors || count < 1)
        return kVnxErrParam;
    // Cleared first so results never mix with an earlier call. On failure, out may hold the
    // colours read so far, which the callers drop.
    out.clear();
    out.reserve(3 * count);
    for (int i = 0; i < count; ++i) {
        const VnxColor *c = colors[i];
        if (!c)
            return kVnxErrParam;
        // Only an exact space match counts, with no conversion, and each colour must carry exactly
        // three coordinates.
        if (c->space != space || c->coords.size() != 3)
            return kVnxErrColorSpace;
        out.append(c->coords[0]);
        out.append(c->coords[1]);
        out.append(c->coords[2]);
    }
    return kVnxNoErr;
}

QVector<Xyz> readingsOf(const QVector<double> &v)
{
    QVector<Xyz> readings;
    readings.reserve(v.size() / 3);
    // Groups consecutive triples. A trailing one or two values would be dropped, though
    // coordinatesOf always gives a multiple of three.
    for (int i = 0; i + 2 < v.size(); i += 3)
        readings.append({v[i], v[i + 1], v[i + 2]});
    return readings;
}

// A malloc'd chart, as VnxReleaseChart frees it; never null on success, even when empty.
VnxColor **chartOf(const QVector<DeviceRgb> &targets)
{
    auto **chart = static_cast<VnxColor **>(
        std::calloc(size_t(std::max(1, int(targets.size()))), sizeof(VnxColor *)));
    if (!chart)
        return nullptr;
    for (int i = 0; i < targets.size(); ++i) {
        const double rgb[3] = {targets[i].r, targets[i].g, targets[i].b};
        chart[i] = VnxColorObject::make(rgb, 3, kVnxColorSpaceRGB);
        if (!chart[i]) {
            // Frees the i colours already made and the array; the caller then sees null and
            // reports kVnxErrMemory.
            VnxReleaseChart(chart, i);
            return nullptr;
        }
    }
    return chart;
}

} // namespace

VnxDisplayProfileObject *VnxDisplayProfileObjectRefCreate(
    const VnxProfileParams *params, int *status)
{
    DisplayProfileSettings settings;
    // Here settingsFrom fills default settings; in ModifyParameters it starts from the object's
    // current ones.
    if (!DisplayProfileObject::settingsFrom(params, settings)) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    auto *object = new (std::nothrow) _VnxDisplayProfileObject(settings);
    setStatus(status, object ? kVnxNoErr : kVnxErrMemory);
    return object;
}

void VnxDisplayProfileObjectRefRelease(VnxDisplayProfileObject *object)
{
    delete object;
}

int VnxDisplayProfileObjectModifyParameters(
    VnxDisplayProfileObject *object, const VnxProfileParams *params)
{
    if (!object)
        return kVnxErrParam;
    // The settings are edited on a copy, so parameters that settingsFrom refuses leave the
    // engine's settings as they were. Pairs and flare readings are untouched either way.
    DisplayProfileSettings settings = object->engine.settings();
    if (!DisplayProfileObject::settingsFrom(params, settings))
        return kVnxErrParam;
    object->engine.setSettings(settings);
    return kVnxNoErr;
}

VnxColor **VnxDisplayProfileObjectGetNextTarget(
    VnxDisplayProfileObject *object, int *count, int *status)
{
    // Zeroed before any check, so count is 0 on every failure path.
    if (count)
        *count = 0;
    if (!object) {
        setStatus(status, kVnxErrParam);
        return nullptr;
    }
    QVector<DeviceRgb> targets;
    const Status result = object->engine.nextTarget(targets);
    if (result != Status::Ok) {
        setStatus(status, codeOf(result));
        return nullptr;
    }
    VnxColor **chart = chartOf(targets);
    if (!chart) {
        setStatus(status, kVnxErrMemory);
        return nullptr;
    }
    // Set only once the chart exists, so count never reports colours that were not made.
    if (count)
        *count = int(targets.size());
    setStatus(status, kVnxNoErr);
    return chart;
}

int VnxDiplayProfileObjectSetPatches(VnxDisplayProfileObject *object, VnxColor *const *targets,
    VnxColor *const *measurements, int count)
{
    if (!object)
        return kVnxErrParam;
    QVector<double> rgb;
    QVector<double> xyz;
    // Targets are checked first, so when both arrays are faulty the targets' error is reported and
    // the measurements are not read.
    int code = coordinatesOf(targets, count, kVnxColorSpaceRGB, rgb);
    if (code == kVnxNoErr)
        code = coordinatesOf(measurements, count, kVnxColorSpaceXYZ, xyz);
    if (code != kVnxNoErr)
        return code;
    QVector<DeviceRgb> shown;
    shown.reserve(count);
    // count equals the number of triples in rgb, since coordinatesOf read exactly count colours.
    for (int i = 0; i < count; ++i)
        shown.append({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    return codeOf(object->engine.setPatches(shown, readingsOf(xyz)));
}

int VnxDiplayProfileObjectAddFlareMeasurements(
    VnxDisplayProfileObject *object, VnxColor *const *readings, int count, double ambient)
{
    if (!object)
        return kVnxErrParam;
    QVector<double> xyz;
    const int code = coordinatesOf(readings, count, kVnxColorSpaceXYZ, xyz);
    if (code != kVnxNoErr)
        return code;
    return codeOf(object->engine.addFlareMeasurements(readingsOf(xyz), ambient));
}

int VnxDiplayProfileObjectBuildProfile(VnxDisplayProfileObject *object)
{
    if (!object)
        return kVnxErrParam;
    DisplayProfileSettings settings = object->engine.settings();
    // The build time is cut to whole seconds in UTC, so 10:15:30.750 is stored as 10:15:30.
    const QDateTime now = object->clock().toUTC();
    settings.creationTime = QDateTime(
        now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()), Qt::UTC);
    object->engine.setSettings(settings);
    return codeOf(object->engine.build());
}

int VnxDisplayProfileObjectSaveProfile(
    VnxDisplayProfileObject *object, const VnxUniString *cxf3Text, const VnxUniString *path)
{
    const QString file = VnxUniStringObject::text(path);
    if (!object)
        return kVnxErrParam;
    // Cleared before the remaining checks, so the text only ever describes a write failure of this
    // save.
    object->saveError.clear();
    if (file.isEmpty())
        return kVnxErrParam;
    const QByteArray record = VnxUniStringObject::text(cxf3Text).toUtf8();
    // A record the profile reader would take as absent must not be saved as if it were there.
    if (record.size() > IccProfileFile::kMaxCxfBytes)
        return kVnxErrLimit;
    if (!object->engine.isBuilt())
        return kVnxErrNotBuilt;

    // The file's name and the record's date belong in the profile; the build is a pure
    // function of its settings, so building again with them changes nothing else.
    DisplayProfileSettings settings = object->engine.settings();
    const QDateTime recorded = DisplayProfileObject::recordCreationDate(record);
    if (recorded.isValid())
        settings.creationTime = recorded;
    // completeBaseName drops only the last suffix: "Office 2.icc" gives "Office 2" and "a.b.icc"
    // gives "a.b".
    settings.description = QFileInfo(file).completeBaseName();
    // A rebuild happens only when the date or the description differ from the last build's.
    // Repeated saves under the same name with an undated record therefore do not rebuild.
    if (settings.creationTime != object->engine.settings().creationTime
        || settings.description != object->engine.settings().description) {
        object->engine.setSettings(settings);
        const Status rebuilt = object->engine.build();
        // A failed rebuild returns before writing, and the engine keeps the new settings.
        if (rebuilt != Status::Ok)
            return codeOf(rebuilt);
    }
    QString why;
    const Status saved = object->engine.save(file, record, &why);
    if (saved == Status::WriteFailed)
        object->saveError = why.isEmpty() ? QStringLiteral("cannot write %1").arg(file) : why;
    return codeOf(saved);
}

VnxUniString *VnxDisplayProfileObjectCopySaveErrorText(const VnxDisplayProfileObject *object)
{
    // Null before any save, and after a save that did not fail to write.
    if (!object || object->saveError.isEmpty())
        return nullptr;
    return VnxUniStringObject::make(object->saveError);
}

int VnxDisplayProfileObjectGetTargetLuminance(
    VnxDisplayProfileObject *object, double value, double *luminance)
{
    if (!object || !luminance)
        return kVnxErrParam;
    // A build on a copy: the object's own state and built profile stay as they are.
    DisplayProfileEngine trial = object->engine;
    DisplayProfileSettings settings = trial.settings();
    // A value above 0 asks to hit that luminance. Zero, a negative value or NaN (for which the
    // comparison is false) asks for the native white with target 0. For example, 120 sets
    // hitTargetLuminance with target 120, while -1 sets nativeLuminance.
    settings.nativeLuminance = !(value > 0.0);
    settings.hitTargetLuminance = value > 0.0;
    settings.targetLuminance = value > 0.0 ? value : 0.0;
    trial.setSettings(settings);
    const Status result = trial.build();
    if (result != Status::Ok)
        return codeOf(result);
    *luminance = trial.calibration().targetWhite().Y;
    return kVnxNoErr;
}
