#pragma once

#include "VnxTypes.h"

// The profile each display uses, and installing a profile for a display. Displays are
// addressed by their index in the display list (VnxDisplayList.h).

// The path of the display's default profile; a new string. kVnxErrNotFound (and null) when
// the display has none or is not listed.
VnxUniString *VnxDisplayProfileGetPathByIndex(int displayIndex, int *status);
// As VnxDisplayProfileGetPathByIndex, except that a listed display without a profile of its
// own gives the path of the generic profile it is shown with (the bundled
// "share/Profiles/sRGB-Profile.icc" beside the program) and kVnxErrGenericProfile.
VnxUniString *VnxDisplayProfileGetPathWithMonitorIndex(int displayIndex, int *status);
// The display's default profile, opened; kVnxErrNotFound when it has none.
VnxProfile *VnxDisplayProfileGetFromIndex(int displayIndex, int *status);

// Installs the profile at `path` for the display and activates it:
// 1. the file must be an ICC profile whose 'vcgt', if any, gives 768 values; the display
//    must be listed. Nothing is changed otherwise (kVnxErrFile, kVnxErrProfile,
//    kVnxErrLutSize, kVnxErrNotFound).
// 2. A profile outside the user's ICC folder is copied into it under its own file name, or,
//    where a different file (or a link) holds that name, under the next free one ("Office
//    2.icc"); a file there with the same bytes is used as it is. Nothing in the folder is
//    replaced, and a failed copy leaves no file behind (kVnxErrWrite).
// 3. The installed file becomes the display's default profile and its 'vcgt' (or, without
//    one, a linear table) is loaded into the display's video-card table (kVnxErrSystem when
//    the operating system refuses either).
void VnxInstallActivateDisplayProfile(const VnxUniString *path, int displayIndex, int *status);
