#pragma once

// The same operation under the colour library's name, for a process that resolves that name to
// this library. Kept apart from VetrixInterpose.h so that code seeing the colour library's own
// declaration never sees a second one.

#include "VetrixInterpose.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VnxInstallActivateDisplayProfileFunction)(
    struct _VnxUniString *profilePath, int displayIndex, int *error);

// The next definition of VnxInstallActivateDisplayProfile after this library, looked up on the
// first call of ours; kept for inspection and never called.
VETRIX_INTERPOSE_EXPORT extern VnxInstallActivateDisplayProfileFunction
    original_VnxInstallActivateDisplayProfile;

VETRIX_INTERPOSE_EXPORT void VnxInstallActivateDisplayProfile(
    struct _VnxUniString *profilePath, int displayIndex, int *error);

#ifdef __cplusplus
}
#endif
