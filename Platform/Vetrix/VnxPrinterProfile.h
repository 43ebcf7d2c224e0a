#pragma once

#include "VnxBlackGeneration.h"
#include "VnxTypes.h"

// Printer profiles built from measured charts.
//
// A chart is two arrays of the same length: the device colours printed (all CMYK 0..100 or
// all RGB 0..255) and their readings (Lab, or XYZ / Yxy / spectral, taken to Lab against D50
// with Y = 100). The profile models the printer by local quadratic regression over the
// chart's patches (PrinterModel.h), samples it into the device-to-Lab table, and inverts
// that table into the Lab-to-device table with the parameters' black generation and ink
// limit (PrinterInverse.h); the file layout is in PrinterProfileWriter.h. The profile
// version (2 or 4) is the printer parameters' version.
//
// Failures (null result): kVnxErrParam for null arrays, path or parameters, display
// parameters, fewer than 16 (CMYK) or 11 (RGB) patches, or a chart that mixes device spaces;
// kVnxErrColorSpace for a device colour that is not CMYK or RGB or a reading with no Lab;
// kVnxErrProfile when LittleCMS cannot make the profile; kVnxErrWrite when the file cannot be
// written. The file is written through a temporary file renamed over the path, so a failure
// never leaves a partial profile there.

struct _VnxDeviceProfile;
typedef struct _VnxDeviceProfile VnxDeviceProfile;

// Copies the black generation into printer parameters; kVnxErrParam for display parameters
// or a null argument.
void VnxProfilePrinterParamsSetBlackGeneration(
    VnxProfileParams *params, const VnxBlackGeneration *blackGeneration, int *status);

// Builds the profile of one chart and writes it to `path`.
VnxDeviceProfile *VnxProfileCreate(VnxColor *const *targets, VnxColor *const *measured,
    const VnxUniString *path, int count, const VnxProfileParams *params, int *status);

// Builds the profile of a first chart and a second one that refines it (as
// VnxOptimizedTargetCreate makes), modelling the printer over both sets of patches.
VnxDeviceProfile *VnxProfileCreateOptimizedFromPatches(VnxColor *const *targets1,
    VnxColor *const *measured1, VnxColor *const *targets2, VnxColor *const *measured2,
    const VnxUniString *path, int count1, int count2, const VnxProfileParams *params, int *status);

void VnxDeviceProfileRelease(VnxDeviceProfile *profile);
