#pragma once

// The profile-install shim: puts a profile file into the user's profile folder (unless it already
// lies in a profile folder) and has the separate tool vetrix_profile_install make it the default
// profile of one display. It reports through the error code; how a failed install tool ended can
// be asked for after the call.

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

// From now on, while `fd` is readable the program is ending: an install call starts no tool, and
// one whose tool runs kills it at once, with the processes it started, and fails. A program that
// waits for the tool in the thread that takes its end signals names the pipe those signals are
// written into, so that a signal does not wait for the tool's time limit. -1: no such stop.
VETRIX_INTERPOSE_EXPORT void VetrixInterposeStopInstallToolOn(int fd);

// How the install tool ended when it made the calling thread's last install call fail, in UTF-8
// text: not started, killed by which signal, its exit status, or stopped at its time limit or for
// the program's end, and the last line it wrote to its error output, as it wrote it with control
// characters blanked. Empty after a success, after a failure with another cause and before any
// call; never null. Valid until this thread's next install call.
VETRIX_INTERPOSE_EXPORT const char *VetrixInterposeLastFailure(void);

#ifdef __cplusplus
}
#endif
