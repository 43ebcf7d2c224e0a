#pragma once

#include "VnxTypes.h"

// The display profile object: it hands out the patches of each measuring round, takes back
// the measured pairs and the flare readings, builds the ICC display profile and writes it.
//
// Life of an object:
//   create from display parameters; on every later use the caller may hand in parameters
//   again (ModifyParameters): they replace the object's parameters, and every pair and flare
//   reading already handed in stays; next target, round by round (two rounds, then an empty
//   chart); set the pairs of each round; add the flare readings with the room's illuminance;
//   build; save.
// A build is a pure function of the parameters, the pairs and the flare readings, so an
// object made again from a saved CxF3 record builds the same profile.
//
// How the parameters are read (our choices):
// - white point: a standard illuminant, the display's native white, an XYZ white or a Yxy
//   white (only the chromaticity counts; the luminance comes from the luminance settings);
// - tone response: the sRGB curve, or a power law with the parameters' gamma;
// - luminance type 2 keeps the brightest white the display gives at the target white; type 0
//   lowers the white to the target luminosity when "hit target luminosity" is set;
// - contrast ratio > 1 raises the black to white / ratio when the display's own black is
//   darker; -1 keeps the native black;
// - CIECAM02 with an ambient value (lux, not negative) adapts the grey axis to the room; with
//   a negative ambient (none measured) the grey axis is not adapted;
// - flare correction follows the custom attribute "FlareCompensation" ("On" or "Off"); without
//   that attribute the flare readings are used whenever some were handed in. The flare
//   readings are taken to scale with the room's light: when the parameters' ambient differs
//   from the illuminance given with the readings, they are scaled by the ratio;
// - the profile version (2 or 4), the dictionary map (written as the 'meta' tag, in order) and
//   the 'mmod' values (written when the parameters ask for the tag).
// What the profile holds: display class, RGB, XYZ connection space; 'desc' (the saved file's
// name without its extension), 'cprt' ("No copyright, use freely"), 'wtpt', 'lumi', 'chad',
// 'rXYZ'/'gXYZ'/'bXYZ' with 'rTRC'/'gTRC'/'bTRC' (or A2B0/B2A0 tables when the display does
// not add up its channels), 'vcgt' (3 x 256 entries), 'meta', 'mmod', the CxF3 text in 'VCxF'
// (VnxProfile.h), the creator "VNTD". The 'mmod' tag: 'mmod', four zero bytes, the
// manufacturer, model, serial number and date of VnxGet_mmod_TagInfo as big-endian 32-bit
// numbers, sixteen zero bytes.
// The header's creation time is the CxF3 record's creation date (cc:FileInformation/
// cc:CreationDate, ISO 8601) when the text saved with the profile carries one; otherwise the
// time of the build.
//
// Calls that return an int return a status code (kVnxNoErr on success).

struct _VnxDisplayProfileObject;
typedef struct _VnxDisplayProfileObject VnxDisplayProfileObject;

// Status codes of this family, besides those of VnxTypes.h.
enum {
    kVnxErrNotEnoughData = 20, // the pairs handed in cannot describe a display
    kVnxErrNotBuilt = 21, // a save before a successful build
};

// A new object with the display parameters `params` (copied in); null with kVnxErrParam for
// null or printer parameters or a value out of range.
VnxDisplayProfileObject *VnxDisplayProfileObjectRefCreate(
    const VnxProfileParams *params, int *status);
void VnxDisplayProfileObjectRefRelease(VnxDisplayProfileObject *object);

// Replaces the object's parameters; the pairs and flare readings stay. A built profile must be
// built again. kVnxErrParam (and nothing changes) for parameters that create would refuse.
int VnxDisplayProfileObjectModifyParameters(
    VnxDisplayProfileObject *object, const VnxProfileParams *params);

// The next round's patches as a new chart of RGB colours (device values 0..255) that the
// caller releases with VnxReleaseChart (chart, count). The first round characterises the
// display (red, green, blue and grey ramps of eight steps, then black); the second is chosen
// from the first round's readings; after both rounds the chart is empty (not null, count 0).
// `count` receives the number of colours (its value on entry is not used). On failure: null,
// count 0 and the status (kVnxErrNotEnoughData when the first round cannot be fitted).
VnxColor **VnxDisplayProfileObjectGetNextTarget(
    VnxDisplayProfileObject *object, int *count, int *status);

// The pairs of one round: `targets[i]` (RGB) was shown and read as `measurements[i]` (XYZ,
// cd/m2). kVnxErrParam for a null object or array, a count below 1 or a value out of range;
// kVnxErrColorSpace when a target is not RGB or a reading not XYZ. Nothing is kept on failure.
int VnxDiplayProfileObjectSetPatches(VnxDisplayProfileObject *object, VnxColor *const *targets,
    VnxColor *const *measurements, int count);

// The flare readings (XYZ, cd/m2, taken from the viewing position with the display dark) and
// the room's illuminance in lux (not negative) when they were taken. A new series replaces the
// last. kVnxErrParam or kVnxErrColorSpace as for the pairs.
int VnxDiplayProfileObjectAddFlareMeasurements(
    VnxDisplayProfileObject *object, VnxColor *const *readings, int count, double ambient);

// Fits the display and computes the calibration; kVnxErrNotEnoughData before the pairs allow
// it, kVnxErrParam for a null object.
int VnxDiplayProfileObjectBuildProfile(VnxDisplayProfileObject *object);

// Writes the built profile to `path` with `cxf3Text` (may be null or empty: no record)
// embedded. The file is written to a temporary file beside it and renamed, so a failed save
// leaves no file and an existing one untouched. kVnxErrNotBuilt before a build, kVnxErrParam
// for a null object or an empty path, kVnxErrLimit for a text over 16 MiB (the profile reader
// would not take it back), kVnxErrWrite when the file cannot be written.
int VnxDisplayProfileObjectSaveProfile(
    VnxDisplayProfileObject *object, const VnxUniString *cxf3Text, const VnxUniString *path);
// When the object's last save could not write its file (kVnxErrWrite): why, in the file
// writer's words, as a new string the caller releases. Null when that save wrote its file or
// failed for another reason, and before any save.
VnxUniString *VnxDisplayProfileObjectCopySaveErrorText(const VnxDisplayProfileObject *object);

// The white luminance (cd/m2) the calibration reaches at the parameters' white point when
// `value` cd/m2 is asked for: `value`, or less when the display cannot give it; a `value` of
// 0 or below asks for the brightest. Needs the first round's pairs (kVnxErrNotEnoughData).
int VnxDisplayProfileObjectGetTargetLuminance(
    VnxDisplayProfileObject *object, double value, double *luminance);
