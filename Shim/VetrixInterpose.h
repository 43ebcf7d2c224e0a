#pragma once

// The profile-install shim: puts a profile file into the user's profile folder (unless it already
// lies in a profile folder) and has the separate tool vetrix_profile_install make it the default
// profile of one display. It reports only through the error code.

#if defined(VETRIX_INTERPOSE_BUILDING)
#define VETRIX_INTERPOSE_EXPORT __attribute__((visibility("default")))
#else
#define VETRIX_INTERPOSE_EXPORT
#endif

struct _VnxUniString;

#ifdef __cplusplus
extern "C" {
#endif

enum { VetrixInterposeNoError = 0, VetrixInterposeInstallError = 76 };

// `displayIndex` is the display's position in the system's display list. `error` may be null;
// otherwise it receives VetrixInterposeNoError or VetrixInterposeInstallError.
VETRIX_INTERPOSE_EXPORT void VetrixInterposeInstallActivateDisplayProfile(
    struct _VnxUniString *profilePath, int displayIndex, int *error);

// Which install tool the calls after this one run, and how long it may take before it is
// stopped and the call fails. `toolPath` null or empty: the tool beside the program;
// `timeLimitMs` 0 or less: 30 seconds. Tests shorten the limit and stand in other tools.
VETRIX_INTERPOSE_EXPORT void VetrixInterposeUseInstallTool(const char *toolPath, int timeLimitMs);

#ifdef __cplusplus
}
#endif
